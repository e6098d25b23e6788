/*
 * Tests what ReadGDSBytes builds from valid GDS input. This covers header fields and units, how
 * shapes are turned into rectangles or point lists, path outlines, points spread over several XY
 * records, layer slots and their sort order, and structure boxes. It also covers reference
 * transforms and array pitch, name resolution, per-element defaults and large structures. Inputs
 * are written with GdsBuilder, mostly as one structure "TOP" through OneStructure. Read returns
 * the stream and optionally the result, so the tests can inspect the status, flags and messages.
 */
#include "common/Numbers.h"
#include "layoutdb/GDSReader.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/ReadBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using P = GdsBuilder::Point;

// A library of one structure "TOP" whose elements `body` writes.
template <typename F>
QByteArray OneStructure(F&& body)
{
    // Begin writes the library records that open the file; the body's elements land between BGNSTR
    // and ENDSTR.
    GdsBuilder b;
    b.Begin().Structure("TOP");
    body(b);
    b.EndStr().EndLib();
    return b.Bytes();
}

// A fresh stream for every read; the result is copied out only when the caller asks for it.
TGDS2Stream Read(const QByteArray& bytes, TGDSReadResult* result = nullptr)
{
    TGDS2Stream s;
    const TGDSReadResult r = ReadGDSBytes(bytes, s);
    if (result)
        *result = r;
    return s;
}

TELEMENTSHAPE OnlyShape(const TSTRUCTURE& s)
{
    // Most callers expect exactly one stored shape; EXPECT lets the test go on and report further
    // mismatches.
    EXPECT_EQ(s.Shapes.size(), 1u);
    return s.Shapes.front();
}

} // namespace

TEST(GDSReader, ReadsHeaderUnitsAndStructures)
{
    GdsBuilder b;
    // LIBNAME is written with spaces around it; the read name is trimmed. The two dates are the
    // builder's defaults.
    b.Header(5).BgnLib().LibName("  MYLIB ").Units(0.0005, 5e-10);
    b.Structure("A").BoundaryElement(3, {{0, 0}, {10, 0}, {10, 20}, {0, 0}}).EndStr();
    b.Structure("B").EndStr().EndLib();
    TGDSReadResult r;
    const TGDS2Stream s = Read(b.Bytes(), &r);
    EXPECT_EQ(r.Status, TGDSReadStatus::Ok);
    EXPECT_EQ(s.GDSHeader.Version, QStringLiteral("Ver5"));
    EXPECT_EQ(s.GDSHeader.LIBNAME, QStringLiteral("MYLIB"));
    EXPECT_EQ(s.GDSHeader.LastModify, QStringLiteral("2021/03/07 09:05:00"));
    EXPECT_EQ(s.GDSHeader.LastAccess, QStringLiteral("2095/12/31 23:59:58"));
    EXPECT_DOUBLE_EQ(s.GDSHeader.UnitFirst, 0.0005);
    EXPECT_DOUBLE_EQ(s.GDSHeader.UnitSecond, 5e-10);
    // UnitFactor comes out equal to the first unit here: 0.0005 gives 5e-4.
    EXPECT_DOUBLE_EQ(s.UnitFactor, 5e-4);
    ASSERT_EQ(s.StructureCount, 2);
    EXPECT_EQ(s.Structures[0].StructureName, QStringLiteral("A"));
    EXPECT_EQ(s.Structures[0].ShapesCountByLayer(2), 1);
    EXPECT_EQ(s.Structures[0].ElementCount, 1);
    // Layer 3 is recorded as bit 2, because bits count from layer 1.
    EXPECT_TRUE(r.LayersUsed.test(2));
    EXPECT_EQ(r.LayersUsed.count(), 1u);
}

TEST(GDSReader, VersionValues)
{
    // 0 and 3 both read as "Ver3", 600 reads as "Ver6.0", and an unlisted value such as 7 gives an
    // empty string.
    const std::pair<uint16_t, const char*> cases[] = {{0, "Ver3"}, {3, "Ver3"}, {4, "Ver4"}, {5, "Ver5"}, {600, "Ver6.0"}, {7, ""}};
    for (const auto& [value, text] : cases) {
        GdsBuilder b;
        b.Header(value).Units().EndLib();
        EXPECT_EQ(Read(b.Bytes()).GDSHeader.Version, QString::fromLatin1(text)) << value;
    }
}

