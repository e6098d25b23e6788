#pragma once
// The view of a layout window: how structure coordinates become pixels of its picture and back,
// and the pure navigation steps (fit, zoom about the cursor, scroll bars, move-to, wheel pan)
// that change the requested view rectangle. Nothing here touches a widget.
#include "common/Numbers.h"
#include "layoutdb/GDSConst.h"

#include <cstdint>

// A mirror about the X axis followed by a quarter turn, as an axis swap and two signs:
// (x, y) becomes (XSign * (ConvetXY ? y : x), YSign * (ConvetXY ? x : y)).
struct TMirrorAndAngleCoefficient {
    bool ConvetXY = false;
    int8_t XSign = 1;
    int8_t YSign = 1;
    friend bool operator==(const TMirrorAndAngleCoefficient&, const TMirrorAndAngleCoefficient&) = default;
};

// Coordinates computed in 64 bits (placed, magnified, in pixels) are held within 2^60 either way:
// far beyond any layout or picture, and sums of a few of them cannot overflow.
constexpr int64_t CoordinateLimit = int64_t{1} << 60;
inline int64_t RoundToCoordinate(double v)
{
    const int64_t r = RoundToInt64(v);
    return r < -CoordinateLimit ? -CoordinateLimit : (r > CoordinateLimit ? CoordinateLimit : r);
}

struct TPoint64 {
    int64_t X = 0;
    int64_t Y = 0;
    friend bool operator==(const TPoint64&, const TPoint64&) = default;
};

// The coefficient of a mirror flag and an angle of 0, 90, 180 or 270 degrees; any other angle
// leaves points unchanged (as the plane-geometry turn does), mirror included.
TMirrorAndAngleCoefficient MirrorAndAngleCoefficientOf(bool mirror, int angle);
bool IsQuarterTurn(int angle);

inline TPoint64 ApplyCoefficient(const TMirrorAndAngleCoefficient& k, int64_t x, int64_t y)
{
    return k.ConvetXY ? TPoint64{k.XSign * y, k.YSign * x} : TPoint64{k.XSign * x, k.YSign * y};
}
inline TPoint64 ApplyCoefficient(const TMirrorAndAngleCoefficient& k, TPoint p) { return ApplyCoefficient(k, p.X, p.Y); }

// The coefficient that undoes k, and the one that applies first `inner` then `outer`.
TMirrorAndAngleCoefficient InverseCoefficient(const TMirrorAndAngleCoefficient& k);
TMirrorAndAngleCoefficient ComposeCoefficients(const TMirrorAndAngleCoefficient& outer, const TMirrorAndAngleCoefficient& inner);

inline TPoint ClampPoint(TPoint64 p) { return {ClampToInt32(p.X), ClampToInt32(p.Y)}; }

// View state of one layout window. The picture size and margin are copied in so that the
// mappings are pure functions of this record.
struct TViewGeometry {
    float DisplayZoomRatio = 1.0f;  // pixels per database unit, always > 0
    bool MirrorMode = false;
    int RotationAngle = 0;
    TPoint DisplayOrigin;
    TMirrorAndAngleCoefficient MirrorAndAngleCoefficient;
    TPoint DisplayPointMin, DisplayPointMax;  // requested view rectangle, structure coordinates
    TPoint ScreenPointMin, ScreenPointMax;    // the same rectangle in view orientation
    int ImageWidth = 0;
    int ImageHeight = 0;
    int DisplayMargin = 0;
    // Pixels the picture was moved by held-key panning since the last full redraw: the tiles are
    // composed there and the mappings follow them until the next redraw sets it back to (0, 0).
    TPoint PixelShift;
    TPoint RedrawScreenPointMin;  // ScreenPointMin when the zoom and origin were last computed

    TMirrorAndAngleCoefficient ViewCoefficient() const { return MirrorAndAngleCoefficientOf(MirrorMode, RotationAngle); }
    friend bool operator==(const TViewGeometry&, const TViewGeometry&) = default;
};

// Structure points or view-orientation points to picture pixels, with the turn, the scale and the
// offsets of one view worked out once: CADToCanvasPoint and ViewToPixel64 for many points.
class TCanvasMapper {
public:
    explicit TCanvasMapper(const TViewGeometry& view);
    TPoint64 ViewToPixel(int64_t vx, int64_t vy) const
    {
        return {RoundToCoordinate(static_cast<double>(vx + OriginX_) * Zoom_) + OffsetX_,
                OffsetY_ - RoundToCoordinate(static_cast<double>(vy + OriginY_) * Zoom_)};
    }
    TPoint Map(TPoint p) const
    {
        const TPoint64 v = ApplyCoefficient(Coefficient_, p);
        return ClampPoint(ViewToPixel(v.X, v.Y));
    }

private:
    TMirrorAndAngleCoefficient Coefficient_;
    double Zoom_;
    int64_t OriginX_, OriginY_;
    int64_t OffsetX_, OffsetY_;  // margin and held-key shift; the picture height for y
};

