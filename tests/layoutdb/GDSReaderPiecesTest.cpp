// The scan of a file split into pieces on several threads must read exactly what one scan from
// the start reads: the same structures, elements, messages and offsets, damaged files included.
#include "layoutdb/GDSReader.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/ReadBytes.h"
#include "tests/support/TestData.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Everything a read gives, folded into one hash.
QByteArray Fingerprint(const TGDSReadResult& result, const TGDS2Stream& s)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    auto add = [&h](const auto&... values) { (h.addData(QByteArrayView(reinterpret_cast<const char*>(&values), sizeof values)), ...); };
    auto addText = [&h](const QString& text) { h.addData(text.toUtf8() + '\0'); };
    add(result.Status, result.UnitsDefaulted, result.UnresolvedReferences);
    addText(result.Message);
    for (const QString& line : result.LeftOut)
        addText(line);
    addText(s.GDSHeader.Version);
    addText(s.GDSHeader.LIBNAME);
    add(s.GDSHeader.UnitFirst, s.GDSHeader.UnitSecond, s.StructureCount);
    for (const TSTRUCTURE& st : s.Structures) {
        addText(st.StructureName);
        add(st.ShapesCount, st.SrefCount, st.TextCount, st.PointMin, st.PointMax);
        for (size_t i = 0; i < st.Shapes.size(); ++i) {
            const TELEMENTSHAPE shape = st.Shapes[i];
            add(shape.LAYER, shape.PointMin, shape.PointMax, shape.Peaks, shape.LinePeaks, shape.SideMax, shape.SideMin, shape.AreaPerPeaks);
            for (const TPoint& p : st.XY(shape))
                add(p);
            for (const TPoint& p : st.CenterLine(shape))
                add(p);
        }
        for (const TELEMENTSREF& r : st.SRef) {
            addText(r.SNAME);
            add(r.XY, r.COLROW, r.XYPitch, r.MAG, r.ANGLE, r.StructureIndex);
        }
        for (size_t i = 0; i < st.Text.size(); ++i) {
            const TELEMENTTEXT t = st.Text[i];
            addText(t.TextString);
            add(t.XY, t.ANGLE);
        }
    }
    return h.result();
}

QByteArray ReadWithPieces(const QByteArray& bytes, int64_t pieceBytes)
{
    SetGDSScanPieceBytes(pieceBytes);
    TGDS2Stream s;
    const TGDSReadResult result = ReadGDSBytes(bytes, s);
    SetGDSScanPieceBytes(0);
    return Fingerprint(result, s);
}

// Piece sizes that cut the file almost everywhere: inside records, at record starts, inside
// structure records and past long XY records.
constexpr int64_t WholeFile = int64_t(1) << 40;
const int64_t PieceSizes[] = {64, 101, 1000, 4099, 65536};

void ExpectSameWithEveryPieceSize(const QByteArray& bytes, const QString& what)
{
    const QByteArray whole = ReadWithPieces(bytes, WholeFile);
    for (const int64_t pieceBytes : PieceSizes)
        EXPECT_EQ(ReadWithPieces(bytes, pieceBytes), whole) << qPrintable(what) << " in pieces of " << pieceBytes;
}

