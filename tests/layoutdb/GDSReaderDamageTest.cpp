/*
 * Feeds broken, cut-short and oversized GDS byte streams to ReadGDSBytes and ReadGDSFile. The
 * tests check four things: the status, how many structures survive, the text of the message and
 * the list of left-out elements. ExpectConsistent runs after every read and checks that the
 * counters of the stream match its vectors, whatever the damage. Most inputs are built with
 * GdsBuilder, either as a whole valid library or as valid bytes with a damaging tail.
 */
#include "layoutdb/GDSReader.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/ReadBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two structures: LEAF holds a boundary, a path, a text and a boundary whose points are split over
// two XY records. TOP places LEAF once by SREF turned 90 and once as a 2 by 3 AREF, then adds a
// box. The prefix test relies on this library reading Ok with exactly two structures.
QByteArray ValidLibrary()
{
    GdsBuilder b;
    b.Begin();
    b.Structure("LEAF").BoundaryElement(1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    b.PathElement(2, 4, {{0, 0}, {50, 0}, {50, 50}}).TextElement("PIN", {1, 1});
    b.Boundary().Layer(3).XYInRecords({{0, 0}, {20, 0}, {20, 5}, {10, 8}, {0, 5}}, 2).EndEl().EndStr();
    b.Structure("TOP").SrefElement("LEAF", {100, 0}, 90).ArefElement("LEAF", 2, 3, {0, 0}, {40, 0}, {0, 60});
    b.BoxElement(0, {{0, 0}, {5, 5}}).EndStr().EndLib();
    return b.Bytes();
}

// Every count field must equal the size of its vector, and every reference index must be below the
// structure count; unresolved references carry -1, which also passes.
void ExpectConsistent(const TGDS2Stream& s)
{
    // ASSERT leaves the helper at once, so the per-structure checks never run on a count that
    // disagrees with the vector.
    ASSERT_EQ(s.StructureCount, static_cast<int32_t>(s.Structures.size()));
    for (const TSTRUCTURE& st : s.Structures) {
        EXPECT_EQ(st.ShapesCount, static_cast<int32_t>(st.Shapes.size()));
        EXPECT_EQ(st.SrefCount, static_cast<int32_t>(st.SRef.size()));
        EXPECT_EQ(st.TextCount, static_cast<int32_t>(st.Text.size()));
        for (const TELEMENTSREF& r : st.SRef)
            EXPECT_LT(r.StructureIndex, s.StructureCount);
    }
}

} // namespace

TEST(GDSReaderDamage, DamagedFilesAreReadUpToTheDamageAndSayWhere)
{
    const QByteArray valid = ValidLibrary();
    struct Case {
        const char* Name;
        QByteArray Bytes;
        TGDSReadStatus Status;
        int Structures;
        const char* MessagePart;
    };
    // Writes records with a fresh builder and appends them to head, so a case can start from valid
    // bytes and add only the damage.
    auto withTail = [](const QByteArray& head, const std::function<void(GdsBuilder&)>& tail) {
        GdsBuilder b;
        tail(b);
        return head + b.Bytes();
    };
    GdsBuilder begin;
    begin.Begin();
    GdsBuilder oneStructure;
    // A complete structure with no ENDLIB after it; the Damaged rows built on it expect that one
    // structure to be kept.
    oneStructure.Begin().Structure("A").BoundaryElement(1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}).EndStr();
    // NotGDS rows keep no structure. Damaged rows keep the structures completed before the fault.
    // Only a part of the message is matched, so the rest of its wording may change.
    const std::vector<Case> cases = {
        {"empty file", {}, TGDSReadStatus::NotGDS, 0, "HEADER"},
        {"no HEADER first", withTail({}, [](GdsBuilder& b) { b.BgnLib().EndLib(); }), TGDSReadStatus::NotGDS, 0, "HEADER"},
        {"ends without ENDLIB", oneStructure.Bytes(), TGDSReadStatus::Damaged, 1, "ends before ENDLIB"},
        {"record length below 4", withTail(oneStructure.Bytes(), [](GdsBuilder& b) { b.Record(5, 2, {}, 2); }), TGDSReadStatus::Damaged, 1, "below 4"},
        {"record past the end", withTail(oneStructure.Bytes(), [](GdsBuilder& b) { b.Record(5, 2, QByteArray(10, 'x'), 200); }), TGDSReadStatus::Damaged, 1, "past the end"},
        {"short UNITS", withTail(begin.Bytes(), [](GdsBuilder& b) { b.Record(3, 5, QByteArray(8, '\0')).EndLib(); }), TGDSReadStatus::Damaged, 0, "UNITS"},
        {"short HEADER", withTail({}, [](GdsBuilder& b) { b.Record(0, 2, {}).EndLib(); }), TGDSReadStatus::Damaged, 0, "HEADER"},
        {"short AREF XY", withTail(oneStructure.Bytes(), [](GdsBuilder& b) { b.Structure("B").Aref().SName("A").XY({{0, 0}}).EndEl().EndStr().EndLib(); }), TGDSReadStatus::Damaged, 1, "AREF XY"},
        {"element outside a structure", withTail(oneStructure.Bytes(), [](GdsBuilder& b) { b.BoundaryElement(1, {{0, 0}, {1, 1}}).EndLib(); }), TGDSReadStatus::Damaged, 1, "outside a structure"},
        {"ENDSTR outside a structure", withTail(oneStructure.Bytes(), [](GdsBuilder& b) { b.EndStr().EndLib(); }), TGDSReadStatus::Damaged, 1, "outside a structure"},
        {"structure without ENDSTR", withTail(oneStructure.Bytes(), [](GdsBuilder& b) { b.Structure("B").Structure("C").EndStr().EndLib(); }), TGDSReadStatus::Damaged, 1, "no ENDSTR"},
        {"ENDLIB inside a structure", withTail(oneStructure.Bytes(), [](GdsBuilder& b) { b.Structure("B").EndLib(); }), TGDSReadStatus::Damaged, 1, "no ENDSTR"},
    };
    for (const Case& c : cases) {
        TGDS2Stream s;
        s.StructureCount = 99;  // whatever was there before is replaced
        const TGDSReadResult r = ReadGDSBytes(c.Bytes, s);
        EXPECT_EQ(r.Status, c.Status) << c.Name;
        EXPECT_EQ(s.StructureCount, c.Structures) << c.Name;
        EXPECT_TRUE(r.Message.contains(QLatin1String(c.MessagePart))) << c.Name << ": " << qPrintable(r.Message);
        // A Damaged result must also give a byte offset; NotGDS results are not checked for one.
        if (c.Status == TGDSReadStatus::Damaged) {
            EXPECT_TRUE(r.Message.contains(QLatin1String("byte offset"))) << c.Name;
        }
        ExpectConsistent(s);
    }
}

