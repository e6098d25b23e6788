#pragma once
// Moving the picture without a full redraw, from the tiles around it: the drag preview of a pan
// (the tiles follow the mouse; the view itself moves at the release) and the held-key panning
// that moves the view in small steps and recomposes from the shifted tiles until a whole picture
// has been scrolled.
#include "layoutwindow/LayoutImage.h"

#include <optional>
#include <span>

// tan 85 degrees: a move closer than 5 degrees to an axis keeps only that axis.
constexpr double AxisLockTangent = 11.430052302761343;

// Drops the minor axis of a move that lies within 5 degrees of the other axis.
inline void LockToAxis(int64_t& dx, int64_t& dy)
{
    const double ax = static_cast<double>(dx < 0 ? -dx : dx);
    const double ay = static_cast<double>(dy < 0 ? -dy : dy);
    if (ax > ay * AxisLockTangent)
        dy = 0;
    else if (ay > ax * AxisLockTangent)
        dx = 0;
}

// The preview offset for a mouse at `d` pixels from its press, given the offset shown last
// (`shown`). None while the mouse stays within 15 px of `shown` in both axes.
std::optional<TPoint> DragPreviewOffset(TPoint d, TPoint shown);

// One window of a drag preview: its drawing state and the render context of its last full
// redraw, which renders the tiles that were never drawn.
struct TDragPreviewWindow {
    TLayoutImage* Image = nullptr;
    const TRenderContext* Context = nullptr;
};

// Renders the tiles of column i that are not drawn and meet the picture when moved by d.
// Returns the number of tiles rendered.
int DrawDraggingImageRow(TLayoutImage& image, const TRenderContext& context, TPoint d, int i);

// Steps of the preview after the offset is known: with renderMissing, the missing tiles of every
// window are rendered (one parallel iteration per column); then each window's drawn tiles are
// copied moved by d, the uncovered margin is filled and, when a copied tile was not finished,
// the picture says so. Returns the number of tiles rendered.
int DrawDraggingTiles(std::span<const TDragPreviewWindow> windows, TPoint d, bool renderMissing, const TMainFormData& data);

// Fills the picture outside topLeft..bottomRight with the background.
void FillDraggingMargin(TCanvas& canvas, TPoint topLeft, TPoint bottomRight, TColor background);

// Held-key panning state of a window since its last full redraw.
struct TScrollShift {
    double TotalShiftX = 0.0;  // fractions of the view, -1.0 .. 1.0
    double TotalShiftY = 0.0;
    int32_t TotalDrawShiftX = 0;  // view-orientation database units
    int32_t TotalDrawShiftY = 0;
};

enum class TShiftImageOutcome {
    Nothing,           // the window shows nothing
    Composed,          // recompose from the shifted tiles
    ComposedAtLimit,   // the same, with the scroll-buffer message
    Redraw,            // a whole view was scrolled: redraw in full (the totals are back to 0)
};

// One panning step of (shiftX, shiftY) fractions of the view: the view moves (not beyond the
// structure), the totals grow and the view's pixel shift places the tiles where the view now is
// relative to the last full redraw.
TShiftImageOutcome ShiftImageStep(TViewGeometry& view, TScrollShift& shift, TPoint structureMin, TPoint structureMax, double shiftX,
                                  double shiftY);

// The message written over the picture from 0.8 of a view.
QString ScrollBufferLimitMessage();
// Writes the message centred on the picture in 24 points, smaller (and at last shortened) where
// the picture is narrower than that.
void DrawScrollBufferLimitMessage(TCanvas& canvas, const QString& fontName, TColor textColor, TColor background);
