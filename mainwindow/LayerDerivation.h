#pragma once
// What the main window derives from the 256 layer records after every change of the layer
// table: the wire roles, the process order and the drawing order.
#include "layoutdb/MainFormData.h"

#include <QString>

// The thirteen role fields from the Wire codes of the layers in use, ascending by slot, so the
// highest slot wins a role that several layers claim.
void DeriveWireRoles(TMainFormData& data);

// The first metal role ME2..ME5 set without its via VIA1..VIA4, or the other way round, as
// "ME3 is set without VIA2."; empty when every pair is balanced.
QString UnbalancedWireRoles(const TMainFormData& data);

// Why the wire trace cannot start on the shown structure: no first-metal role, or no shape of the
// structure (placed ones included) on any metal role's layer; empty when it can start.
QString WireTraceRefusal(const TMainFormData& data, const TGDS2Stream& stream, int32_t structureIndex);

// The message shown when the roles cannot serve: a line that names the technology file without
// folder (or says that none is loaded), then the reason on a second line.
QString WireSettingWrongMessage(const QString& tecFileName, const QString& reason);

// ProcessOrder[p - 1] := slot + 1 for every layer with process step p > 0; a later slot
// overwrites an earlier one. The table is not cleared first.
void DeriveProcessOrder(TMainFormData& data);

// LayersDisplayOrder from the layers' DisplayOrder. A value outside 0..255, or one that a later
// slot also claims, does not place its layer there: such layers fill the free positions in slot
// order, and their DisplayOrder is set to the position they got. So the table is a permutation
// and every layer is drawn exactly once.
void DeriveDisplayOrder(TMainFormData& data);
