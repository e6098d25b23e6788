/*
 * Holds the layer dialog's logic that needs no widgets: it converts between a layer's stored
 * values and the texts and images the dialog shows, and moves edits between the working copy and
 * the main window's data. LoadWorkingLayers fills the working table and display order from the
 * main window's data. The editing helpers then change single layers or rows in that copy.
 * AllApplyColorAndStyle writes the copy back and reruns the derivations. The image functions draw
 * the colour and pattern swatches and the schematic shapes of the wire page from a layer's colour
 * and pattern.
 */
#include "mainwindow/LayerSettingCore.h"

#include "common/Canvas.h"
#include "common/FileNameText.h"
#include "common/NumberParse.h"
#include "common/NumberText.h"
#include "common/Numbers.h"
#include "layoutdb/TechnologyFile.h"
#include "mainwindow/LayerDerivation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Red frames a selected swatch or shape; White is the schematic's backdrop and Grey draws a shape
// that has no layer.
constexpr TColor Red = 0x0000FF;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Grey = 0x808080;

// A slot indexes the layer table, so only 0..LayerSlotCount-1 is accepted.
bool Valid(int slot) { return slot >= 0 && slot < LayerSlotCount; }

// A length field: micrometres typed, nanometres stored.
std::optional<QString> ParseLength(const QString& label, const QString& text, int32_t& out)
{
    // On error the message is returned and out keeps its old value.
    const std::optional<double> value = ParseDecimalText(text.trimmed());
    if (!value)
        return label + QStringLiteral(": \"") + text + QStringLiteral("\" is not a number (\".\" as decimal point)");
    // Half-even rounding to whole nanometres: "1.2345" gives 1234.5, stored as 1234; "0.0125"
    // gives 12.5, stored as 12.
    const double scaled = RoundHalfEven(*value * 1000.0);
    if (scaled < std::numeric_limits<int32_t>::min() || scaled > std::numeric_limits<int32_t>::max())
        return label + QStringLiteral(": ") + text.trimmed() + QStringLiteral(" is out of range");
    out = static_cast<int32_t>(scaled);
    return std::nullopt;
}

// The inverse of ParseLength: 1500 nm shows as 1.5.
QString LengthText(int32_t nanometres) { return GeneralNumberText(nanometres / 1000.0); }

}  // namespace

TColor SwatchColor(int swatch)
{
    // Swatches count from 1. Out-of-range numbers are clamped, so 0 gives the first palette colour
    // and a number above PaletteColorCount gives the last.
    return ColorPaletteRGB[static_cast<size_t>(std::clamp(swatch, 1, PaletteColorCount) - 1)];
}

int ColorSwatchOfColor(TColor color, int swatchCount)
{
    // Only the low 24 bits are compared, so a difference in the top byte still matches. The first
    // matching swatch wins, and -1 means no swatch within the searched range has this colour.
    for (int i = 1; i <= std::min(swatchCount, PaletteColorCount); ++i) {
        if ((SwatchColor(i) & 0xFFFFFF) == (color & 0xFFFFFF))
            return i;
    }
    return -1;
}

QString WireRoleName(int wire)
{
    static const char* const names[WireRoleCount] = {"",    "CON", "PLY1", "PLY2", "HR",  "ME1", "VIA1",
                                                      "ME2", "VIA2", "ME3", "VIA3", "ME4", "VIA4", "ME5"};
    // Role 0 and any number outside the table give an empty name.
    return wire > 0 && wire < WireRoleCount ? QString::fromLatin1(names[wire]) : QString();
}

void ApplyColorAndStyle(TLAYER& layer, const QString& name, bool visible, int colorTag, int styleTag)
{
    // Name and visibility are always stored. Colour and pattern change only for a tag in range, so
    // a tag of -1 (nothing selected) keeps them.
    layer.Name = name;
    layer.Visible = visible;
    if (colorTag >= 1 && colorTag <= LayerColorSwatchCount) {
        layer.Color = SwatchColor(colorTag);
        layer.ColorIndex = PaletteColorIndex(layer.Color);
    }
    if (styleTag >= 0 && styleTag < PatternSwatchCount)
        layer.PatternIndex = static_cast<uint8_t>(styleTag);
    // Hatch bitmaps are built in the layer's colour, so they are rebuilt even when only the colour
    // changed. Patterns 0 and 1 use no bitmap and keep the old ones.
    if (layer.PatternIndex >= 2) {
        layer.PatternBitmapBkBlack = MakePatternBitmap(layer.PatternIndex - 2, layer.Color, false);
        layer.PatternBitmapBkWhite = MakePatternBitmap(layer.PatternIndex - 2, layer.Color, true);
    }
}

