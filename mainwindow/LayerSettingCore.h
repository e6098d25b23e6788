#pragma once
// What the layer setup dialog does to its working copy of the layer table, without widgets: the
// edits of one layer, the drawing order by moving rows, the wire roles, the cross-section
// parameters, and the commit into the main window's table. Also the pictures of its swatches.
#include "layoutdb/MainFormData.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <variant>

// The layer dialog's colour swatches show palette entries 0..213 as swatches 1..214; white and
// black have no swatch there. The configuration dialog shows all 216.
constexpr int LayerColorSwatchCount = 214;
constexpr int ConfigColorSwatchCount = PaletteColorCount;
constexpr int PatternSwatchCount = MaxPatternIndex + 1;  // 0 outline, 1 solid, 2..54 hatches
constexpr int WireRoleCount = 14;                         // 0 none, 1..13 the roles

using TLayerRowOrder = std::array<int16_t, LayerSlotCount>;  // the slot shown at each row

// The colour of swatch i (1-based).
TColor SwatchColor(int swatch);
// The first swatch 1..swatchCount whose red, green and blue equal those of color; -1 for none.
int ColorSwatchOfColor(TColor color, int swatchCount);

// The role name of a Wire code ("CON", "PLY1", ... "ME5"); empty for 0 and unknown codes.
QString WireRoleName(int wire);

// Name, visibility, colour and pattern of one layer from the dialog's controls. A colour tag of
// -1 (no swatch chosen, or a colour without a swatch) keeps Color and ColorIndex; a pattern tag
// of -1 keeps PatternIndex. A hatch pattern rebuilds both bitmaps in the layer's colour.
void ApplyColorAndStyle(TLAYER& layer, const QString& name, bool visible, int colorTag, int styleTag);

// The row at index from moved to stand right before the row at index to (a drop onto a row).
// Returns false, changing nothing, when an index is outside the order.
bool MoveLayerRowBefore(TLayerRowOrder& rows, int from, int to);

// A click on a schematic role: 0 clears the layer's role; the role the layer already has changes
// nothing; any other role is taken from every layer that holds it and given to this one. True
// when something changed.
bool SetLayerWireRole(TLayerTable& layers, int slot, int role);

// The six cross-section fields as typed.
struct TCrossSectionTexts {
    QString ProcessOrder, OriginY, Depth, SideDiffution, DepositHeight, Taper;
};
struct TCrossSectionValues {
    uint8_t ProcessOrder = 0;
    int32_t OriginY = 0, Depth = 0, SideDiffution = 0, DepositHeight = 0, Taper = 0;  // nanometres
};
// All six fields parsed before anything is stored: the process order an integer 0..255, the
// lengths decimal micrometres (a "." as decimal point) whose value x 1000 fits 32 bits, rounded
// half to even. Otherwise a line naming the first bad field and why.
std::variant<TCrossSectionValues, QString> ParseCrossSectionTexts(const TCrossSectionTexts& texts);
// The texts a selected layer shows in the six fields.
TCrossSectionTexts CrossSectionTextsOf(const TLAYER& layer);
void ApplyCrossSectionParameter(TLAYER& layer, int layerKind, bool reverse, bool flatBottom, const TCrossSectionValues& values);

// Cells "O", "R", "T", "Y", "D", "S", "H", "B" of a layer's row in the cross-section list.
constexpr int CrossSectionCellCount = 8;
QStringList CrossSectionCells(const TLAYER& layer);

// The working copy loaded from the main window (all fields, the pattern bitmaps by content).
void LoadWorkingLayers(const TMainFormData& data, TLayerTable& tempLayers, TLayerRowOrder& tempDisplayOrder);

// The commit: the rows' order becomes the display order (of the working copy too); the 18 fields
// the dialog edits and both bitmaps go into the main window's layers, their other fields kept;
// then roles, process order and display order are derived as after a technology-file load.
void AllApplyColorAndStyle(TMainFormData& data, TLayerTable& tempLayers, TLayerRowOrder& tempDisplayOrder,
                           const TLayerRowOrder& rows);

// Reads a technology file into a copy of the main window's layers and takes it only when the
// whole file was read: then TecFileName names it and the process-order table is cleared.
// Throws std::runtime_error (naming file and line) and changes nothing otherwise.
void LoadTechnologyFileGuarded(TMainFormData& data, const QString& fileName);

// Swatch pictures. A colour swatch: a two-pixel border of the background around the colour;
// selected, a red frame three pixels wide inside a one-pixel frame of the background.
QImage ColorSwatchImage(TColor color, TColor background, int width, int height, bool selected);
// A pattern swatch (0 outline, 1 solid, 2.. hatch) in the text colour, ORed onto a black
// background and ANDed onto a white one; selected, a red frame three pixels wide.
QImage PatternSwatchImage(int index, TColor background, TColor textColor, int width, int height, bool selected);
// An image of the wire schematic: white, outlined and filled as layer draws (nullptr: grey, solid
// white fill, as an unassigned role); selected, a red frame two pixels wide.
QImage SchematicShapeImage(const TLAYER* layer, TColor background, int width, int height, bool selected);
