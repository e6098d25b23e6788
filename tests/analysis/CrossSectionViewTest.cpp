// The cross-section picture and window: legend layout, fit, cursor guards, the vertical scale,
// and the copies in the copy colours.
#include "analysis/CrossSectionForm.h"
#include "analysis/CrossSectionView.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

namespace {

// One wire from 1000 to 3000, 500 high, on slot 0 in process step 1.
TCrossSectionModel WireModel(TLayerTable& layers, std::array<int16_t, LayerSlotCount>& order)
{
    SetStartupLayerValues(layers);
    layers[0].LayerKind = LayerKindWire;
    layers[0].ProcessOrder = 1;
    layers[0].DepositHeight = 500;
    layers[0].Color = 0x0000FF;
    layers[0].PatternIndex = 1;
    layers[0].Name = QStringLiteral("metal");
    order.fill(0);
    order[0] = 1;
    TCrossSectionModel model;
    model.SetIntervals({{1, 1000, 3000}, {1, 3500, 3900}}, 0, 4000);
    MakeCrossSection(model, layers, order);
    return model;
}

} // namespace

TEST(CrossSectionView, LegendRowsAndColumns)
{
    const TCrossSectionMargins margins;
    // Names 164 wide leave room for three cells of 200 pixels in a row.
    const TCrossSectionLegend three = CrossSectionLegendLayout(164, 20, 4, 80 + 3 * 200 + 10, margins);
    EXPECT_EQ(three.CellWidth, 200);
    EXPECT_EQ(three.CellHeight, 32);
    EXPECT_EQ(three.Columns, 3);
    EXPECT_EQ(three.TopMargin, 32 + 64);
    EXPECT_EQ(CrossSectionLegendCell(three, margins, 3), QPoint(50, 42));
    EXPECT_EQ(CrossSectionLegendCell(three, margins, 2), QPoint(2 * 200 + 50, 10));
    // A cell wider than the usable width still makes one column.
    const TCrossSectionLegend narrow = CrossSectionLegendLayout(500, 20, 2, 100, margins);
    EXPECT_EQ(narrow.Columns, 1);
    EXPECT_EQ(narrow.TopMargin, 2 * 32 + 64);
}

TEST(CrossSectionView, FitLeavesOutAxesWithoutExtentOrRoom)
{
    const TCrossSectionMargins m;  // 80, 40, 40, 40
    struct TCase {
        const char* Name;
        TPoint Min, Max;
        int W, H;
        bool Valid;
        double Ratio;
    } cases[] = {
        {"both axes", {0, 0}, {1000, 100}, 1040, 180, true, 0.6},  // x: 960 / 1000, y: 60 / 100
        {"flat section", {0, 0}, {1000, 0}, 1040, 220, true, 0.96},
        {"no height for the picture", {0, 0}, {1000, 100}, 1040, 100, true, 0.96},
        {"nothing to fit", {5, 0}, {5, 0}, 1040, 220, false, 0.0},
        {"no room at all", {0, 0}, {1000, 100}, 60, 100, false, 0.0},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        const TCrossSectionFit fit = CrossSectionFitBox(t.Min, t.Max, t.W, t.H, m);
        EXPECT_EQ(fit.Valid, t.Valid);
        EXPECT_DOUBLE_EQ(fit.Ratio, t.Ratio);
    }
    // Centred horizontally: 300 units of room on either side.
    const TCrossSectionFit fit = CrossSectionFitBox({0, 0}, {1000, 100}, 1040, 180, m);
    EXPECT_EQ(fit.Offset, (TPoint{300, 0}));
    EXPECT_EQ(CrossSectionToPixel(fit, m, 180, {0, 0}), QPoint(220, 140));
    EXPECT_EQ(CrossSectionToPixel(fit, m, 180, {1000, 100}), QPoint(820, 80));
    EXPECT_EQ(CrossSectionFromPixel(fit, m, 180, QPoint(520, 110)), (TPoint{500, 50}));
}

TEST(CrossSectionView, CursorStaysInsideTheEdgesAndSnapsOnlyWithAGrid)
{
    struct TCase {
        QPoint P;
        bool Visible;
    } cases[] = {{{11, 11}, true}, {{10, 50}, false}, {{50, 10}, false}, {{89, 50}, true}, {{90, 50}, false}, {{50, 90}, false}};
    for (const TCase& t : cases)
        EXPECT_EQ(CrossCursorVisible(t.P, 100, 100), t.Visible) << t.P.x() << "," << t.P.y();

    const TCrossSectionMargins m;
    const TCrossSectionFit fit = CrossSectionFitBox({0, 0}, {1000, 100}, 1040, 180, m);
    EXPECT_EQ(CrossSectionCursorPixel(fit, m, 180, {523, 111}, 1e-9, 0.0, 2), QPoint(523, 111));
    // A grid of 0.1 um at 1 nm units: 100-unit steps along X, 50 along the doubled Y.
    EXPECT_EQ(CrossSectionCursorPixel(fit, m, 180, {523, 111}, 1e-9, 0.1, 2), QPoint(520, 110));
}

TEST(CrossSectionView, TallerScaleShrinksTheFitAndCopiesUseTheCopyColours)
{
    TMainFormData data;
    const TCrossSectionModel model = WireModel(data.Layers, data.ProcessOrder);
    data.BackGroundColor = 0x000000;
    data.TextColor = 0xFFFFFF;
    TCrossSectionForm form(data);
    form.CrossSectionImage->resize(744, 362);
    form.SetCrossSection(model);
    ASSERT_TRUE(form.Drawn);
    const double ratio2 = form.DisplayZoomRatio;
    form.SetDisplayYScale(10);
    EXPECT_LT(form.DisplayZoomRatio, ratio2);
    EXPECT_EQ(form.DisplayZoomRatio, form.Fit.Ratio);

    const QImage shown = form.CrossSectionBitmap;
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::black));
    const QImage copy = form.CopyPicture();
    EXPECT_EQ(copy.pixelColor(2, 2), QColor(Qt::white));
    // The baseline at height 0 runs across the whole picture in the text colour.
    const int baseline = CrossSectionToPixel(form.Fit, form.Margins, 362, {0, 0}).y();
    EXPECT_EQ(copy.pixelColor(3, baseline), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(3, baseline), QColor(Qt::white));
    // The wire is filled in its colour in both.
    const QPoint inside = CrossSectionToPixel(form.Fit, form.Margins, 362, {2000, 2500});
    EXPECT_EQ(copy.pixelColor(inside), QColor(Qt::red));
    EXPECT_EQ(data.BackGroundColor, 0x000000u);
    EXPECT_EQ(data.TextColor, 0xFFFFFFu);

    EXPECT_EQ(form.CopyText(), QStringLiteral("1, 1000, 3000, \r\n1, 3500, 3900, \r\n"));
    form.N2Click();
    EXPECT_EQ(QApplication::clipboard()->text(), form.CopyText());
}

TEST(CrossSectionView, AWindowWithoutACutIgnoresTheMouse)
{
    TMainFormData data;
    TCrossSectionModel model;
    model.SetIntervals({{1, 0, 0}}, 0, 0);  // a cut of length 0
    TCrossSectionForm form(data);
    form.CrossSectionImage->resize(300, 200);
    form.SetCrossSection(model);
    EXPECT_FALSE(form.Drawn);
    form.CrossSectionImageMouseMove({150, 100});
    EXPECT_TRUE(form.Shown.isNull());
}
