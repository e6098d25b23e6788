// The cursor marker's cross, scales, tool and layer labels, and the status text.
#include "layoutwindow/CursorMarker.h"

#include <gtest/gtest.h>

namespace {

// Measures any text as 6 px per character and 10 px high, so label positions in the layout do not
// depend on a real font; it is passed as the measuring function to every CursorMarkerLayout call
// here.
TSize FixedWidth(const QString& text) { return {6 * static_cast<int32_t>(text.size()), 10}; }

// The default input puts the cursor at (300, 200) on an 800 x 600 picture over the layout point
// (1250, -3), which the first test expects to read as (1.25um, -0.003um) in the status text.
TCursorMarkerInput Input(TPoint at = {300, 200})
{
    // Built once and shared by every call, so a test that needs other layer values works on a
    // copy, as the hidden-layer check does.
    static TLayerTable layers = [] {
        TLayerTable l;
        SetStartupLayerValues(l);
        l[4].Name = QStringLiteral("VIA");
        return l;
    }();
    TCursorMarkerInput in;
    in.CursorPoint = at;
    in.CADPoint = {1250, -3};
    in.Width = 800;
    in.Height = 600;
    in.Layers = &layers;
    return in;
}

// Keeps only the texts, in layout order, so the tests compare labels by content and not by
// position.
QStringList Texts(const TCursorMarkerLayout& m)
{
    QStringList t;
    for (const TLayoutText& text : m.Texts)
        t << text.Text;
    return t;
}

}  // namespace

TEST(CursorMarker, StylesAndEdges)
{
    TCursorMarkerInput in = Input();
    TCursorMarkerLayout m = CursorMarkerLayout(in, FixedWidth);
    ASSERT_TRUE(m.Drawn);
    ASSERT_EQ(m.Polylines.size(), 2u);
    EXPECT_EQ(m.Polylines[0].size(), 6u);  // zig-zag near the left edge
    EXPECT_EQ(m.Polylines[1], (std::vector<TPoint>{{300, 0}, {300, 600}}));
    EXPECT_EQ(m.StatusText, QStringLiteral("(1.25um, -0.003um) "));

    // At 60 px from the left edge the default style gives a full-width line from 0 to 800; with
    // style 0 it is a 20 px stroke centred on the cursor (50 to 70).
    in.CursorPoint = {60, 200};
    EXPECT_EQ(CursorMarkerLayout(in, FixedWidth).Polylines[0], (std::vector<TPoint>{{0, 200}, {800, 200}}));
    in.CursorStyle = 0;
    EXPECT_EQ(CursorMarkerLayout(in, FixedWidth).Polylines[0], (std::vector<TPoint>{{50, 200}, {70, 200}}));
    in = Input();
    // When the application is inactive, the marker is the small 20 px cross at the cursor and the
    // status text stays empty.
    in.ApplicationActive = false;
    m = CursorMarkerLayout(in, FixedWidth);
    EXPECT_EQ(m.Polylines[0], (std::vector<TPoint>{{290, 200}, {310, 200}}));  // small cross, no status
    EXPECT_TRUE(m.StatusText.isEmpty());

    // A cursor 5 px from any edge draws nothing, and neither does snapshot mode below.
    for (const TPoint edge : {TPoint{5, 200}, TPoint{795, 200}, TPoint{300, 5}, TPoint{300, 595}})
        EXPECT_FALSE(CursorMarkerLayout(Input(edge), FixedWidth).Drawn);
    in = Input();
    in.SnapshotMode = true;
    EXPECT_FALSE(CursorMarkerLayout(in, FixedWidth).Drawn);

    // XY scales: 1 um per tick at 0.01 px per unit and 1 nm units is 10 px; labels every 10 ticks,
    // in micrometres from the cursor (negative to the left and below).
    in = Input();
    in.CursorStyle = 2;
    in.DisplayZoomRatio = 0.01;
    m = CursorMarkerLayout(in, FixedWidth);
    const QStringList labels = Texts(m);
    EXPECT_EQ(labels.count(QStringLiteral("10")), 2);   // right of and above the cursor
    EXPECT_EQ(labels.count(QStringLiteral("-10")), 2);  // left of and below it
    EXPECT_EQ(labels.count(QStringLiteral("-20")), 2);
    EXPECT_EQ(labels.count(QStringLiteral("-30")), 1);  // below only: left of x = 30 nothing is written
    EXPECT_GT(m.Polylines.size(), 100u);
}

TEST(CursorMarker, ToolAndLayerLabels)
{
    // Each case sets the tool flags in the order they are copied into the input, the layer under
    // the cursor, the chosen layer slot (-1 for none), the one expected label and the number of
    // icon polylines.
    struct Case {
        const char* what;
        bool ruler, autoRuler, wire, memo, rulerMode, append;
        int16_t cursorLayer;
        int selected;
        const char* label;  // "" for none
        size_t icons;       // polylines beside the two cross lines
    };
    const Case cases[] = {
        {"layer under the cursor", false, false, false, false, false, false, 4, -1, "VIA", 0},
        {"nameless layer", false, false, false, false, false, false, 0, -1, "L1", 0},
        {"ruler icon with layer", true, false, false, false, false, false, 4, -1, "VIA", 3},
        {"ruler being drawn: no icon, no label", true, false, false, false, true, false, 4, -1, "", 0},
        {"automatic ruler on all layers", false, true, false, false, false, false, -1, -1, "Auto", 3},
        {"automatic ruler on a chosen layer", false, true, false, false, false, false, -1, 4, "VIA", 3},
        {"automatic ruler, nameless layer", false, true, false, false, false, false, -1, 9, "10", 3},
        {"wire trace", false, false, true, false, false, false, 4, -1, "Wire Trace", 0},
        {"memo being placed", false, false, false, true, false, true, 4, -1, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCursorMarkerInput in = Input();
        in.RulerTool = c.ruler;
        in.AutoRulerTool = c.autoRuler;
        in.WireTraceTool = c.wire;
        in.MemoTool = c.memo;
        in.RulerMode = c.rulerMode;
        in.GDSMemoAppendMode = c.append;
        in.CursorLayer = c.cursorLayer;
        in.SelectedLayerSlot = c.selected;
        const TCursorMarkerLayout m = CursorMarkerLayout(in, FixedWidth);
        const QString expected = QString::fromLatin1(c.label);
        EXPECT_EQ(Texts(m), expected.isEmpty() ? QStringList() : QStringList{expected});
        // The two cross lines are always there; the ruler and automatic ruler icons add 3
        // polylines and the memo icon adds 1.
        EXPECT_EQ(m.Polylines.size(), 2 + c.icons);
    }
    // With the automatic ruler on chosen slot 4 but that layer hidden, the label falls back to
    // Auto, as when no layer is chosen.
    TCursorMarkerInput hidden = Input();
    hidden.AutoRulerTool = true;
    hidden.SelectedLayerSlot = 4;
    // A copy, so the hidden flag does not reach the shared table that later Input calls return.
    TLayerTable layers = *hidden.Layers;
    layers[4].Visible = false;
    hidden.Layers = &layers;
    EXPECT_EQ(Texts(CursorMarkerLayout(hidden, FixedWidth)), QStringList{QStringLiteral("Auto")});
}
