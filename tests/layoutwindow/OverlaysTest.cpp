// Overlays on pixels: zoom box, bird's-eye rectangle, memo markers, information block, traced
// wires and compare differences with hand-made records.
#include "DrawFixture.h"
#include "layoutwindow/MessageOverlay.h"
#include "layoutwindow/Overlays.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor White = 0xFFFFFF;
// The same white as a QRgb with its alpha byte set, the form QImage pixels carry when CountPixels
// compares them.
constexpr QRgb WhiteRgb = 0xFFFFFFFF;

// A 400 x 300 picture fitted over 0..400 x 0..300, used with CADToCanvasPoint to find the pixel of
// a point.
TViewGeometry OnePixelPerUnit() { return FittedView({0, 0}, {400, 300}, 400, 300); }

// Hand-made wire record given as the template argument of DrawTraceRoleWires; XY() exposes Outline
// as a span without copying.
struct TWire {
    TPoint PointMin, PointMax;
    bool IsRectangle = true;
    std::vector<TPoint> Outline;
    // A negative value marks the wire as untraced, as wires[1] below shows by never being drawn.
    int CenterWireIndex = 0;
    TColor Color = 0;
    std::span<const TPoint> XY() const { return Outline; }
};

// Hand-made difference record for DrawCompareElement: bounding box, vertex list with its Peaks
// count and the highlight flag.
struct TDifference {
    TPoint PointMin, PointMax;
    std::vector<TPoint> XY;
    int Peaks = 0;
    bool HighLight = false;
};

}  // namespace

// Only a drag that goes both left and up reads Zoom out; a drag with either coordinate growing,
// including the mixed directions, reads Zoom in.
TEST(Overlays, ZoomBoxLabelByDirection)
{
    EXPECT_EQ(ZoomBoxLabel({100, 100}, {200, 200}), "Zoom in");
    EXPECT_EQ(ZoomBoxLabel({100, 100}, {200, 50}), "Zoom in");
    EXPECT_EQ(ZoomBoxLabel({100, 100}, {50, 200}), "Zoom in");
    EXPECT_EQ(ZoomBoxLabel({100, 100}, {50, 50}), "Zoom out");
}

// Sizes 91 and 90 bracket the threshold at which the corner marks appear; 200 checks a large box.
TEST(Overlays, ZoomBoxMarksFrom91Pixels)
{
    // The top-left corner mark runs from (left + 22, top + 22) for 40 px to the right.
    for (const auto& [size, marks] : {std::pair{91, true}, std::pair{90, false}, std::pair{200, true}}) {
        TCanvas canvas(400, 400);
        canvas.Image().fill(Qt::black);
        DrawZoomRect(canvas, {100, 150}, {100 + size, 150 + size}, White, QStringLiteral("DejaVu Sans"), 4);
        // Pixel (152, 172) lies 30 px into the 40 px top-left mark, so it is white exactly when
        // marks are drawn.
        EXPECT_EQ(canvas.Pixel(100 + 22 + 30, 150 + 22) == White, marks) << size;
        // The left edge at mid-height is drawn whatever the size, marks or not.
        EXPECT_EQ(canvas.Pixel(100, 150 + size / 2), White) << size;  // the box itself
        // The label sits above the box.
        bool label = false;
        // The label is searched for in the band x 100..159, y 100..147, just above the box top at
        // y 150.
        for (int x = 100; x < 160 && !label; ++x)
            for (int y = 100; y < 148 && !label; ++y)
                label = canvas.Pixel(x, y) == White;
        EXPECT_TRUE(label) << size;
    }
}

TEST(Overlays, BirdseyeRectangleWidenedVisibleAndHand)
{
    const TViewGeometry view = OnePixelPerUnit();
    // A 3 px wide view rectangle is stored and drawn 7 px wide; its centre stays.
    TAnotherRect r = PlaceAnotherRect(view, {100, 100}, {103, 200}, 400, 300);
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.PointMax.X - r.PointMin.X, 7);
    EXPECT_EQ(r.PointMin.X, 98);
    EXPECT_EQ(r.PointCenter.X, 103 / 2 + 100 / 2);
    EXPECT_EQ(r.PointMax.Y - r.PointMin.Y, 100);
    TCanvas canvas(400, 300);
    canvas.Image().fill(Qt::black);
    DrawAnotherRect(canvas, r, White);
    // Columns 98 and 104 both lie outside the original 100..103 span, so white there shows the
    // widened rectangle is what is drawn.
    EXPECT_EQ(canvas.Pixel(98, 150), White);
    EXPECT_EQ(canvas.Pixel(104, 120), White);
    EXPECT_EQ(canvas.Pixel(r.PointCenter.X - 3, r.PointCenter.Y), White);  // the hand's first point
    // Phase 1 draws in the background colour: nothing of the rectangle stays visible.
    DrawAnotherRect(canvas, r, 0);
    // Redrawing with colour 0 must remove every white pixel, so the erasing pass covers exactly
    // what the first pass drew.
    EXPECT_EQ(CountPixels(canvas.Image(), WhiteRgb), 0);
    // Wholly left of the picture: stored, not drawn.
    r = PlaceAnotherRect(view, {-300, 100}, {-100, 200}, 400, 300);
    EXPECT_FALSE(r.Visible);
    EXPECT_EQ(r.PointMax.X, -100);
    // The canvas is all black after the erase, so any white pixel here could only come from the
    // invisible rectangle.
    DrawAnotherRect(canvas, r, White);
    EXPECT_EQ(CountPixels(canvas.Image(), WhiteRgb), 0);
}