TEST(GDSReader, RectanglesKeepNoVertices)
{
    struct Case {
        const char* Name;
        std::function<void(GdsBuilder&)> Element;
        bool Rectangle;
        uint16_t Peaks;
        TPoint Min, Max;
    };
    // Axis-aligned four-point outlines, closed or open, become rectangles of 5 peaks. A box is a
    // rectangle of its points' bounding box whatever the points are. A two-point path along an
    // axis is widened by half its width of 10, so 0..100 by -5..5. A zero-length path grows only
    // along x, to 2..12. A diagonal path keeps an outline of 5 points, with corners 5/√2 ≈ 3.54
    // out, giving the box -4..104.
    const std::vector<Case> cases = {
        {"closed, horizontal first", [](GdsBuilder& b) { b.BoundaryElement(1, {{0, 0}, {100, 0}, {100, 10}, {0, 10}, {0, 0}}); }, true, 5, {0, 0}, {100, 10}},
        {"closed, vertical first", [](GdsBuilder& b) { b.BoundaryElement(1, {{0, 0}, {0, 10}, {100, 10}, {100, 0}, {0, 0}}); }, true, 5, {0, 0}, {100, 10}},
        {"open four points", [](GdsBuilder& b) { b.BoundaryElement(1, {{0, 0}, {100, 0}, {100, 10}, {0, 10}}); }, true, 5, {0, 0}, {100, 10}},
        {"four points, not a rectangle", [](GdsBuilder& b) { b.BoundaryElement(1, {{0, 0}, {100, 0}, {90, 10}, {0, 10}}); }, false, 4, {0, 0}, {100, 10}},
        {"five points, not closed", [](GdsBuilder& b) { b.BoundaryElement(1, {{0, 0}, {100, 0}, {100, 10}, {0, 10}, {0, 5}}); }, false, 5, {0, 0}, {100, 10}},
        {"box with any points", [](GdsBuilder& b) { b.BoxElement(1, {{5, 5}, {-3, 9}, {7, -2}, {0, 0}, {5, 5}}); }, true, 5, {-3, -2}, {7, 9}},
        {"horizontal two-point path", [](GdsBuilder& b) { b.PathElement(1, 10, {{0, 0}, {100, 0}}); }, true, 5, {0, -5}, {100, 5}},
        {"vertical two-point path", [](GdsBuilder& b) { b.PathElement(1, 10, {{0, 0}, {0, 100}}); }, true, 5, {-5, 0}, {5, 100}},
        {"zero-length path", [](GdsBuilder& b) { b.PathElement(1, 10, {{7, 7}, {7, 7}}); }, true, 5, {2, 7}, {12, 7}},
        {"diagonal path", [](GdsBuilder& b) { b.PathElement(1, 10, {{0, 0}, {100, 100}}); }, false, 5, {-4, -4}, {104, 104}},
    };
    for (const Case& c : cases) {
        const TGDS2Stream s = Read(OneStructure(c.Element));
        ASSERT_EQ(s.StructureCount, 1) << c.Name;
        const TSTRUCTURE& st = s.Structures[0];
        const TELEMENTSHAPE& shape = OnlyShape(st);
        EXPECT_EQ(shape.IsRectangle, c.Rectangle) << c.Name;
        EXPECT_EQ(shape.Peaks, c.Peaks) << c.Name;
        // Rectangles keep only their box, so their XY view is empty; any other shape keeps all of
        // its peaks.
        EXPECT_EQ(st.XY(shape).size(), c.Rectangle ? 0u : static_cast<size_t>(c.Peaks)) << c.Name;
        EXPECT_EQ(shape.PointMin, c.Min) << c.Name;
        EXPECT_EQ(shape.PointMax, c.Max) << c.Name;
        EXPECT_TRUE(shape.WireTraceEnable);
    }
}

