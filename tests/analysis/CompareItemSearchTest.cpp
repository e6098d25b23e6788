/*
 * Tests a form that steps through the differences of a layout comparison and zooms the view onto
 * the selected one. The host class below implements the form's host interface over two in-memory
 * result lists, one per window, and records the window and rectangle of each requested view and
 * how many were requested. The tests cover the view rectangle derived from a slider position,
 * stepping and typed numbers with their clamping, a side with no differences, keyboard zoom that
 * waits for the next search, and a layout that must not move when the zoom label's text changes.
 */
#include "analysis/CompareItemSearch.h"

#include "analysis/ShapePlacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests read Window, Min and Max for the last view drawn and Draws for how many were drawn;
// HighlightedIndex shows which difference the form selected.
class FakeSearchHost : public TCompareSearchHost {
public:
    // The window index goes straight into a two-element array without a check, so only windows 0
    // and 1 are valid.
    TCompareResultLists* CompareResults(int window) override { return &Lists[static_cast<size_t>(window)]; }
    void ShowCompareView(int window, TPoint min, TPoint max) override
    {
        Window = window;
        Min = min;
        Max = max;
        ++Draws;
    }
    // Appends a difference with a box outline and that box as its bounds, and raises the slot's
    // total count as well, because the form's "/ N" label is read from that count.
    void Add(int window, int slot, TPoint min, TPoint max)
    {
        TCompareElement e;
        e.XY = BoxOutline(min, max);
        e.Peaks = 5;
        e.PointMin = min;
        e.PointMax = max;
        Lists[static_cast<size_t>(window)].CompareElements[static_cast<size_t>(slot)].push_back(e);
        ++Lists[static_cast<size_t>(window)].TotalLayerCompareCount[static_cast<size_t>(slot)];
    }
    // Returns the first highlighted index in the slot, or -1 when nothing there is highlighted.
    int HighlightedIndex(int window, int slot) const
    {
        const auto& list = Lists[static_cast<size_t>(window)].CompareElements[static_cast<size_t>(slot)];
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].HighLight)
                return static_cast<int>(i);
        return -1;
    }
    std::array<TCompareResultLists, 2> Lists;
    int Window = -1, Draws = 0;
    TPoint Min, Max;
};

// sendEvent delivers the Return press synchronously, so the edit's handler has run by the time
// this returns.
void PressEnter(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
}

} // namespace

// Position 17 doubles the extent about the centre: X 100..140 has centre 120 and width 40, which
// becomes 80 and gives 80..160; Y 200..260 becomes 170..290. The last case scales far enough that
// the X ends must be clamped to the int32 range.
TEST(CompareItemSearchTest, ViewRectangleFromZoomPosition)
{
    const struct {
        int position;
        TPoint boxMin, boxMax, displayMin, displayMax;
    } cases[] = {
        {20, {100, 200}, {140, 260}, {100, 200}, {140, 260}},  // exactly the box
        {17, {100, 200}, {140, 260}, {80, 170}, {160, 290}},   // twice its extent
        {20, {100, 200}, {101, 260}, {99, 200}, {101, 260}},   // a 1-unit strip still has a width
        {20, {5, 5}, {5, 5}, {4, 4}, {6, 6}},                  // a point
        {1, {-2000000000, -10}, {2000000000, 10}, {-2147483647 - 1, -50000}, {2147483647, 50000}},  // clamped, no overflow
    };
    for (const auto& c : cases) {
        TPoint min, max;
        CompareSearchViewRect(c.boxMin, c.boxMax, CompareZoomStep(c.position).Factor, min, max);
        EXPECT_EQ(min, c.displayMin) << c.position << ' ' << c.boxMin.X;
        EXPECT_EQ(max, c.displayMax) << c.position << ' ' << c.boxMin.X;
    }
    // Position 17 is three steps below 20, which gives 100% in the keyboard test.
    EXPECT_STREQ(CompareZoomStep(17).Label, " Zoom: 50% ");
    EXPECT_STREQ(CompareZoomStep(0).Label, " Zoom: 0.02% ");
}

