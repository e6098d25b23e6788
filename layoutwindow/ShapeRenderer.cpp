#include "layoutwindow/ShapeRenderer.h"

#include "layoutwindow/ByteRaster.h"
#include "layoutwindow/TileDecorations.h"
#include "layoutwindow/TileWalk.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

namespace {

// How the shapes of one structure reach the tile: placed, in view orientation, relative to the
// placement's view origin.
struct TPlacedSource {
    const TSTRUCTURE* Structure = nullptr;
    TMirrorAndAngleCoefficient ViewCoefficient;  // the view's coefficient after the placement's
    TPoint64 Origin;                             // placement origin in view orientation
    double Mag = 1.0;
    TPoint64 RelativeMin, RelativeMax;  // the tile's view box relative to Origin
    int32_t SizeLimit = 0, PixellLimit = 0, HatchSizeLimit = 0;
    int Xmin = -1, Xmax = -1, Ymin = -1, Ymax = -1;

    TPoint64 Relative(int64_t x, int64_t y) const
    {
        if (Mag != 1.0) {
            x = RoundToCoordinate(static_cast<double>(x) * Mag);
            y = RoundToCoordinate(static_cast<double>(y) * Mag);
        }
        return ApplyCoefficient(ViewCoefficient, x, y);
    }
    bool InsideBox(TPoint64 r) const
    {
        return r.X >= RelativeMin.X && r.X <= RelativeMax.X && r.Y >= RelativeMin.Y && r.Y <= RelativeMax.Y;
    }
    bool BoxMeets(TPoint64 a, TPoint64 b) const
    {
        return !(RelativeMax.X < std::min(a.X, b.X) || RelativeMin.X > std::max(a.X, b.X) || RelativeMax.Y < std::min(a.Y, b.Y)
                 || RelativeMin.Y > std::max(a.Y, b.Y));
    }
};

class TTilePainter {
public:
    TTilePainter(const TRenderContext& context, TDevidedBitmap& tile)
        : Context_(context), Tile_(tile), Width_(context.TileWidth), Height_(context.TileHeight), Raster_(Width_, Height_),
          Fill_(tile.Bitmap, context.BackGroundColor == 0)
    {
        Zoom_ = context.View.DisplayZoomRatio > 0.0f ? context.View.DisplayZoomRatio : 1.0;
        PixelOffsetX_ = static_cast<int64_t>(context.View.DisplayMargin) - tile.X;
        PixelOffsetY_ = static_cast<int64_t>(context.View.ImageHeight) - context.View.DisplayMargin - tile.Y;
        Clip_ = {ClipperLib::IntPoint(0, 0), ClipperLib::IntPoint(Width_, 0), ClipperLib::IntPoint(Width_, Height_),
                 ClipperLib::IntPoint(0, Height_), ClipperLib::IntPoint(0, 0)};
        Budget_ = ShapeWorkLimit(Width_, Height_);
        // A view coordinate at or beyond a cut maps at least one pixel outside the tile on that
        // side (PixelX and PixelY round, the cuts keep a pixel and a unit to spare).
        const double originX = context.View.DisplayOrigin.X;
        const double originY = context.View.DisplayOrigin.Y;
        // Held far inside the 64-bit range, so that subtracting an origin cannot overflow.
        const auto cut = [](double v) { return std::clamp(v, -4.0e18, 4.0e18); };
        CutLeft_ = ClampToInt64(cut(std::floor((-static_cast<double>(PixelOffsetX_) - 1.0) / Zoom_) - originX - 1.0));
        CutRight_ = ClampToInt64(cut(std::ceil((static_cast<double>(Width_ - PixelOffsetX_) + 1.0) / Zoom_) - originX + 1.0));
        CutTop_ = ClampToInt64(cut(std::ceil((static_cast<double>(PixelOffsetY_) + 1.0) / Zoom_) - originY + 1.0));
        CutBottom_ = ClampToInt64(cut(std::floor((static_cast<double>(PixelOffsetY_ - Height_) - 1.0) / Zoom_) - originY - 1.0));
    }