TEST(GDSReader, PathKeepsItsCentreLineAndOutline)
{
    // A width of 10 and three centre points turning a right angle at (100, 0).
    const TGDS2Stream s = Read(OneStructure([](GdsBuilder& b) { b.PathElement(4, 10, {{0, 0}, {100, 0}, {100, 100}}); }));
    const TSTRUCTURE& st = s.Structures[0];
    const TELEMENTSHAPE& shape = OnlyShape(st);
    EXPECT_EQ(shape.LinePeaks, 3);
    // The outline runs along one side and back along the other, 2 × 3 points, and repeats the
    // first point to close: 7 peaks.
    EXPECT_EQ(shape.Peaks, 7);
    const auto centre = st.CenterLine(shape);
    ASSERT_EQ(centre.size(), 3u);
    EXPECT_EQ(centre[2], (TPoint{100, 100}));
    const auto xy = st.XY(shape);
    ASSERT_EQ(xy.size(), 7u);
    // Outer corner of the bend, pushed out by the half width in both x and y; xy[4] is the inner
    // corner.
    EXPECT_EQ(xy[1], (TPoint{105, -5}));
    EXPECT_EQ(xy[4], (TPoint{95, 5}));
    EXPECT_EQ(xy[6], xy[0]);
}

TEST(GDSReader, PointsOverSeveralXYRecordsMakeOneElement)
{
    // A circle of 20000 points over three records, a path of 9000 centre-line points over two, and
    // a box whose extreme points are split between its two records.
    constexpr int32_t R = 1000000;
    std::vector<P> circle;
    for (int i = 0; i < 20000; ++i) {
        const double a = 2 * std::numbers::pi * i / 20000;
        circle.push_back({static_cast<int32_t>(std::lround(R * std::cos(a))), static_cast<int32_t>(std::lround(R * std::sin(a)))});
    }
    std::vector<P> zigzag;
    for (int i = 0; i < 9000; ++i)
        zigzag.push_back({i * 100, (i % 2) * 50});
    const TGDS2Stream s = Read(OneStructure([&](GdsBuilder& b) {
        b.Boundary().Layer(1).XYInRecords(circle).EndEl();
        b.Path().Layer(2).Width(10).XYInRecords(zigzag).EndEl();
        // The box's extreme points (-7, 3) and (40, -9) are in different records; both must reach
        // the box.
        b.Box().Layer(3).XYInRecords({{0, 0}, {-7, 3}, {40, -9}, {1, 1}}, 2).EndEl();
    }));
    ASSERT_EQ(s.StructureCount, 1);
    const TSTRUCTURE& st = s.Structures[0];
    ASSERT_EQ(st.ShapesCount, 3);
    auto toPoints = [](const std::vector<P>& points) {
        std::vector<TPoint> out;
        for (const auto& [x, y] : points)
            out.push_back({x, y});
        return out;
    };

    // ShapesByLayer(0) holds the layer-1 boundary; each layer N lands in slot N - 1.
    const TELEMENTSHAPE boundary = st.ShapesByLayer(0).front();
    const auto xy = st.XY(boundary);
    EXPECT_EQ(boundary.Peaks, 20000);
    EXPECT_EQ(xy.size(), 20000u);
    EXPECT_EQ(std::vector<TPoint>(xy.begin(), xy.end()), toPoints(circle));
    ASSERT_FALSE(xy.empty());
    EXPECT_EQ(xy.front(), (TPoint{R, 0}));
    // Shoelace sum over the ring; 64-bit products, because coordinates of a million would overflow
    // 32 bits.
    int64_t twiceArea = 0;
    for (size_t i = 0; i < xy.size(); ++i) {
        const TPoint& a = xy[i];
        const TPoint& b = xy[(i + 1) % xy.size()];
        twiceArea += static_cast<int64_t>(a.X) * b.Y - static_cast<int64_t>(b.X) * a.Y;
    }
    const double area = static_cast<double>(twiceArea) / 2;
    EXPECT_NEAR(area, std::numbers::pi * R * R, 1e-6 * std::numbers::pi * R * R);
    // Area divided by Peaks - 1, that is 19999 for 20000 points, rounded to an integer.
    EXPECT_EQ(boundary.AreaPerPeaks, RoundToInt32(area / 19999));
    EXPECT_EQ(boundary.PointMin, (TPoint{-R, -R}));
    EXPECT_EQ(boundary.PointMax, (TPoint{R, R}));

    const TELEMENTSHAPE path = st.ShapesByLayer(1).front();
    EXPECT_EQ(path.LinePeaks, 9000);
    // 2 × 9000 outline points plus the closing one.
    EXPECT_EQ(path.Peaks, 18001);
    const auto centre = st.CenterLine(path);
    EXPECT_EQ(std::vector<TPoint>(centre.begin(), centre.end()), toPoints(zigzag));
    EXPECT_EQ(st.XY(path).size(), 18001u);
    // The outline is at least as wide as the centre line, which runs from x = 0 to 8999 × 100.
    EXPECT_LE(path.PointMin.X, 0);  // the outline's box spans the whole centre line
    EXPECT_GE(path.PointMax.X, 899900);

    const TELEMENTSHAPE box = st.ShapesByLayer(2).front();
    EXPECT_TRUE(box.IsRectangle);
    EXPECT_EQ(box.PointMin, (TPoint{-7, -9}));
    EXPECT_EQ(box.PointMax, (TPoint{40, 3}));
}

