/*
 * Computes where a settings dialog opens beside the cursor and finds the screen geometry that
 * placement works within.
 */
#include "mainwindow/DialogPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QPoint DialogPositionByCursor(QPoint cursor, QSize dialog, QRect screen)
{
    const int cx = cursor.x() - screen.left();
    const int cy = cursor.y() - screen.top();
    const int W = screen.width();
    const int H = screen.height();
    int left = cx >= W / 2 ? cx - dialog.width() : cx;
    // Example: screen 0,0 1920×1080, cursor (1500,900), dialog 400×300 gives left 1100 (right
    // half) and top 900+10−300=610 (lower half); the clamps then leave both unchanged.
    int top = cy >= H / 2 ? cy + 10 - dialog.height() : cy + 10;
    top = std::max(std::min(top, H - dialog.height()), 0);
    left = std::max(std::min(left, W - dialog.width()), 0);
    return {screen.left() + left, screen.top() + top};
}

QRect ScreenGeometryAt(QPoint point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // Without any screen a fixed 1024×768 area stands in.
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}
