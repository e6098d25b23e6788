/*
 * WalkTilePlacements resets a TTileWalk and runs a TWalker over the shown structure one hierarchy
 * level at a time: level 0 reads the shown structure's references, and each deeper level reads the
 * structures of the placements kept at the level before. A reference is dropped when its scaled
 * size does not exceed the size limit. An array is tested as one box, then narrowed by
 * ArrayElementRange, and each element whose box meets the tile becomes a placement with its index
 * cells and drawing limits. Frames come from the deepest level and from inner array elements whose
 * children are skipped; FillFrameTexts labels them afterwards.
 */
#include "layoutwindow/TileWalk.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cmath>

// Column and row are stored 0-based and shown 1-based: column 0, row 2 gives "A(1, 3): " followed
// by the name.
QString FrameLabel(const QString& structureName, bool isArrayElement, int64_t column, int64_t row)
{
    if (!isArrayElement)
        return structureName;
    return QStringLiteral("A(%1, %2): ").arg(column + 1).arg(row + 1) + structureName;
}

QString MagnificationLabel(float magnification)
{
    // The comparison is exact, so a magnification that only rounds to 1 still gets a label.
    if (magnification == 1.0f)
        return {};
    return QStringLiteral("(x") + GeneralNumberText(static_cast<double>(magnification)) + QStringLiteral(")");
}

// frame.FlatternSRefIndex must index walk.Placements. A Column of 0 or more marks an array
// element, because AddPlacement stores -1 for a single reference.
void FillFrameTexts(const TGDS2Stream& stream, const TTileWalk& walk, TDrawElementSRef& frame)
{
    const TFlatternElementSRefForDraw& p = walk.Placements[static_cast<size_t>(frame.FlatternSRefIndex)];
    frame.SNAME = FrameLabel(stream.Structures[static_cast<size_t>(p.StructureIndex)].StructureName, frame.Column >= 0, frame.Column, frame.Row);
    frame.MAG = MagnificationLabel(static_cast<float>(p.MAG));
}

namespace {

// Rounds toward negative infinity, unlike the built-in division: FloorDiv(-1, 16) = -1 and
// FloorDiv(-16, 16) = -1, while FloorDiv(15, 16) = 0. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Round(v x mag), or v itself at magnification exactly 1.
inline int64_t Scale(int64_t v, double mag) { return mag == 1.0 ? v : RoundToCoordinate(static_cast<double>(v) * mag); }

// Orientation is applied before magnification, and each coordinate is rounded on its own.
inline TPoint64 ScaleAndOrient(const TMirrorAndAngleCoefficient& k, int64_t x, int64_t y, double mag)
{
    const TPoint64 t = ApplyCoefficient(k, x, y);
    return {Scale(t.X, mag), Scale(t.Y, mag)};
}

// The corners of a may come in any order, since orientation can swap them. Boxes that only touch
// at an edge count as meeting.
inline bool BoxesMeet(TPoint64 a, TPoint64 b, TPoint tileMin, TPoint tileMax)
{
    const int64_t minX = std::min(a.X, b.X), maxX = std::max(a.X, b.X);
    const int64_t minY = std::min(a.Y, b.Y), maxY = std::max(a.Y, b.Y);
    return !(tileMax.X < minX || tileMin.X > maxX || tileMax.Y < minY || tileMin.Y > maxY);
}

// Indices 0..count-1 whose offset index x step (along one view axis) lies in [low, high],
// widened by one index for rounding; the exact test follows per element.
void IndexRange(double step, int64_t count, double low, double high, int64_t& first, int64_t& last)
{
    first = 0;
    last = count - 1;
    // A zero step puts every index at offset 0, so the whole range 0..count-1 is kept.
    if (step == 0.0)
        return;
    const double t1 = low / step;
    const double t2 = high / step;
    // A negative step reverses t1 and t2, hence the min and max. Example: step 100, low 250, high
    // 480 gives t 2.5..4.8, so first = 2 - 1 = 1 and last = 5 + 1 = 6, clamped to count - 1.
    first = std::max<int64_t>(0, ClampToInt64(std::floor(std::min(t1, t2))) - 1);
    last = std::min<int64_t>(count - 1, ClampToInt64(std::ceil(std::max(t1, t2))) + 1);
}

}  // namespace

