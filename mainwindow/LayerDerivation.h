#pragma once
// What the main window derives from the 256 layer records after every change of the layer
// table: the wire roles, the process order and the drawing order.
#include "layoutdb/MainFormData.h"

#include <QString>

// The thirteen role fields from the Wire codes of the layers in use, ascending by slot, so the
// highest slot wins a role that several layers claim.
void DeriveWireRoles(TMainFormData& data);

// True when a metal role ME2..ME5 is set without its via VIA1..VIA4 or the other way round.
bool WireRolesUnbalanced(const TMainFormData& data);

// The message shown when the roles are unbalanced; it names the technology file without folder.
QString WireSettingWrongMessage(const QString& tecFileName);

// ProcessOrder[p - 1] := slot + 1 for every layer with process step p > 0; a later slot
// overwrites an earlier one. The table is not cleared first.
void DeriveProcessOrder(TMainFormData& data);

// LayersDisplayOrder from the layers' DisplayOrder. A value outside 0..255, or one that a later
// slot also claims, does not place its layer there: such layers fill the free positions in slot
// order, and their DisplayOrder is set to the position they got. So the table is a permutation
// and every layer is drawn exactly once.
void DeriveDisplayOrder(TMainFormData& data);
