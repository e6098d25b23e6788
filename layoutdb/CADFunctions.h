#pragma once
// Plane geometry on integer points (database units, Y up unless said otherwise): point in
// polygon, segment crossing, axis-direction distance to a segment, hole splicing, placement
// turns and ruler angles. No state.
#include "layoutdb/GDSConst.h"
#include "layoutdb/Ruler.h"

#include <span>

// With IsRectangle and 4 or 5 peaks, XY[0] and XY[2] are opposite corners and only points strictly
// inside count; otherwise an even-odd crossing test over the implicitly closed ring of the first
// Peaks vertices (Peaks is limited to XY's size).
bool PointInPolygon(TPoint P, int Peaks, std::span<const TPoint> XY, bool IsRectangle);

// Whether segment A1-A2 and segment B1-B2 cross or touch. Segments of length 0 and a segment with
// itself never cross; parallel axis segments cross only at a shared first end.
bool SegmentsCross(TPoint A1, TPoint A2, TPoint B1, TPoint B2);

// Distance from P to segment AB measured along the axes (the smaller of the vertical and the
// horizontal distance, the horizontal one on a tie); -1.0 when P is beside the segment on both.
double CalcDistanceToSegment(TPoint P, TPoint A, TPoint B);

// The point of AB at the distance CalcDistanceToSegment measures; P itself when there is none.
TPoint CalcNearestPointOnSegment(TPoint P, TPoint A, TPoint B);

// One ring that runs from the outer ring along a bridge to the nearest hole vertex, around the
// hole and back. Both rings end with their first vertex repeated. An empty ring gives Outer.
TArrayPoint MergeHoleToPolygon(const TArrayPoint& Outer, const TArrayPoint& Hole);

TPoint MinPoint(TPoint A, TPoint B);
TPoint MaxPoint(TPoint A, TPoint B);

// P mirrored about the X axis when Mirror is set, then turned counter-clockwise by Angle degrees
// (0, 90, 180 or 270; any other angle returns P unchanged).
TPoint CalcMirrorAndRotate(TPoint P, bool Mirror, double Angle);

// Direction of a ruler from begin to end and its two perpendiculars; Mode 1 snaps the end point to
// the nearest of eight directions, Mode 2 to the nearest of four. Writes Theta, ThetaA, ThetaB
// and EndPoint of Ruler only.
void CalcRulerTheta(int Mode, int32_t BeginX, int32_t BeginY, int32_t EndX, int32_t EndY, TRuler& Ruler);

// The same with Y pointing down (canvas coordinates).
void CalcRulerThetaRev(int Mode, int32_t BeginX, int32_t BeginY, int32_t EndX, int32_t EndY, TRuler& Ruler);
