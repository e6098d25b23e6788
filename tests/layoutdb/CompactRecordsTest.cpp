// The compact records behind TELEMENTSHAPE and TELEMENTTEXT: what is read back through the
// accessors must be exactly the full records the reader used to keep.
#include "layoutdb/GDSReader.h"
#include "layoutdb/ShapeGeometry.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/ReadBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

using P = GdsBuilder::Point;

// A fixed-seed linear congruential generator, so every run builds the same layout. Next(n) maps
// the state's upper bits into [0, n), and n must not be 0.
struct Lcg {
    uint64_t State = 12345;
    uint32_t Next(uint32_t n)
    {
        State = State * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>((State >> 33) % n);
    }
};

// Compares every figure and flag except VertexOffset, which the tests below either reuse as a
// model index or check on their own.
void ExpectSameShape(const TELEMENTSHAPE& got, const TELEMENTSHAPE& want, const std::string& where)
{
    EXPECT_EQ(got.PointMin, want.PointMin) << where;
    EXPECT_EQ(got.PointMax, want.PointMax) << where;
    EXPECT_EQ(got.SideMax, want.SideMax) << where;
    EXPECT_EQ(got.SideMin, want.SideMin) << where;
    EXPECT_EQ(got.AreaPerPeaks, want.AreaPerPeaks) << where;
    EXPECT_EQ(got.Peaks, want.Peaks) << where;
    EXPECT_EQ(got.LinePeaks, want.LinePeaks) << where;
    EXPECT_EQ(got.IsRectangle, want.IsRectangle) << where;
    EXPECT_EQ(got.LAYER, want.LAYER) << where;
    EXPECT_EQ(got.WireTraceEnable, want.WireTraceEnable) << where;
}

// One shape as the full record of old: box, figures from CalcShapeSideAndArea, outline.
struct ModelShape {
    // Shape holds the box, counts and computed figures. Outline holds the polygon's vertices, and
    // Centre the path's centre-line points, empty for anything that is not a path.
    TELEMENTSHAPE Shape;
    std::vector<TPoint> Outline;  // empty for a rectangle
    std::vector<TPoint> Centre;
};

// Builds the expected record. The layer slot is stored in LAYER, and any rectangle gets 5 peaks
// whatever the outline's length. The box is taken from the outline, which must not be empty since
// front() seeds it. CalcShapeSideAndArea gets an empty span for a rectangle.
ModelShape Model(int slot, bool rectangle, const std::vector<TPoint>& outline, const std::vector<TPoint>& centre)
{
    ModelShape m;
    m.Shape.LAYER = static_cast<uint8_t>(slot);
    m.Shape.IsRectangle = rectangle;
    m.Shape.Peaks = static_cast<uint16_t>(rectangle ? 5 : outline.size());
    m.Shape.LinePeaks = static_cast<uint16_t>(centre.size());
    m.Shape.PointMin = m.Shape.PointMax = outline.front();
    for (const TPoint& p : outline) {
        m.Shape.PointMin = {std::min(m.Shape.PointMin.X, p.X), std::min(m.Shape.PointMin.Y, p.Y)};
        m.Shape.PointMax = {std::max(m.Shape.PointMax.X, p.X), std::max(m.Shape.PointMax.Y, p.Y)};
    }
    CalcShapeSideAndArea(m.Shape, rectangle ? std::span<const TPoint>{} : std::span<const TPoint>(outline));
    if (!rectangle)
        m.Outline = outline;
    m.Centre = centre;
    return m;
}

// Converts builder (x, y) pairs to TPoint, keeping their order.
std::vector<TPoint> ToPoints(const std::vector<P>& points)
{
    std::vector<TPoint> out;
    for (const P& p : points)
        out.push_back({p.first, p.second});
    return out;
}

} // namespace

