/*
 * Lays out and writes the centred message of up to six lines and the single notes written across a
 * picture. DrawMessageLines first shrinks point sizes to fit the width, then shortens each line
 * that still overflows, measures it, places all lines around the vertical middle and writes the
 * non-empty ones. The form's DrawMessage draws straight onto its picture and then asks its panel
 * to repaint.
 */
#include "layoutwindow/MessageOverlay.h"

#include "layoutwindow/CADImageForm.h"

#include <algorithm>

namespace {

// The information font's face at the given size, forced regular and level, in TextColor.
TCanvasFont MessageFont(const TMainFormData& data, int pointSize)
{
    TCanvasFont font;
    font.Font = QFont(data.InformationFontName);
    font.Font.setBold(false);
    font.Font.setItalic(false);
    SetFontPointSize(font.Font, pointSize);
    font.Color = data.TextColor;
    font.Orientation = 0;
    return font;
}

}  // namespace

TMessageSizes MessageSizesToFit(const TMessageLines& lines, const TMessageSizes& pointSizes, const QString& fontName, int width)
{
    TMessageSizes fitted = pointSizes;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const int size = PointSizeToFit(QFont(fontName), lines[i], pointSizes[i], width);
        for (size_t j = 0; j < lines.size(); ++j) {
            if (pointSizes[j] == pointSizes[i])
                fitted[j] = std::min(fitted[j], size);
        }
    }
    return fitted;
}

std::array<TPoint, MessageLineCount> MessageLinePositions(const std::array<TSize, MessageLineCount>& extents,
                                                          const TMessageSizes& pointSizes, int width, int height)
{
    std::array<TPoint, MessageLineCount> at{};
    for (int i = 0; i < MessageLineCount; ++i)
        at[static_cast<size_t>(i)].X = width / 2 - extents[static_cast<size_t>(i)].cx / 2;
    // h takes a one-based line number, so h(2) is the height of extents[1].
    const auto h = [&](int line) { return extents[static_cast<size_t>(line - 1)].cy; };
    auto& y = at;
    y[1].Y = height / 2 - h(2) - 2;
    y[0].Y = y[1].Y - h(1) - pointSizes[4] / 2;
    y[2].Y = height / 2 + 2;
    y[3].Y = y[2].Y + h(3) + 2;
    y[4].Y = y[3].Y + h(4) + 2 + pointSizes[4] / 2;
    y[5].Y = y[4].Y + h(5) + 2 + pointSizes[5] / 2;
    return at;
}

void DrawMessageLines(TCanvas& canvas, const TMainFormData& data, const TMessageLines& lines, const TMessageSizes& pointSizes)
{
    canvas.Pen.Mode = TPenMode::Copy;
    canvas.Pen.Style = TPenStyle::Solid;
    canvas.Pen.Color = data.TextColor;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = data.BackGroundColor;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Bitmap = QImage();
    const TMessageSizes sizes = MessageSizesToFit(lines, pointSizes, data.InformationFontName, canvas.Width());
    TMessageLines shown;
    std::array<TSize, MessageLineCount> extents{};
    for (size_t i = 0; i < lines.size(); ++i) {
        const QFont font = MessageFont(data, sizes[i]).Font;
        // An empty line stays empty and is skipped when writing, although its extent still takes
        // part in the layout.
        shown[i] = TextToFit(font, lines[i], canvas.Width());
        extents[i] = MeasureText(font, shown[i]);
    }
    const std::array<TPoint, MessageLineCount> at = MessageLinePositions(extents, sizes, canvas.Width(), canvas.Height());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (shown[i].isEmpty())
            continue;
        canvas.Font = MessageFont(data, sizes[i]);
        canvas.TextOut(at[i].X, at[i].Y, shown[i]);
    }
}

QRect DrawPictureMessageLine(TCanvas& canvas, const QString& text, int line, const QString& fontName, TColor textColor, TColor background)
{
    TCanvasFont font;
    font.Font = QFont(fontName);
    SetFontPointSize(font.Font, PointSizeToFit(font.Font, text, 24, canvas.Width()));
    const QString shown = TextToFit(font.Font, text, canvas.Width());
    font.Color = textColor;
    canvas.Font = font;
    canvas.Brush = {background, TBrushStyle::Solid, {}};
    const TSize size = canvas.TextExtent(shown);
    const int x = (canvas.Width() - size.cx) / 2;
    const int y = (canvas.Height() - size.cy) / 2 + line * (size.cy + 4);
    canvas.TextOut(x, y, shown);
    return QRect(x, y, size.cx, size.cy);
}

void TCADImageForm::DrawMessage(const TMessageLines& lines, const TMessageSizes& pointSizes)
{
    // update() only schedules a repaint of the panel, which then shows the new picture.
    DrawMessageLines(CADImage, Host().MainFormData(), lines, pointSizes);
    PanelMainCilent->update();
}
