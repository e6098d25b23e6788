/*
 * Builds GDS2 streams by hand and checks the structure list filled from them. FillRows makes one
 * row per structure that has a name, with hierarchy, element count and stream index as text
 * right-aligned to 10 characters. SortRows takes a signed key: its absolute value picks column 1
 * name, 2 mark, 3 hierarchy, 4 elements or 5 index, and its sign picks the direction. Keys naming
 * no column leave the order as it is. AllCaptionsText follows the current order, and names over 32
 * characters are coloured red.
 */
#include "mainwindow/StructureListView.h"

#include <gtest/gtest.h>

namespace {

// Only the fields a row is built from; the index comes from the position in the vector.
struct TRowSpec {
    QString Name;
    int16_t Hierarchy;
    int32_t Elements;
};

// StructureCount is set from the vector size so it matches Structures.
TGDS2Stream StreamOf(const std::vector<TRowSpec>& rows)
{
    TGDS2Stream stream;
    for (const TRowSpec& row : rows) {
        TSTRUCTURE s;
        s.StructureName = row.Name;
        s.hierarchy = row.Hierarchy;
        s.TotalElementCount = row.Elements;
        stream.Structures.push_back(std::move(s));
    }
    stream.StructureCount = static_cast<int32_t>(stream.Structures.size());
    return stream;
}

// Reads the name column in current row order, so the result reflects the last sort.
QStringList Captions(const TStructureListView& list)
{
    QStringList names;
    for (int i = 0; i < list.RowCount(); ++i)
        names << list.Row(i)->text(TStructureListView::NameColumn);
    return names;
}

class StructureListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The unnamed second structure gets no row, so row and index differ afterwards: gamma is
        // row 2 but structure 3.
        List.FillRows(StreamOf({{QStringLiteral("beta"), 1, 900},
                                {QString(), 0, 5},  // no name, no row
                                {QStringLiteral("Alpha"), 3, 12},
                                {QStringLiteral("gamma"), 2, 100000},
                                {QStringLiteral("delta"), 0, 7}}));
    }
    TStructureListView List{0};
};

}  // namespace

TEST_F(StructureListViewTest, RowsHoldNameHierarchyElementsAndIndexAsPaddedText)
{
    ASSERT_EQ(List.RowCount(), 4);
    const QTreeWidgetItem* gamma = List.Row(2);
    EXPECT_EQ(gamma->text(TStructureListView::NameColumn), QStringLiteral("gamma"));
    EXPECT_EQ(gamma->text(TStructureListView::MarkColumn), QString());
    // Numbers are padded to width 10, so 2 becomes nine spaces and "2". With that padding, text
    // order matches numeric order, e.g. "       900" sorts before "    100000".
    EXPECT_EQ(gamma->text(TStructureListView::HierarchyColumn), QStringLiteral("         2"));
    EXPECT_EQ(gamma->text(TStructureListView::ElementColumn), QStringLiteral("    100000"));
    // The index is the position in the stream, counting the skipped unnamed structure.
    EXPECT_EQ(gamma->text(TStructureListView::IndexColumn), QStringLiteral("         3"));
}

TEST_F(StructureListViewTest, SortKeysPickTheColumnAndTheSignTheDirection)
{
    struct TCase {
        int32_t Key;
        QStringList Expected;
    };
    // Key 4 sorts by elements (7, 12, 900, 100000), key 3 by hierarchy (0 to 3), and key -5 by
    // index descending (4, 3, 2, 0).
    const TCase cases[] = {
        {4, {QStringLiteral("delta"), QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}},
        {-4, {QStringLiteral("gamma"), QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("delta")}},
        {3, {QStringLiteral("delta"), QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("Alpha")}},
        {-5, {QStringLiteral("delta"), QStringLiteral("gamma"), QStringLiteral("Alpha"), QStringLiteral("beta")}},
        // The mark column is empty in every row and key 0 names no column: the order stays.
        {2, {QStringLiteral("delta"), QStringLiteral("gamma"), QStringLiteral("Alpha"), QStringLiteral("beta")}},
        {0, {QStringLiteral("delta"), QStringLiteral("gamma"), QStringLiteral("Alpha"), QStringLiteral("beta")}},
        {9, {QStringLiteral("delta"), QStringLiteral("gamma"), QStringLiteral("Alpha"), QStringLiteral("beta")}},
    };
    // The cases run in sequence on one list, so keys 2, 0 and 9 must keep the order left by -5.
    for (const TCase& c : cases) {
        List.SortRows(c.Key);
        EXPECT_EQ(Captions(List), c.Expected) << "key " << c.Key;
    }
    // By name: the locale's case-sensitive order (C locale in the tests: capitals first).
    List.SortRows(1);
    EXPECT_EQ(Captions(List), QStringList({QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("delta"), QStringLiteral("gamma")}));
}

TEST_F(StructureListViewTest, SearchMatchesWholeNamesIgnoringCase)
{
    // Alpha is row 1 in fill order. The match ignores case but needs the whole name, so a prefix
    // or a trailing space fails.
    EXPECT_EQ(List.FindRowByName(QStringLiteral("ALPHA")), List.Row(1));
    EXPECT_EQ(List.FindRowByName(QStringLiteral("gam")), nullptr);
    EXPECT_EQ(List.FindRowByName(QStringLiteral("delta ")), nullptr);
}

TEST_F(StructureListViewTest, NamesLongerThan32CharactersAreRed)
{
    // 32 characters is the longest name left uncoloured; one more turns every column red.
    const QString name32(32, u'n');
    List.FillRows(StreamOf({{name32, 0, 1}, {name32 + u'x', 0, 1}}));
    ASSERT_EQ(List.RowCount(), 2);
    for (int column = 0; column < TStructureListView::ColumnCount; ++column) {
        EXPECT_NE(List.Row(0)->foreground(column).color(), QColor(Qt::red)) << column;
        EXPECT_EQ(List.Row(1)->foreground(column).color(), QColor(Qt::red)) << column;
    }
}

TEST_F(StructureListViewTest, AllCaptionsInListOrderEachEndedByCrLf)
{
    // After sorting by elements descending, the captions come in that order, each followed by CR
    // LF.
    List.SortRows(-4);
    EXPECT_EQ(List.AllCaptionsText(), QStringLiteral("gamma\r\nbeta\r\nAlpha\r\ndelta\r\n"));
    // A list with no rows gives an empty string, not a lone line break.
    TStructureListView empty(1);
    EXPECT_EQ(empty.AllCaptionsText(), QString());
}
