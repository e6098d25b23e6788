#include "layoutwindow/ScreenPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// One axis of the clamp: returns the new start and length.
std::pair<int, int> ClampAxis(int start, int length, int areaStart, int areaLength)
{
    if (areaLength < length)
        length = areaLength;
    const int64_t areaEnd = int64_t{areaStart} + areaLength;
    if (int64_t{start} + length > areaEnd)
        start = static_cast<int>(areaEnd - length);
    if (start < areaStart)
        start = areaStart;
    return {start, length};
}

QMargins OwnFrameMargins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle != nullptr && handle->handle() != nullptr ? handle->frameMargins() : QMargins();
}

}  // namespace

QRect ClampIntoWorkArea(const QRect& bounds, const QRect& workArea)
{
    if (workArea.isEmpty())
        return bounds;
    const auto [top, height] = ClampAxis(bounds.y(), bounds.height(), workArea.y(), workArea.height());
    const auto [left, width] = ClampAxis(bounds.x(), bounds.width(), workArea.x(), workArea.width());
    return {left, top, width, height};
}

QRect WorkAreaForWindow(const std::vector<QRect>& workAreas, const QRect& window)
{
    const QPoint centre = window.center();
    for (const QRect& area : workAreas) {
        if (area.contains(centre))
            return area;
    }
    QRect nearest;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const QRect& area : workAreas) {
        const int64_t dx = std::max<int64_t>({int64_t{area.left()} - centre.x(), int64_t{centre.x()} - area.right(), 0});
        const int64_t dy = std::max<int64_t>({int64_t{area.top()} - centre.y(), int64_t{centre.y()} - area.bottom(), 0});
        const int64_t distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearest = area;
        }
    }
    return nearest;
}

std::vector<QRect> ScreenWorkAreas()
{
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    return areas;
}

QRect WorkAreaAt(QPoint point, const std::vector<QRect>& workAreas) { return WorkAreaForWindow(workAreas, QRect(point, QSize(1, 1))); }

QMargins WindowFrameMargins(const QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QMargins own = OwnFrameMargins(window);
    if (!own.isNull())
        return own;
    // The window manager frames a window only once it is shown.
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        const QMargins margins = OwnFrameMargins(other);
        if (!margins.isNull())
            return margins;
    }
    return {};
}

bool IsFramed(const QWidget* window)
{
    return window->windowFlags().testFlag(Qt::FramelessWindowHint) || !OwnFrameMargins(window).isNull();
}

QSize WindowFrameSize(QWidget* window)
{
    window->ensurePolished();
    // Showing a window that was never sized gives it the size its layout asks for.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized)) {
        window->adjustSize();
        window->setAttribute(Qt::WA_Resized, false);
    }
    const QMargins frame = WindowFrameMargins(window);
    return window->size().grownBy(frame);
}

void PlaceInWorkArea(QWidget* window, QPoint frameTopLeft, const std::vector<QRect>& workAreas)
{
    const QRect area = WorkAreaAt(frameTopLeft, workAreas);
    const QMargins frame = WindowFrameMargins(window);
    const QRect wanted(frameTopLeft, WindowFrameSize(window));
    const QRect clamped = ClampIntoWorkArea(wanted, area);
    if (clamped.size() != wanted.size())
        window->resize(clamped.size().shrunkBy(frame));
    // A window that cannot shrink that far keeps its top-left corner in the work area.
    const QRect placed = ClampIntoWorkArea(QRect(clamped.topLeft(), window->size().grownBy(frame)), area);
    // A window the platform has made (one being shown) but not framed yet is moved by its client
    // area's corner.
    const bool placedByClient = window->testAttribute(Qt::WA_WState_Created) && !IsFramed(window);
    window->move(placed.topLeft() + (placedByClient ? QPoint(frame.left(), frame.top()) : QPoint()));
}

void PlaceInWorkArea(QWidget* window, QPoint frameTopLeft) { PlaceInWorkArea(window, frameTopLeft, ScreenWorkAreas()); }

QPoint CentredOn(const QWidget& owner, QSize frame)
{
    const QRect bounds = owner.frameGeometry();
    return bounds.topLeft() + QPoint((bounds.width() - frame.width()) / 2, (bounds.height() - frame.height()) / 2);
}

void SetWindowOwner(QWidget* window, QWidget* owner)
{
    Qt::WindowFlags flags = window->windowFlags();
    // The platform keeps a window above its owner only when it is of a kind that has one; a
    // plain window's flags already hold its caption buttons, which the dialog kind keeps.
    if (window->windowType() == Qt::Window)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    window->setParent(owner, flags);
}

void PlaceToolWindow(QWidget* window, const QWidget& owner)
{
    const bool placedBefore = window->testAttribute(Qt::WA_Moved);
    PlaceInWorkArea(window, placedBefore ? window->frameGeometry().topLeft() : CentredOn(owner, WindowFrameSize(window)));
}