void ArrayElementRange(const TMirrorAndAngleCoefficient& viewAndPlacement, TPoint pitch, double mag, int64_t cols, int64_t rows,
                       TPoint64 viewOrigin, TPoint64 elementMin, TPoint64 elementMax, TPoint64 boxMin, TPoint64 boxMax, int64_t& firstCol,
                       int64_t& lastCol, int64_t& firstRow, int64_t& lastRow)
{
    const auto axisRange = [&](TPoint64 step, int64_t count, int64_t& first, int64_t& last) {
        if (step.X == 0 && step.Y == 0) {
            // A zero pitch places every index at the same offset: the other axis decides.
            first = 0;
            last = count - 1;
            return;
        }
        // The step is read on whichever view axis its mapped pitch vector has a nonzero component.
        const bool alongX = step.X != 0;
        // The pitch is given unmagnified, so the step in view units carries the magnification.
        const double s = static_cast<double>(alongX ? step.X : step.Y) * mag;
        const int64_t origin = alongX ? viewOrigin.X : viewOrigin.Y;
        const int64_t lo = std::min(alongX ? elementMin.X : elementMin.Y, alongX ? elementMax.X : elementMax.Y);
        const int64_t hi = std::max(alongX ? elementMin.X : elementMin.Y, alongX ? elementMax.X : elementMax.Y);
        const int64_t bmin = alongX ? boxMin.X : boxMin.Y;
        const int64_t bmax = alongX ? boxMax.X : boxMax.Y;
        // One unit of slack each way covers the rounding of the element offsets.
        IndexRange(s, count, static_cast<double>(bmin - origin - hi) - 1.0, static_cast<double>(bmax - origin - lo) + 1.0, first, last);
    };
    axisRange(ApplyCoefficient(viewAndPlacement, pitch.X, 0), cols, firstCol, lastCol);
    axisRange(ApplyCoefficient(viewAndPlacement, 0, pitch.Y), rows, firstRow, lastRow);
}

namespace {

// The transform a level's walk applies to one parent's references. For the shown structure it
// holds the identity placement; for a placement it is copied from its TFlatternElementSRefForDraw.
struct TWalkParent {
    int32_t StructureIndex;
    bool InsideOfArray;
    TPoint64 Origin;
    double Mag;
    int Angle;
    bool Mirror;
    TMirrorAndAngleCoefficient Coefficient;
    bool Repeats;
};

// Whether two placements paint the same pixels: everything the painting of a placement reads
// follows from these fields.
bool PaintsTheSame(const TFlatternElementSRefForDraw& a, const TFlatternElementSRefForDraw& b)
{
    return a.StructureIndex == b.StructureIndex && a.Origin == b.Origin && a.MAG == b.MAG && a.MirrorAndAngleCoefficient == b.MirrorAndAngleCoefficient
        && a.Hierarchy == b.Hierarchy && a.InsideOfArray == b.InsideOfArray;
}

// Holds references to the context, stream, tile and walk, so it must not outlive them. View_ is
// taken once at construction.
class TWalker {
public:
    TWalker(const TRenderContext& context, const TDevidedBitmap& tile, TTileWalk& walk)
        : Context_(context), Stream_(*context.Stream), Tile_(tile), Walk_(walk), View_(context.View.ViewCoefficient())
    {
    }