bool MoveLayerRowBefore(TLayerRowOrder& rows, int from, int to)
{
    const int n = static_cast<int>(rows.size());
    if (from < 0 || from >= n || to < 0 || to >= n)
        return false;
    // Insert a copy at the target's index, then delete the dragged row.
    if (from < to)
        std::rotate(rows.begin() + from, rows.begin() + from + 1, rows.begin() + to);
    else if (from > to)
        std::rotate(rows.begin() + to, rows.begin() + from, rows.begin() + from + 1);
    return true;
}

bool SetLayerWireRole(TLayerTable& layers, int slot, int role)
{
    if (!Valid(slot) || role < 0 || role >= WireRoleCount)
        return false;
    TLAYER& layer = layers[static_cast<size_t>(slot)];
    // Role 0 clears the layer's role and reports whether it had one.
    if (role == 0) {
        const bool changed = layer.Wire != 0;
        layer.Wire = 0;
        return changed;
    }
    if (layer.Wire == role)
        return false;
    // A role belongs to at most one layer: any layer already holding it loses it.
    for (TLAYER& other : layers) {
        if (other.Wire == role)
            other.Wire = 0;
    }
    layer.Wire = static_cast<uint8_t>(role);
    return true;
}

std::variant<TCrossSectionValues, QString> ParseCrossSectionTexts(const TCrossSectionTexts& texts)
{
    TCrossSectionValues values;
    // The process order is checked first, then the lengths in table order. The first failing
    // field's message is returned, and later fields are not examined.
    const std::optional<int32_t> order = ParseIntegerText(texts.ProcessOrder.trimmed());
    if (!order || *order < 0 || *order > 255)
        return QStringLiteral("Process Order: \"") + texts.ProcessOrder + QStringLiteral("\" must be an integer from 0 to 255");
    values.ProcessOrder = static_cast<uint8_t>(*order);
    const std::pair<const char*, std::pair<const QString*, int32_t*>> lengths[] = {
        {"Origin Y", {&texts.OriginY, &values.OriginY}},
        {"Depth", {&texts.Depth, &values.Depth}},
        {"Side Diffusion", {&texts.SideDiffution, &values.SideDiffution}},
        {"Deposit Height", {&texts.DepositHeight, &values.DepositHeight}},
        {"Taper", {&texts.Taper, &values.Taper}},
    };
    for (const auto& [label, field] : lengths) {
        if (const std::optional<QString> error = ParseLength(QString::fromLatin1(label), *field.first, *field.second))
            return *error;
    }
    return values;
}

TCrossSectionTexts CrossSectionTextsOf(const TLAYER& layer)
{
    // Gives the texts ParseCrossSectionTexts reads back. A depth of 250 nm shows as "0.25".
    return {QString::number(layer.ProcessOrder), LengthText(layer.OriginY),       LengthText(layer.Depth),
            LengthText(layer.SideDiffution),     LengthText(layer.DepositHeight), LengthText(layer.Taper)};
}

void ApplyCrossSectionParameter(TLAYER& layer, int layerKind, bool reverse, bool flatBottom, const TCrossSectionValues& values)
{
    layer.ReverceData = reverse;
    // Kinds outside 0..4 are clamped to the nearest end. The values are expected to come from a
    // successful ParseCrossSectionTexts.
    layer.LayerKind = static_cast<uint8_t>(std::clamp(layerKind, 0, 4));
    layer.ProcessOrder = values.ProcessOrder;
    layer.OriginY = values.OriginY;
    layer.Depth = values.Depth;
    layer.SideDiffution = values.SideDiffution;
    layer.DepositHeight = values.DepositHeight;
    layer.Taper = values.Taper;
    layer.FlatBottom = flatBottom;
}

