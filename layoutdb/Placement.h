#pragma once
// How a placed structure's orientation follows from its parent's: one rule for drawing and for
// flattening.
#include "layoutdb/GDSConst.h"

// Accumulated orientation of a reference placed under a parent of the given orientation.
void CombineOrientation(bool parentMirror, int parentAngle, const TELEMENTSREF& ref, bool& mirror, int& angle);