// Six structures, each with every kind of element, a long XY record and points over several XY
// records, each placing the one before: under 6 KB, so that pieces of 64 bytes cut it at nearly
// every element.
QByteArray SmallLayout()
{
    GdsBuilder b;
    b.Begin();
    for (int s = 0; s < 6; ++s) {
        const QByteArray name = "CELL" + QByteArray::number(s);
        b.Structure(name);
        b.BoundaryElement(static_cast<uint16_t>(1 + s), {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
        b.PathElement(2, 10, {{0, 0}, {200, 0}, {200, 300}, {400, 300}}, 2);
        b.BoxElement(3, {{s, s}, {60, s}, {60, 70}, {s, 70}, {s, s}});
        b.TextElement("T" + name, {s * 10, 5});
        if (s > 0) {
            const QByteArray placed = "CELL" + QByteArray::number(s - 1);
            b.SrefElement(placed, {1000, 2000}, 90);
            b.ArefElement(placed, 3, 2, {0, 0}, {3000, 0}, {0, 2000});
        }
        std::vector<GdsBuilder::Point> outline;
        for (int i = 0; i < 40; ++i)
            outline.push_back({i * 10, (i % 2) * 7 + s});
        outline.push_back({390, 100});
        outline.push_back({0, 100});
        outline.push_back(outline.front());
        b.BoundaryElement(4, outline);
        b.Boundary().Layer(5).XYInRecords({outline.begin(), outline.begin() + 12}, 5).EndEl();
        b.EndStr();
    }
    b.EndLib();
    return b.Bytes();
}

} // namespace

TEST(GDSReaderPieces, RealLayoutsReadTheSameInPiecesAsWhole)
{
    SKIP_WITHOUT_TEST_DATA();
    for (const QString& path : TestDataFiles()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        ExpectSameWithEveryPieceSize(file.readAll(), path);
    }
}

// Damage anywhere: cut short, a record length broken, bytes overwritten with patterns the piece
// scan looks for (ENDEL then an element) and with structure records. The pieces then start at
// guesses inside damaged records, and records stop in the middle of the file.
TEST(GDSReaderPieces, DamagedLayoutsReadTheSameInPiecesAsWhole)
{
    const QByteArray valid = SmallLayout();
    const QByteArray endelBoundary("\x00\x04\x11\x00\x00\x04\x08\x00", 8);
    const QByteArray endStr("\x00\x04\x07\x00", 4);
    const QByteArray shortLength("\x00\x02", 2);
    for (qsizetype offset = 13; offset < valid.size(); offset += 97) {
        const QString where = QStringLiteral(" at %1").arg(offset);
        ExpectSameWithEveryPieceSize(valid.left(offset), QStringLiteral("cut") + where);
        for (const QByteArray& patch : {endelBoundary, endStr, shortLength}) {
            QByteArray damaged = valid;
            damaged.replace(offset, patch.size(), patch);
            ExpectSameWithEveryPieceSize(damaged, QStringLiteral("patched") + where);
        }
    }
}

// Elements of more points than a shape holds, over several read chunks: each is left out and
// listed once, in file order, and the pieces read exactly what the whole file reads.
TEST(GDSReaderPieces, ShapesLeftOutReadTheSameInPiecesAsWhole)
{
    std::vector<GdsBuilder::Point> points;
    for (int32_t i = 0; i <= static_cast<int32_t>(MaxShapePoints); ++i)
        points.push_back({i, i % 3});
    const std::vector<GdsBuilder::Point> pathPoints(points.begin(), points.begin() + MaxPathPoints + 1);
    GdsBuilder b;
    b.Begin();
    std::vector<qsizetype> leftOut;
    for (int s = 0; s < 3; ++s) {
        b.Structure("CELL" + QByteArray::number(s)).BoundaryElement(1, {{0, 0}, {5, 0}, {0, 5}});
        leftOut.push_back(b.Bytes().size());
        b.Boundary().Layer(2).XYInRecords(points).EndEl();
        leftOut.push_back(b.Bytes().size());
        b.Path().Layer(3).Width(2).XYInRecords(pathPoints).EndEl();
        b.PathElement(3, 2, {{0, 0}, {0, 9}}).EndStr();
    }
    b.EndLib();
    ASSERT_GT(b.Bytes().size(), 2 << 20) << "the layout must span several read chunks";

    TGDS2Stream whole;
    const TGDSReadResult r = ReadGDSBytes(b.Bytes(), whole);
    EXPECT_EQ(r.Status, TGDSReadStatus::Ok) << qPrintable(r.Message);
    ASSERT_EQ(whole.StructureCount, 3);
    ASSERT_EQ(r.LeftOut.size(), 6);
    for (size_t k = 0; k < leftOut.size(); ++k)
        EXPECT_TRUE(r.LeftOut[static_cast<qsizetype>(k)].contains(QStringLiteral(" at byte offset %1 ").arg(leftOut[k]))) << qPrintable(r.LeftOut[static_cast<qsizetype>(k)]);
    for (const TSTRUCTURE& st : whole.Structures)
        EXPECT_EQ(st.ShapesCount, 2);
    ExpectSameWithEveryPieceSize(b.Bytes(), QStringLiteral("shapes left out"));
}

// A file made of the very pattern the pieces start from, in XY data: every guess is wrong.
TEST(GDSReaderPieces, MisleadingBytesInsideRecordsDoNotChangeTheRead)
{
    SKIP_WITHOUT_TEST_DATA();
    QFile file(TestDataDir() + QStringLiteral("/t10.gds"));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "t10.gds is not in the test data";
    QByteArray bytes = file.readAll();
    // Fill every XY record's payload with ENDEL + BOUNDARY headers.
    const QByteArray pattern("\x00\x04\x11\x00\x00\x04\x08\x00", 8);
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const int length = (static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]);
        if (length < 4)
            break;
        if (bytes[at + 2] == 0x10) {
            for (qsizetype k = at + 4; k + 8 <= at + length; k += 8)
                bytes.replace(k, 8, pattern);
        }
        at += length;
    }
    ExpectSameWithEveryPieceSize(bytes, QStringLiteral("t10 with misleading XY"));
}