QStringList CrossSectionCells(const TLAYER& layer)
{
    // The row has eight cells: order, reverse mark, kind letter, four lengths and the flat-bottom
    // mark. Taper has no cell.
    QStringList cells{QString::number(layer.ProcessOrder), layer.ReverceData ? QStringLiteral("R") : QString()};
    // Kind 0 leaves the six kind-dependent cells empty.
    if (layer.LayerKind == 0) {
        for (int i = 0; i < 6; ++i)
            cells << QString();
        return cells;
    }
    static const char* const kindLetters[] = {"", "D", "A", "C", "W"};
    // "F" appears only for kind 4 with FlatBottom set.
    cells << (layer.LayerKind <= 4 ? QString::fromLatin1(kindLetters[layer.LayerKind]) : QString())
          << LengthText(layer.OriginY) << LengthText(layer.Depth) << LengthText(layer.SideDiffution)
          << LengthText(layer.DepositHeight)
          << (layer.LayerKind == 4 && layer.FlatBottom ? QStringLiteral("F") : QString());
    return cells;
}

void LoadWorkingLayers(const TMainFormData& data, TLayerTable& tempLayers, TLayerRowOrder& tempDisplayOrder)
{
    tempLayers = data.Layers;
    // The copy starts with every Changed flag cleared.
    for (TLAYER& layer : tempLayers)
        layer.Changed = false;
    tempDisplayOrder = data.LayersDisplayOrder;
}

void AllApplyColorAndStyle(TMainFormData& data, TLayerTable& tempLayers, TLayerRowOrder& tempDisplayOrder,
                           const TLayerRowOrder& rows)
{
    // The rows must hold at least LayerSlotCount entries. A row holding an invalid slot is
    // skipped, so its entry in tempDisplayOrder keeps its earlier value.
    data.SolidLayer = -1;
    for (int r = 0; r < LayerSlotCount; ++r) {
        const int slot = rows[static_cast<size_t>(r)];
        if (!Valid(slot))
            continue;
        tempDisplayOrder[static_cast<size_t>(r)] = static_cast<int16_t>(slot);
        tempLayers[static_cast<size_t>(slot)].DisplayOrder = r;
    }
    // Only the listed fields are copied back. Changed and any other field of data.Layers keep
    // their main-window values.
    for (int i = 0; i < LayerSlotCount; ++i) {
        const TLAYER& from = tempLayers[static_cast<size_t>(i)];
        TLAYER& to = data.Layers[static_cast<size_t>(i)];
        to.Visible = from.Visible;
        to.Name = from.Name;
        to.Color = from.Color;
        to.ColorIndex = from.ColorIndex;
        to.DisplayOrder = from.DisplayOrder;
        to.PatternIndex = from.PatternIndex;
        to.PenWidth = from.PenWidth;
        to.PenStyle = from.PenStyle;
        to.Wire = from.Wire;
        to.LayerKind = from.LayerKind;
        to.ProcessOrder = from.ProcessOrder;
        to.OriginY = from.OriginY;
        to.Depth = from.Depth;
        to.SideDiffution = from.SideDiffution;
        to.DepositHeight = from.DepositHeight;
        to.Taper = from.Taper;
        to.ReverceData = from.ReverceData;
        to.FlatBottom = from.FlatBottom;
        // QImage::copy makes a deep copy, so the main data and the working copy do not share
        // bitmap pixels.
        to.PatternBitmapBkBlack = from.PatternBitmapBkBlack.copy();
        to.PatternBitmapBkWhite = from.PatternBitmapBkWhite.copy();
    }
    // The process order table is zeroed before the three derivations run on the updated layers.
    data.ProcessOrder.fill(0);
    DeriveWireRoles(data);
    DeriveProcessOrder(data);
    DeriveDisplayOrder(data);
}

void LoadTechnologyFileGuarded(TMainFormData& data, const QString& fileName)
{
    // The file is read into a copy that starts as the current layers. data.Layers is replaced only
    // after LoadTechnologyFile returns.
    auto layers = std::make_unique<TLayerTable>(data.Layers);
    LoadTechnologyFile(fileName, *layers);
    data.Layers = std::move(*layers);
    data.ProcessOrder.fill(0);
    data.TecFileName = AbsoluteFilePath(fileName);
}