TEST(GDSReaderDamage, EveryPrefixOfAValidFileIsReadOrRefusedConsistently)
{
    const QByteArray valid = ValidLibrary();
    TGDS2Stream full;
    ASSERT_EQ(ReadGDSBytes(valid, full).Status, TGDSReadStatus::Ok);
    ASSERT_EQ(full.StructureCount, 2);
    // The loop stops one byte short of the whole file, so each prefix lacks at least the end of
    // ENDLIB and must never read as Ok.
    for (qsizetype n = 0; n < valid.size(); ++n) {
        TGDS2Stream s;
        const TGDSReadResult r = ReadGDSBytes(valid.left(n), s);
        // ASSERT stops at the first bad prefix, and the streamed n gives its length.
        ASSERT_NE(r.Status, TGDSReadStatus::Ok) << n;
        ExpectConsistent(s);
        ASSERT_LE(s.StructureCount, 2) << n;
        // Complete structures before the cut are kept whole.
        for (int i = 0; i < s.StructureCount; ++i)
            EXPECT_EQ(s.Structures[i].ElementCount, full.Structures[i].ElementCount) << n;
    }
}

TEST(GDSReaderDamage, OversizedAndOddPayloadsStayInStep)
{
    GdsBuilder b;
    b.Begin().Structure("A");
    // A boundary of 8000 points (more than one byte can count), then an XY with a stray odd tail.
    std::vector<GdsBuilder::Point> many;
    for (int i = 0; i < 8000; ++i)
        many.push_back({i, (i % 2) * 7});
    b.BoundaryElement(1, many);
    // An XY payload of three points followed by three stray bytes; the reader must still find the
    // ENDEL after it and count three points.
    b.Boundary().Layer(1).Record(16, 3, GdsBuilder::Int32(0) + GdsBuilder::Int32(0) + GdsBuilder::Int32(5) + GdsBuilder::Int32(0) + GdsBuilder::Int32(5) + GdsBuilder::Int32(5) + QByteArray(3, 'z')).EndEl();
    // An AREF with zero columns and rows and three equal points: its pitch is expected to come out
    // as {0, 0}.
    b.Aref().SName("A").ColRow(0, 0).XY({{0, 0}, {0, 0}, {0, 0}}).EndEl();
    b.EndStr().EndLib();
    TGDS2Stream s;
    const TGDSReadResult r = ReadGDSBytes(b.Bytes(), s);
    EXPECT_EQ(r.Status, TGDSReadStatus::Ok);
    ASSERT_EQ(s.StructureCount, 1);
    const TSTRUCTURE& st = s.Structures[0];
    ASSERT_EQ(st.ShapesCount, 2);
    EXPECT_EQ(st.Shapes[0].Peaks, 8000);
    // The XY view must hold all 8000 points, matching Peaks.
    EXPECT_EQ(st.XY(st.Shapes[0]).size(), 8000u);
    EXPECT_EQ(st.Shapes[1].Peaks, 3);
    EXPECT_EQ(st.SRef.at(0).XYPitch, (TPoint{0, 0}));
}