// A layout of several read chunks mixing every kind of shape, with many equal SideMax: the reader's
// compact sort must give the order, and every figure, of sorting the full records.
TEST(CompactRecords, ReadShapesEqualTheFullRecordsInTheirOrder)
{
    // Max − 10 keeps ±Big and y + h inside int32, but the width 2·Big = 4294967274 does not fit,
    // so the far-out rectangles' figures saturate.
    constexpr int32_t Big = std::numeric_limits<int32_t>::max() - 10;
    GdsBuilder b;
    b.Begin().Structure("TOP");
    std::array<std::vector<ModelShape>, 2> bySlot;  // layers 1 and 2 in file order
    Lcg rng;
    // Widths and heights take only six values each (10 to 60), so many shapes share a SideMax and
    // the sort's handling of ties matters.
    for (int n = 0; n < 60000; ++n) {
        const int layer = 1 + static_cast<int>(rng.Next(2));
        const int32_t x = static_cast<int32_t>(rng.Next(100000)) - 50000, y = static_cast<int32_t>(rng.Next(100000)) - 50000;
        const int32_t w = 10 * static_cast<int32_t>(1 + rng.Next(6)), h = 10 * static_cast<int32_t>(1 + rng.Next(6));
        std::vector<P> points;
        // Cases 0 to 2 share one body, so plain rectangle boundaries are three times as likely as
        // each other kind.
        switch (rng.Next(8)) {
        case 0:
        case 1:
        case 2: {  // rectangle boundary
            points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
            b.BoundaryElement(static_cast<uint16_t>(layer), points);
            bySlot[layer - 1].push_back(Model(layer - 1, true, ToPoints(points), {}));
            break;
        }
        case 3: {  // box
            points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
            b.BoxElement(static_cast<uint16_t>(layer), points);
            bySlot[layer - 1].push_back(Model(layer - 1, true, ToPoints(points), {}));
            break;
        }
        case 4: {  // L-shaped polygon
            points = {{x, y}, {x + w, y}, {x + w, y + h / 2}, {x + w / 2, y + h / 2}, {x + w / 2, y + h}, {x, y + h}, {x, y}};
            b.BoundaryElement(static_cast<uint16_t>(layer), points);
            bySlot[layer - 1].push_back(Model(layer - 1, false, ToPoints(points), {}));
            break;
        }
        case 5: {  // straight path along an axis: a rectangle that keeps its centre line
            points = {{x, y}, {x + w, y}};
            b.PathElement(static_cast<uint16_t>(layer), h, points);
            std::vector<TPoint> outline;
            // The expected outline comes from ConvertPathToPolygon with width h and zeros for the
            // other three arguments. The reader's outline must match it, and it is modelled as a
            // rectangle that keeps its two centre-line points.
            ConvertPathToPolygon(ToPoints(points), h, 0, 0, 0, outline);
            bySlot[layer - 1].push_back(Model(layer - 1, true, outline, ToPoints(points)));
            break;
        }
        case 6: {  // bent path
            points = {{x, y}, {x + w, y}, {x + w, y + h}};
            // Width 4 with a right-angle bend gives an outline that is not a rectangle, so it is
            // modelled as a polygon with its outline and three centre points.
            b.PathElement(static_cast<uint16_t>(layer), 4, points);
            std::vector<TPoint> outline;
            ConvertPathToPolygon(ToPoints(points), 4, 0, 0, 0, outline);
            bySlot[layer - 1].push_back(Model(layer - 1, false, outline, ToPoints(points)));
            break;
        }
        default: {  // a rectangle far out: its sides and area saturate
            points = {{-Big, y}, {Big, y}, {Big, y + h}, {-Big, y + h}, {-Big, y}};
            b.BoundaryElement(static_cast<uint16_t>(layer), points);
            bySlot[layer - 1].push_back(Model(layer - 1, true, ToPoints(points), {}));
            break;
        }
        }
    }
    b.EndStr().EndLib();
    ASSERT_GT(b.Bytes().size(), 3 << 20) << "the layout must span several read chunks";

    TGDS2Stream stream;
    ASSERT_EQ(ReadGDSBytes(b.Bytes(), stream).Status, TGDSReadStatus::Ok);
    const TSTRUCTURE& s = stream.Structures[0];
    ASSERT_EQ(s.Shapes.size(), 60000u);
    for (int slot = 0; slot < 2; ++slot) {
        std::vector<TELEMENTSHAPE> records;
        for (size_t i = 0; i < bySlot[slot].size(); ++i) {
            records.push_back(bySlot[slot][i].Shape);
            records.back().VertexOffset = static_cast<uint32_t>(i);  // to find the model again after sorting
        }
        // Sorting the full records with the same SortShapesBySideMax gives the order the reader
        // must produce, ties included. VertexOffset then tells which model each sorted record came
        // from.
        SortShapesBySideMax(records);
        // The reader must report LAYER as 0 and 1 for GDS layers 1 and 2, since the models store
        // the slot and ExpectSameShape compares LAYER.
        const TShapeList::Range shapes = s.ShapesByLayer(slot);
        ASSERT_EQ(shapes.size(), records.size());
        size_t k = 0;
        for (const TELEMENTSHAPE& got : shapes) {
            // records[k].VertexOffset holds the model's index set before the sort, so want is the
            // model that belongs at position k.
            const ModelShape& want = bySlot[slot][records[k].VertexOffset];
            const std::string where = "slot " + std::to_string(slot) + " shape " + std::to_string(k);
            ExpectSameShape(got, want.Shape, where);
            const auto xy = s.XY(got);
            const auto centre = s.CenterLine(got);
            // The four-iterator std::equal also compares lengths, so a rectangle must give an
            // empty XY and a shape that is not a path an empty centre line.
            ASSERT_TRUE(std::equal(xy.begin(), xy.end(), want.Outline.begin(), want.Outline.end())) << where;
            ASSERT_TRUE(std::equal(centre.begin(), centre.end(), want.Centre.begin(), want.Centre.end())) << where;
            // The same shape read by absolute position, FirstPosition() + k, must equal the one
            // from the range, and SideMaxAt must agree on its SideMax.
            ExpectSameShape(s.Shapes[shapes.FirstPosition() + k], got, where + " by position");
            ASSERT_EQ(s.Shapes.SideMaxAt(shapes.FirstPosition() + k), got.SideMax) << where;
            ++k;
        }
    }
}

