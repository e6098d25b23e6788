// The one placement every window of the program opens through: the clamp into the work area,
// the screen of a window, and the frame of windows that are placed before they are shown.
#include "layoutwindow/ScreenPlacement.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a rectangle into "W x H at X, Y" text, so that a failed comparison prints the size and
// position plainly.
std::string Box(const QRect& r)
{
    return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ", " + std::to_string(r.y());
}

// Worked case: 800 x 600 at (1500, 900) in a 1920 x 1040 area sticks out right and below, so x
// becomes 1920 - 800 = 1120 and y becomes 1040 - 600 = 440. A 2000-tall window is cut to the
// area's 1040 and moved up to y 0.
TEST(ScreenPlacementTest, ClampIntoTheWorkArea)
{
    const struct {
        QRect bounds;
        QRect area;
        QRect expected;
    } cases[] = {
        {{100, 100, 800, 600}, {0, 0, 1920, 1040}, {100, 100, 800, 600}},
        {{100, 100, 800, 2000}, {0, 0, 1920, 1040}, {100, 0, 800, 1040}},    // too tall: screen height, moved up
        {{1500, 900, 800, 600}, {0, 0, 1920, 1040}, {1120, 440, 800, 600}},  // past the edges: moved back
        {{-50, -20, 800, 600}, {0, 0, 1920, 1040}, {0, 0, 800, 600}},
        {{0, 0, 800, 600}, {1920, 28, 1280, 996}, {1920, 28, 800, 600}},       // work area offset
        {{3000, 900, 800, 600}, {1920, 28, 1280, 996}, {2400, 424, 800, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampIntoWorkArea(c.bounds, c.area), c.expected) << c.bounds.x() << "," << c.bounds.y();
}

// The window's centre picks the area. {1700, 100, 800, 600} centres at x 2100, past the second
// area's left edge at 1920. A window on no screen gets the nearest area, and an empty list gives a
// null rectangle.
TEST(ScreenPlacementTest, TheScreenHoldingTheWindowsCentre)
{
    const std::vector<QRect> areas{{0, 0, 1920, 1040}, {1920, 28, 1280, 996}};
    EXPECT_EQ(WorkAreaForWindow(areas, {100, 100, 800, 600}), areas[0]);
    EXPECT_EQ(WorkAreaForWindow(areas, {1700, 100, 800, 600}), areas[1]) << "centre at x 2100";
    EXPECT_EQ(WorkAreaForWindow(areas, {1800, 1010, 200, 20}), areas[0]) << "centre on the first screen";
    EXPECT_EQ(WorkAreaForWindow(areas, {5000, 100, 100, 100}), areas[1]) << "off every screen: the nearest";
    EXPECT_TRUE(WorkAreaForWindow({}, {0, 0, 10, 10}).isNull());
}

// Windows placed before they are first shown, beside a framed window of the program: the frame
// they get on showing lies inside the work area of the screen that holds the wanted corner.
TEST(ScreenPlacementTest, AWindowOpensWithItsWholeFrameInsideTheWorkArea)
{
    // The second screen starts 30 pixels down, so anything wanted above y 30 there must move down.
    const std::vector<QRect> areas{{0, 0, 800, 800}, {800, 30, 600, 570}};
    QWidget framed;
    framed.resize(200, 100);
    framed.show();
    QCoreApplication::processEvents();
    // The expected frames are built from these margins, read off a real shown window; without a
    // platform frame the cases could not tell frame from client area.
    const QMargins frame = framed.windowHandle()->frameMargins();
    ASSERT_FALSE(frame.isNull()) << "the platform frames its windows";

    struct TCase {
        const char* Name;
        QPoint Wanted;
        QSize Size;
        bool FixedSize;
        Qt::WindowFlags Flags;
        QRect Expected;  // the frame as shown
    };
    // The width and height a frame adds to a window's client size, used to turn wanted client
    // sizes into expected frame sizes.
    const QSize grown = QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const std::vector<TCase> cases = {
        {"inside", {100, 100}, {300, 200}, false, Qt::Window, {QPoint(100, 100), QSize(300, 200) + grown}},
        {"past the bottom right corner", {790, 790}, {300, 200}, false, Qt::Window, {QPoint(800, 800) - QPoint(300, 200) - QPoint(grown.width(), grown.height()), QSize(300, 200) + grown}},
        {"above and left of the screen", {-40, -40}, {300, 200}, false, Qt::Dialog, {QPoint(0, 0), QSize(300, 200) + grown}},
        {"on the second screen's task bar", {900, 10}, {300, 200}, false, Qt::Window, {QPoint(900, 30), QSize(300, 200) + grown}},
        {"taller than the work area: shrunk", {100, 100}, {300, 900}, false, Qt::Window, {QPoint(100, 0), QSize(300 + grown.width(), 800)}},
        {"larger and of fixed size: its corner on the screen", {500, 500}, {900, 300}, true, Qt::Window, {QPoint(0, 800 - 300 - grown.height()), QSize(900, 300) + grown}},
        {"frameless", {700, 700}, {300, 200}, false, Qt::Window | Qt::FramelessWindowHint, {QPoint(500, 600), QSize(300, 200)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget window(nullptr, c.Flags);
        if (c.FixedSize)
            window.setFixedSize(c.Size);
        else
            window.resize(c.Size);
        // Placement happens before the first show, while the frame is not yet known, so the check
        // waits for the shown frame.
        PlaceInWorkArea(&window, c.Wanted, areas);
        window.show();
        QCoreApplication::processEvents();
        // The whole frame, margins included, must match. For a frameless window that is just the
        // client rectangle, pushed back from (700, 700) to (500, 600).
        EXPECT_EQ(Box(window.frameGeometry()), Box(c.Expected));
    }
}

TEST(ScreenPlacementTest, AWindowWithoutAPlaceOpensCentredOnItsOwnerThenWhereTheUserLeftIt)
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 500);
    owner.show();
    QCoreApplication::processEvents();
    QWidget tool(nullptr, Qt::Window);
    tool.resize(200, 100);
    // Called before the first show with no stored place, so the tool's frame is expected centred
    // on the owner's frame.
    PlaceToolWindow(&tool, owner);
    tool.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tool.frameGeometry().center(), owner.frameGeometry().center());

    // Simulates the user moving the tool. After it is hidden, a second placement must keep (20,
    // 30) rather than centre it again.
    tool.move(20, 30);
    QCoreApplication::processEvents();
    tool.hide();
    PlaceToolWindow(&tool, owner);
    tool.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tool.frameGeometry().topLeft(), QPoint(20, 30));
}

}  // namespace