    // A breadth-first walk. parents holds indices into Walk_.Placements, not references, because
    // each push_back there can reallocate the vector.
    void Run(const TSTRUCTURE& shown)
    {
        // The depth is the smaller of the structure's hierarchy and the display hierarchy. A
        // negative value becomes 0, so level 0 is still walked.
        const int16_t depth = std::min<int16_t>(shown.hierarchy, Context_.DisplayHierarchy);
        Walk_.Depth = std::max<int16_t>(depth, 0);
        std::vector<int32_t> parents;
        std::vector<int32_t> next;
        // The shown structure sits at origin (0, 0), magnification 1, angle 0 and no mirror, and
        // does not repeat.
        const TWalkParent root{Context_.StructureIndex, false, {0, 0}, 1.0, 0, false, {}, false};
        for (int lv = 0; lv <= Walk_.Depth; ++lv) {
            next.clear();
            if (lv == 0) {
                WalkParent(root, lv, next);
            } else {
                // No placement survived the level before, so nothing lies deeper.
                if (parents.empty())
                    break;
                for (const int32_t index : parents) {
                    const TFlatternElementSRefForDraw& p = Walk_.Placements[static_cast<size_t>(index)];
                    // The fields are copied out of p before WalkParent, because WalkParent appends
                    // to Walk_.Placements and may leave p dangling.
                    const TWalkParent parent{p.StructureIndex, p.InsideOfArray, {p.Origin.X, p.Origin.Y}, p.MAG, p.ANGLE, p.Mirror,
                                             p.MirrorAndAngleCoefficient, p.Repeats};
                    WalkParent(parent, lv, next);
                    if (Stopped())
                        break;
                }
            }
            // Swapping keeps both buffers' capacity for the next level.
            parents.swap(next);
            if (Stopped())
                break;
        }
    }

private:
    // A placement was left out: the walk ends.
    bool Stopped() const { return (Walk_.Limits & TileLimitPlacements) != 0; }

    TPoint64 ToView(TPoint64 p) const { return ApplyCoefficient(View_, p.X, p.Y); }

    void WalkParent(const TWalkParent& parent, int lv, std::vector<int32_t>& next)
    {
        // Inner array elements have their children skipped unless full arrays are shown; they
        // still received a frame in AddPlacement.
        if (parent.InsideOfArray && !Context_.DisplayFullArray)
            return;
        // Set per parent, so each child added below inherits that parent's Repeats.
        ParentRepeats_ = parent.Repeats;
        const TSTRUCTURE& structure = Stream_.Structures[static_cast<size_t>(parent.StructureIndex)];
        for (const TELEMENTSREF& ref : structure.SRef) {
            if (Stopped())
                return;
            // A reference to a structure index outside the stream is skipped.
            if (ref.StructureIndex < 0 || ref.StructureIndex >= static_cast<int32_t>(Stream_.Structures.size()))
                continue;
            const TSTRUCTURE& placed = Stream_.Structures[static_cast<size_t>(ref.StructureIndex)];
            // The accumulated magnification is kept at single precision.
            const float mag = static_cast<float>(parent.Mag * ref.MAG);
            // A structure is culled unless its scaled size strictly exceeds the size limit;
            // written negated, the test also culls a NaN size.
            if (!(static_cast<double>(placed.MaxSize) * mag > Context_.Limits.SizeLimitInCADSize))
                continue;
            bool mirror = false;
            int angle = 0;
            CombineOrientation(parent.Mirror, parent.Angle, ref, mirror, angle);
            const TMirrorAndAngleCoefficient k = MirrorAndAngleCoefficientOf(mirror, angle);
            // The reference position is carried into the shown structure by the parent's
            // orientation and magnification, then offset by the parent's origin.
            const TPoint64 a = ScaleAndOrient(parent.Coefficient, ref.XY.X, ref.XY.Y, parent.Mag);
            const TPoint64 origin{parent.Origin.X + a.X, parent.Origin.Y + a.Y};
            WalkReference(ref, placed, lv, mag, mirror, angle, k, origin, next);
        }
    }

