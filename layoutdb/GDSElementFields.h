#pragma once
// Values of element records as the layout data keeps them: transforms, angles, rectangles and
// array pitches.
#include "layoutdb/GDSConst.h"
#include "layoutdb/GDSDecode.h"

#include <cstdint>

namespace GDSReading {

inline TSTRANS ReadStrans(const uint8_t* p)
{
    const uint16_t flags = ReadGDSUInt16(p);
    return {(flags & 0x8000) != 0, uint8_t((flags & 0x0004) ? 1 : 0), uint8_t((flags & 0x0002) ? 1 : 0)};
}

// Normalises an angle in degrees into [0, 360).
double NormaliseAngle(double degrees);

// Four corners that trace an axis-parallel rectangle, starting along either axis.
inline bool IsRectangleOf4(const TPoint* p)
{
    return (p[0].Y == p[1].Y && p[1].X == p[2].X && p[2].Y == p[3].Y && p[3].X == p[0].X) ||
           (p[0].X == p[1].X && p[1].Y == p[2].Y && p[2].X == p[3].X && p[3].Y == p[0].Y);
}

// Array pitch in the placed structure's own axes: the file's lattice vectors (P2 - P1) / columns
// and (P3 - P1) / rows with the reference's turn, magnification and reflection undone, signed.
TPoint ArrayPitch(const TELEMENTSREF& ref, const TPoint& p1, const TPoint& p2, const TPoint& p3);

} // namespace GDSReading
