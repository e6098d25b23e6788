// Rulers: the store, the label texts, the layout of stored rulers and the rubber band in every
// view orientation, and the fixed rulers.
#include "layoutwindow/RulerLayout.h"
#include "layoutwindow/RulerStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

TSize FixedWidth(const QString& text) { return {6 * static_cast<int32_t>(text.size()), 10}; }

// 10 database units per pixel on an 800 x 600 picture, structure origin at pixel (100, 500)
// (at (300, 300) with origin 3000).
TViewGeometry View(bool mirror = false, int angle = 0, int32_t origin = 1000)
{
    TViewGeometry v;
    v.DisplayZoomRatio = 0.1f;
    v.MirrorMode = mirror;
    v.RotationAngle = angle;
    v.ImageWidth = 800;
    v.ImageHeight = 600;
    v.DisplayOrigin = {origin, origin};
    return v;
}

TRulerSettings Settings(double snapGrid = 0.25)
{
    TRulerSettings s;
    s.SnapGrid = snapGrid;
    s.Direction = 0;
    s.Step = CalcRulerStep(0.1f, 1e-9);
    return s;
}

TRuler Stored(TPoint a, TPoint b, double length, double theta)
{
    TRuler r;
    r.BeginPoint = a;
    r.EndPoint = b;
    r.RulerLength = length;
    r.Theta = theta;
    r.Using = true;
    return r;
}

TLayerTable Layers()
{
    TLayerTable layers;
    SetStartupLayerValues(layers);
    layers[3].Name = QStringLiteral("M1");
    layers[7].Name = QStringLiteral("POLY");
    return layers;
}

}  // namespace

