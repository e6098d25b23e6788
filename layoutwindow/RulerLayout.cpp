/*
 * Turns a ruler into picture geometry. RulerLayout places the main line, the end caps, the length
 * label and the scale ticks of one stored ruler or of the rubber band. FixRulerLayout builds the
 * two fixed scale strips along the top and left edges. Tick values step by RulerAxisStep
 * hundredths of a micrometre, and ticks are spaced RulerStepLength pixels apart. Label intervals
 * come from measured text widths. VisibleMultiples and Ordered limit each tick or label pass to
 * the multiples that can reach the picture, at most MaxMultiplesPerPass of them.
 */
#include "layoutwindow/RulerLayout.h"

#include "common/NumberText.h"
#include "common/Numbers.h"
#include "layoutdb/CADFunctions.h"
#include "layoutwindow/GridSnap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// No pass of ticks or labels visits more multiples than this, whatever the zoom or the unit.
constexpr int64_t MaxMultiplesPerPass = 200000;

struct TVec {
    double X = 0.0, Y = 0.0;
};

TPoint RoundVec(double x, double y) { return {RoundToInt32(x), RoundToInt32(y)}; }
// Sums and differences are taken in 64 bits and clamped, so a point far off the picture saturates
// at the int32 limits instead of wrapping.
TPoint Add(TPoint a, TPoint b) { return {ClampToInt32(int64_t{a.X} + b.X), ClampToInt32(int64_t{a.Y} + b.Y)}; }
TPoint Sub(TPoint a, TPoint b) { return {ClampToInt32(int64_t{a.X} - b.X), ClampToInt32(int64_t{a.Y} - b.Y)}; }
TPoint Along(TVec v, double f) { return RoundVec(v.X * f, v.Y * f); }

double NormalizeAngle(double a)
{
    a = std::fmod(a, 2 * Pi);
    if (a < 0.0)
        a += 2 * Pi;
    // The fmod of a tiny negative angle plus 2π can round to exactly 2π. Folding that to 0 keeps
    // the result in [0, 2π), which the quarter tests in RulerLayout depend on.
    if (a >= 2 * Pi)
        a = 0.0;
    return a;
}

// grow widens the picture rectangle on every side; 0 tests the picture itself, edges included.
bool Inside(TPoint p, int w, int h, int grow) { return p.X >= -grow && p.X <= w + grow && p.Y >= -grow && p.Y <= h + grow; }

// Multiples m in 1..maxM of a step j*t from p whose point can lie within the picture grown by 20
// px. Bounded only along the step's non-zero components.
void VisibleMultiples(TPoint p, TVec t, int64_t j, int64_t maxM, int w, int h, int64_t& first, int64_t& last)
{
    // Multiple 0, the start point itself, is never visited.
    first = 1;
    last = maxM;
    const auto bound = [&](double origin, double component, double extent) {
        const double step = component * static_cast<double>(j);
        // A step with no component along this axis never moves along it, so it sets no bound here.
        if (std::fabs(step) < 1e-9)
            return;
        // Solves origin + m·step = -20 and = extent + 20 for m. Origin 100, step 50 and width 400
        // give lo -2.4 and hi 6.4. Each bound is widened by one past its rounding, so m runs over
        // 1..8, further limited by maxM.
        double lo = (-20.0 - origin) / step;
        double hi = (extent + 20.0 - origin) / step;
        if (lo > hi)
            std::swap(lo, hi);
        first = std::max(first, ClampToInt64(std::floor(lo)) - 1);
        last = std::min(last, ClampToInt64(std::ceil(hi)) + 1);
    };
    bound(p.X, t.X, w);
    bound(p.Y, t.Y, h);
    if (last - first >= MaxMultiplesPerPass)
        last = first + MaxMultiplesPerPass - 1;
}

}  // namespace

QString RulerIntegerPattern(double length)
{
    // Counts integer digits, up to seven. 123.4 passes the limits 10 and 100 and stops at 1000,
    // giving "000"; anything below 10, negatives included, gives "0".
    int places = 1;
    for (double limit = 10.0; places < 7 && length >= limit; limit *= 10.0)
        ++places;
    return QString(places, u'0');
}