TEST(GDSReader, LayerSlots)
{
    const TGDS2Stream s = Read(OneStructure([](GdsBuilder& b) {
        b.BoundaryElement(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        b.BoundaryElement(256, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
        b.BoundaryElement(257, {{0, 0}, {3, 0}, {3, 3}, {0, 3}});
        b.BoundaryElement(1, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
        b.Boundary().XY({{0, 0}, {5, 0}, {5, 5}, {0, 5}}).EndEl();  // no LAYER
    }));
    const TSTRUCTURE& st = s.Structures[0];
    // Of five boundaries, three are stored: the layer-1 square in slot 0 and two in slot 255, one
    // of them the layer-256 square. Layer 257 maps past 255 and is not stored. ElementCount counts
    // only the stored shapes.
    EXPECT_EQ(st.ShapesCountByLayer(255), 2);
    EXPECT_EQ(st.ShapesCountByLayer(0), 1);
    EXPECT_EQ(st.ShapesCount, 3);
    EXPECT_EQ(st.ElementCount, 3);
    for (const TELEMENTSHAPE& shape : st.ShapesByLayer(255))
        EXPECT_EQ(shape.LAYER, 255);
}

TEST(GDSReader, ShapesOfASlotAreSortedBySideMaxAndOrderedBySlot)
{
    const TGDS2Stream s = Read(OneStructure([](GdsBuilder& b) {
        for (int side : {3, 1, 2, 5, 4})
            b.BoundaryElement(2, {{0, 0}, {side, 0}, {side, 1}, {0, 1}});
        b.BoundaryElement(1, {{0, 0}, {9, 0}, {9, 9}, {0, 9}});
    }));
    const TSTRUCTURE& st = s.Structures[0];
    ASSERT_EQ(st.Shapes.size(), 6u);
    // The layer-1 square, written last, comes first, so Shapes is ordered by slot; LAYER 0 is its
    // slot.
    EXPECT_EQ(st.Shapes[0].LAYER, 0);
    std::vector<int> sides;
    for (const TELEMENTSHAPE& shape : st.ShapesByLayer(1))
        sides.push_back(shape.SideMax);
    // Within slot 1 the boundaries are sorted by SideMax in descending order, whatever order they
    // were written in.
    EXPECT_EQ(sides, (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(GDSReader, StructureBoxIsTheBoxOfItsStoredShapesWhateverComesFirst)
{
    // Each case writes one element before the square (10, 10)-(20, 20), or stands alone.
    struct TFirstElementCase {
        const char* Name;
        void (*First)(GdsBuilder&);
        bool SquareFollows;
        TPoint Min, Max;
    };
    // Only stored shapes widen the structure box. Texts, placements and a layer-300 boundary leave
    // it alone, and a structure with no stored shape keeps {0, 0} to {0, 0}.
    const TFirstElementCase cases[] = {
        {"a shape", [](GdsBuilder& b) { b.BoundaryElement(2, {{30, 30}, {40, 30}, {40, 40}, {30, 40}}); }, true, {10, 10}, {40, 40}},
        {"a text", [](GdsBuilder& b) { b.TextElement("T", {50, 50}); }, true, {10, 10}, {20, 20}},
        {"a placement", [](GdsBuilder& b) { b.SrefElement("ELSEWHERE", {-100, -100}); }, true, {10, 10}, {20, 20}},
        {"a shape that is not stored", [](GdsBuilder& b) { b.BoundaryElement(300, {{-9, -9}, {-5, -9}, {-5, -5}}); }, true, {10, 10}, {20, 20}},
        {"only a text", [](GdsBuilder& b) { b.TextElement("T", {50, 50}); }, false, {0, 0}, {0, 0}},
    };
    for (const TFirstElementCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGDS2Stream s = Read(OneStructure([&c](GdsBuilder& b) {
            c.First(b);
            if (c.SquareFollows)
                b.BoundaryElement(1, {{10, 10}, {20, 10}, {20, 20}, {10, 20}});
        }));
        ASSERT_EQ(s.StructureCount, 1);
        EXPECT_EQ(s.Structures[0].PointMin, c.Min);
        EXPECT_EQ(s.Structures[0].PointMax, c.Max);
    }
}

TEST(GDSReader, ReferenceTransformsAndMagnification)
{
    const TGDS2Stream s = Read(OneStructure([](GdsBuilder& b) {
        b.SrefElement("C", {1, 2});
        // Flag 0x0004 sets the absolute-magnification bit; MAG then reads 1.0 although 2.5 is
        // written.
        b.SrefElement("C", {0, 0}, 0, 0x0004, 2.5);   // absolute magnification: 1.0
        b.SrefElement("C", {0, 0}, 0, 0, 0.0);        // MAG 0: 1.0
        b.SrefElement("C", {0, 0}, -90, 0x8000, 3.0);  // reflected, -90 becomes 270
        b.SrefElement("C", {0, 0}, -270);              // becomes 90
        b.SrefElement("C", {0, 0}, 725);               // becomes 5
        // 0x8006 sets reflection and both absolute bits, so the text's MAG of 4.0 reads 1.0 and
        // the angle -180 becomes 180.
        b.Text().XY({{1, 1}}).STrans(0x8006).Mag(4.0).Angle(-180).String("X").EndEl();
    }));
    const auto& refs = s.Structures[0].SRef;
    ASSERT_EQ(refs.size(), 6u);
    EXPECT_EQ(refs[0].XY, (TPoint{1, 2}));
    EXPECT_EQ(refs[0].COLROW, (TPoint{1, 1}));
    EXPECT_DOUBLE_EQ(refs[0].MAG, 1.0);
    EXPECT_DOUBLE_EQ(refs[1].MAG, 1.0);
    EXPECT_EQ(refs[1].STRANS.mag, 1);
    EXPECT_DOUBLE_EQ(refs[2].MAG, 1.0);
    EXPECT_DOUBLE_EQ(refs[3].MAG, 3.0);
    EXPECT_TRUE(refs[3].STRANS.refl);
    // Angles are brought into 0..360: -90 becomes 270, -270 becomes 90 and 725 becomes 5.
    EXPECT_DOUBLE_EQ(refs[3].ANGLE, 270.0);
    EXPECT_DOUBLE_EQ(refs[4].ANGLE, 90.0);
    EXPECT_DOUBLE_EQ(refs[5].ANGLE, 5.0);
    const auto& text = s.Structures[0].Text.at(0);
    EXPECT_DOUBLE_EQ(text.MAG, 1.0);
    EXPECT_DOUBLE_EQ(text.ANGLE, 180.0);
    EXPECT_EQ(text.STRANS, (TSTRANS{true, 1, 1}));
    EXPECT_EQ(text.TextString, QStringLiteral("X"));
}

TEST(GDSReader, ArrayPitchInThePlacedStructuresAxes)
{
    struct Case {
        const char* Name;
        double Angle;
        uint16_t Strans;
        double Mag;
        P P1, P2, P3;
        TPoint Pitch;
    };
    // 4 columns and 2 rows throughout.
    const Case cases[] = {
        {"plain", 0, 0, 1, {0, 0}, {400, 0}, {0, 100}, {100, 50}},
        {"negative spacing", 0, 0, 1, {0, 0}, {-400, 0}, {0, -100}, {-100, -50}},
        {"reflected", 0, 0x8000, 1, {0, 0}, {400, 0}, {0, -100}, {100, 50}},
        {"turned 90", 90, 0, 1, {0, 0}, {0, 400}, {-100, 0}, {100, 50}},
        {"turned -90", -90, 0, 1, {0, 0}, {0, -400}, {100, 0}, {100, 50}},
        {"turned 180", 180, 0, 1, {10, 10}, {-390, 10}, {10, -90}, {100, 50}},
        {"magnified 2", 0, 0, 2, {0, 0}, {800, 0}, {0, 200}, {100, 50}},
        {"45 degrees", 45, 0, 1, {0, 0}, {400, 400}, {-100, 100}, {0, 0}},
    };
    for (const Case& c : cases) {
        const TGDS2Stream s = Read(OneStructure([&](GdsBuilder& b) { b.ArefElement("C", 4, 2, c.P1, c.P2, c.P3, c.Angle, c.Strans, c.Mag); }));
        const TELEMENTSREF& ref = s.Structures[0].SRef.at(0);
        EXPECT_EQ(ref.COLROW, (TPoint{4, 2})) << c.Name;
        EXPECT_EQ(ref.XYPitch, c.Pitch) << c.Name;
        // XY always keeps the first point as written, untouched by the transform.
        EXPECT_EQ(ref.XY, (TPoint{c.P1.first, c.P1.second})) << c.Name;
    }
}

TEST(GDSReader, NamesResolveToTheFirstExactMatch)
{
    GdsBuilder b;
    b.Begin();
    b.Structure("LEAF").EndStr();                                   // 0
    b.Structure("LEAF").EndStr();                                   // 1, duplicate
    // A structure with an empty STRNAME is named "NoName" plus its index, and references can
    // resolve to that name.
    b.BgnStr().Record(6, 6, {}).EndStr();                           // 2, NoName2
    b.Structure("TOP");                                             // 3
    b.SrefElement("LEAF", {0, 0});
    b.SrefElement("leaf", {0, 0});
    b.SrefElement("NoName2", {0, 0});
    b.Sref().XY({{0, 0}}).EndEl();                                  // no SNAME
    b.SrefElement("MISSING", {0, 0});
    b.EndStr().EndLib();
    TGDSReadResult r;
    const TGDS2Stream s = Read(b.Bytes(), &r);
    ASSERT_EQ(s.StructureCount, 4);
    EXPECT_EQ(s.Structures[2].StructureName, QStringLiteral("NoName2"));
    const auto& refs = s.Structures[3].SRef;
    ASSERT_EQ(refs.size(), 5u);
    // Matching is exact and case-sensitive, and the first of two LEAFs wins. "leaf", a reference
    // with no SNAME and "MISSING" all get -1 and count as unresolved.
    EXPECT_EQ(refs[0].StructureIndex, 0);
    EXPECT_EQ(refs[1].StructureIndex, -1);
    EXPECT_EQ(refs[2].StructureIndex, 2);
    EXPECT_EQ(refs[3].StructureIndex, -1);
    EXPECT_EQ(refs[4].StructureIndex, -1);
    EXPECT_EQ(r.UnresolvedReferences, 3);
    // One line for the structure that holds unresolved references, then one line per unresolved
    // name, in file order; the empty SNAME shows as [].
    EXPECT_EQ(UnresolvedReferenceLines(s),
              (QStringList{"Structure[TOP]", "  -> SREF/AREF[leaf] reference sturucture is not exist. ",
                           "  -> SREF/AREF[] reference sturucture is not exist. ",
                           "  -> SREF/AREF[MISSING] reference sturucture is not exist. "}));
}

TEST(GDSReader, NothingCarriesOverFromTheElementBefore)
{
    const TGDS2Stream s = Read(OneStructure([](GdsBuilder& b) {
        b.ArefElement("C", 3, 2, {0, 0}, {30, 0}, {0, 20});
        // Each element starts from defaults: the AREF with no COLROW reads as one column and one
        // row, not the 3 by 2 of the AREF before it.
        b.Aref().SName("D").XY({{0, 0}, {10, 0}, {0, 10}}).EndEl();  // no COLROW: one column, one row
        b.TextElement("FIRST", {5, 5});
        b.Text().XY({{6, 6}}).EndEl();            // no STRING: empty text
        b.Text().String("NOXY").EndEl();          // no XY: dropped
        b.BoundaryElement(1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        b.Boundary().Layer(1).EndEl();            // no XY: dropped
        b.Path().Layer(1).XY({{0, 0}}).EndEl();   // one point: dropped
    }));
    const TSTRUCTURE& st = s.Structures[0];
    ASSERT_EQ(st.SRef.size(), 2u);
    EXPECT_EQ(st.SRef[1].COLROW, (TPoint{1, 1}));
    EXPECT_EQ(st.SRef[1].SNAME, QStringLiteral("D"));
    ASSERT_EQ(st.Text.size(), 2u);
    EXPECT_TRUE(st.Text[1].TextString.isEmpty());
    // The boundary with no XY and the one-point path are dropped, leaving only the first boundary.
    EXPECT_EQ(st.ShapesCount, 1);
}

TEST(GDSReader, UnusableUnitsFallBackToTheUsualValues)
{
    struct Case {
        const char* Name;
        std::function<void(GdsBuilder&)> Units;
        double First, Second;
        bool Defaulted;
    };
    // A missing or zero UNITS gives 0.001 and 1e-9. A negative first unit is replaced while the
    // valid second unit 1e-8 is kept. Either replacement sets UnitsDefaulted.
    const std::vector<Case> cases = {
        {"missing", [](GdsBuilder&) {}, 0.001, 1e-9, true},
        {"zero", [](GdsBuilder& b) { b.Units(0, 0); }, 0.001, 1e-9, true},
        {"negative", [](GdsBuilder& b) { b.Units(-0.01, 1e-8); }, 0.001, 1e-8, true},
        {"good", [](GdsBuilder& b) { b.Units(0.01, 1e-8); }, 0.01, 1e-8, false},
    };
    for (const Case& c : cases) {
        GdsBuilder b;
        b.Header();
        c.Units(b);
        b.Structure("A").EndStr().EndLib();
        TGDSReadResult r;
        const TGDS2Stream s = Read(b.Bytes(), &r);
        EXPECT_EQ(r.Status, TGDSReadStatus::Ok) << c.Name;
        EXPECT_DOUBLE_EQ(s.GDSHeader.UnitFirst, c.First) << c.Name;
        EXPECT_DOUBLE_EQ(s.GDSHeader.UnitSecond, c.Second) << c.Name;
        EXPECT_EQ(r.UnitsDefaulted, c.Defaulted) << c.Name;
        EXPECT_GT(s.UnitFactor, 0.0) << c.Name;
    }
}

TEST(GDSReader, BgnstrDirectlyAfterHeaderReadsNormally)
{
    GdsBuilder b;
    // No BGNLIB or LIBNAME between HEADER and BGNSTR; the read is still Ok and the library name
    // stays empty.
    b.Header().Structure("A").BoundaryElement(1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}).EndStr().EndLib();
    TGDSReadResult r;
    const TGDS2Stream s = Read(b.Bytes(), &r);
    EXPECT_EQ(r.Status, TGDSReadStatus::Ok);
    EXPECT_EQ(s.StructureCount, 1);
    EXPECT_TRUE(s.GDSHeader.LIBNAME.isEmpty());
}

TEST(GDSReader, LargeStructuresReadInPiecesComeOutWhole)
{
    // Several megabytes of elements, so that the structure is read in several pieces; every
    // shape encodes its number in its coordinates.
    const int count = 90000;
    GdsBuilder b;
    b.Begin().Structure("LEAF").EndStr().Structure("BIG");
    b.TextElement("FIRST", {-7, -7});
    for (int i = 0; i < count; ++i) {
        const int32_t x = 1000 + 10 * i;
        // The x of each boundary encodes i. Its layer, i % 3 + 1, spreads the boundaries over
        // slots 0 to 2, and its height, 5 + i % 4, varies SideMax.
        b.BoundaryElement(static_cast<uint16_t>(i % 3 + 1), {{x, 0}, {x + 5, 0}, {x, 5 + i % 4}, {x, 0}});
        if (i % 5000 == 0)
            b.SrefElement("LEAF", {i, i});
        if (i % 7000 == 0)
            b.PathElement(9, 2, {{x, 0}, {x + 3, 4}});
    }
    b.EndStr().EndLib();
    ASSERT_GT(b.Bytes().size(), 4 << 20);  // at least three pieces
    TGDSReadResult r;
    const TGDS2Stream s = Read(b.Bytes(), &r);
    ASSERT_EQ(r.Status, TGDSReadStatus::Ok);
    ASSERT_EQ(s.StructureCount, 2);
    const TSTRUCTURE& st = s.Structures[1];
    // Paths are written at i = 0, 7000, …, 84000, 13 in all, on layer 9, slot 8. SREFs are written
    // at every 5000, 18 in all.
    EXPECT_EQ(st.ShapesCount, count + 13);
    EXPECT_EQ(st.SrefCount, 18);
    EXPECT_EQ(st.TextCount, 1);
    EXPECT_EQ(st.ShapesCountByLayer(0), count / 3);
    EXPECT_EQ(st.ShapesCountByLayer(8), 13);
    for (const TELEMENTSREF& ref : st.SRef)
        EXPECT_EQ(ref.StructureIndex, 0);
    // The fourth SREF was written at i = 15000.
    EXPECT_EQ(st.SRef[3].XY, (TPoint{15000, 15000}));
    std::vector<int> seen(count, 0);
    for (int slot = 0; slot < 3; ++slot) {
        int previous = std::numeric_limits<int>::max();
        for (const TELEMENTSHAPE& shape : st.ShapesByLayer(slot)) {
            // Each slot stays sorted by SideMax in descending order even though the structure was
            // read in pieces.
            EXPECT_LE(shape.SideMax, previous);
            previous = shape.SideMax;
            const auto xy = st.XY(shape);
            ASSERT_EQ(xy.size(), 4u);
            const int i = (xy[0].X - 1000) / 10;
            ASSERT_TRUE(i >= 0 && i < count);
            EXPECT_EQ(i % 3, slot);
            EXPECT_EQ(xy[2], (TPoint{xy[0].X, 5 + i % 4}));
            EXPECT_EQ(shape.PointMax, (TPoint{xy[0].X + 5, 5 + i % 4}));
            ++seen[static_cast<size_t>(i)];
        }
    }
    // Every boundary appears exactly once across the three slots, with none lost or doubled at
    // piece borders.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), count);
    for (const TELEMENTSHAPE& shape : st.ShapesByLayer(8))
        EXPECT_EQ(st.CenterLine(shape).size(), 2u);
    // The box of the shapes of every piece; the first diagonal path's outline reaches (999, -1).
    EXPECT_EQ(st.PointMin, (TPoint{999, -1}));
    // The last boundary starts at x = 1000 + 10 × 89999 and is 5 wide; the tallest height is 5 + 3
    // = 8.
    EXPECT_EQ(st.PointMax, (TPoint{1000 + 10 * (count - 1) + 5, 8}));
}