QImage ColorSwatchImage(TColor color, TColor background, int width, int height, bool selected)
{
    // Sizes below 1 are raised to 1 for the canvas, while the rectangles still use the given width
    // and height.
    TCanvas canvas(std::max(width, 1), std::max(height, 1));
    canvas.Pen = TCanvasPen{background, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{background, TBrushStyle::Solid, QImage()};
    canvas.Rectangle(0, 0, width, height);
    canvas.Pen.Color = color;
    canvas.Brush.Color = color;
    // The colour sits inside a background border two pixels wide.
    canvas.Rectangle(2, 2, width - 3, height - 3);
    if (selected) {
        canvas.Brush.Style = TBrushStyle::Clear;
        canvas.Pen = TCanvasPen{Red, TPenStyle::Solid, 3, TPenMode::Copy};
        // A 3-pixel red frame marks the selection. The background ring drawn after it keeps the
        // frame apart from the colour.
        canvas.Rectangle(1, 1, width - 2, height - 2);
        canvas.Pen = TCanvasPen{background, TPenStyle::Solid, 1, TPenMode::Copy};
        canvas.Rectangle(3, 3, width - 4, height - 4);
    }
    return canvas.Image();
}

QImage PatternSwatchImage(int index, TColor background, TColor textColor, int width, int height, bool selected)
{
    TCanvas canvas(std::max(width, 1), std::max(height, 1));
    canvas.Pen = TCanvasPen{background, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{background, TBrushStyle::Solid, QImage()};
    canvas.Rectangle(0, 0, width, height);
    // Only a background of exactly 0 counts as black. That choice selects the Merge pen mode and
    // the bitmap's dot colour; any other background uses Mask.
    const bool black = background == 0;
    canvas.Pen = TCanvasPen{textColor, TPenStyle::Solid, 1, black ? TPenMode::Merge : TPenMode::Mask};
    // Pattern 0 draws the outline only, 1 a solid fill, and n from 2 up the hatch bitmap n-2.
    if (index == 0) {
        canvas.Brush = TCanvasBrush{textColor, TBrushStyle::Clear, QImage()};
    } else if (index == 1) {
        canvas.Brush = TCanvasBrush{textColor, TBrushStyle::Solid, QImage()};
    } else {
        // The hatch bitmaps: white dots on black for a black background, black on white else.
        canvas.Brush = TCanvasBrush{textColor, TBrushStyle::Solid,
                                    MakePatternBitmap(index - 2, black ? White : 0, !black)};
    }
    canvas.Rectangle(2, 2, width - 3, height - 3);
    if (selected) {
        canvas.Brush.Style = TBrushStyle::Clear;
        canvas.Brush.Bitmap = QImage();
        canvas.Pen = TCanvasPen{Red, TPenStyle::Solid, 3, TPenMode::Copy};
        canvas.Rectangle(1, 1, width - 2, height - 2);
    }
    return canvas.Image();
}

QImage SchematicShapeImage(const TLAYER* layer, TColor background, int width, int height, bool selected)
{
    TCanvas canvas(std::max(width, 1), std::max(height, 1));
    canvas.Brush = TCanvasBrush{White, TBrushStyle::Solid, QImage()};
    canvas.FillRect(0, 0, width, height);
    const TColor color = layer != nullptr ? layer->Color : Grey;
    const int pattern = layer != nullptr ? layer->PatternIndex : 1;
    canvas.Pen = TCanvasPen{color, TPenStyle::Solid, 1, TPenMode::Copy};
    if (pattern == 0) {
        canvas.Brush = TCanvasBrush{White, TBrushStyle::Clear, QImage()};
    } else if (pattern == 1 || layer == nullptr || pattern > MaxPatternIndex) {
        canvas.Brush = TCanvasBrush{White, TBrushStyle::Solid, QImage()};
    } else {
        // Any nonzero background picks the bitmap built for a white background.
        const QImage& bitmap = background != 0 ? layer->PatternBitmapBkWhite : layer->PatternBitmapBkBlack;
        canvas.Brush = TCanvasBrush{color, TBrushStyle::Solid, bitmap};
    }
    canvas.Rectangle(1, 1, width - 1, height - 1);
    // The selection is a 2-pixel red frame over the same rectangle as the shape.
    if (selected) {
        canvas.Brush = TCanvasBrush{White, TBrushStyle::Clear, QImage()};
        canvas.Pen = TCanvasPen{Red, TPenStyle::Solid, 2, TPenMode::Copy};
        canvas.Rectangle(1, 1, width - 1, height - 1);
    }
    return canvas.Image();
}