int RulerLengthDecimals(double snapGrid, bool oblique)
{
    const double fraction = snapGrid - std::trunc(snapGrid);
    // The fraction's text less two characters, never below zero.
    int n = std::max<int>(0, static_cast<int>(GeneralNumberText(fraction).size()) - 2);
    if (oblique)
        ++n;
    return n;
}

QString RulerNumberText(double length, int decimals)
{
    // Decimals are clamped to 0..6. Leading zeros are added only to texts without a minus sign.
    const int n = std::clamp(decimals, 0, 6);
    QString text = QString::number(length, 'f', n);
    const int places = static_cast<int>(RulerIntegerPattern(length).size());
    const qsizetype point = text.indexOf(u'.');
    const qsizetype integerPlaces = point < 0 ? text.size() : point;
    if (integerPlaces < places && !text.startsWith(u'-'))
        text.prepend(QString(places - integerPlaces, u'0'));
    return text;
}

QString LayerLabel(const TLayerTable& layers, int slot)
{
    if (slot < 0 || slot >= LayerSlotCount)
        return {};
    const QString& name = layers[static_cast<size_t>(slot)].Name;
    return name.isEmpty() ? QStringLiteral("L%1").arg(slot + 1) : name;
}

QString RulerEndLayerPrefix(const TLayerTable& layers, int16_t beginLayer, int16_t endLayer)
{
    const bool b = beginLayer >= 0 && beginLayer < LayerSlotCount;
    const bool e = endLayer >= 0 && endLayer < LayerSlotCount;
    if (!b && !e)
        return {};
    return QStringLiteral("[") + (b ? LayerLabel(layers, beginLayer) : QString()) + QStringLiteral("/")
        + (e ? LayerLabel(layers, endLayer) : QString()) + QStringLiteral("]");
}

int RulerLabelInterval(double textWidth, double stepLength)
{
    // The label interval grows with the ratio of text width to tick spacing. A text 30 px wide
    // over 10 px steps is under 4 steps and gets a label every 10 ticks; one 25 steps wide gets
    // 100.
    const double s = stepLength;
    if (textWidth < 2 * s)
        return 5;
    if (textWidth < 4 * s)
        return 10;
    if (textWidth < 8 * s)
        return 20;
    if (textWidth < 20 * s)
        return 50;
    if (textWidth < 40 * s)
        return 100;
    if (textWidth < 400 * s)
        return 1000;
    // A text 400 steps wide or more falls back to 10, as does a positive width over a step of zero
    // or less.
    return 10;
}

int FixedRulerDecimals(double snapGrid, double span)
{
    // Whole-number tests with a tolerance, so that 0.1 or 0.005 count as the decimals they show.
    const auto whole = [](double v) { return std::fabs(v - std::nearbyint(v)) < 1e-9 * std::max(1.0, std::fabs(v)); };
    int g = 5;
    for (int k = 0; k <= 4; ++k) {
        if (whole(snapGrid * std::pow(10.0, k))) {
            g = k;
            break;
        }
    }
    int j = 6;
    for (int k = 1; k <= 5; ++k) {
        if (whole(span * std::pow(10.0, k))) {
            j = k;
            break;
        }
    }
    // g is the first power of ten (0..4, else 5) that makes snapGrid whole, and j the first (1..5,
    // else 6) that makes span whole. Grid 0.25 gives g 2 and span 12.5 gives j 1, so 2 decimals.
    // Grid 1 gives g 0 against j 1, so 1 decimal.
    return g >= j ? g : g + 1;
}