TEST(Overlays, RubberRectangleMovesTheDraggedElement)
{
    TCanvas canvas(300, 300);
    canvas.Image().fill(Qt::black);
    // Dragging the Left element by (-30, 40) moves only the left edge, and only by dx, from 100 to
    // 70; the dy of 40 is ignored, so nothing appears at y 140.
    DrawAnotherRectMoving(canvas, {100, 100}, {200, 200}, TBirdseyeElement::Left, {-30, 40}, 0x00FF00);
    EXPECT_EQ(canvas.Pixel(70, 150), 0x00FF00u);   // left edge moved by dx
    EXPECT_EQ(canvas.Pixel(150, 100), 0x00FF00u);  // top edge stays
    EXPECT_NE(canvas.Pixel(150, 140), 0x00FF00u);
}

TEST(Overlays, MemoLabelsOneAndTwoHundred)
{
    TCanvas canvas(300, 200);
    canvas.Image().fill(Qt::black);
    // Indices 0 and 199 show the labels 1 and 200, so the second marker is wider than the first.
    const TMemoMarkerBox first = DrawGDSMemo(canvas, {100, 100}, 0, 0x00FFFF, 0, QStringLiteral("DejaVu Sans"), 4);
    const TMemoMarkerBox last = DrawGDSMemo(canvas, {200, 100}, 199, 0x00FFFF, 0, QStringLiteral("DejaVu Sans"), 4);
    const QFont font = MakeDisplayFont(QStringLiteral("DejaVu Sans"), 4).Font;
    const TSize one = MeasureText(font, QStringLiteral("1"));
    const TSize twoHundred = MeasureText(font, QStringLiteral("200"));
    // The marker width is the text width rounded down to even plus 10 px on each side; a text 7 px
    // wide would give 6 + 20 = 26.
    EXPECT_EQ(first.PointMax.X - first.PointMin.X, one.cx / 2 * 2 + 20);
    EXPECT_EQ(last.PointMax.X - last.PointMin.X, twoHundred.cx / 2 * 2 + 20);
    EXPECT_GT(last.PointMax.X - last.PointMin.X, first.PointMax.X - first.PointMin.X);
    // The marker top sits half the text height plus 10 px above the centre row y 100.
    EXPECT_EQ(first.PointMin.Y, 100 - one.cy / 2 - 10);
    // The marker is filled in its colour; its text in the background colour.
    EXPECT_EQ(canvas.Pixel(first.PointMin.X + 3, 100), 0x00FFFFu);
    EXPECT_EQ(canvas.Pixel(first.PointMin.X - 2, 100), 0x000000u);
}

TEST(Overlays, InformationLines)
{
    TInformationInput in;
    in.FileName = QStringLiteral("/data/chips/top.gds");
    in.LastModify = QStringLiteral("2024/01/02 03:04:05");
    in.StructureName = QStringLiteral("TOP");
    in.Hierarchy = 1;
    in.DisplayHierarchy = 3;
    in.RotationAngle = 90;
    in.PointMin = {-500, 0};
    in.PointMax = {1500, 2000};
    // UnitSecond 1e-9 turns -500 units into -0.5um and 2000 units into 2um in the size row.
    in.UnitSecond = 1e-9;
    // With the arguments 10 and 300 the rows step by 12 from the top, and the size row is placed
    // at 300 - 12 = 288.
    const std::vector<TTextLine> lines = InformationLines(in, 10, 300);
    // Full output has seven rows: the file name without its directory, modification time,
    // structure, hierarchy, rotation, mirror and size.
    ASSERT_EQ(lines.size(), 7u);
    const std::vector<std::pair<int, QString>> expected = {
        {0, "FILENAME: top.gds"},        {12, "LAST MODIFY: 2024/01/02 03:04:05"},
        {24, "STRUCTURE: TOP"},          {36, "HIERARCHY: 1 / 1"},
        {48, "ROTATE: 90"},              {60, "YMIRROR: FALSE"},
        {288, "Size: [-0.5um, 0um] to [1.5um, 2um]"},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Y, expected[i].first) << i;
        EXPECT_EQ(lines[i].Text, expected[i].second) << i;
    }
    // A display depth of 1023 prints as All, and the mirror flag switches the YMIRROR row to TRUE.
    in.DisplayHierarchy = 1023;
    in.MirrorMode = true;
    EXPECT_EQ(InformationLines(in, 10, 300)[3].Text, "HIERARCHY: All / 1");
    EXPECT_EQ(InformationLines(in, 10, 300)[5].Text, "YMIRROR: TRUE");
    // With Full off only the structure row remains, and it moves up to the top.
    in.Full = false;
    const std::vector<TTextLine> zoomed = InformationLines(in, 10, 300);
    ASSERT_EQ(zoomed.size(), 1u);
    EXPECT_EQ(zoomed[0].Y, 0);
    EXPECT_EQ(zoomed[0].Text, "STRUCTURE: TOP");
}