    void WalkReference(const TELEMENTSREF& ref, const TSTRUCTURE& placed, int lv, float magnification, bool mirror, int angle,
                       const TMirrorAndAngleCoefficient& k, TPoint64 origin, std::vector<int32_t>& next)
    {
        const double m = magnification;
        const int64_t cols = ref.COLROW.X;
        const int64_t rows = ref.COLROW.Y;
        // Zero or negative counts place nothing.
        if (cols < 1 || rows < 1)
            return;
        const bool isArray = cols != 1 || rows != 1;
        // The placed structure's box relative to its own origin. Orientation may swap its corners,
        // which BoxesMeet allows.
        const TPoint64 boxMin = ScaleAndOrient(k, placed.PointMin.X, placed.PointMin.Y, m);
        const TPoint64 boxMax = ScaleAndOrient(k, placed.PointMax.X, placed.PointMax.Y, m);
        const TPoint tileMin = Tile_.ScreenPointMin;
        const TPoint tileMax = Tile_.ScreenPointMax;
        const TPoint64 pitch{ref.XYPitch.X, ref.XYPitch.Y};

        int64_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
        if (isArray) {
            // The whole array's box, in the placed structure's axes, then placed and in view.
            const int64_t spanX = pitch.X * (cols - 1);
            const int64_t spanY = pitch.Y * (rows - 1);
            const TPoint64 lo = ScaleAndOrient(k, placed.PointMin.X + std::min<int64_t>(spanX, 0), placed.PointMin.Y + std::min<int64_t>(spanY, 0), m);
            const TPoint64 hi = ScaleAndOrient(k, placed.PointMax.X + std::max<int64_t>(spanX, 0), placed.PointMax.Y + std::max<int64_t>(spanY, 0), m);
            const TPoint64 a = ToView({origin.X + lo.X, origin.Y + lo.Y});
            const TPoint64 b = ToView({origin.X + hi.X, origin.Y + hi.Y});
            // When the whole array misses the tile, no element is tested and no array outline is
            // kept.
            if (!BoxesMeet(a, b, tileMin, tileMax))
                return;
            // The outline of a whole array is kept at the deepest level once its box meets the
            // tile, before any element is tested.
            if (lv == Walk_.Depth) {
                TDrawElementSRef frame;
                frame.IsArray = true;
                frame.PointMin = ClampPoint(a);
                frame.PointMax = ClampPoint(b);
                Walk_.ArrayFrames.push_back(frame);
            }
            ArrayElementRange(ComposeCoefficients(View_, k), ref.XYPitch, m, cols, rows, ToView(origin), ToView(boxMin), ToView(boxMax),
                              {tileMin.X, tileMin.Y}, {tileMax.X, tileMax.Y}, firstCol, lastCol, firstRow, lastRow);
            // Without a pitch every column (or row) lies on the first, border elements included:
            // the others would paint the same pixels again.
            if (pitch.X == 0)
                lastCol = std::min<int64_t>(lastCol, firstCol);
            if (pitch.Y == 0)
                lastRow = std::min<int64_t>(lastRow, firstRow);
        }
        // For a single reference all four bounds stay 0, so the loop runs once.
        for (int64_t col = firstCol; col <= lastCol; ++col) {
            for (int64_t row = firstRow; row <= lastRow; ++row) {
                if (Stopped())
                    return;
                // Element (0, 0) needs no offset, which skips the scaling and rounding.
                const TPoint64 offset = (col == 0 && row == 0) ? TPoint64{} : ScaleAndOrient(k, pitch.X * col, pitch.Y * row, m);
                const TPoint64 e{origin.X + offset.X, origin.Y + offset.Y};
                const TPoint64 a = ToView({e.X + boxMin.X, e.Y + boxMin.Y});
                const TPoint64 b = ToView({e.X + boxMax.X, e.Y + boxMax.Y});
                if (!BoxesMeet(a, b, tileMin, tileMax))
                    continue;
                // Only array elements away from every border are inside; a single reference never
                // is.
                const bool inside = isArray && col != 0 && col != cols - 1 && row != 0 && row != rows - 1;
                AddPlacement(ref, placed, lv, magnification, mirror, angle, k, e, inside, isArray, col, row, a, b, next);
            }
        }
    }

