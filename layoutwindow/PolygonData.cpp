/*
 * Finds the shapes of one layer slot that contain a clicked pixel, in the shown structure and the
 * structures placed in it, and formats each hit's layer, centre and vertices as text lines in
 * micrometres. GetPolygonData builds a TPolygonSearch whose Run walks placements from the shown
 * structure down to the display depth, writing each placement into a shared chain at its depth
 * before descending. In the normal walk, candidates with an approximate origin, magnification and
 * orientation drop placements and array elements whose box misses the click, and a per-layer cell
 * index narrows the shapes; the literal walk tests every shape at every array element. Each
 * remaining shape is mapped exactly through the chain and tested against the pixel.
 * AddPolygonDataElement and ResetPolygonDataElements manage a fixed pool of drawn polygons, and
 * PolygonDataClipboardText joins the lines.
 */
#include "layoutwindow/PolygonData.h"

#include "common/NumberText.h"
#include "common/Numbers.h"
#include "layoutwindow/HierarchyPoint.h"
#include "layoutwindow/TileWalk.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Returns the slot used, or -1 when an identical polygon is already stored or no slot is free; the
// pool never grows.
int AddPolygonDataElement(TPolygonDataElements& elements, int16_t layer, int32_t peaks, std::span<const TPoint> points)
{
    // The vertex count is peaks clamped to 0 and to the points given, e.g. peaks 5 with 4 points
    // stores 4.
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max(peaks, 0)), points.size());
    for (const TTraceElement& e : elements) {
        // A duplicate has the same layer, the same count and the same points in the same order;
        // empty polygons are never treated as duplicates.
        if (e.Using && e.Layer == layer && e.Peaks == static_cast<int32_t>(n) && n > 0 && std::equal(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n), e.XY.begin()))
            return -1;
    }
    // The first free slot is taken, so slots released by a reset are reused from the front.
    for (size_t i = 0; i < elements.size(); ++i) {
        TTraceElement& e = elements[i];
        if (e.Using)
            continue;
        e.Layer = layer;
        e.Peaks = static_cast<int32_t>(n);
        e.XY.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
        // The box starts at the first vertex, or at the default point for an empty polygon, and
        // grows over all vertices.
        e.PointMin = e.PointMax = n > 0 ? points[0] : TPoint{};
        for (const TPoint& p : e.XY) {
            e.PointMin = {std::min(e.PointMin.X, p.X), std::min(e.PointMin.Y, p.Y)};
            e.PointMax = {std::max(e.PointMax.X, p.X), std::max(e.PointMax.Y, p.Y)};
        }
        e.Using = true;
        return static_cast<int>(i);
    }
    return -1;
}

void ResetPolygonDataElements(TPolygonDataElements& elements)
{
    // Every slot goes back to a default-constructed element, including slots still in use.
    for (TTraceElement& e : elements)
        e = TTraceElement{};
}

void AppendPolygonDataLines(QStringList& lines, int16_t layerNumber, TPoint boxMin, TPoint boxMax, std::span<const TPoint> vertices,
                            double unitSecond, TPolygonDataMode mode)
{
    // Database units to micrometres: with unitSecond 1e-9, a value of 1500 gives 1.5.
    const auto um = [&](double v) { return GeneralNumberText(v * unitSecond / 1e-6); };
    lines << QStringLiteral("Layer=%1").arg(layerNumber);
    // Peaks mode leaves out the centre and Center mode leaves out the vertices; any other mode
    // writes both.
    if (mode != TPolygonDataMode::Peaks) {
        // The centre is the middle of the box, computed in double so that the sum of two large
        // coordinates cannot overflow.
        lines << QStringLiteral("Center=") + um((static_cast<double>(boxMin.X) + boxMax.X) / 2) + QStringLiteral(", ")
                + um((static_cast<double>(boxMin.Y) + boxMax.Y) / 2);
    }
    if (mode != TPolygonDataMode::Center) {
        for (const TPoint& v : vertices)
            lines << um(v.X) + QStringLiteral(", ") + um(v.Y);
    }
    // A blank line separates one polygon's block from the next.
    lines << QString();
}

