#include "layoutdb/StructurePasses.h"

#include "common/Fonts.h"
#include "common/Numbers.h"
#include "layoutdb/ReferenceGraph.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Walks the structures children first and calls body(placed structure, summed columns x rows
// of its placements) once per distinct structure that a structure places, so that the work per
// structure does not grow with the number of references to one cell.
class TPlacementWalk {
public:
    explicit TPlacementWalk(TGDS2Stream& stream)
        : Stream(stream), Order(ChildrenFirstOrder(stream)), Multiplicity(stream.Structures.size(), 0),
          Seen(stream.Structures.size(), false)
    {
    }

    const std::vector<int32_t>& Structures() const { return Order.Order; }

    // The index of the placed structure when the reference is followed (resolved and not closing
    // a cycle), else -1.
    int32_t Followed(int32_t parent, const TELEMENTSREF& ref) const { return Order.FollowedStructure(parent, ref); }

    template <typename Body>
    void ForEachPlaced(int32_t parent, Body body)
    {
        for (const TELEMENTSREF& ref : Stream.Structures[static_cast<size_t>(parent)].SRef) {
            const int32_t c = Order.FollowedStructure(parent, ref);
            if (c < 0)
                continue;
            const auto placed = static_cast<size_t>(c);
            if (!Seen[placed]) {
                Seen[placed] = true;
                Touched.push_back(placed);
            }
            const int64_t m = SaturatingMul(std::max(ref.COLROW.X, 0), std::max(ref.COLROW.Y, 0));
            Multiplicity[placed] = SaturatingAdd(Multiplicity[placed], m);
        }
        for (const size_t placed : Touched) {
            body(std::as_const(Stream.Structures[placed]), Multiplicity[placed]);
            Multiplicity[placed] = 0;
            Seen[placed] = false;
        }
        Touched.clear();
    }

private:
    TGDS2Stream& Stream;
    TChildrenFirstOrder Order;
    std::vector<int64_t> Multiplicity;
    std::vector<bool> Seen;
    std::vector<size_t> Touched;
};

// Corners of the placed array in the placed structure's own axes, turned and reflected into the
// parent's axes (before magnification and the move to the origin).
void OrientBox(const TELEMENTSREF& ref, double& minX, double& minY, double& maxX, double& maxY)
{
    if (ref.STRANS.refl) {
        const double y = minY;
        minY = -maxY;
        maxY = -y;
    }
    double x1, y1, x2, y2;
    if (ref.ANGLE == 0.0) {
        x1 = minX, y1 = minY, x2 = maxX, y2 = maxY;
    } else if (ref.ANGLE == 90.0) {
        x1 = -maxY, y1 = minX, x2 = -minY, y2 = maxX;
    } else if (ref.ANGLE == 180.0) {
        x1 = -maxX, y1 = -maxY, x2 = -minX, y2 = -minY;
    } else if (ref.ANGLE == 270.0) {
        x1 = minY, y1 = -maxX, x2 = maxY, y2 = -minX;
    } else {
        // Any other angle: the box of the four turned corners, so the box holds the placement.
        const double a = ref.ANGLE * (M_PI / 180.0);
        const double c = std::cos(a), s = std::sin(a);
        x1 = y1 = std::numeric_limits<double>::infinity();
        x2 = y2 = -std::numeric_limits<double>::infinity();
        for (const double x : {minX, maxX}) {
            for (const double y : {minY, maxY}) {
                const double tx = x * c - y * s, ty = x * s + y * c;
                x1 = std::min(x1, tx), x2 = std::max(x2, tx);
                y1 = std::min(y1, ty), y2 = std::max(y2, ty);
            }
        }
    }
    minX = x1, minY = y1, maxX = x2, maxY = y2;
}

int32_t PlaceCoordinate(double v, double mag, int32_t origin)
{
    return ClampToInt32(SaturatingAdd(RoundToInt64(v * mag), origin));
}

// The box min..max of the placed structure taken over a reference's whole array into its
// parent: in the placed structure's axes the array reaches (n - 1) pitches from its first
// element, towards negative X or Y where the pitch is negative; then it is reflected, turned,
// magnified and moved. The two placed corners are returned (not ordered).
void PlacedCorners(const TELEMENTSREF& ref, TPoint placedMin, TPoint placedMax, TPoint& q1, TPoint& q2)
{
    const double spanX = static_cast<double>(int64_t{ref.COLROW.X} - 1) * static_cast<double>(ref.XYPitch.X);
    const double spanY = static_cast<double>(int64_t{ref.COLROW.Y} - 1) * static_cast<double>(ref.XYPitch.Y);
    double minX = placedMin.X + std::min(0.0, spanX), minY = placedMin.Y + std::min(0.0, spanY);
    double maxX = placedMax.X + std::max(0.0, spanX), maxY = placedMax.Y + std::max(0.0, spanY);
    OrientBox(ref, minX, minY, maxX, maxY);
    q1 = {PlaceCoordinate(minX, ref.MAG, ref.XY.X), PlaceCoordinate(minY, ref.MAG, ref.XY.Y)};
    q2 = {PlaceCoordinate(maxX, ref.MAG, ref.XY.X), PlaceCoordinate(maxY, ref.MAG, ref.XY.Y)};
}