TRulerLayout RulerLayout(const TRuler& ruler, bool stored, const TViewGeometry& view, TPoint dragDiff, const TRulerSettings& settings,
                         const TLayerTable& layers, const TTextMeasure& measure)
{
    TRulerLayout out;
    const double z = view.DisplayZoomRatio;
    // A zero, negative or NaN zoom returns an empty layout with Drawn false.
    if (!(z > 0.0))
        return out;
    const int w = view.ImageWidth;
    const int h = view.ImageHeight;
    const double turn = view.RotationAngle * Pi / 180.0;
    // p1 is the start in picture pixels, shifted by the drag preview like every later point.
    const TPoint p1 = Add(CADToCanvasPoint(view, ruler.BeginPoint), dragDiff);
    double u = 0.0, v = 0.0, length = 0.0, theta0 = ruler.Theta;
    if (!stored) {
        // A rubber band whose end still sits on its start draws nothing.
        if (ruler.EndPoint == ruler.BeginPoint)
            return out;
        TRuler snapped;
        // The end is snapped to the allowed direction, and the snapped vector goes through the
        // view coefficient. v is negated, so u and v run in the same directions as the stored
        // branch's pixel difference.
        CalcRulerThetaRev(settings.Direction, ruler.BeginPoint.X, ruler.BeginPoint.Y, ruler.EndPoint.X, ruler.EndPoint.Y, snapped);
        const TPoint64 shown = ApplyCoefficient(view.ViewCoefficient(), int64_t{snapped.EndPoint.X} - ruler.BeginPoint.X,
                                                int64_t{snapped.EndPoint.Y} - ruler.BeginPoint.Y);
        u = static_cast<double>(shown.X);
        v = -static_cast<double>(shown.Y);
        // Database units times UnitSecond give metres; times 1e12, rounded half-even, then divided
        // by 1e6, they give micrometres to six decimals. For example, 1500 units at 1e-9 give
        // 1.5e6, then 1.5.
        length = RoundHalfEven(std::sqrt(u * u + v * v) * settings.UnitSecond * 1e12) / 1e6;
        out.EndPoint = snapped.EndPoint;
        out.RulerLength = length;
        out.Theta = snapped.Theta;
        out.ThetaA = snapped.ThetaA;
        out.ThetaB = snapped.ThetaB;
        theta0 = snapped.Theta;
    } else {
        const TPoint p2 = Add(CADToCanvasPoint(view, ruler.EndPoint), dragDiff);
        if (p2 == p1)
            return out;
        // When both ends lie beyond the same picture edge, the line cannot cross the picture.
        if ((p1.X < 0 && p2.X < 0) || (p1.X > w && p2.X > w) || (p1.Y < 0 && p2.Y < 0) || (p1.Y > h && p2.Y > h))
            return out;
        // The pixel difference is unzoomed and rounded, so both branches rebuild the end p2s the
        // same way below.
        u = RoundHalfEven((static_cast<double>(p2.X) - p1.X) / z);
        v = RoundHalfEven((static_cast<double>(p2.Y) - p1.Y) / z);
        length = ruler.RulerLength;
    }
    out.Drawn = true;
    const TPoint p2s = Add(p1, RoundVec(u * z, v * z));
    // Mirroring negates the ruler's angle before the view's turn is taken off; theta is the
    // on-picture direction.
    const double theta = NormalizeAngle((view.MirrorMode ? -theta0 : theta0) - turn);
    const TVec d{std::cos(theta), std::sin(theta)};
    const TVec a{d.Y, -d.X};  // theta - pi/2: the label side
    const TVec b{-d.Y, d.X};
    const double s = settings.Step.RulerStepLength;
    const TVec t{s * d.X, s * d.Y};
    // An axis step of zero or less counts as 1. TickCount is the length in hundredths of a
    // micrometre divided by that step: 2.5 with step 10 gives 250 / 10 = 25.
    const int64_t axisStep = std::max<int32_t>(settings.Step.RulerAxisStep, 1);
    out.TickCount = std::max<int64_t>(0, ClampToInt64(std::trunc(length * 100.0)) / axisStep);

    // The main line is 3 px wide. Each end gets a 40 px cap across the line, kept when either end
    // of the cap lies in the picture.
    out.Lines.push_back({p1, p2s, 3});
    for (const TPoint p : {p1, p2s}) {
        const TPoint e1 = Add(p, Along(a, 20));
        const TPoint e2 = Add(p, Along(b, 20));
        if (Inside(e1, w, h, 0) || Inside(e2, w, h, 0))
            out.Lines.push_back({e1, e2, 3});
    }
    // A zero length leaves the lines without any text or tick.
    if (length <= 0.0)
        return out;
    // -theta in tenths of a degree: radians / π × 1800.
    out.Orientation = RoundToInt32(-theta / Pi * 1800.0);

    const bool oblique = std::fabs(std::fabs(d.X) - 1.0) > 1e-12 && std::fabs(std::fabs(d.Y) - 1.0) > 1e-12;
    const int decimals = RulerLengthDecimals(settings.SnapGrid, oblique);
    const QString integerText = RulerNumberText(length, 0);
    const TSize integerSize = measure(integerText);
    const QString numberText = RulerNumberText(length, decimals);
    const QString lengthText = numberText + QStringLiteral("um");
    const QString label = ruler.Comment.isEmpty()
        ? RulerEndLayerPrefix(layers, ruler.BeginPointLayer, ruler.EndPointLayer) + QStringLiteral(" ") + lengthText
        : ruler.Comment + QStringLiteral(" ") + lengthText;
    // The label starts 20 px plus one integer-text height to the label side of the end, 2 px
    // further along the line.
    const TPoint m = Add(Add(p2s, Along(a, 20.0 + integerSize.cy)), Along(d, 2));
    out.Texts.push_back({m, label});

    // The "0" label, centred on p1, appears only when the ticks cover more than twice the integer
    // text's width.
    if (static_cast<double>(out.TickCount) * s > 2.0 * integerSize.cx) {
        const TSize zero = measure(QStringLiteral("0"));
        out.Texts.push_back({Sub(Add(p1, Along(a, 20.0 + zero.cy)), Along(d, zero.cx / 2.0)), QStringLiteral("0")});
    }
    // With s 0, VisibleMultiples would set no bound, so the tick passes stop here.
    if (!(s > 0.0))
        return out;

    // Labels sit every k ticks. Label mm shows axisStep × mm × k / 100; step 10, k 5 and mm 1 give
    // 0.5.
    const int k = RulerLabelInterval(measure(numberText).cx, s);
    const auto tickPoint = [&](int64_t steps) { return Add(p1, RoundVec(static_cast<double>(steps) * t.X, static_cast<double>(steps) * t.Y)); };
    int64_t first = 0, last = 0;
    VisibleMultiples(p1, t, k, out.TickCount / k, w, h, first, last);
    for (int64_t mm = first; mm <= last; ++mm) {
        const TPoint q = tickPoint(mm * k);
        if (!Inside(q, w, h, 20))
            continue;
        const QString text = GeneralNumberText(static_cast<double>(axisStep) * static_cast<double>(mm) * k / 100.0);
        const TSize size = measure(text);
        // f is the point past this label's far end, placed like the length label's origin m.
        const TPoint f = Add(Add(q, Along(a, 20.0 + size.cy)), Along(d, size.cx));
        const double mx = m.X, my = m.Y, fx = f.X, fy = f.Y;
        // Compares squared coordinates of f and m, paired differently in each quarter of theta;
        // below π/2 they are squared distances from the picture's corner. A label failing the test
        // is dropped, though its tick is still drawn.
        bool clear;
        if (theta < Pi / 2)
            clear = mx * mx + my * my > fx * fx + fy * fy;
        else if (theta <= Pi)
            clear = fx * fx + my * my > mx * mx + fy * fy;
        else if (theta <= 3 * Pi / 2)
            clear = fx * fx + fy * fy > mx * mx + my * my;
        else
            clear = mx * mx + fy * fy > fx * fx + my * my;
        if (clear)
            out.Texts.push_back({Sub(Add(q, Along(a, 20.0 + size.cy)), Along(d, size.cx / 2.0)), text});
    }
    // Major ticks every 10 steps, 20 px long.
    VisibleMultiples(p1, t, 10, out.TickCount / 10, w, h, first, last);
    for (int64_t n = first; n <= last; ++n) {
        const TPoint q = tickPoint(n * 10);
        if (Inside(q, w, h, 20))
            out.Lines.push_back({Add(q, Along(a, 20)), q, 3});
    }
    // Minor ticks skip multiples of 10, already drawn. They are 15 px long at multiples of 5 and
    // 10 px elsewhere.
    VisibleMultiples(p1, t, 1, out.TickCount, w, h, first, last);
    for (int64_t n = first; n <= last; ++n) {
        if (n % 10 == 0)
            continue;
        const TPoint q = tickPoint(n);
        if (Inside(q, w, h, 20))
            out.Lines.push_back({Add(q, Along(a, n % 5 == 0 ? 15 : 10)), q, 1});
    }
    return out;
}