QString PolygonDataClipboardText(const QStringList& lines)
{
    QString text;
    // Every line, the last included, ends in CR LF; an empty list gives an empty string.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

namespace {

// One array element (or single placement) of the current chain that may hold the click, with an
// approximate placement (origin, magnification, orientation) used only to prune.
struct TCandidate {
    // Element numbers are 1-based; the root candidate is element 1 of a chain without arrays.
    int64_t Element = 1;
    TPoint64 Origin;
    double Mag = 1.0;
    int Angle = 0;
    bool Mirror = false;
    TMirrorAndAngleCoefficient Coefficient;
    // The root starts with 2 units of slack; Expand adds more at each level.
    int64_t Tolerance = 2;  // database units the approximate placement may be off
};

// A magnification of exactly 1 leaves the value unrounded, so unscaled placements add no rounding
// error.
inline int64_t Scale(int64_t v, double mag) { return mag == 1.0 ? v : RoundToCoordinate(static_cast<double>(v) * mag); }

class TPolygonSearch {
public:
    TPolygonSearch(const TMeasureContext& context, int slot, TPoint pixel, TPolygonDataMode mode, bool literal)
        : Context_(context), Stream_(*context.Stream), Slot_(slot), Pixel_(pixel), Mode_(mode), Literal_(literal),
          Chain_(std::make_unique<TDisplayDrawFactor>())
    {
        const double z = context.View.DisplayZoomRatio;
        // The query box covers the pixels one step around the click, mapped back to structure
        // coordinates, so the turned and mirrored view is handled by taking min and max of the two
        // corners.
        const TPoint a = CanvasToCADPoint(context.View, {ClampToInt32(int64_t{pixel.X} - 1), ClampToInt32(int64_t{pixel.Y} - 1)});
        const TPoint b = CanvasToCADPoint(context.View, {ClampToInt32(int64_t{pixel.X} + 1), ClampToInt32(int64_t{pixel.Y} + 1)});
        // The extra margin is one pixel's worth of units plus one, e.g. a zoom ratio of 0.25 gives
        // ceil(4) + 1 = 5.
        const int64_t one = ClampToInt64(std::ceil(1.0 / z)) + 1;
        QueryMin_ = {std::min<int64_t>(a.X, b.X) - one, std::min<int64_t>(a.Y, b.Y) - one};
        QueryMax_ = {std::max<int64_t>(a.X, b.X) + one, std::max<int64_t>(a.Y, b.Y) + one};
    }

    TPolygonDataResult Run()
    {
        const int32_t shown = Context_.StructureIndex;
        // The walk starts at depth 0 with one candidate: element 1 at the origin with
        // magnification 1 and no turn or mirror.
        Visit(shown, 0, {TCandidate{}});
        return std::move(Result_);
    }

private:
    TPoint64 Pixel64(TPoint p) const
    {
        // The view's turn and mirror are applied first, then the view mapping, in 64 bits so
        // far-off points do not wrap.
        const TPoint64 v = ApplyCoefficient(Context_.View.ViewCoefficient(), p);
        return ViewToPixel64(Context_.View, v.X, v.Y);
    }

    // Shapes of structure t at depth d for the candidates (ascending elements), then the
    // structures placed in t.
    void Visit(int32_t t, int d, const std::vector<TCandidate>& candidates)
    {
        const TSTRUCTURE& s = Stream_.Structures[static_cast<size_t>(t)];
        if (Literal_)
            TestEveryShape(s, d);
        else
            TestShapes(s, d, candidates);
        // The walk stops below the display hierarchy depth or when the chain has no further link
        // to write.
        if (d + 1 >= Context_.DisplayHierarchy || d + 1 >= static_cast<int>(Chain_->size()))
            return;
        // The element count of the chain down to depth d, before this level's link is written.
        const int64_t parentCount = CalcArrayElementCount(*Chain_, d);
        for (const TELEMENTSREF& ref : s.SRef) {
            if (ref.StructureIndex < 0 || ref.StructureIndex >= static_cast<int32_t>(Stream_.Structures.size()))
                continue;
            (*Chain_)[static_cast<size_t>(d)] = TDrawFactor::Of(ref);
            const int64_t count = CalcArrayElementCount(*Chain_, d + 1);
            std::vector<TCandidate> next;
            if (!Literal_) {
                Expand(ref, parentCount, count, candidates, next);
                // In the normal walk a reference with no candidate near the click is not entered;
                // the literal walk enters every valid reference with an empty candidate list.
                if (next.empty())
                    continue;
            }
            Visit(ref.StructureIndex, d + 1, next);
        }
    }

    void Expand(const TELEMENTSREF& ref, int64_t parentCount, int64_t count, const std::vector<TCandidate>& parents, std::vector<TCandidate>& next)
    {
        const TSTRUCTURE& child = Stream_.Structures[static_cast<size_t>(ref.StructureIndex)];
        const int64_t cols = std::max<int64_t>(ref.COLROW.X, 1), rows = std::max<int64_t>(ref.COLROW.Y, 1);
        const bool isArray = !(ref.COLROW.X == 1 && ref.COLROW.Y == 1);
        for (const TCandidate& parent : parents) {
            TCandidate c;
            c.Mag = parent.Mag * ref.MAG;
            CombineOrientation(parent.Mirror, parent.Angle, ref, c.Mirror, c.Angle);
            c.Coefficient = MirrorAndAngleCoefficientOf(c.Mirror, c.Angle);
            // Each level may round by a unit at its magnification; the slack grows with depth.
            c.Tolerance = parent.Tolerance + 2 * static_cast<int64_t>(std::ceil(std::max(1.0, std::fabs(parent.Mag)))) + 2;
            const TPoint64 offset = ApplyCoefficient(parent.Coefficient, ref.XY.X, ref.XY.Y);
            // The placement's position is turned by the parent's orientation, scaled by the
            // parent's magnification and added to the parent's origin.
            const TPoint64 base{parent.Origin.X + Scale(offset.X, parent.Mag), parent.Origin.Y + Scale(offset.Y, parent.Mag)};
            const TPoint64 m1 = ApplyCoefficient(c.Coefficient, child.PointMin.X, child.PointMin.Y);
            const TPoint64 m2 = ApplyCoefficient(c.Coefficient, child.PointMax.X, child.PointMax.Y);
            // The child's box, turned by the combined orientation and scaled, relative to the
            // element's origin.
            const TPoint64 elementMin{Scale(std::min(m1.X, m2.X), c.Mag), Scale(std::min(m1.Y, m2.Y), c.Mag)};
            const TPoint64 elementMax{Scale(std::max(m1.X, m2.X), c.Mag), Scale(std::max(m1.Y, m2.Y), c.Mag)};
            const TPoint64 qMin{QueryMin_.X - c.Tolerance, QueryMin_.Y - c.Tolerance};
            const TPoint64 qMax{QueryMax_.X + c.Tolerance, QueryMax_.Y + c.Tolerance};
            int64_t firstCol = 0, lastCol = cols - 1, firstRow = 0, lastRow = rows - 1;
            if (isArray) {
                // For arrays, the column and row ranges are narrowed to elements whose box can
                // meet the widened query.
                ArrayElementRange(c.Coefficient, ref.XYPitch, c.Mag, cols, rows, base, elementMin, elementMax, qMin, qMax, firstCol, lastCol,
                                  firstRow, lastRow);
            }
            for (int64_t col = firstCol; col <= lastCol; ++col) {
                for (int64_t row = firstRow; row <= lastRow; ++row) {
                    // Once MaxPlacementsPerTile candidates are collected, expansion for this
                    // reference stops.
                    if (next.size() >= MaxPlacementsPerTile)
                        return;
                    const TPoint64 o = ApplyCoefficient(c.Coefficient, int64_t{ref.XYPitch.X} * col, int64_t{ref.XYPitch.Y} * row);
                    TCandidate e = c;
                    e.Origin = {base.X + Scale(o.X, c.Mag), base.Y + Scale(o.Y, c.Mag)};
                    if (e.Origin.X + elementMax.X < qMin.X || e.Origin.X + elementMin.X > qMax.X || e.Origin.Y + elementMax.Y < qMin.Y
                        || e.Origin.Y + elementMin.Y > qMax.Y)
                        continue;
                    // Columns and rows are passed 1-based; a single placement keeps its parent's
                    // element number.
                    e.Element = isArray ? ElementIndex(parent.Element, parentCount, cols, rows, col + 1, row + 1) : parent.Element;
                    if (e.Element < 1 || e.Element > count)
                        continue;
                    next.push_back(e);
                }
            }
        }
        // Sorted by element number, which is the ascending order Visit's comment gives for the
        // candidates.
        std::sort(next.begin(), next.end(), [](const TCandidate& a, const TCandidate& b) { return a.Element < b.Element; });
    }

    // The element index whose decoding (innermost link first: row, then column, a remainder of 0
    // meaning the last) gives column col and row row of this link and parent element `parent`.
    static int64_t ElementIndex(int64_t parent, int64_t parentCount, int64_t cols, int64_t rows, int64_t col, int64_t row)
    {
        // With 1-based col and row, the last column or row has remainder 0, e.g. col 3 of 3
        // columns gives c = 0.
        const int64_t r = row % rows;
        const int64_t c = col % cols;
        if (parent == parentCount)
            return (c == 0 && r == 0) ? SaturatingMul(SaturatingMul(parentCount, cols), rows) : c * rows + r;
        // Otherwise (parent * cols + c) * rows + r: parent 1, 3 columns, 2 rows, col 2 and row 1
        // give (3 + 2) * 2 + 1 = 11; saturation keeps huge arrays from wrapping.
        return SaturatingAdd(SaturatingMul(SaturatingAdd(SaturatingMul(parent, cols), c), rows), r);
    }

    // The literal walk: every shape of the slot at every array element of the chain.
    void TestEveryShape(const TSTRUCTURE& s, int d)
    {
        const int64_t count = CalcArrayElementCount(*Chain_, d);
        for (const TELEMENTSHAPE& shape : s.ShapesByLayer(Slot_))
            for (int64_t e = 1; e <= count; ++e)
                TestShape(s, shape, d, e);
    }

    // The shapes of slot Slot_ of s worth testing: all without an index, else those the index
    // lists near the click for some candidate, back in array order.
    void TestShapes(const TSTRUCTURE& s, int d, const std::vector<TCandidate>& candidates)
    {
        const TShapeList::Range shapes = s.ShapesByLayer(Slot_);
        if (shapes.empty() || candidates.empty())
            return;
        const size_t first = shapes.FirstPosition();
        const int32_t indexPosition = s.DevidedStructureByLayerIndex;
        // A structure whose index position is out of range is searched without the index.
        const bool useIndex = indexPosition >= 0 && indexPosition < static_cast<int32_t>(Stream_.DevidedStructuresByLayer.size());
        if (!useIndex) {
            for (const TELEMENTSHAPE& shape : shapes)
                for (const TCandidate& c : candidates)
                    TestShape(s, shape, d, c.Element);
            return;
        }
        const TDEVIDEDSTRUCTUREBYLAYER& index = Stream_.DevidedStructuresByLayer[static_cast<size_t>(indexPosition)];
        Positions_.clear();
        for (const TCandidate& c : candidates) {
            // The widened query relative to this candidate's origin, in the units the index cells
            // are found in.
            const TPoint64 relMin{QueryMin_.X - c.Tolerance - c.Origin.X, QueryMin_.Y - c.Tolerance - c.Origin.Y};
            const TPoint64 relMax{QueryMax_.X + c.Tolerance - c.Origin.X, QueryMax_.Y + c.Tolerance - c.Origin.Y};
            int xmin = -1, xmax = -1, ymin = -1, ymax = -1;
            IndexCellsOf(Stream_, s, c.Coefficient, c.Mag, relMin, relMax, xmin, xmax, ymin, ymax, 0);
            // When no cells are reported, all shapes of the slot are taken and the other
            // candidates are not consulted.
            if (xmin < 0) {
                Positions_.clear();
                for (size_t k = 0; k < shapes.size(); ++k)
                    Positions_.push_back(static_cast<uint32_t>(first + k));
                break;
            }
            for (int cx = xmin; cx <= xmax; ++cx) {
                for (int cy = ymin; cy <= ymax; ++cy) {
                    const auto [begin, end] = index.CellRange(Slot_, cx, cy);
                    // Entry positions are bounded by the entry list as well as by the cell range.
                    for (uint32_t k = begin; k < end && k < index.Entries.size(); ++k)
                        Positions_.push_back(index.Entries[k]);
                }
            }
        }
        std::sort(Positions_.begin(), Positions_.end());
        // Sorting and removing duplicates tests each shape once per candidate, in array order,
        // even when several cells or candidates list it.
        Positions_.erase(std::unique(Positions_.begin(), Positions_.end()), Positions_.end());
        for (const uint32_t position : Positions_) {
            // Positions outside this slot's run of shapes are skipped.
            if (position < first || position >= first + shapes.size())
                continue;
            for (const TCandidate& c : candidates)
                TestShape(s, s.Shapes.At(position, Slot_), d, c.Element);
        }
    }

    void TestShape(const TSTRUCTURE& s, const TELEMENTSHAPE& shape, int d, int64_t element)
    {
        // Element numbers are narrowed to 32 bits for the hierarchy mapping.
        const int32_t e = static_cast<int32_t>(element);
        const TPoint bMin = CalcHierarchyPoint(*Chain_, shape.PointMin, d, e);
        const TPoint bMax = CalcHierarchyPoint(*Chain_, shape.PointMax, d, e);
        const TPoint64 q0 = Pixel64(bMin);
        const TPoint64 q2 = Pixel64(bMax);
        const int64_t px = Pixel_.X, py = Pixel_.Y;
        // The literal walk skips this box check and always runs the exact test.
        if (!Literal_) {
            // The outline lies within the box of its mapped corners; one pixel of slack.
            if (px < std::min(q0.X, q2.X) - 1 || px > std::max(q0.X, q2.X) + 1 || py < std::min(q0.Y, q2.Y) - 1 || py > std::max(q0.Y, q2.Y) + 1)
                return;
        }
        Vertices_.clear();
        bool inside = false;
        if (shape.IsRectangle) {
            // The test is strict, so a click exactly on an edge pixel of a rectangle does not
            // count.
            inside = std::min(q0.X, q2.X) < px && px < std::max(q0.X, q2.X) && std::min(q0.Y, q2.Y) < py && py < std::max(q0.Y, q2.Y);
            if (inside)
                Vertices_ = {bMin, {bMax.X, bMin.Y}, bMax, {bMin.X, bMax.Y}, bMin};
        } else {
            const std::span<const TPoint> xy = s.XY(shape);
            Pixels_.clear();
            for (const TPoint& v : xy) {
                Vertices_.push_back(CalcHierarchyPoint(*Chain_, v, d, e));
                Pixels_.push_back(Pixel64(Vertices_.back()));
            }
            const size_t n = Pixels_.size();
            // Even-odd test of a ray to the right: each edge crossed to the right of the click
            // flips inside.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const TPoint64 pi = Pixels_[i], pj = Pixels_[j];
                // The half-open test counts a vertex at the click's height for one edge only and
                // always skips horizontal edges, so the division below never divides by zero.
                if (!((pi.Y <= py && py < pj.Y) || (pj.Y <= py && py < pi.Y)))
                    continue;
                const double k = static_cast<double>(pj.X - pi.X) / static_cast<double>(pj.Y - pi.Y);
                const double x = static_cast<double>(py - pi.Y) * k + static_cast<double>(pi.X);
                if (static_cast<double>(px) < x)
                    inside = !inside;
            }
        }
        if (!inside)
            return;
        // Layer numbers are slot + 1.
        const int16_t layerNumber = static_cast<int16_t>(Slot_ + 1);
        AppendPolygonDataLines(Result_.Lines, layerNumber, bMin, bMax, Vertices_, Context_.UnitSecond(), Mode_);
        // The vertices are stored in structure coordinates, not pixels.
        Result_.Polygons.push_back({layerNumber, Vertices_});
    }

    const TMeasureContext& Context_;
    const TGDS2Stream& Stream_;
    int Slot_;
    TPoint Pixel_;
    TPolygonDataMode Mode_;
    bool Literal_;
    std::unique_ptr<TDisplayDrawFactor> Chain_;
    TPoint64 QueryMin_, QueryMax_;
    TPolygonDataResult Result_;
    // Positions_, Vertices_ and Pixels_ are reused for each structure and shape to avoid
    // allocating per test.
    std::vector<uint32_t> Positions_;
    TArrayPoint Vertices_;
    std::vector<TPoint64> Pixels_;
};

}  // namespace

TPolygonDataResult GetPolygonData(const TMeasureContext& context, int slot, TPoint pixel, TPolygonDataMode mode, bool literal)
{
    // No shown structure or a slot outside 0..LayerSlotCount-1 gives an empty result.
    if (context.Structure() == nullptr || slot < 0 || slot >= LayerSlotCount)
        return {};
    TPolygonSearch search(context, slot, pixel, mode, literal);
    return search.Run();
}