// Structure point <-> picture pixel.
TPoint CADToCanvasPoint(const TViewGeometry& view, TPoint p);
TPoint CanvasToCADPoint(const TViewGeometry& view, TPoint pixel);
inline TPoint CanvasToCADPoint2(const TViewGeometry& view, TPoint pixel) { return CanvasToCADPoint(view, pixel); }
// A view-orientation point to its pixel in the picture (64-bit, unclamped).
TPoint64 ViewToPixel64(const TViewGeometry& view, int64_t vx, int64_t vy);
// A displacement mirrored and turned like a point, without origin or scale.
TPoint RotateVector(const TViewGeometry& view, TPoint v);
// A view-orientation point back to structure coordinates.
TPoint ViewToStructure(const TViewGeometry& view, int64_t vx, int64_t vy);

// ScreenPointMin/Max from DisplayPointMin/Max, and the exact inverse.
void CalcStructureRotate(TViewGeometry& view);
void CalcStructureRotateRev(TViewGeometry& view);
// The image of a structure rectangle in view orientation (min and max corner).
void RectangleToView(const TViewGeometry& view, TPoint min, TPoint max, TPoint& outMin, TPoint& outMax);

// DisplayZoomRatio and DisplayOrigin for the current ScreenPointMin/Max and picture size.
// Returns false, changing nothing, for a degenerate view: no room inside the margins or an
// empty view rectangle.
bool CalcZoomRatioAndOrigin(TViewGeometry& view);

// The picture never shows less than this many database units across, on either axis.
constexpr int64_t MinimumViewSize = 100;
// The largest zoom ratio at which the area inside the margins still shows MinimumViewSize units on
// each axis, rounded as the zoom ratio is; 0 when the picture has no room inside its margins.
float MaximumZoomRatio(const TViewGeometry& view);
// A view rectangle (either coordinates) widened about its centre to MinimumViewSize on each axis
// where it is narrower: the closest view to it that the picture is allowed to show.
void WidenToMinimumView(TPoint& min, TPoint& max);

// One zoom step about the cursor pixel: the view rectangle shrinks to 60 % (in) or grows to
// 140 % (out); the structure point under the cursor keeps its relative place.
void ZoomStepRectangle(TViewGeometry& view, TPoint cursorPixel, bool zoomIn);
// Zooming out is refused once the structure box lies strictly inside the view rectangle.
bool ZoomOutAllowed(const TViewGeometry& view, TPoint structureMin, TPoint structureMax);

// Scroll bars: range -1500..1500, per mille of the structure's extent. The structure box is
// compared with the view in the same (view) orientation.
constexpr int ScrollBarMin = -1500;
constexpr int ScrollBarMax = 1500;
struct TScrollBarSetting {
    int Position = -500;
    int PageSize = 1000;
};
// Bar settings after a redraw; a page size above the range keeps `previous`'s page size.
void ScrollBarsFromView(const TViewGeometry& view, TPoint structureMin, TPoint structureMax, TScrollBarSetting& horizontal,
                        TScrollBarSetting& vertical);
// The view moved to a bar's thumb (ScreenPointMin/Max then DisplayPointMin/Max).
void ViewFromHorizontalBar(TViewGeometry& view, TPoint structureMin, TPoint structureMax, const TScrollBarSetting& bar);
void ViewFromVerticalBar(TViewGeometry& view, TPoint structureMin, TPoint structureMax, const TScrollBarSetting& bar);

// The view centred on (x, y) in view orientation.
void MoveViewTo(TViewGeometry& view, int32_t x, int32_t y);
// The view moved by fractions of its size; an axis is not moved further when the view already
// lies wholly beyond the structure on that side.
void ShiftViewByFraction(TViewGeometry& view, TPoint structureMin, TPoint structureMax, double shiftX, double shiftY);
// The shift of ShiftViewByFraction in view-orientation units, with an axis set to 0 when the view
// already lies wholly beyond the structure on that side.
TPoint64 FractionShiftDelta(const TViewGeometry& view, TPoint structureMin, TPoint structureMax, double shiftX, double shiftY);
// Moves both view corners by (dx, dy) in view orientation and updates DisplayPointMin/Max.
void ShiftScreenRectangle(TViewGeometry& view, int64_t dx, int64_t dy);