    void PaintLayers(const TTileWalk& walk);
    void MergeRaster() { Raster_.MergeInto(Tile_.Bitmap); }
    int64_t Work() const { return Work_; }
    // Some shape was left out because the tile's work limit was reached.
    bool Stopped() const { return Stopped_; }

private:
    int64_t PixelX(const TPlacedSource& s, int64_t rx) const
    {
        return RoundToCoordinate(static_cast<double>(s.Origin.X + rx + Context_.View.DisplayOrigin.X) * Zoom_) + PixelOffsetX_;
    }
    int64_t PixelY(const TPlacedSource& s, int64_t ry) const
    {
        return PixelOffsetY_ - RoundToCoordinate(static_cast<double>(s.Origin.Y + ry + Context_.View.DisplayOrigin.Y) * Zoom_);
    }
    TPoint64 Pixel(const TPlacedSource& s, TPoint p) const
    {
        const TPoint64 r = s.Relative(p.X, p.Y);
        return {PixelX(s, r.X), PixelY(s, r.Y)};
    }

    void PaintSource(const TPlacedSource& source, int layer, const TLayerDrawStyle& style);
    // False once the size limit ends the list or cell.
    // Inlined where shapes are walked, so that the figures a shape does not need here are not
    // worked out when it is read.
    [[gnu::always_inline]] inline bool PaintShape(const TPlacedSource& source, const TELEMENTSHAPE& shape, const TLayerDrawStyle& style);
    void PaintPolygon(const TPlacedSource& source, const TELEMENTSHAPE& shape, const TLayerDrawStyle& style, bool fill, TPoint64 u1,
                      TPoint64 u2);
    void MarkCentreLine(const TPlacedSource& source, const TELEMENTSHAPE& shape, size_t segments, uint8_t value);
    // The edges of a closed outline into the raster. Only the edges that can reach the tile are
    // taken to pixels: an edge whose ends lie beyond the same side of it marks nothing.
    void MarkOutline(const TPlacedSource& source, std::span<const TPoint> xy, uint8_t value);
    static constexpr size_t OutlineFewVertices = 32;

    void FillCut(const TLayerDrawStyle& style);

    // The work done counts every shape read, vertex placed, edge step walked and pixel marked or
    // filled; a tile stops at ShapeWorkLimit (far beyond what any real layout needs of it), so
    // that hundreds of thousands of tile-sized polygons piled on one place do not stall the
    // redraw, and says that it stopped.
    bool OutOfWork() const { return Work_ > Budget_; }
    void Stop() { Stopped_ = true; }