// Shapes built by hand keep every figure and flag as given, across words of the outline bits; the
// wire-trace flag changes for one shape only.
TEST(CompactRecords, AssignedShapesReadBackAsGiven)
{
    std::vector<TELEMENTSHAPE> given;
    for (int i = 0; i < 200; ++i) {
        TELEMENTSHAPE shape;
        // Layers 3, 40 and 255 get 70, 80 and 50 shapes, so slot 40 must hold 80, and 255 reaches
        // the top of uint8.
        shape.LAYER = static_cast<uint8_t>(i < 70 ? 3 : i < 150 ? 40 : 255);
        shape.PointMin = {i, -i};
        shape.PointMax = {i + 10 * (i % 7), i};
        shape.Peaks = 5;
        shape.IsRectangle = true;
        // Figures are set from the box first; the branches below then change some of them. The
        // branches are tested in order, so 15 becomes a polygon, not an odd rectangle.
        SetRectangleFigures(shape);
        if (i % 3 == 0) {  // a polygon
            shape.IsRectangle = false;
            shape.Peaks = static_cast<uint16_t>(4 + i % 5);
            shape.VertexOffset = static_cast<uint32_t>(1000 + i);
        } else if (i % 5 == 0) {  // a rectangle whose figures differ from its box's
            shape.SideMin = 1;
            shape.AreaPerPeaks = 2;
        } else if (i % 11 == 0) {  // a rectangular path
            shape.LinePeaks = 2;
            shape.VertexOffset = static_cast<uint32_t>(i);
        }
        shape.WireTraceEnable = i % 13 != 0;
        given.push_back(shape);
    }
    TShapeList list;
    list.Assign(given);
    ASSERT_EQ(list.size(), given.size());
    EXPECT_EQ(list.Slot(40).size(), 80u);
    size_t withOutline = 0;
    for (int i = 0; i < 200; ++i)
        withOutline += i % 3 == 0 || i % 5 == 0 || i % 11 == 0 ? 1 : 0;
    // Every index that is a multiple of 3, 5 or 11 needs an outline record. By inclusion–exclusion
    // that is 67 + 40 + 19 − 14 − 7 − 4 + 2 = 103 of the 200, counting index 0.
    EXPECT_EQ(list.Outlines.size(), withOutline) << "plain rectangles take no outline record";
    for (size_t i = 0; i < given.size(); ++i) {
        ExpectSameShape(list[i], given[i], "shape " + std::to_string(i));
        // A rectangle with no centre line reads back 0 for VertexOffset whatever it was given;
        // every other shape keeps its offset.
        EXPECT_EQ(list[i].VertexOffset, given[i].IsRectangle && given[i].LinePeaks == 0 ? 0u : given[i].VertexOffset) << i;
    }
    // 64 was given true and 13 false (13 % 13 == 0), so only these two may change.
    list.SetWireTraceEnable(64, false);
    list.SetWireTraceEnable(13, true);
    for (size_t i = 0; i < given.size(); ++i)
        EXPECT_EQ(list[i].WireTraceEnable, i == 13 || (i != 64 && given[i].WireTraceEnable)) << i;
}