TEST(Overlays, InformationBlockIsWrittenOnTheBackground)
{
    TCanvas canvas(300, 200);
    // The blue fill tells the block apart: the black cell at (2, 1) shows the text is written on
    // its own background colour, while (2, 150), below the block, keeps the blue.
    canvas.Image().fill(qRgb(0, 0, 255));
    TInformationInput in;
    in.StructureName = QStringLiteral("TOP");
    in.Full = false;
    TInformationStyle style;
    style.FontName = QStringLiteral("DejaVu Sans");
    style.InformationColor = White;
    style.BackGroundColor = 0;
    DrawProperties(canvas, in, style);
    EXPECT_EQ(canvas.Pixel(2, 1), 0u);  // the text cell on the background colour
    EXPECT_GT(CountPixels(canvas.Image(), WhiteRgb), 0);
    // canvas.Pixel returns a TColor, so the QRgb fill is converted before the comparison.
    EXPECT_EQ(canvas.Pixel(2, 150), QRgbToTColor(qRgb(0, 0, 255)));
}

TEST(Overlays, TracedWiresByBlinkPhase)
{
    const TViewGeometry view = OnePixelPerUnit();
    TLayerTable layers;
    // Startup values fill the table; slot 0 then gets a colour and is made visible, and the layer
    // argument 1 in the calls below reads that slot, as hiding it later shows.
    SetStartupLayerValues(layers);
    layers[0].Color = 0x0000FF;
    layers[0].Visible = true;
    std::vector<TWire> wires(2);
    wires[0].PointMin = {50, 50};
    wires[0].PointMax = {150, 100};
    wires[0].Color = 0x00FF00;
    // wires[1] copies wires[0], then is moved 150 units right and marked untraced.
    wires[1] = wires[0];
    wires[1].PointMin = {200, 50};
    wires[1].PointMax = {300, 100};
    wires[1].CenterWireIndex = -1;  // not traced
    for (int phase : {0, 1}) {
        TCanvas canvas(400, 300);
        canvas.Image().fill(Qt::black);
        TColor last = White;
        DrawTraceRoleWires<TWire>(canvas, view, layers, 1, wires, phase, last);
        const TPoint a = CADToCanvasPoint(view, {50, 75});
        // At the left edge of wires[0] at mid-height, phase 0 shows the wire's own colour and
        // phase 1 shows the colour of layer slot 0.
        EXPECT_EQ(canvas.Pixel(a.X, a.Y), phase == 0 ? 0x00FF00u : 0x0000FFu) << phase;
        int edge = 0;
        // Non-black pixels across x - 5..x + 5 on that row are counted; only the vertical edge
        // crosses that span, so the count is the pen width.
        for (int x = a.X - 5; x <= a.X + 5; ++x)
            edge += canvas.Pixel(x, a.Y) != 0 ? 1 : 0;
        EXPECT_EQ(edge, phase == 0 ? 2 : 1) << "2 px pen in phase 0, 1 px in phase 1";
        const TPoint b = CADToCanvasPoint(view, {200, 75});
        EXPECT_EQ(canvas.Pixel(b.X, b.Y), 0u) << "an untraced element is never drawn";
    }
    // Hiding slot 0 must suppress the traced wire as well, although the wire carries its own
    // colour.
    layers[0].Visible = false;
    TCanvas canvas(400, 300);
    canvas.Image().fill(Qt::black);
    TColor last = White;
    DrawTraceRoleWires<TWire>(canvas, view, layers, 1, wires, 0, last);
    EXPECT_EQ(CountPixels(canvas.Image(), qRgb(0, 255, 0)), 0) << "a hidden role layer draws nothing";
}