    const TRenderContext& Context_;
    TDevidedBitmap& Tile_;
    int64_t Work_ = 0;
    int64_t Budget_ = 0;
    bool Stopped_ = false;
    int Width_;
    int Height_;
    TByteRaster Raster_;
    TTileFill Fill_;
    double Zoom_ = 1.0;
    int64_t PixelOffsetX_ = 0;
    int64_t PixelOffsetY_ = 0;
    int64_t CutLeft_ = 0, CutRight_ = 0, CutTop_ = 0, CutBottom_ = 0;
    ClipperLib::Clipper Clipper_;
    ClipperLib::Path Clip_;
    // Lists kept by each worker from tile to tile, so that large tiles do not allocate anew.
    struct TScratch {
        std::vector<TPoint64> Points;
        std::vector<uint8_t> Beyond;  // per vertex of an outline: the sides of the tile it lies beyond
        std::vector<std::vector<TPoint64>> Rings;
        std::vector<TPlacedSource> Placed;
        std::array<std::vector<uint32_t>, LayerSlotCount> ByLayer;
    };
    static TScratch& Scratch()
    {
        thread_local TScratch scratch;
        return scratch;
    }
    std::vector<TPoint64>& Points_ = Scratch().Points;
    std::vector<uint8_t>& Beyond_ = Scratch().Beyond;
    std::vector<std::vector<TPoint64>>& Rings_ = Scratch().Rings;
    std::vector<TPlacedSource>& Placed_ = Scratch().Placed;
    std::array<std::vector<uint32_t>, LayerSlotCount>& ByLayer_ = Scratch().ByLayer;
};

void TTilePainter::PaintLayers(const TTileWalk& walk)
{
    const TSTRUCTURE& shown = *Context_.Structure();
    const TMirrorAndAngleCoefficient view = Context_.View.ViewCoefficient();
    TPlacedSource shownSource;
    shownSource.Structure = &shown;
    shownSource.ViewCoefficient = view;
    shownSource.RelativeMin = {Tile_.ScreenPointMin.X, Tile_.ScreenPointMin.Y};
    shownSource.RelativeMax = {Tile_.ScreenPointMax.X, Tile_.ScreenPointMax.Y};
    shownSource.SizeLimit = Context_.Limits.SizeLimitInCADSize;
    shownSource.PixellLimit = Context_.Limits.PixellLimitInCADSize;
    shownSource.HatchSizeLimit = Context_.Limits.HatchSizeLimitInCADSize;
    IndexCellsOf(*Context_.Stream, shown, view, 1.0, shownSource.RelativeMin, shownSource.RelativeMax, shownSource.Xmin, shownSource.Xmax,
                 shownSource.Ymin, shownSource.Ymax);

    // The placements that have shapes above their size limit on a layer, per layer. Within a
    // layer every mark has the layer's colour and fills combine in any order, so a layer's
    // placements need not be visited in any particular order; list order is kept all the same.
    Placed_.clear();
    Placed_.reserve(walk.Placements.size());
    for (auto& bucket : ByLayer_)
        bucket.clear();
    for (const TFlatternElementSRefForDraw& p : walk.Placements) {
        if ((!Context_.DisplayFullArray && p.InsideOfArray) || p.Hierarchy > walk.Depth || p.Repeats)
            continue;
        const TSTRUCTURE& structure = Context_.Stream->Structures[static_cast<size_t>(p.StructureIndex)];
        if (structure.ShapesCount <= 0)
            continue;
        TPlacedSource s;
        s.Structure = &structure;
        s.ViewCoefficient = ComposeCoefficients(view, p.MirrorAndAngleCoefficient);
        s.Origin = {p.CADPointOrigin.X, p.CADPointOrigin.Y};
        s.Mag = p.MAG;
        s.RelativeMin = {static_cast<int64_t>(Tile_.ScreenPointMin.X) - p.CADPointOrigin.X, static_cast<int64_t>(Tile_.ScreenPointMin.Y) - p.CADPointOrigin.Y};
        s.RelativeMax = {static_cast<int64_t>(Tile_.ScreenPointMax.X) - p.CADPointOrigin.X, static_cast<int64_t>(Tile_.ScreenPointMax.Y) - p.CADPointOrigin.Y};
        s.SizeLimit = p.SizeLimit;
        s.PixellLimit = p.PixellLimit;
        s.HatchSizeLimit = p.HatchSizeLimit;
        s.Xmin = p.Xmin;
        s.Xmax = p.Xmax;
        s.Ymin = p.Ymin;
        s.Ymax = p.Ymax;
        const uint32_t index = static_cast<uint32_t>(Placed_.size());
        Placed_.push_back(s);
        // Only slots whose largest shape (the first, as they are sorted) is above the limit.
        const size_t structureIndex = static_cast<size_t>(p.StructureIndex);
        if (structureIndex + 1 < Context_.OccupiedSlotStart.size()) {
            for (uint32_t k = Context_.OccupiedSlotStart[structureIndex]; k < Context_.OccupiedSlotStart[structureIndex + 1]; ++k) {
                const uint8_t layer = Context_.OccupiedSlots[k];
                if (structure.Shapes.SideMaxAt(structure.Shapes.LayerStart[layer]) > s.SizeLimit)
                    ByLayer_[layer].push_back(index);
            }
        }
    }

    for (int n = 0; n < LayerSlotCount; ++n) {
        const int layer = Context_.LayersDisplayOrder[static_cast<size_t>(n)];
        if (layer < 0 || layer >= LayerSlotCount)
            continue;
        const TLayerDrawStyle& style = Context_.LayerStyles[static_cast<size_t>(layer)];
        if (!style.Shown)
            continue;
        if (shown.LayerExists[static_cast<size_t>(layer)])
            PaintSource(shownSource, layer, style);
        for (const uint32_t index : ByLayer_[static_cast<size_t>(layer)]) {
            if (OutOfWork()) {
                Stop();
                return;
            }
            PaintSource(Placed_[index], layer, style);
        }
        if (Stopped_)
            return;
    }
}

void TTilePainter::PaintSource(const TPlacedSource& source, int layer, const TLayerDrawStyle& style)
{
    const TSTRUCTURE& structure = *source.Structure;
    const int32_t indexPosition = structure.DevidedStructureByLayerIndex;
    const bool useIndex = indexPosition >= 0 && indexPosition < static_cast<int32_t>(Context_.Stream->DevidedStructuresByLayer.size())
        && structure.ShapesCountByLayer(layer) >= 100 && source.Xmin >= 0;
    const TShapeList::Reader shapes = structure.Shapes.Reading();
    if (!useIndex) {
        const size_t last = structure.Shapes.LayerStart[static_cast<size_t>(layer) + 1];
        for (size_t position = structure.Shapes.LayerStart[static_cast<size_t>(layer)]; position < last; ++position) {
            if (!PaintShape(source, shapes.At(position, layer), style))
                break;
            if (OutOfWork()) {
                Stop();
                return;
            }
        }
        return;
    }
    const TDEVIDEDSTRUCTUREBYLAYER& index = Context_.Stream->DevidedStructuresByLayer[static_cast<size_t>(indexPosition)];
    const size_t shapeCount = structure.Shapes.size();
    for (int cx = source.Xmin; cx <= source.Xmax; ++cx) {
        for (int cy = source.Ymin; cy <= source.Ymax; ++cy) {
            const auto [begin, end] = index.CellRange(layer, cx, cy);
            for (uint32_t k = begin; k < end && k < index.Entries.size(); ++k) {
                const uint32_t position = index.Entries[k];
                if (position >= shapeCount)
                    continue;
                if (shapes.SideMaxAt(position) <= source.SizeLimit)
                    break;
                const uint8_t first = k < index.FirstCell.size() ? index.FirstCell[k] : 0;
                if (cx != std::max<int>(first >> 4, source.Xmin) || cy != std::max<int>(first & 15, source.Ymin))
                    continue;
                PaintShape(source, shapes.At(position, layer), style);
                if (OutOfWork()) {
                    Stop();
                    return;
                }
            }
        }
    }
}

bool TTilePainter::PaintShape(const TPlacedSource& source, const TELEMENTSHAPE& shape, const TLayerDrawStyle& style)
{
    if (shape.SideMax <= source.SizeLimit)
        return false;
    ++Work_;
    if (shape.SideMax < source.PixellLimit) {
        const TPoint64 r = source.Relative(shape.PointMin.X, shape.PointMin.Y);
        if (source.InsideBox(r))
            Raster_.Mark(PixelX(source, r.X), PixelY(source, r.Y), style.ColorIndex);
        return true;
    }
    const TPoint64 u1 = source.Relative(shape.PointMin.X, shape.PointMin.Y);
    const TPoint64 u2 = source.Relative(shape.PointMax.X, shape.PointMax.Y);
    if (!source.BoxMeets(u1, u2))
        return true;
    // Extents are magnified, so they compare with the window's own limit.
    const int64_t limit = Context_.Limits.SizeLimitInCADSize;
    const bool bigX = std::llabs(u2.X - u1.X) > limit;
    const bool bigY = std::llabs(u2.Y - u1.Y) > limit;
    const bool fill = style.Fill && shape.SideMin > source.HatchSizeLimit;
    if (bigX && bigY && !shape.IsRectangle) {
        PaintPolygon(source, shape, style, fill, u1, u2);
        return true;
    }
    const auto clampX = [&](int64_t x) { return static_cast<int>(std::clamp<int64_t>(x, -1, Width_)); };
    const auto clampY = [&](int64_t y) { return static_cast<int>(std::clamp<int64_t>(y, -1, Height_)); };
    const int xl = clampX(PixelX(source, std::min(u1.X, u2.X)));
    const int xr = clampX(PixelX(source, std::max(u1.X, u2.X)));
    const int yb = clampY(PixelY(source, std::min(u1.Y, u2.Y)));
    const int yt = clampY(PixelY(source, std::max(u1.Y, u2.Y)));
    Work_ += 2 * ((xr - xl) + (yb - yt)) + (fill ? static_cast<int64_t>(xr - xl + 1) * (yb - yt + 1) : 0);
    if (bigX && bigY) {
        if (fill && shape.LinePeaks > 0)
            MarkCentreLine(source, shape, 1, style.ColorIndex);
        if (fill)
            Fill_.FillRect(xl, yt, xr, yb, style.FillPattern);
        Raster_.MarkBoxOutline(xl, xr, yt, yb, style.ColorIndex);
    } else if (!bigX) {
        Raster_.MarkColumn(xl, yb, yt, style.ColorIndex);
    } else {
        Raster_.MarkRow(yb, xl, xr, style.ColorIndex);
    }
    return true;
}

void TTilePainter::MarkCentreLine(const TPlacedSource& source, const TELEMENTSHAPE& shape, size_t segments, uint8_t value)
{
    const std::span<const TPoint> line = source.Structure->CenterLine(shape);
    for (size_t k = 0; k < segments && k + 1 < line.size(); ++k) {
        const TPoint64 a = Pixel(source, line[k]);
        const TPoint64 b = Pixel(source, line[k + 1]);
        Work_ += 1 + Raster_.MarkLine(a.X, a.Y, b.X, b.Y, value);
    }
}

void TTilePainter::MarkOutline(const TPlacedSource& source, std::span<const TPoint> xy, uint8_t value)
{
    const size_t n = xy.size();
    Work_ += static_cast<int64_t>(n);
    // A polygon of a few vertices is walked edge by edge: sorting out its far edges first would
    // cost more than it saves.
    if (n <= OutlineFewVertices) {
        if (n == 0)
            return;
        const TPoint64 first = Pixel(source, xy[0]);
        TPoint64 a = first;
        for (size_t i = 0; i < n; ++i) {
            const TPoint64 b = i + 1 < n ? Pixel(source, xy[i + 1]) : first;
            Work_ += Raster_.MarkLine(a.X, a.Y, b.X, b.Y, value);
            a = b;
        }
        return;
    }
    // The cuts taken back to the structure's own axes: each side of the tile becomes a bound on
    // one coordinate of the vertices as read (before magnification, with a unit to spare for its
    // rounding), so that a vertex is classified without being placed. Without a usable
    // magnification no vertex is classified.
    int64_t xLow = INT64_MIN, xHigh = INT64_MAX, yLow = INT64_MIN, yHigh = INT64_MAX;  // none
    const double mag = source.Mag;
    if (mag > 0.0) {
        const TMirrorAndAngleCoefficient& k = source.ViewCoefficient;
        // The view coordinate is origin + sign x (the magnified vertex coordinate): bounds on that
        // coordinate for view <= low cut and view >= high cut.
        const auto bounds = [&](int64_t lowCut, int64_t highCut, int64_t origin, int sign, int64_t& low, int64_t& high) {
            int64_t atMost = lowCut - origin;
            int64_t atLeast = highCut - origin;
            if (sign < 0) {
                atMost = origin - highCut;
                atLeast = origin - lowCut;
            }
            if (mag == 1.0) {
                low = atMost;
                high = atLeast;
            } else {
                low = ClampToInt64(std::floor((static_cast<double>(atMost) - 1.0) / mag));
                high = ClampToInt64(std::ceil((static_cast<double>(atLeast) + 1.0) / mag));
            }
        };
        int64_t aLow, aHigh, bLow, bHigh;  // of the coordinates that become the view x and y
        bounds(CutLeft_, CutRight_, source.Origin.X, k.XSign, aLow, aHigh);
        bounds(CutBottom_, CutTop_, source.Origin.Y, k.YSign, bLow, bHigh);
        xLow = k.ConvetXY ? bLow : aLow;
        xHigh = k.ConvetXY ? bHigh : aHigh;
        yLow = k.ConvetXY ? aLow : bLow;
        yHigh = k.ConvetXY ? aHigh : bHigh;
    }
    // Per vertex the bounds it lies beyond (each one side of the tile), in 32 bits as the
    // vertices are: a bound beyond the 32-bit range holds for every vertex or for none.
    const auto low32 = [](int64_t bound, uint8_t bit, uint8_t& mask) {
        mask = bound < INT32_MIN ? 0 : bit;
        return static_cast<int32_t>(std::clamp<int64_t>(bound, INT32_MIN, INT32_MAX));
    };
    const auto high32 = [](int64_t bound, uint8_t bit, uint8_t& mask) {
        mask = bound > INT32_MAX ? 0 : bit;
        return static_cast<int32_t>(std::clamp<int64_t>(bound, INT32_MIN, INT32_MAX));
    };
    uint8_t xLowBit, xHighBit, yLowBit, yHighBit;
    const int32_t xl = low32(xLow, 1, xLowBit), xh = high32(xHigh, 2, xHighBit);
    const int32_t yl = low32(yLow, 4, yLowBit), yh = high32(yHigh, 8, yHighBit);
    Beyond_.resize(n + 1);
    uint8_t* beyond = Beyond_.data();
    const TPoint* points = xy.data();
    for (size_t i = 0; i < n; ++i) {
        const int32_t x = points[i].X;
        const int32_t y = points[i].Y;
        beyond[i] = static_cast<uint8_t>(((x <= xl) ? xLowBit : 0) | ((x >= xh) ? xHighBit : 0) | ((y <= yl) ? yLowBit : 0)
                                         | ((y >= yh) ? yHighBit : 0));
    }
    beyond[n] = n > 0 ? beyond[0] : 0;  // the closing edge runs from the last vertex to the first
    // An edge whose ends lie beyond the same side marks nothing; the pixel of an end shared by
    // two edges that are walked is worked out once.
    size_t placed = n;
    TPoint64 pixel;
    for (size_t i = 0; i < n; ++i) {
        while (i < n && (beyond[i] & beyond[i + 1]) != 0)
            ++i;
        if (i == n)
            break;
        const size_t j = i + 1 < n ? i + 1 : 0;
        const TPoint64 a = placed == i ? pixel : Pixel(source, points[i]);
        pixel = Pixel(source, points[j]);
        placed = j;
        Work_ += Raster_.MarkLine(a.X, a.Y, pixel.X, pixel.Y, value);
    }
}

void TTilePainter::PaintPolygon(const TPlacedSource& source, const TELEMENTSHAPE& shape, const TLayerDrawStyle& style, bool fill,
                                TPoint64 u1, TPoint64 u2)
{
    if (fill && shape.LinePeaks > 0)
        MarkCentreLine(source, shape, shape.LinePeaks, style.ColorIndex);
    const std::span<const TPoint> xy = source.Structure->XY(shape);
    if (!fill) {
        MarkOutline(source, xy, style.ColorIndex);
        return;
    }
    Points_.clear();
    for (const TPoint& p : xy)
        Points_.push_back(Pixel(source, p));
    const size_t n = Points_.size();
    Work_ += static_cast<int64_t>(n);
    for (size_t k = 0; k < n; ++k) {
        const TPoint64& a = Points_[k];
        const TPoint64& b = Points_[(k + 1) % n];
        Work_ += Raster_.MarkLine(a.X, a.Y, b.X, b.Y, style.ColorIndex);
    }
    if (n == 0)
        return;
    // A polygon far larger than the tile that sticks out of it is cut to the tile first.
    const double cutWidth = 5.0 * Width_ / Zoom_;
    const double cutHeight = 5.0 * Height_ / Zoom_;
    const int64_t minX = std::min(u1.X, u2.X), maxX = std::max(u1.X, u2.X);
    const int64_t minY = std::min(u1.Y, u2.Y), maxY = std::max(u1.Y, u2.Y);
    const bool cutX = (minX < source.RelativeMin.X || maxX > source.RelativeMax.X) && static_cast<double>(maxX - minX) > cutWidth;
    const bool cutY = (minY < source.RelativeMin.Y || maxY > source.RelativeMax.Y) && static_cast<double>(maxY - minY) > cutHeight;
    if (cutX || cutY) {
        FillCut(style);
        return;
    }
    Rings_.assign(1, Points_);
    Work_ += Fill_.FillPolygon(Rings_, style.FillPattern);
}

void TTilePainter::FillCut(const TLayerDrawStyle& style)
{
    ClipperLib::Path subject;
    subject.reserve(Points_.size() + 1);
    for (const TPoint64& p : Points_)
        subject.emplace_back(p.X, p.Y);
    if (!(subject.back() == subject.front()))
        subject.push_back(subject.front());
    ClipperLib::Paths solution;
    Clipper_.Clear();
    Clipper_.AddPath(subject, ClipperLib::ptSubject, true);
    Clipper_.AddPath(Clip_, ClipperLib::ptClip, true);
    Clipper_.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    Work_ += static_cast<int64_t>(subject.size());
    if (solution.empty())
        return;
    const bool hasHole = std::any_of(solution.begin(), solution.end(), [](const ClipperLib::Path& path) { return !ClipperLib::Orientation(path); });
    if (hasHole) {
        Rings_.assign(1, Points_);
        Work_ += Fill_.FillPolygon(Rings_, style.FillPattern);
        return;
    }
    for (const ClipperLib::Path& path : solution) {
        Rings_.assign(1, {});
        for (const ClipperLib::IntPoint& p : path)
            Rings_[0].push_back({p.X, p.Y});
        Work_ += Fill_.FillPolygon(Rings_, style.FillPattern);
    }
}

}  // namespace