// Texts over several read chunks: each distinct string and transform is kept once per structure,
// and every text reads back its own.
TEST(CompactRecords, TextsShareTheirStringsAndTransforms)
{
    // The empty string is one of the five, so an empty text must share its single entry like any
    // other.
    const std::array<QByteArray, 5> strings = {"VDD", "VSS", "A", "", "a much longer name"};
    const std::array<double, 3> angles = {0, 90, 270};
    GdsBuilder b;
    b.Begin().Structure("TOP");
    for (int i = 0; i < 80000; ++i) {
        b.Text().Layer(1).XY({{i, -i}});
        // Texts with i % 4 == 1 (1, 5, 9, …) are reflected and turned. Their i % 3 cycles through
        // 1, 2, 0, so all three angles appear, and with the plain transform that makes 4 distinct
        // ones.
        if (i % 4 == 1)
            b.STrans(0x8000).Angle(angles[static_cast<size_t>(i) % 3]);
        b.String(strings[static_cast<size_t>(i) % 5]).EndEl();
    }
    b.EndStr().EndLib();
    ASSERT_GT(b.Bytes().size(), 2 << 20) << "the layout must span several read chunks";

    TGDS2Stream stream;
    ASSERT_EQ(ReadGDSBytes(b.Bytes(), stream).Status, TGDSReadStatus::Ok);
    const TTextList& texts = stream.Structures[0].Text;
    ASSERT_EQ(texts.size(), 80000u);
    EXPECT_EQ(texts.Strings.size(), 5u);
    EXPECT_EQ(texts.Transforms.size(), 4u);  // the plain one and three turned reflections
    for (size_t i = 0; i < texts.size(); ++i) {
        const TELEMENTTEXT text = texts[i];
        const bool turned = i % 4 == 1;
        ASSERT_EQ(text.TextString, QString::fromLatin1(strings[i % 5])) << i;
        ASSERT_EQ(texts.String(i), text.TextString) << i;
        ASSERT_EQ(text.XY, (TPoint{static_cast<int32_t>(i), -static_cast<int32_t>(i)})) << i;
        ASSERT_EQ(text.STRANS.refl, turned) << i;
        ASSERT_EQ(text.ANGLE, turned ? angles[i % 3] : 0.0) << i;
        ASSERT_EQ(text.MAG, 1.0) << i;
    }
}

// Index entries take three bytes while every shape position fits, four beyond; setting one entry
// leaves its neighbours alone.
TEST(CompactRecords, IndexEntriesAreAsWideAsThePositionsNeed)
{
    struct Case {
        size_t ShapeCount;
        uint32_t Largest;
    };
    // Each Largest is ShapeCount − 1, the highest position. The counts sit on either side of
    // 0x1000000 and at the top of uint32.
    for (const Case c : {Case{100, 99}, Case{0xFFFFFF, 0xFFFFFE}, Case{0x1000000, 0xFFFFFF}, Case{0x1000001, 0x1000000},
                         Case{0xFFFFFFFF, 0xFFFFFFFE}}) {
        TIndexEntries entries;
        entries.Reset(5, c.ShapeCount);
        const std::array<uint32_t, 5> values = {c.Largest, 0, c.Largest, 1, c.Largest};
        // Writing out of order, with the largest value next to 0 and 1, makes any write that
        // spills into a neighbour's bytes show up in the reads below.
        for (size_t k : {4u, 0u, 2u, 1u, 3u})
            entries.Set(k, values[k]);
        ASSERT_EQ(entries.size(), 5u);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(entries[k], values[k]) << c.ShapeCount << " entry " << k;
    }
}

