#pragma once
// The walk over the instances placed in the shown structure that one tile needs: the placements
// whose shapes are painted, the frames whose outline and name are drawn, and the outlines of
// whole arrays at the deepest level. Instances too small for the zoom, or whose box misses the
// tile, are culled with everything below them.
#include "layoutdb/Placement.h"
#include "layoutwindow/RenderContext.h"
#include "layoutwindow/TileLimits.h"

#include <QString>

#include <vector>

struct TFlatternElementSRefForDraw {
    int16_t Hierarchy = 0;
    int32_t StructureIndex = -1;
    bool InsideOfArray = false;
    TPoint Origin;      // where the placed structure's (0, 0) lies in the shown structure
    double MAG = 1.0;   // accumulated magnification (single precision value)
    int ANGLE = 0;      // accumulated turn, degrees
    bool Mirror = false;
    int32_t SizeLimit = 0, PixellLimit = 0, HatchSizeLimit = 0;
    int Xmin = -1, Xmax = -1, Ymin = -1, Ymax = -1;  // index cells the tile can touch
    TPoint CADPointOrigin;                           // Origin in view orientation
    TPoint CADPointMin, CADPointMax;                 // the tile's view box relative to CADPointOrigin
    TMirrorAndAngleCoefficient MirrorAndAngleCoefficient;
    // The same structure at the same place, magnification and orientation as the placement
    // before it (a stack of identical instances), or placed inside such a repeat: it would paint
    // the same pixels again, so its shapes are not painted. It still has its frame and children.
    bool Repeats = false;
};

struct TDrawElementSRef {
    int16_t Hierarchy = 0;
    int32_t FlatternSRefIndex = -1;
    // The label lines, made by FillFrameTexts only for frames large enough to show them (a tile
    // may hold very many tiny frames).
    QString SNAME;
    QString MAG;  // empty at magnification 1, else "(x" + magnification + ")"
    bool IsArray = false;
    TPoint PointMin, PointMax;  // view orientation
    int64_t Column = -1;  // 0-based column and row of an array element, -1 for a single reference
    int64_t Row = -1;
};

// A tile never collects more than MaxPlacementsPerTile placements, nor frames for more than
// MaxFramesPerTile of them; a layout that would need more (reference cycles, arrays of millions
// of tiny overlapping elements) is drawn up to that, and Limits says which was reached.
struct TTileWalk {
    int16_t Depth = 0;  // D: the deepest level painted
    std::vector<TFlatternElementSRefForDraw> Placements;
    std::vector<TDrawElementSRef> Frames;
    std::vector<TDrawElementSRef> ArrayFrames;
    uint8_t Limits = 0;  // TileLimitPlacements, TileLimitFrames: some were left out
};

TTileWalk WalkTilePlacements(const TRenderContext& context, const TDevidedBitmap& tile);
// The same into walk, whose buffers are reused (a worker keeps one for all its tiles).
void WalkTilePlacements(const TRenderContext& context, const TDevidedBitmap& tile, TTileWalk& walk);

// The index cells (each 0..15) of structure `placed` that a view box relative to a placement's
// origin can touch; all -1 when the structure has no index. The last column and row reach
// extraCells beyond the box's own cells (a shape is listed in every cell its box touches, so
// 0 is exact).
void IndexCellsOf(const TGDS2Stream& stream, const TSTRUCTURE& placed, const TMirrorAndAngleCoefficient& viewAndPlacement, double mag,
                  TPoint64 relativeMin, TPoint64 relativeMax, int& xmin, int& xmax, int& ymin, int& ymax, int extraCells = 1);

// The columns and rows of an array whose elements can meet a view box (inclusive ranges, empty
// when last < first). Each element's own test follows; this only passes over elements that
// cannot meet it. viewAndPlacement takes the placed structure's axes to view orientation,
// viewOrigin is the first element's origin in view orientation, elementMin/Max the corners of
// an element's box relative to its origin in view orientation.
void ArrayElementRange(const TMirrorAndAngleCoefficient& viewAndPlacement, TPoint pitch, double mag, int64_t cols, int64_t rows,
                       TPoint64 viewOrigin, TPoint64 elementMin, TPoint64 elementMax, TPoint64 boxMin, TPoint64 boxMax, int64_t& firstCol,
                       int64_t& lastCol, int64_t& firstRow, int64_t& lastRow);

// SNAME and MAG of a frame of the walk.
void FillFrameTexts(const TGDS2Stream& stream, const TTileWalk& walk, TDrawElementSRef& frame);
// The label of a frame: the name, or "A(column, row): " + the name for an array element.
QString FrameLabel(const QString& structureName, bool isArrayElement, int64_t column, int64_t row);
// The magnification line of a frame: empty at exactly 1.0, else "(x" + value + ")".
QString MagnificationLabel(float magnification);
