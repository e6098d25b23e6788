/*
 * Computes the main window's geometry from a screen work area: the eight half and quarter
 * rectangles, whether a normal window's size matches one of them, and so what a caption
 * double-click does. It also picks welcome-text point sizes from the window width and the display
 * scale.
 */
#include "mainwindow/WindowPlacement.h"

#include "common/Numbers.h"

QRect PlacementBounds(TWindowPlacement placement, const QRect& workArea)
{
    const int w = workArea.width();
    const int h = workArea.height();
    // Integer halves. With w = 1921, w2 = 960: the left placements cover columns 0 to 959 and the
    // right ones 961 to 1920, so a right or bottom placement always ends at the far edge.
    const int w2 = w / 2;
    const int h2 = h / 2;
    const int x0 = workArea.x();
    const int y0 = workArea.y();
    switch (placement) {
    case TWindowPlacement::TopLeft: return {x0, y0, w2, h2};
    case TWindowPlacement::TopRight: return {x0 + w - w2, y0, w2, h2};
    case TWindowPlacement::BottomLeft: return {x0, y0 + h - h2, w2, h2};
    case TWindowPlacement::BottomRight: return {x0 + w - w2, y0 + h - h2, w2, h2};
    case TWindowPlacement::LeftHalf: return {x0, y0, w2, h};
    case TWindowPlacement::RightHalf: return {x0 + w - w2, y0, w2, h};
    case TWindowPlacement::TopHalf: return {x0, y0, w, h2};
    case TWindowPlacement::BottomHalf: return {x0, y0 + h - h2, w, h2};
    }
    // Reached only for a value outside the enum; the whole work area is returned.
    return workArea;
}

bool IsPlacementSize(const QSize& size, const QRect& workArea)
{
    const int w = workArea.width();
    const int h = workArea.height();
    // Any one match is enough. A window 960 wide on a 1920 work area counts whatever its height.
    return size.width() == w || size.width() == w / 2 || size.height() == h || size.height() == h / 2;
}

TCaptionDoubleClickAction CaptionDoubleClickAction(TWindowShowState state, const QSize& size, const QRect& workArea)
{
    switch (state) {
    case TWindowShowState::Minimised: return TCaptionDoubleClickAction::Nothing;
    case TWindowShowState::Maximised: return TCaptionDoubleClickAction::RestoreRememberedNormal;
    case TWindowShowState::Normal: break;
    }
    // Only a normal window gets here. A placed one goes back to its remembered bounds, and any
    // other size is remembered and then maximised.
    return IsPlacementSize(size, workArea) ? TCaptionDoubleClickAction::RestoreRemembered
                                           : TCaptionDoubleClickAction::RememberAndMaximise;
}

std::array<TWelcomeLine, 6> WelcomeText(const QString& product, const QString& version, int width, double displayScale)
{
    struct TSizes {
        int MinWidth;
        int Title, Body, Notice;
    };
    // From the widest window down; the first row whose width is reached gives the sizes.
    static constexpr TSizes Rows[] = {
        {1400, 32, 24, 14}, {1250, 28, 20, 12}, {1100, 24, 18, 10}, {850, 20, 16, 8}, {500, 16, 12, 8},
    };
    // A scale of zero or less counts as 1. Sizes are divided by the scale, so 32 at scale 1.5
    // gives RoundToInt32(21.33).
    const double scale = displayScale > 0.0 ? displayScale : 1.0;
    const auto scaled = [scale](int size) { return RoundToInt32(size / scale); };
    // Used when the width is below 500, the smallest row.
    int title = 12, body = 8, notice = 6;
    for (const TSizes& row : Rows) {
        // The rows run from the widest down, so the first match is the largest that fits. A width
        // of 1200 fails 1400 and 1250 and takes 24, 18 and 10.
        if (width >= row.MinWidth) {
            title = scaled(row.Title);
            body = scaled(row.Body);
            notice = scaled(row.Notice);
            break;
        }
    }
    // The version follows " ver" with no space. The sixth line is empty text at the notice size.
    return {{
        {product.trimmed() + QStringLiteral(" ver") + version, title},
        {QStringLiteral("This application is for viewing GDSII-Stream* data."), body},
        {QStringLiteral("ruler, memo, wire trace, structure compare, cross-section view, and more..."), body},
        {QStringLiteral("drop GDS-file in this window, or use [file-open] button."), body},
        {QStringLiteral("*GDSII-Stream is a trademark of its owner."), notice},
        {QString(), notice},
    }};
}