// Shapes and texts are read by the standard algorithms as they were over plain vectors.
TEST(CompactRecords, ListsWorkWithStandardAlgorithms)
{
    std::vector<TELEMENTSHAPE> given(3);
    for (int i = 0; i < 3; ++i) {
        given[static_cast<size_t>(i)].LAYER = 7;
        given[static_cast<size_t>(i)].PointMax = {30 - 10 * i, 1};
        given[static_cast<size_t>(i)].Peaks = 5;
        given[static_cast<size_t>(i)].IsRectangle = true;
        SetRectangleFigures(given[static_cast<size_t>(i)]);
    }
    TSTRUCTURE s;
    s.Shapes.Assign(given);
    const auto shapes = s.ShapesByLayer(7);
    // With height 1 the widths 30, 20 and 10 are the SideMax values at positions 0, 1 and 2, so
    // two reach 20.
    EXPECT_EQ(std::count_if(shapes.begin(), shapes.end(), [](const TELEMENTSHAPE& shape) { return shape.SideMax >= 20; }), 2);
    // find_if returns the range's own iterator, whose Index() gives the position within the layer,
    // 2 here.
    EXPECT_EQ(std::find_if(shapes.begin(), shapes.end(), [](const TELEMENTSHAPE& shape) { return shape.SideMax == 10; }).Index(), 2u);
    s.Text.push_back({{1, 2}, {}, 1.0, 90.0, QStringLiteral("A"), {}});
    s.Text.push_back({{3, 4}, {}, 1.0, 0.0, QStringLiteral("B"), {}});
    EXPECT_TRUE(std::any_of(s.Text.begin(), s.Text.end(), [](const TELEMENTTEXT& t) { return t.TextString == "B" && t.XY == TPoint{3, 4}; }));
    // Copying the text range into a std::vector must keep the order, so the first element is the
    // one pushed with angle 90.
    EXPECT_EQ(std::vector<TELEMENTTEXT>(s.Text.begin(), s.Text.end())[0].ANGLE, 90.0);
}

// The figures a rectangle gets when read are those of the general computation, halves of the
// quarter area rounded to even and sides held within 32 bits included.
TEST(CompactRecords, RectangleFiguresEqualTheGeneralOnes)
{
    constexpr int32_t Max = std::numeric_limits<int32_t>::max(), Min = std::numeric_limits<int32_t>::min();
    // The boxes probe rounding and 32-bit limits. 92681² = 8589767761 lies just below 2^33 =
    // 8589934592, and 92682² = 8589953124 lies just above. Full-range sides of 4294967295 do not
    // fit in int32. Zero-width and single-point boxes are included.
    const std::vector<std::pair<TPoint, TPoint>> boxes = {
        {{0, 0}, {2, 5}},   {{0, 0}, {2, 7}},       {{0, 0}, {3, 2}},        {{0, 0}, {1, 1}},   {{0, 0}, {0, 9}},
        {{5, 5}, {5, 5}},   {{-7, -3}, {4, 10}},    {{0, 0}, {65536, 131071}}, {{0, 0}, {92681, 92681}},
        {{Min, Min}, {Max, Max}}, {{Min, 0}, {Max, 1}}, {{0, Min}, {3, Max}}, {{-46341, 0}, {46341, 92682}},
    };
    for (const auto& [min, max] : boxes) {
        TELEMENTSHAPE general;
        general.PointMin = min;
        general.PointMax = max;
        general.Peaks = 5;
        general.IsRectangle = true;
        TELEMENTSHAPE read = general;
        // Both records start from the same box: one gets its figures from the general routine with
        // an empty outline, the other from SetRectangleFigures. All three figures must match.
        CalcShapeSideAndArea(general, {});
        SetRectangleFigures(read);
        EXPECT_EQ(read.SideMax, general.SideMax) << max.X << "," << max.Y;
        EXPECT_EQ(read.SideMin, general.SideMin) << max.X << "," << max.Y;
        EXPECT_EQ(read.AreaPerPeaks, general.AreaPerPeaks) << max.X << "," << max.Y;
    }
}