void DrawDevidedBitmap(const TRenderContext& context, TDevidedBitmap& tile)
{
    const int width = context.TileWidth;
    const int height = context.TileHeight;
    if (tile.Bitmap.width() != width || tile.Bitmap.height() != height || tile.Bitmap.format() != QImage::Format_RGB32)
        tile.Bitmap = QImage(width, height, QImage::Format_RGB32);
    tile.Unfinished = 0;
    tile.ShapeWork = 0;
    if (width <= 0 || height <= 0 || context.Structure() == nullptr) {
        tile.Drawn = true;
        return;
    }
    // Each worker keeps its lists from tile to tile; the placement list never moves as it grows.
    thread_local TTileWalk walk = [] {
        TTileWalk w;
        w.Placements.reserve(MaxPlacementsPerTile);
        return w;
    }();
    WalkTilePlacements(context, tile, walk);
    tile.Bitmap.fill(TColorToQRgb(context.BackGroundColor));
    DrawAxis(context, tile.X, tile.Y, tile.Bitmap);
    TTilePainter painter(context, tile);
    painter.PaintLayers(walk);
    DrawGrid(context, tile.X, tile.Y, tile.Bitmap);
    painter.MergeRaster();
    DrawSrefFrames(context, tile, walk);
    tile.Unfinished = walk.Limits | (painter.Stopped() ? TileLimitShapeWork : 0);
    tile.ShapeWork = painter.Work();
    tile.Drawn = true;
}