    void AddPlacement(const TELEMENTSREF& ref, const TSTRUCTURE& placed, int lv, float magnification, bool mirror, int angle,
                      const TMirrorAndAngleCoefficient& k, TPoint64 e, bool inside, bool isArray, int64_t col, int64_t row, TPoint64 a,
                      TPoint64 b, std::vector<int32_t>& next)
    {
        // Setting the bit makes Stopped true, which ends the loops of WalkReference, WalkParent
        // and Run.
        if (Walk_.Placements.size() >= MaxPlacementsPerTile) {
            Walk_.Limits |= TileLimitPlacements;
            return;
        }
        const double m = magnification;
        TFlatternElementSRefForDraw p;
        // Level 0 walks the shown structure's references, so its placements have hierarchy 1.
        p.Hierarchy = static_cast<int16_t>(lv + 1);
        p.StructureIndex = ref.StructureIndex;
        p.InsideOfArray = inside;
        p.Origin = ClampPoint(e);
        p.MAG = m;
        p.ANGLE = angle;
        p.Mirror = mirror;
        p.MirrorAndAngleCoefficient = k;
        // The limits are moved into the placed structure's unmagnified units by dividing by the
        // magnification and truncating: a size limit of 500 at magnification 2 gives 250.
        p.SizeLimit = ClampToInt32(std::trunc(Context_.Limits.SizeLimitInCADSize / m));
        p.PixellLimit = ClampToInt32(std::trunc(Context_.Limits.PixellLimitInCADSize / m));
        p.HatchSizeLimit = ClampToInt32(std::trunc(Context_.Limits.HatchSizeLimitInCADSize / m));
        const TPoint64 viewOrigin = ToView(e);
        p.CADPointOrigin = ClampPoint(viewOrigin);
        // The tile's view box relative to this placement's view origin; IndexCellsOf takes it back
        // into the structure's own axes.
        const TPoint64 relMin{Tile_.ScreenPointMin.X - viewOrigin.X, Tile_.ScreenPointMin.Y - viewOrigin.Y};
        const TPoint64 relMax{Tile_.ScreenPointMax.X - viewOrigin.X, Tile_.ScreenPointMax.Y - viewOrigin.Y};
        p.CADPointMin = ClampPoint(relMin);
        p.CADPointMax = ClampPoint(relMax);
        IndexCellsOf(Stream_, placed, ComposeCoefficients(View_, k), m, relMin, relMax, p.Xmin, p.Xmax, p.Ymin, p.Ymax);
        // The placement is compared only with the one pushed just before it, so only consecutive
        // identical instances are caught.
        p.Repeats = ParentRepeats_ || (!Walk_.Placements.empty() && PaintsTheSame(Walk_.Placements.back(), p));
        // The index is taken before the push, so it is this placement's position.
        const int32_t index = static_cast<int32_t>(Walk_.Placements.size());
        Walk_.Placements.push_back(p);
        // Frames are made at the deepest level, and for inner array elements whose children will
        // not be walked.
        const bool framed = lv == Walk_.Depth || (!Context_.DisplayFullArray && inside);
        // Running out of frames sets only its bit. The walk continues, because Stopped looks at
        // the placement bit alone.
        if (framed && Walk_.Frames.size() >= MaxFramesPerTile)
            Walk_.Limits |= TileLimitFrames;
        else if (framed) {
            TDrawElementSRef frame;
            frame.Hierarchy = p.Hierarchy;
            frame.FlatternSRefIndex = index;
            frame.IsArray = isArray;
            frame.Column = isArray ? col : -1;
            frame.Row = isArray ? row : -1;
            frame.PointMin = {ClampToInt32(std::min(a.X, b.X)), ClampToInt32(std::min(a.Y, b.Y))};
            frame.PointMax = {ClampToInt32(std::max(a.X, b.X)), ClampToInt32(std::max(a.Y, b.Y))};
            Walk_.Frames.push_back(std::move(frame));
        }
        // Only placements above the deepest level are walked further.
        if (lv < Walk_.Depth)
            next.push_back(index);
    }