TEST(Overlays, CompareDifference)
{
    const TViewGeometry view = OnePixelPerUnit();
    TLayerTable layers;
    SetStartupLayerValues(layers);
    // A TColor keeps blue in its high byte, so 0xFF0000 shows as qRgb(0, 0, 255) and the highlight
    // 0x00FFFF as qRgb(255, 255, 0).
    layers[2].Color = 0xFF0000;
    TDifference diff;
    diff.PointMin = {10, 10};
    diff.PointMax = {60, 60};
    diff.XY = {{10, 10}, {60, 10}, {60, 60}, {10, 60}};
    diff.Peaks = 4;
    diff.HighLight = true;
    // A copy is returned, so each image outlives the canvas that drew it.
    auto draw = [&](int phase, bool highlightShown) {
        TCanvas canvas(400, 300);
        canvas.Image().fill(Qt::black);
        DrawCompareElement(canvas, view, layers, 2, diff, phase, highlightShown, 0x00FFFF, TBrushStyle::Solid);
        return canvas.Image().copy();
    };
    const TPoint inside = CADToCanvasPoint(view, {30, 30});
    // Phase 0 with the highlight shown fills the inside of the square in the highlight colour.
    EXPECT_EQ(draw(0, true).pixel(inside.X, inside.Y), qRgb(255, 255, 0));  // highlighted and filled
    const QImage layerColour = draw(0, false);
    // Without the highlight only the outline is drawn, in the layer colour, and the inside stays
    // black.
    EXPECT_EQ(layerColour.pixel(inside.X, inside.Y), qRgb(0, 0, 0));  // outline only
    EXPECT_GT(CountPixels(layerColour, qRgb(0, 0, 255)), 0);
    EXPECT_EQ(CountPixels(draw(1, true), qRgb(0, 0, 0)), 400 * 300) << "phase 1 draws no difference";
    diff.PointMax = {10, 60};  // same pixel column
    // A difference with no width draws nothing, even in phase 0 with the highlight shown.
    EXPECT_EQ(CountPixels(draw(0, true), qRgb(0, 0, 0)), 400 * 300);
}

TEST(Overlays, WireColourOfTheButton)
{
    // Button 0 gives black and -1 gives white; the other numbers give colours in TColor's
    // blue-green-red byte order.
    EXPECT_EQ(WireColorOfButton(0), 0x000000u);
    EXPECT_EQ(WireColorOfButton(1), 0x0000FFu);   // red
    EXPECT_EQ(WireColorOfButton(8), 0xFF8000u);   // (0, 128, 255)
    EXPECT_EQ(WireColorOfButton(18), 0xFF80FFu);  // (255, 128, 255)
    EXPECT_EQ(WireColorOfButton(-1), 0xFFFFFFu);  // the erase button
}

// The centred message (the welcome text) is written whole in a picture narrower than its lines:
// a line that would be cut at both edges is written smaller, and lines of one size stay of one
// size.
TEST(Overlays, CentredMessageLinesAreWrittenWhole)
{
    // Each line has one point size in sizes; the short notice and the empty string close the list.
    const TMessageLines lines = {QStringLiteral("Quillane ver1.0"), QStringLiteral("This application is for viewing layout data."),
                                 QStringLiteral("ruler, memo, wire trace, structure compare, cross-section view, and more..."),
                                 QStringLiteral("drop a file in this window."), QStringLiteral("a notice"), QString()};
    const TMessageSizes sizes = {16, 12, 12, 12, 8, 8};
    TMainFormData data;
    data.InformationFontName = QStringLiteral("DejaVu Sans");
    data.TextColor = White;
    data.BackGroundColor = 0x000000;
    const QRgb fill = qRgb(0, 0, 255);
    // At 1400 every line fits at its starting size, as the last check shows; 547 and 300 are
    // narrower than the longest line needs at 12.
    for (int width : {1400, 547, 300}) {
        SCOPED_TRACE(width);
        TCanvas canvas(width, 400);
        canvas.Image().fill(fill);
        DrawMessageLines(canvas, data, lines, sizes);
        for (int x : {0, width - 1}) {
            int touched = 0;
            for (int y = 0; y < canvas.Height(); ++y)
                touched += canvas.Image().pixel(x, y) != (fill | 0xFF000000u);
            EXPECT_EQ(touched, 0) << "column " << x;
        }
        EXPECT_GT(CountPixels(canvas.Image(), WhiteRgb), 0);
    }
    // Lines 2 to 4 share one size, shrunk together to what the longest of them needs.
    const TMessageSizes fitted = MessageSizesToFit(lines, sizes, data.InformationFontName, 547);
    EXPECT_LT(fitted[2], 12);
    EXPECT_EQ(fitted[1], fitted[2]);
    EXPECT_EQ(fitted[3], fitted[2]);
    EXPECT_EQ(fitted[0], 16);
    // At 1400 nothing needs shrinking, so the sizes come back unchanged.
    EXPECT_EQ(MessageSizesToFit(lines, sizes, data.InformationFontName, 1400), sizes);
}