// Window 0 holds three differences in slot 4 and window 1 holds one; the total label counts only
// window 0's three.
TEST(CompareItemSearchTest, StepsAndTypedNumbers)
{
    FakeSearchHost host;
    for (int i = 0; i < 3; ++i)
        host.Add(0, 4, {i * 100, 0}, {i * 100 + 10, 10});
    host.Add(1, 4, {0, 0}, {10, 10});
    TCompareItemSearchForm form(host);
    form.Prepare(5, 3, 1);
    EXPECT_EQ(form.LabelCompare0TotalCount->text(), QStringLiteral("/ 3"));

    // The numbers are 1-based, so the third difference, which is shown as "3", is highlighted
    // index 2.
    for (int i = 0; i < 5; ++i)
        form.SpeedButtonCompare0CountUpClick();
    EXPECT_EQ(form.Compare0, 3);  // stays on the last
    EXPECT_EQ(form.EditSearchItem0->text(), QStringLiteral("3"));
    EXPECT_EQ(host.HighlightedIndex(0, 4), 2);
    for (int i = 0; i < 5; ++i)
        form.SpeedButtonCompare0CountDownClick();
    EXPECT_EQ(form.Compare0, 1);  // stays on the first
    EXPECT_EQ(host.HighlightedIndex(0, 4), 0);

    // "0" and "-5" clamp to the first difference and "999" clamps to the last, while the edit
    // keeps the text exactly as typed.
    const struct {
        QString text;
        int selected;  // 0-based difference highlighted afterwards
    } typed[] = {{QStringLiteral("2"), 1}, {QStringLiteral("0"), 0}, {QStringLiteral("-5"), 0}, {QStringLiteral("999"), 2}};
    for (const auto& t : typed) {
        PressEnter(form.EditSearchItem0, t.text);
        EXPECT_EQ(host.HighlightedIndex(0, 4), t.selected) << t.text.toStdString();
        EXPECT_EQ(form.EditSearchItem0->text(), t.text);  // left as typed
    }
    // Non-numeric text neither draws nor moves the highlight, which stays on index 2 from the
    // "999" entry.
    const int draws = host.Draws;
    PressEnter(form.EditSearchItem0, QStringLiteral("abc"));
    EXPECT_EQ(host.Draws, draws);  // does nothing
    EXPECT_EQ(host.HighlightedIndex(0, 4), 2);

    // Searching side 1 moves the highlight there and draws window 1.
    form.SpeedButtonCompare1CountUpClick();
    EXPECT_EQ(host.Window, 1);
    // Moving to side 1 clears the highlight on side 0.
    EXPECT_EQ(host.HighlightedIndex(0, 4), -1);
    EXPECT_EQ(host.HighlightedIndex(1, 4), 0);
}

// Side 1 has no differences, so neither stepping nor a typed number there requests any view.
TEST(CompareItemSearchTest, SideWithoutDifferencesSearchesNothing)
{
    FakeSearchHost host;
    host.Add(0, 0, {0, 0}, {10, 10});
    TCompareItemSearchForm form(host);
    form.Prepare(1, 1, 0);
    form.SpeedButtonCompare1CountUpClick();
    PressEnter(form.EditSearchItem1, QStringLiteral("1"));
    EXPECT_EQ(host.Draws, 0);
}

// The box 100,200..140,260 drawn at position 17 gives the rectangle traced in the first test,
// 80,170 .. 160,290.
TEST(CompareItemSearchTest, KeyboardZoomWaitsForTheNextSearch)
{
    FakeSearchHost host;
    host.Add(0, 0, {100, 200}, {140, 260});
    TCompareItemSearchForm form(host);
    form.Prepare(1, 1, 0);
    form.SpeedButtonCompare0CountUpClick();
    ASSERT_EQ(host.Draws, 1);
    form.TrackBarZoom->setFocus();
    QTest::keyClick(form.TrackBarZoom, Qt::Key_Left);
    QTest::keyClick(form.TrackBarZoom, Qt::Key_Left);
    QTest::keyClick(form.TrackBarZoom, Qt::Key_Left);
    EXPECT_EQ(form.TrackBarZoom->value(), 17);
    EXPECT_EQ(host.Draws, 1);
    EXPECT_EQ(form.LabelZoom->text(), QStringLiteral(" Zoom: 100% "));
    form.SpeedButtonCompare0CountUpClick();
    EXPECT_EQ(form.LabelZoom->text(), QStringLiteral(" Zoom: 50% "));
    EXPECT_EQ(host.Min, (TPoint{80, 170}));
    // A drag with the mouse searches at once.
    form.TrackBarZoom->setSliderDown(true);
    form.TrackBarZoom->setValue(20);
    form.TrackBarZoom->setSliderDown(false);
    // The third draw comes from the release at the end of the drag, following the one at start and
    // the search above.
    EXPECT_EQ(host.Draws, 3);
    EXPECT_EQ(host.Min, (TPoint{100, 200}));
}

// Every control keeps its place and size whatever zoom the label names, and the label shows
// each of its texts whole.
TEST(CompareItemSearchTest, ControlsStayPutWhateverTheZoomLabelSays)
{
    FakeSearchHost host;
    host.Add(0, 0, {100, 200}, {140, 260});
    TCompareItemSearchForm form(host);
    form.Prepare(1, 1, 0);
    // The form must be shown so that its children get real geometry.
    form.show();
    // Flushes pending layout requests and activates the layout, so a new label text is laid out
    // before geometry is read.
    auto layOut = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        form.layout()->activate();
    };
    // Records class name, position and size of each direct child, so a mismatch names the control
    // that moved.
    auto geometries = [&] {
        std::vector<std::string> placed;
        for (const QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect r = control->geometry();
            placed.push_back(QStringLiteral("%1 %2,%3 %4x%5")
                                 .arg(QLatin1String(control->metaObject()->className()))
                                 .arg(r.x())
                                 .arg(r.y())
                                 .arg(r.width())
                                 .arg(r.height())
                                 .toStdString());
        }
        return placed;
    };
    layOut();
    const std::vector<std::string> first = geometries();
    // Every slider position from 1 to 20 is tried, and for each the label must match the step's
    // text and its preferred width must fit the width it was given.
    for (int position = 1; position <= 20; ++position) {
        form.TrackBarZoom->setValue(position);
        form.SpeedButtonCompare0CountUpClick();  // a search writes the zoom into the label
        layOut();
        const QString label = form.LabelZoom->text();
        EXPECT_EQ(label, QString::fromLatin1(CompareZoomStep(position).Label));
        EXPECT_EQ(geometries(), first) << label.toStdString();
        EXPECT_LE(form.LabelZoom->sizeHint().width(), form.LabelZoom->width()) << label.toStdString();
    }
}