    const TRenderContext& Context_;
    const TGDS2Stream& Stream_;
    const TDevidedBitmap& Tile_;
    TTileWalk& Walk_;
    TMirrorAndAngleCoefficient View_;
    bool ParentRepeats_ = false;  // the parent being walked repeats the placement before it
};

}  // namespace

void IndexCellsOf(const TGDS2Stream& stream, const TSTRUCTURE& placed, const TMirrorAndAngleCoefficient& viewAndPlacement, double mag,
                  TPoint64 relativeMin, TPoint64 relativeMax, int& xmin, int& xmax, int& ymin, int& ymax, int extraCells)
{
    // All four results are -1 when the structure has no valid index entry.
    xmin = xmax = ymin = ymax = -1;
    const int32_t indexPosition = placed.DevidedStructureByLayerIndex;
    if (indexPosition < 0 || indexPosition >= static_cast<int32_t>(stream.DevidedStructuresByLayer.size()))
        return;
    const TDEVIDEDSTRUCTUREBYLAYER& index = stream.DevidedStructuresByLayer[static_cast<size_t>(indexPosition)];
    // The view box in the placed structure's own (unmagnified) axes.
    const TMirrorAndAngleCoefficient back = InverseCoefficient(viewAndPlacement);
    const TPoint64 c1 = ApplyCoefficient(back, relativeMin.X, relativeMin.Y);
    const TPoint64 c2 = ApplyCoefficient(back, relativeMax.X, relativeMax.Y);
    // A zero or negative magnification is treated as 1 so that the division stays finite.
    const double m = mag > 0.0 ? mag : 1.0;
    const auto cells = [extraCells](double lo, double hi, int64_t origin, int64_t cell, int& first, int& last) {
        // A zero or negative cell size gives every cell 0..Cells-1.
        if (cell <= 0) {
            first = 0;
            last = TDEVIDEDSTRUCTUREBYLAYER::Cells - 1;
            return;
        }
        // Outlying cells are clamped to the edge cell, not dropped. Example: origin 0, cell 100,
        // box -30..250, extraCells 1 gives FloorDiv(-30, 100) = -1, clamped to 0, and to = 2 + 1 =
        // 3.
        const int64_t from = FloorDiv(ClampToInt64(std::floor(lo)) - origin, cell);
        const int64_t to = FloorDiv(ClampToInt64(std::ceil(hi)) - origin, cell) + extraCells;
        first = static_cast<int>(std::clamp<int64_t>(from, 0, TDEVIDEDSTRUCTUREBYLAYER::Cells - 1));
        last = static_cast<int>(std::clamp<int64_t>(to, 0, TDEVIDEDSTRUCTUREBYLAYER::Cells - 1));
    };
    cells(static_cast<double>(std::min(c1.X, c2.X)) / m, static_cast<double>(std::max(c1.X, c2.X)) / m, index.Origin.X, index.CellWidth, xmin, xmax);
    cells(static_cast<double>(std::min(c1.Y, c2.Y)) / m, static_cast<double>(std::max(c1.Y, c2.Y)) / m, index.Origin.Y, index.CellHeight, ymin, ymax);
}

void WalkTilePlacements(const TRenderContext& context, const TDevidedBitmap& tile, TTileWalk& walk)
{
    // Every output is cleared, so a reused walk carries nothing over from its previous tile.
    walk.Depth = 0;
    walk.Placements.clear();
    walk.Frames.clear();
    walk.ArrayFrames.clear();
    walk.Limits = 0;
    const TSTRUCTURE* shown = context.Structure();
    // With no shown structure the walk stays empty.
    if (shown == nullptr)
        return;
    TWalker walker(context, tile, walk);
    walker.Run(*shown);
}

TTileWalk WalkTilePlacements(const TRenderContext& context, const TDevidedBitmap& tile)
{
    TTileWalk walk;
    WalkTilePlacements(context, tile, walk);
    return walk;
}