void FixRulerSigns(bool mirror, int rotationAngle, int& top, int& left)
{
    // Rows are mirror off and on; columns are quarter turns. The angle is folded into 0..359
    // first, so -90 gives 270 and quarter 3; an angle between quarters takes the lower one.
    static constexpr int Table[2][4][2] = {{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}, {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}};
    const int turn = ((rotationAngle % 360 + 360) % 360) / 90;
    top = Table[mirror ? 1 : 0][turn][0];
    left = Table[mirror ? 1 : 0][turn][1];
}

namespace {

// Span in micrometres of a strip from two of its pixels, each put on the snap grid.
double StripSpan(const TViewGeometry& view, const TRulerSettings& settings, TPoint a, TPoint b, bool alongX)
{
    // Each pixel goes to database coordinates, is snapped on both axes, and comes back to pixels.
    const auto snapped = [&](TPoint pixel) {
        const TPoint p = CanvasToCADPoint(view, pixel);
        const TPoint g{GridSnap(p.X, settings.UnitSecond, settings.SnapGrid), GridSnap(p.Y, settings.UnitSecond, settings.SnapGrid)};
        return CADToCanvasPoint(view, g);
    };
    const TPoint pa = snapped(a);
    const TPoint pb = snapped(b);
    const double pixels = alongX ? std::fabs(static_cast<double>(pa.X) - pb.X) : std::fabs(static_cast<double>(pa.Y) - pb.Y);
    // The pixel distance along the strip is unzoomed, snapped again and converted to micrometres
    // like a ruler length.
    const int32_t span = GridSnap(ClampToInt64(pixels / view.DisplayZoomRatio), settings.UnitSecond, settings.SnapGrid);
    return RoundHalfEven(static_cast<double>(span) * settings.UnitSecond * 1e12) / 1e6;
}

// Multiples from the nearer to the farther of two rounded bounds, at most MaxMultiplesPerPass.
void Ordered(double a, double b, int64_t& first, int64_t& last)
{
    // The bounds may arrive in either order, as with the left strip's negated step; each is
    // rounded to the nearest multiple.
    first = RoundToInt64(std::min(a, b));
    last = RoundToInt64(std::max(a, b));
    if (last - first >= MaxMultiplesPerPass)
        last = first + MaxMultiplesPerPass - 1;
}

}  // namespace