TEST(RulerText, LengthLabels)
{
    struct Case {
        double length, snapGrid;
        bool oblique;
        const char* text;
    };
    const Case cases[] = {
        {12.34, 1.0, false, "12"},      {12.34, 1.0, true, "12.3"},      {12.34, 0.005, false, "12.340"},
        {12.34, 0.005, true, "12.3400"}, {12.34, 0.25, false, "12.34"},  {0.5, 0.25, false, "0.50"},
        {1234567.0, 0.5, false, "1234567.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RulerNumberText(c.length, RulerLengthDecimals(c.snapGrid, c.oblique)), QString::fromLatin1(c.text)) << c.length;
    EXPECT_EQ(RulerIntegerPattern(0.5), QStringLiteral("0"));
    EXPECT_EQ(RulerIntegerPattern(999.9), QStringLiteral("000"));
    EXPECT_EQ(RulerIntegerPattern(5e9), QStringLiteral("0000000"));

    const TLayerTable layers = Layers();
    EXPECT_EQ(RulerEndLayerPrefix(layers, 0, -1), QStringLiteral("[L1/]"));
    EXPECT_EQ(RulerEndLayerPrefix(layers, -1, 7), QStringLiteral("[/POLY]"));
    EXPECT_EQ(RulerEndLayerPrefix(layers, 3, 7), QStringLiteral("[M1/POLY]"));
    EXPECT_EQ(RulerEndLayerPrefix(layers, -1, -1), QString());

    const int intervals[][2] = {{19, 5}, {20, 10}, {39, 10}, {40, 20}, {79, 20}, {80, 50}, {199, 50}, {200, 100}, {399, 100}, {400, 1000}, {3999, 1000}, {4000, 10}};
    for (const auto& c : intervals)
        EXPECT_EQ(RulerLabelInterval(c[0], 10.0), c[1]) << c[0];
}

TEST(RulerLayoutTest, StoredRulerLabelsAndScale)
{
    const TLayerTable layers = Layers();
    const TViewGeometry view = View();
    // 12.34 um from the origin to the right; 10 px per 0.1 um tick.
    TRuler r = Stored({0, 0}, {12340, 0}, 12.34, 0.0);
    r.BeginPointLayer = 0;
    TRulerLayout a = RulerLayout(r, true, view, {}, Settings(1.0), layers, FixedWidth);
    ASSERT_TRUE(a.Drawn);
    EXPECT_EQ(a.Lines[0].A, (TPoint{100, 500}));
    EXPECT_EQ(a.Lines[0].B, (TPoint{1334, 500}));
    EXPECT_EQ(a.Lines[1].A, (TPoint{100, 480}));  // end tick 20 px each side
    EXPECT_EQ(a.Lines[1].B, (TPoint{100, 520}));
    EXPECT_EQ(a.Orientation, 0);
    EXPECT_EQ(a.TickCount, 123);
    EXPECT_EQ(a.Texts[0].Text, QStringLiteral("[L1/] 12um"));
    EXPECT_EQ(a.Texts[0].Origin, (TPoint{1336, 470}));  // 2 px past the end, above the tick
    EXPECT_EQ(a.Texts[1].Text, QStringLiteral("0"));
    // Value labels every 5 ticks (0.5 um), only those inside the picture grown by 20 px.
    QStringList values;
    for (size_t i = 2; i < a.Texts.size(); ++i)
        values << a.Texts[i].Text;
    EXPECT_EQ(values.first(), QStringLiteral("0.5"));
    EXPECT_EQ(values.last(), QStringLiteral("7"));
    int major = 0, minor = 0;
    for (const TLayoutLine& l : a.Lines) {
        if (l.A.X != l.B.X || l.B.Y != 500)
            continue;
        (l.Width == 3 ? major : minor) += 1;
        EXPECT_LT(l.A.Y, l.B.Y);  // ticks stand on the label side, above the line
    }
    EXPECT_EQ(major, 7);  // ticks 10 to 70; the rest lie beyond the picture
    EXPECT_GT(minor, 50);

    r.Comment = QStringLiteral("[M1/POLY]");
    EXPECT_EQ(RulerLayout(r, true, view, {}, Settings(1.0), layers, FixedWidth).Texts[0].Text, QStringLiteral("[M1/POLY] 12um"));
    r.Comment.clear();
    r.BeginPointLayer = -1;
    EXPECT_EQ(RulerLayout(r, true, view, {}, Settings(1.0), layers, FixedWidth).Texts[0].Text, QStringLiteral(" 12um"));
    // A scale no longer than twice the integer digits' width gets no start label.
    const TRulerLayout shortRuler = RulerLayout(Stored({0, 0}, {110, 0}, 0.11, 0.0), true, view, {}, Settings(1.0), layers, FixedWidth);
    ASSERT_EQ(shortRuler.TickCount, 1);  // 10 px of scale against "0", 6 px wide
    ASSERT_EQ(shortRuler.Texts.size(), 1u);
    EXPECT_EQ(shortRuler.Texts[0].Text, QStringLiteral(" 0um"));
    // A zero length shows only the line and its end ticks.
    r.RulerLength = 0.0;
    const TRulerLayout zero = RulerLayout(r, true, view, {}, Settings(1.0), layers, FixedWidth);
    EXPECT_EQ(zero.Lines.size(), 2u);  // the line and the start's end tick; the end lies off the picture
    EXPECT_TRUE(zero.Texts.empty());
}

TEST(RulerLayoutTest, ValueLabelThatWouldReachTheLengthLabelIsLeftOut)
{
    const TLayerTable layers = Layers();
    // 1.2 um: ticks at 10 px, labels every 5 ticks; the label at 1.0 um ends past the length label.
    TRuler r = Stored({0, 0}, {1200, 0}, 1.2, 0.0);
    const TRulerLayout a = RulerLayout(r, true, View(), {}, Settings(0.25), layers, [](const QString& t) {
        return TSize{t == QStringLiteral("1.20") ? 15 : (t.contains(u'u') ? 60 : 25), 10};
    });
    QStringList values;
    for (const TLayoutText& t : a.Texts)
        values << t.Text;
    EXPECT_TRUE(values.contains(QStringLiteral("0.5")));
    EXPECT_FALSE(values.contains(QStringLiteral("1")));
    int majorTicks = 0;
    for (const TLayoutLine& l : a.Lines)
        majorTicks += (l.Width == 3 && l.A.X == l.B.X && l.A.X > 100 && l.A.X < 220) ? 1 : 0;
    EXPECT_EQ(majorTicks, 1);  // the tick at 1.0 um is still drawn
}

TEST(RulerLayoutTest, RubberBandAndStoredRulerAgreeInEveryOrientation)
{
    const TLayerTable layers = Layers();
    for (const bool mirror : {false, true}) {
        for (const int angle : {0, 90, 180, 270}) {
            SCOPED_TRACE(::testing::Message() << "mirror " << mirror << " angle " << angle);
            const TViewGeometry view = View(mirror, angle, 3000);
            TRulerStore store;
            ASSERT_TRUE(store.StartRuler({200, 300}, 2));
            store.MoveRubberBand({900, 700}, 5);
            TRulerSettings settings = Settings();
            settings.Direction = 1;  // snapped to a diagonal
            const TRulerLayout band = RulerLayout(store.RubberBand, false, view, {}, settings, layers, FixedWidth);
            ASSERT_TRUE(band.Drawn);
            EXPECT_EQ(band.EndPoint, (TPoint{900, 1000}));
            EXPECT_NEAR(band.RulerLength, 0.7 * std::sqrt(2.0), 1e-6);
            store.RubberBand.EndPoint = band.EndPoint;
            store.RubberBand.RulerLength = band.RulerLength;
            store.RubberBand.Theta = band.Theta;
            store.RubberBand.ThetaA = band.ThetaA;
            store.RubberBand.ThetaB = band.ThetaB;
            store.FinishRuler();
            ASSERT_TRUE(store.Rulers[0].Using);
            const TRulerLayout kept = RulerLayout(store.Rulers[0], true, view, {}, settings, layers, FixedWidth);
            ASSERT_TRUE(kept.Drawn);
            // The band's drawn line ends on the snapped end's pixel, and so does the stored ruler's.
            EXPECT_EQ(band.Lines[0].A, CADToCanvasPoint(view, {200, 300}));
            EXPECT_EQ(band.Lines[0].B, CADToCanvasPoint(view, {900, 1000}));
            EXPECT_EQ(kept.Lines[0].A, band.Lines[0].A);
            EXPECT_EQ(kept.Lines[0].B, band.Lines[0].B);
            EXPECT_EQ(kept.Orientation, band.Orientation);
            EXPECT_EQ(kept.Texts[0].Text, band.Texts[0].Text);
            EXPECT_EQ(kept.Texts[0].Text, QStringLiteral("[L3/L6] 0.990um"));
            EXPECT_EQ(kept.Texts[0].Origin, band.Texts[0].Origin);
            // The text runs along the drawn line.
            const double o = kept.Orientation * Pi / 1800.0;
            const double dx = kept.Lines[0].B.X - kept.Lines[0].A.X, dy = kept.Lines[0].B.Y - kept.Lines[0].A.Y;
            EXPECT_NEAR(std::cos(o) * dx - std::sin(o) * dy, std::hypot(dx, dy), 1.0);
        }
    }
}

TEST(RulerLayoutTest, AxisParallelRulersGetTicksAndLongRulersCostOnlyWhatIsVisible)
{
    const TLayerTable layers = Layers();
    const TViewGeometry view = View();
    for (const double theta : {Pi / 2, 3 * Pi / 2, 0.0, Pi}) {
        // Rulers of 10 mm through the picture, starting far outside it.
        const double c = std::cos(theta), s = -std::sin(theta);
        const TPoint begin{static_cast<int32_t>(2000 - 5000000 * c), static_cast<int32_t>(2000 - 5000000 * s)};
        const TPoint end{static_cast<int32_t>(2000 + 5000000 * c), static_cast<int32_t>(2000 + 5000000 * s)};
        const TRuler r = Stored(begin, end, 10000.0, theta);
        const TRulerLayout a = RulerLayout(r, true, view, {}, Settings(), layers, FixedWidth);
        ASSERT_TRUE(a.Drawn) << theta;
        EXPECT_EQ(a.TickCount, 100000);
        EXPECT_GT(a.Lines.size(), 40u) << theta;
        EXPECT_LT(a.Lines.size(), 200u) << theta;
        for (size_t i = 3; i < a.Lines.size(); ++i) {
            EXPECT_GE(a.Lines[i].B.X, -20);
            EXPECT_LE(a.Lines[i].B.X, 820);
            EXPECT_GE(a.Lines[i].B.Y, -20);
            EXPECT_LE(a.Lines[i].B.Y, 620);
        }
    }
}

TEST(RulerLayoutTest, LongRulerAtHighZoomDrawsOnlyWhatIsVisible)
{
    const TLayerTable layers = Layers();
    TViewGeometry view = View();
    view.DisplayZoomRatio = 50.0f;  // 50 px per unit
    view.DisplayOrigin = {0, 0};
    TRulerSettings settings = Settings();
    settings.Step = CalcRulerStep(50.0f, 1e-9);
    // 10 mm, 10^6 ticks, from just left of the picture: ticks every 500 px.
    const TRulerLayout a = RulerLayout(Stored({-1, 5}, {9999999, 5}, 10000.0, 0.0), true, view, {}, settings, layers, FixedWidth);
    ASSERT_TRUE(a.Drawn);
    EXPECT_EQ(a.TickCount, 1000000);
    ASSERT_EQ(a.Lines.size(), 2u);  // the line and the one tick inside the picture
    EXPECT_EQ(a.Lines[1].B, (TPoint{450, 350}));
}

TEST(RulerLayoutTest, NothingDrawnForDegenerateRulers)
{
    const TLayerTable layers = Layers();
    TRuler band;
    band.BeginPoint = band.EndPoint = {100, 100};
    EXPECT_FALSE(RulerLayout(band, false, View(), {}, Settings(), layers, FixedWidth).Drawn);
    EXPECT_FALSE(RulerLayout(Stored({100, 100}, {103, 101}, 0.003, 0.0), true, View(), {}, Settings(), layers, FixedWidth).Drawn);
    EXPECT_FALSE(RulerLayout(Stored({-50000, 0}, {-40000, 0}, 10, 0.0), true, View(), {}, Settings(), layers, FixedWidth).Drawn);
    TViewGeometry zero = View();
    zero.DisplayZoomRatio = 0.0f;
    EXPECT_FALSE(RulerLayout(Stored({0, 0}, {1000, 0}, 1, 0.0), true, zero, {}, Settings(), layers, FixedWidth).Drawn);
}

TEST(RulerStoreTest, StartFinishCancelFullDeleteAndReuse)
{
    TRulerStore store;
    EXPECT_TRUE(store.StartRuler({1, 2}, 4));
    EXPECT_EQ(store.Rulers[0].BeginPointLayer, 4);
    store.CancelRuler();
    EXPECT_FALSE(store.Rulers[0].Using);
    EXPECT_FALSE(store.RulerUsing);
    for (int i = 0; i < RulerSlotCount; ++i) {
        ASSERT_TRUE(store.StartRuler({i, 0}, -1));
        EXPECT_EQ(store.RulerCount, i);
        store.MoveRubberBand({i, 100}, 2);
        store.FinishRuler();
    }
    EXPECT_TRUE(store.RulerUsing);
    EXPECT_EQ(store.Rulers[99].EndPointLayer, 2);
    EXPECT_FALSE(store.StartRuler({5, 5}, -1));  // full: nothing starts
    EXPECT_FALSE(store.RulerMode);
    EXPECT_EQ(store.AddRuler(Stored({0, 0}, {1, 1}, 1, 0)), -1);
    EXPECT_FALSE(store.DeleteRuler());  // nothing selected
    store.SelectedRulerIndex = 42;
    EXPECT_TRUE(store.DeleteRuler());
    EXPECT_EQ(store.SelectedRulerIndex, -1);
    EXPECT_TRUE(store.StartRuler({7, 7}, -1));
    EXPECT_EQ(store.RulerCount, 42);
    store.CancelRuler();
    // The confirmation deletes the ruler it was asked about, and only while it is still there.
    const TRuler asked = store.Rulers[10];
    EXPECT_TRUE(store.DeleteRulerIfSame(10, asked));
    EXPECT_FALSE(store.DeleteRulerIfSame(10, asked));
    EXPECT_EQ(store.AddRuler(Stored({3, 3}, {4, 4}, 1, 0)), 10);
    EXPECT_FALSE(store.DeleteRulerIfSame(10, asked));
    EXPECT_TRUE(store.Rulers[10].Using);
    store.ClearRulers();
    EXPECT_FALSE(store.RulerUsing);
    EXPECT_EQ(store.RulerCount, 0);
    EXPECT_EQ(store.FirstFreeSlot(), 0);
}

TEST(FixRulerLayoutTest, SignsDecimalsAndBothStrips)
{
    const int signs[2][4][2] = {{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}, {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}};
    for (int m = 0; m < 2; ++m)
        for (int a = 0; a < 4; ++a) {
            int top = 0, left = 0;
            FixRulerSigns(m == 1, a * 90, top, left);
            EXPECT_EQ(top, signs[m][a][0]);
            EXPECT_EQ(left, signs[m][a][1]);
        }
    EXPECT_EQ(FixedRulerDecimals(0.25, 80.0), 2);
    EXPECT_EQ(FixedRulerDecimals(1.0, 80.0), 1);
    EXPECT_EQ(FixedRulerDecimals(0.5, 12.5), 1);
    EXPECT_EQ(FixedRulerDecimals(0.005, 12.5), 3);

    const TFixRulerLayout f = FixRulerLayout(View(false, 0, 3000), {}, Settings(), FixedWidth);
    ASSERT_TRUE(f.Scaled);
    // Top strip: the origin sits at pixel 300 of the picture, 320 of the strip; labels to its right
    // are positive, to its left negative.
    ASSERT_GE(f.TopTexts.size(), 6u);
    for (const TLayoutText& t : f.TopTexts)
        EXPECT_EQ(t.Text.startsWith(u'-'), t.Origin.X < 322) << t.Text.toStdString();
    EXPECT_TRUE(f.TopTexts.front().Text.startsWith(u'-'));
    // Left strip (its scale runs upwards): values above the origin (row 300) are positive.
    ASSERT_GT(f.LeftLines.size(), 50u);
    ASSERT_GE(f.LeftTexts.size(), 4u);
    for (const TLayoutText& t : f.LeftTexts)
        EXPECT_EQ(t.Text.startsWith(u'-'), t.Origin.Y > 298) << t.Text.toStdString();
    const TFixRulerLayout turned = FixRulerLayout(View(false, 180), {}, Settings(), FixedWidth);
    EXPECT_EQ(turned.TopSign, -1);
    EXPECT_EQ(turned.LeftSign, -1);
    TRulerSettings none = Settings();
    none.Step.RulerStepLength = 0.0;
    EXPECT_FALSE(FixRulerLayout(View(), {}, none, FixedWidth).Scaled);
}