TEST(GDSReaderDamage, ShapesOfMorePointsThanAShapeHoldsAreLeftOutAndTheReadGoesOn)
{
    // The points run over as many XY records as needed, 8191 to a record. An element of the most
    // points a shape holds is kept; one of more is left out whole, the user is told where, and
    // the elements and structures after it are all read.
    struct Case {
        const char* Element;
        // A pointer to the builder method that opens the element, so one chain of calls writes a
        // boundary, a box or a path.
        GdsBuilder& (GdsBuilder::*Open)();
        size_t Most;
        uint16_t Peaks, LinePeaks;
        const char* Holder;
    };
    // Peaks and LinePeaks are what a kept element of exactly Most points reads as: a box becomes a
    // rectangle of 5 peaks, and a path keeps 32767 centre points under a 65535-point outline.
    // Holder is the word the message uses.
    const Case cases[] = {
        {"BOUNDARY", &GdsBuilder::Boundary, MaxShapePoints, 65535, 0, "shape"},
        {"BOX", &GdsBuilder::Box, MaxShapePoints, 5, 0, "shape"},
        {"PATH", &GdsBuilder::Path, MaxPathPoints, 65535, 32767, "path"},
    };
    for (const Case& c : cases) {
        // 0 keeps exactly the most points, 1 is one over, and 3 × 8191 adds three more full XY
        // records.
        for (const size_t beyond : {size_t{0}, size_t{1}, size_t{3 * 8191}}) {
            SCOPED_TRACE(std::string(c.Element) + " of " + std::to_string(c.Most + beyond) + " points");
            std::vector<GdsBuilder::Point> points;
            for (size_t i = 0; i < c.Most + beyond; ++i)
                points.push_back({static_cast<int32_t>(i), static_cast<int32_t>(i % 2)});
            GdsBuilder b;
            b.Begin().Structure("A").BoundaryElement(1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}).EndStr().Structure("B");
            // The offset is taken before the element's first record; the left-out message must
            // report it.
            const qsizetype element = b.Bytes().size();
            (b.*c.Open)().Layer(1).Width(4).XYInRecords(points).EndEl();
            // The elements after the large one, and structure C placing B, show that reading goes
            // on and names still resolve (B has index 1).
            b.BoundaryElement(2, {{-5, -5}, {-1, -5}, {-3, -2}}).TextElement("AFTER", {7, 7}).EndStr();
            b.Structure("C").SrefElement("B", {0, 0}).BoxElement(3, {{0, 0}, {9, 9}}).EndStr().EndLib();
            TGDS2Stream s;
            const TGDSReadResult r = ReadGDSBytes(b.Bytes(), s);
            ExpectConsistent(s);
            EXPECT_EQ(r.Status, TGDSReadStatus::Ok) << qPrintable(r.Message);
            ASSERT_EQ(s.StructureCount, 3);
            const TSTRUCTURE& st = s.Structures[1];
            // Slot 1 is layer 2, the small boundary; the large element is on layer 1, slot 0.
            EXPECT_EQ(st.ShapesCountByLayer(1), 1);
            EXPECT_EQ(st.TextCount, 1);
            EXPECT_EQ(s.Structures[2].ShapesCount, 1);
            EXPECT_EQ(s.Structures[2].SRef.at(0).StructureIndex, 1);
            if (beyond == 0) {
                EXPECT_TRUE(r.LeftOut.isEmpty()) << qPrintable(r.LeftOut.join('\n'));
                ASSERT_EQ(st.ShapesCountByLayer(0), 1);
                const TELEMENTSHAPE kept = st.ShapesByLayer(0).front();
                EXPECT_EQ(kept.Peaks, c.Peaks);
                EXPECT_EQ(kept.LinePeaks, c.LinePeaks);
                // Points run from x = 0 to Most - 1, so the box must reach at least that far; a
                // path outline may reach further.
                EXPECT_GE(kept.PointMax.X, static_cast<int32_t>(c.Most - 1));  // the last record's points are in
                continue;
            }
            EXPECT_EQ(st.ShapesCountByLayer(0), 0);
            // The left-out element adds no vertices at all, and it does not widen the structure
            // box either.
            EXPECT_EQ(st.Vertices.size(), 3u);  // the small boundary's only
            EXPECT_EQ(st.PointMin, (TPoint{-5, -5}));
            // The whole message is compared, with the number of points, the offset taken above and
            // the limit.
            EXPECT_EQ(r.LeftOut, QStringList(QStringLiteral("A %1 of %2 points at byte offset %3 was left out: a %4 holds at most %5 points.")
                                                 .arg(QLatin1String(c.Element))
                                                 .arg(c.Most + beyond)
                                                 .arg(element)
                                                 .arg(QLatin1String(c.Holder))
                                                 .arg(c.Most)));
        }
    }
}

// A path that cannot be opened gives CannotOpen, a message naming the path and an empty stream.
TEST(GDSReaderDamage, UnreadableFileIsReported)
{
    TGDS2Stream s;
    const TGDSReadResult r = ReadGDSFile(QStringLiteral("/nonexistent/file.gds"), s);
    EXPECT_EQ(r.Status, TGDSReadStatus::CannotOpen);
    EXPECT_TRUE(r.Message.contains(QLatin1String("/nonexistent/file.gds")));
    EXPECT_EQ(s.StructureCount, 0);
}