TFixRulerLayout FixRulerLayout(const TViewGeometry& view, TPoint dragDiff, const TRulerSettings& settings, const TTextMeasure& measure)
{
    TFixRulerLayout out;
    const double s = settings.Step.RulerStepLength;
    // Without a positive step and zoom, both strips stay blank.
    if (!(s > 0.0) || !(view.DisplayZoomRatio > 0.0f))
        return out;
    out.Scaled = true;
    FixRulerSigns(view.MirrorMode, view.RotationAngle, out.TopSign, out.LeftSign);
    const int strip = FixRulerStripSize;
    const int pictureWidth = view.ImageWidth;
    const int pictureHeight = view.ImageHeight;
    const int topWidth = pictureWidth + strip;
    const double axisStep = settings.Step.RulerAxisStep;
    // Multiples are counted from the pixel of the database origin, so value 0 sits over CAD 0.
    const TPoint origin = CADToCanvasPoint(view, {0, 0});
    const auto intervalFor = [&](double span) {
        const QString text = RulerNumberText(span, FixedRulerDecimals(settings.SnapGrid, span));
        return RulerLabelInterval(measure(text).cx, s);
    };

    // Top strip.
    {
        const int y0 = strip - 1;
        // Top-strip x is picture x plus strip, the width of the corner.
        const double ox = static_cast<double>(origin.X) + dragDiff.X + strip;
        // The interval comes from the width of the whole strip's span, written with
        // FixedRulerDecimals.
        const int k = intervalFor(StripSpan(view, settings, {topWidth, y0}, {0, y0}, true));
        out.TopLines.push_back({{strip, y0}, {topWidth - 1, y0}, 1});
        int64_t first = 0, last = 0;
        // Labels are placed at multiples of k steps; ox 120, k 5 and s 10 start at round(-2.4) =
        // -2. A label is kept only between the corner and 2 px before the strip's end. It is drawn
        // 2 px right of its tick and 6 px plus its height above the bottom row.
        Ordered(-ox / k / s, (pictureWidth - ox) / k / s, first, last);
        for (int64_t m = first; m <= last; ++m) {
            const int x = RoundToInt32(ox + RoundHalfEven(static_cast<double>(m) * k * s));
            const QString text = GeneralNumberText(out.TopSign * static_cast<double>(m) * axisStep * k / 100.0);
            const TSize size = measure(text);
            if (strip < x && x < topWidth - 2 - size.cx)
                out.TopTexts.push_back({{x + 2, y0 - (6 + size.cy)}, text});
        }
        // Ticks span the whole strip width: 20 px every 10 steps, then 6 px at other multiples of
        // 5 and 4 px elsewhere.
        Ordered(-ox / 10 / s, (topWidth - ox) / 10 / s, first, last);
        for (int64_t n = first; n <= last; ++n) {
            const int x = RoundToInt32(ox + RoundHalfEven(static_cast<double>(n) * 10 * s));
            if (strip <= x && x <= topWidth)
                out.TopLines.push_back({{x, y0 - 20}, {x, y0}, 1});
        }
        Ordered(-ox / s, (topWidth - ox) / s, first, last);
        for (int64_t n = first; n <= last; ++n) {
            if (n % 10 == 0)
                continue;
            const int x = RoundToInt32(ox + RoundHalfEven(static_cast<double>(n) * s));
            if (strip <= x && x <= topWidth)
                out.TopLines.push_back({{x, y0 - (n % 5 == 0 ? 6 : 4)}, {x, y0}, 1});
        }
    }
    // Left strip: the scale runs upwards.
    {
        const int x0 = strip - 1;
        const double oy = static_cast<double>(origin.Y) + dragDiff.Y;
        const int height = pictureHeight;
        const int k = intervalFor(StripSpan(view, settings, {x0, 0}, {x0, height - 1}, false));
        out.LeftLines.push_back({{x0, 0}, {x0, height - 1}, 1});
        int64_t first = 0, last = 0;
        // The negated step makes values grow upwards from the origin's row; Ordered puts the
        // reversed bounds in order.
        Ordered(-oy / k / -s, (height - oy) / k / -s, first, last);
        for (int64_t m = first; m <= last; ++m) {
            const int y = RoundToInt32(oy + RoundHalfEven(static_cast<double>(m) * k * -s));
            const QString text = GeneralNumberText(out.LeftSign * static_cast<double>(m) * axisStep * k / 100.0);
            const TSize size = measure(text);
            // Left labels are turned, so their width runs along y. A label is kept when its width
            // plus 2 fits above its tick and the tick lies inside the strip.
            if (size.cx + 2 < y && y < height)
                out.LeftTexts.push_back({{x0 - (6 + size.cy), y - 2}, text});
        }
        Ordered(-oy / 10 / -s, (height - oy) / 10 / -s, first, last);
        for (int64_t n = first; n <= last; ++n) {
            const int y = RoundToInt32(oy + RoundHalfEven(static_cast<double>(n) * 10 * -s));
            // Left ticks may reach 20 px past either end.
            if (-20 <= y && y <= height + 20)
                out.LeftLines.push_back({{x0 - 20, y}, {x0, y}, 1});
        }
        Ordered(-oy / -s, (height - oy) / -s, first, last);
        for (int64_t n = first; n <= last; ++n) {
            if (n % 10 == 0)
                continue;
            const int y = RoundToInt32(oy + RoundHalfEven(static_cast<double>(n) * -s));
            if (-20 <= y && y <= height + 20)
                out.LeftLines.push_back({{x0 - (n % 5 == 0 ? 6 : 4), y}, {x0, y}, 1});
        }
    }
    return out;
}