void GrowBox(TPoint& boxMin, TPoint& boxMax, TPoint p)
{
    boxMin.X = std::min(boxMin.X, p.X), boxMin.Y = std::min(boxMin.Y, p.Y);
    boxMax.X = std::max(boxMax.X, p.X), boxMax.Y = std::max(boxMax.Y, p.Y);
}

void MeasureOwnShapes(TSTRUCTURE& s)
{
    int64_t largest = 0;
    for (const TShapeBoxRecord& shape : s.Shapes.Boxes) {
        const int64_t w = std::abs(int64_t{shape.PointMax.X} - shape.PointMin.X);
        const int64_t h = std::abs(int64_t{shape.PointMax.Y} - shape.PointMin.Y);
        largest = std::max({largest, w, h});
    }
    s.MaxSize = largest;
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const TShapeList::Range shapes = s.ShapesByLayer(slot);
        int32_t sideMax = shapes.empty() ? 0 : s.Shapes.SideMaxAt(shapes.FirstPosition());
        for (size_t i = shapes.FirstPosition(); i < shapes.FirstPosition() + shapes.size(); ++i)
            sideMax = std::max(sideMax, s.Shapes.SideMaxAt(i));
        s.SideMaxByLayer[static_cast<size_t>(slot)] = sideMax;
        s.LayerExists[static_cast<size_t>(slot)] = !shapes.empty();
    }
}

} // namespace

void SearchStructureHierarchy(TGDS2Stream& stream)
{
    int16_t maxHierarchy = 0;
    TPlacementWalk walk(stream);
    for (const int32_t index : walk.Structures()) {
        TSTRUCTURE& s = stream.Structures[static_cast<size_t>(index)];
        int32_t h = 0;
        walk.ForEachPlaced(index, [&h](const TSTRUCTURE& c, int64_t) { h = std::max(h, c.hierarchy + 1); });
        s.hierarchy = static_cast<int16_t>(std::min<int32_t>(h, std::numeric_limits<int16_t>::max()));
        maxHierarchy = std::max(maxHierarchy, s.hierarchy);
    }
    stream.MaxHierarchy = maxHierarchy;
}

void SearchStructureSize(TGDS2Stream& stream)
{
    TPlacementWalk walk(stream);
    // Whether a structure has a shape in it or below it: only those have an extent. The others
    // keep the box (0, 0)-(0, 0), and placing one adds nothing to its parent's box.
    std::vector<uint8_t> holdsShapes(stream.Structures.size(), 0);
    for (const int32_t index : walk.Structures()) {
        TSTRUCTURE& s = stream.Structures[static_cast<size_t>(index)];
        MeasureOwnShapes(s);
        walk.ForEachPlaced(index, [&s](const TSTRUCTURE& c, int64_t) {
            for (size_t slot = 0; slot < s.LayerExists.size(); ++slot)
                s.LayerExists[slot] = s.LayerExists[slot] || c.LayerExists[slot];
            s.MaxSize = std::max(s.MaxSize, c.MaxSize);
        });
        // The reader's box is that of the structure's own shapes.
        bool hasBox = s.ShapesCount > 0;
        TPoint boxMin = hasBox ? s.PointMin : TPoint{}, boxMax = hasBox ? s.PointMax : TPoint{};
        // The text box starts empty (minimum above maximum) and grows by every anchor.
        TPoint textMin = TSTRUCTURE::NoTextMin, textMax = TSTRUCTURE::NoTextMax;
        for (const TTextRecord& text : s.Text.Records)
            GrowBox(textMin, textMax, text.XY);
        for (TELEMENTSREF& ref : s.SRef) {
            const int32_t placed = walk.Followed(index, ref);
            if (placed < 0)
                continue;
            const TSTRUCTURE& c = stream.Structures[static_cast<size_t>(placed)];
            TPoint q1, q2;
            if (c.HasTextBox()) {
                PlacedCorners(ref, c.TextPointMin, c.TextPointMax, q1, q2);
                GrowBox(textMin, textMax, q1);
                GrowBox(textMin, textMax, q2);
            }
            PlacedCorners(ref, c.PointMin, c.PointMax, q1, q2);
            ref.PointMin = {std::min(q1.X, q2.X), std::min(q1.Y, q2.Y)};
            ref.PointMax = {std::max(q1.X, q2.X), std::max(q1.Y, q2.Y)};
            if (!holdsShapes[static_cast<size_t>(placed)])
                continue;
            if (!hasBox) {
                boxMin = ref.PointMin;
                boxMax = ref.PointMax;
                hasBox = true;
            }
            GrowBox(boxMin, boxMax, ref.PointMin);
            GrowBox(boxMin, boxMax, ref.PointMax);
        }
        holdsShapes[static_cast<size_t>(index)] = hasBox;
        s.PointMin = boxMin;
        s.PointMax = boxMax;
        s.TextPointMin = textMin;
        s.TextPointMax = textMax;
    }
}

