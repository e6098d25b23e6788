#include "layoutdb/Placement.h"

#include "common/Numbers.h"

// Combines a parent's mirror flag and angle with a reference's reflection and ANGLE into the
// child's orientation, in whole degrees modulo 360.
void CombineOrientation(bool parentMirror, int parentAngle, const TELEMENTSREF& ref, bool& mirror, int& angle)
{
    if (!parentMirror) {
        mirror = ref.STRANS.refl;
        // For example, a parent at 270 and a reference at 180 give 450, which becomes 90.
        angle = static_cast<int>(RoundToInt64(parentAngle + ref.ANGLE) % 360);
        return;
    }
    // A mirrored parent turns its children the other way round.
    mirror = !ref.STRANS.refl;
    // Under a mirrored parent, 90 and 270 get 180 added, so a parent at 0 and a reference at 90
    // give 270; any other angle gives 0.
    if (ref.ANGLE == 0.0 || ref.ANGLE == 180.0)
        angle = static_cast<int>(RoundToInt64(parentAngle + ref.ANGLE) % 360);
    else if (ref.ANGLE == 90.0 || ref.ANGLE == 270.0)
        angle = static_cast<int>(RoundToInt64(parentAngle + ref.ANGLE + 180.0) % 360);
    else
        angle = 0;
}