void CountAllElementInStructure(TGDS2Stream& stream)
{
    TPlacementWalk walk(stream);
    std::array<int64_t, LayerSlotCount> byLayer{};
    for (const int32_t index : walk.Structures()) {
        TSTRUCTURE& s = stream.Structures[static_cast<size_t>(index)];
        if (s.ElementCount <= 0) {
            s.TotalElementCount = s.TotalSrefCount = s.TotalShapesCount = s.TotalTextCount = 0;
            s.TotalShapesCountByLayer.fill(0);
            continue;
        }
        for (int slot = 0; slot < LayerSlotCount; ++slot)
            byLayer[static_cast<size_t>(slot)] = s.ShapesCountByLayer(slot);
        int64_t shapes = s.ShapesCount, texts = s.TextCount, srefs = 0;
        // Each placement of c with multiplicity m adds m chains of its own plus m times every
        // chain below c. The children's totals are held at the 32-bit maximum, which gives the
        // same held result here because every term is a non-negative multiple.
        walk.ForEachPlaced(index, [&](const TSTRUCTURE& c, int64_t m) {
            srefs = SaturatingAdd(srefs, SaturatingMul(m, SaturatingAdd(1, c.TotalSrefCount)));
            shapes = SaturatingAdd(shapes, SaturatingMul(m, c.TotalShapesCount));
            texts = SaturatingAdd(texts, SaturatingMul(m, c.TotalTextCount));
            if (c.TotalShapesCount == 0)
                return;
            for (size_t slot = 0; slot < byLayer.size(); ++slot) {
                if (c.TotalShapesCountByLayer[slot] != 0)
                    byLayer[slot] = SaturatingAdd(byLayer[slot], SaturatingMul(m, c.TotalShapesCountByLayer[slot]));
            }
        });
        for (size_t slot = 0; slot < byLayer.size(); ++slot)
            s.TotalShapesCountByLayer[slot] = ClampToInt32(byLayer[slot]);
        s.TotalShapesCount = ClampToInt32(shapes);
        s.TotalSrefCount = ClampToInt32(srefs);
        s.TotalTextCount = ClampToInt32(texts);
        s.TotalElementCount = ClampToInt32(SaturatingAdd(shapes, srefs));
    }
}

int32_t CalcStructureFontSize(TGDS2Stream& stream, const std::function<TSize(const QString&)>& measureText)
{
    // Layouts repeat few strings many times (a flattened memory holds millions of texts and a
    // thousand distinct ones), and measuring is the slow part: each string is measured once.
    QHash<QString, TSize> measured;
    int32_t maxStringWidth = 0;
    for (TSTRUCTURE& s : stream.Structures) {
        // Each distinct string of a structure is kept once; only those a text uses count.
        std::vector<uint8_t> used(s.Text.Strings.size(), 0);
        for (const TTextRecord& record : s.Text.Records)
            used[record.StringIndex] = 1;
        for (size_t k = 0; k < s.Text.Strings.size(); ++k) {
            if (!used[k])
                continue;
            TTextStringRecord& text = s.Text.Strings[k];
            auto known = measured.constFind(text.TextString);
            if (known == measured.constEnd())
                known = measured.insert(text.TextString, measureText(text.TextString));
            text.StringSize = *known;
            maxStringWidth = std::max(maxStringWidth, text.StringSize.cx);
        }
    }
    return maxStringWidth;
}

int32_t CalcStructureFontSize(TGDS2Stream& stream, const QString& displayFontName, int displayFontSize)
{
    const QFont font = MakeDisplayFont(displayFontName, displayFontSize).Font;
    return CalcStructureFontSize(stream, [&font](const QString& text) { return MeasureText(font, text); });
}

int32_t StructureNameToIndex(const TGDS2Stream& stream, const QString& name)
{
    for (size_t i = 0; i < stream.Structures.size(); ++i) {
        if (stream.Structures[i].StructureName == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

QString StructureDumpFields(const TSTRUCTURE& structure)
{
    return QStringLiteral("hier=%1 total_shapes=%2").arg(structure.hierarchy).arg(structure.TotalShapesCount);
}
