#pragma once
// The layout database: one GDSII library in memory, as the reader leaves it and the post-load
// passes complete it. Plain records; coordinates are the file's 32-bit database units.
#include "common/Geometry.h"
#include "common/UninitialisedAllocator.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

constexpr int LayerSlotCount = 256;

using TArrayPoint = std::vector<TPoint>;

// GDSII layer number to layer slot: layer n (1..256) takes slot n - 1, layer 0 takes slot 255;
// -1 for a layer that has no slot.
inline int LayerNumberToSlot(int layerNumber)
{
    if (layerNumber == 0)
        return 255;
    if (layerNumber >= 1 && layerNumber <= 256)
        return layerNumber - 1;
    return -1;
}

// STRANS flags of a reference or text.
struct TSTRANS {
    bool refl = false;  // reflection about the X axis before rotation
    uint8_t mag = 0;    // 1: absolute magnification
    uint8_t ang = 0;    // 1: absolute angle
    friend bool operator==(const TSTRANS&, const TSTRANS&) = default;
};

struct THEADER {
    QString Version;     // "Ver3", "Ver4", "Ver5", "Ver6.0" or empty
    QString LastModify;  // yyyy/mm/dd hh:mm:ss
    QString LastAccess;
    QString LIBNAME;
    double UnitFirst = 0.0;   // database unit in user units
    double UnitSecond = 0.0;  // database unit in metres
};

// One boundary, box or path outline on one layer slot. Kept small (40 bytes): the vertices live
// in the owning structure's vertex pool, a rectangle keeps none.
struct TELEMENTSHAPE {
    TPoint PointMin;
    TPoint PointMax;
    int32_t AreaPerPeaks = 0;
    int32_t SideMin = 0;
    int32_t SideMax = 0;
    uint32_t VertexOffset = 0;  // first outline vertex in TSTRUCTURE::Vertices; the centre line follows
    uint16_t Peaks = 0;         // outline vertex count: 5 for a rectangle, 2n+1 for a path of n points
    uint16_t LinePeaks = 0;     // centre-line points of a path, 0 for a boundary or box
    uint8_t LAYER = 0;          // the layer slot
    uint8_t DATATYPE = 0;       // always 0
    bool IsRectangle = false;   // stored as its box only
    bool WireTraceEnable = true;
};
static_assert(sizeof(TELEMENTSHAPE) == 40, "shape records must stay compact");

// One SREF or AREF.
struct TELEMENTSREF {
    TPoint XY;              // placement origin (an AREF's first point)
    TPoint COLROW{1, 1};    // X = columns, Y = rows
    TPoint XYPitch;         // column and row pitch in the placed structure's own axes, signed
    TSTRANS STRANS;
    double MAG = 1.0;
    double ANGLE = 0.0;     // degrees counter-clockwise, in [0, 360)
    QString SNAME;
    int32_t StructureIndex = -1;
    TPoint PointMin;        // placed box of the whole array in the parent's coordinates
    TPoint PointMax;
};

struct TELEMENTTEXT {
    TPoint XY;
    TSTRANS STRANS;
    double MAG = 1.0;
    double ANGLE = 0.0;     // degrees, in [0, 360)
    QString TextString;
    TSize StringSize;       // pixel extent in the display font
};

// Coarse spatial index of one large structure: its box cut into 16 x 16 cells; per layer slot
// and cell the positions (in TSTRUCTURE::Shapes) of the shapes whose box touches the cell.
// Only slots that have shapes take room.
struct TDEVIDEDSTRUCTUREBYLAYER {
    static constexpr int Cells = 16;
    int32_t CellWidth = 1;
    int32_t CellHeight = 1;
    TPoint Origin;                                  // the structure's PointMin when it was built
    std::array<int32_t, LayerSlotCount> ShapesCountByLayer{};  // cell entries per slot
    std::array<int32_t, LayerSlotCount> SlotBlock{};           // block of the slot in CellStart, -1 none
    std::vector<uint32_t> CellStart;  // per block Cells*Cells+1 offsets into Entries; cell (x, y) is x*Cells+y
    // Sized, then filled at once: see TUninitialisedAllocator.
    std::vector<uint32_t, TUninitialisedAllocator<uint32_t>> Entries;  // shape positions, each cell's in ShapesOrder order
    std::vector<uint8_t, TUninitialisedAllocator<uint8_t>> FirstCell;  // per entry: (first column << 4) | first row of the shape

    int32_t ShapesCountXYByLayer(int slot, int x, int y) const
    {
        const int32_t block = SlotBlock[slot];
        if (block < 0)
            return 0;
        const size_t base = static_cast<size_t>(block) * (Cells * Cells + 1) + static_cast<size_t>(x * Cells + y);
        return static_cast<int32_t>(CellStart[base + 1] - CellStart[base]);
    }
    // Entry range [begin, end) of a cell in Entries and FirstCell.
    std::pair<uint32_t, uint32_t> CellRange(int slot, int x, int y) const
    {
        const int32_t block = SlotBlock[slot];
        if (block < 0)
            return {0, 0};
        const size_t base = static_cast<size_t>(block) * (Cells * Cells + 1) + static_cast<size_t>(x * Cells + y);
        return {CellStart[base], CellStart[base + 1]};
    }
};

// One structure (cell).
struct TSTRUCTURE {
    QString StructureName;
    int32_t SrefCount = 0;
    int32_t ShapesCount = 0;
    int32_t TextCount = 0;
    int32_t ElementCount = 0;

    // All shape records: slot 0 to 255, within a slot sorted by SideMax, largest first. This is
    // the structure's ShapesOrder; ShapesByLayer(s) is the slot's part of it.
    std::vector<TELEMENTSHAPE> Shapes;
    std::array<uint32_t, LayerSlotCount + 1> LayerStart{};  // slot s is [LayerStart[s], LayerStart[s+1])
    std::vector<TPoint> Vertices;                           // outline and centre-line vertex pool

    std::vector<TELEMENTSREF> SRef;
    std::vector<TELEMENTTEXT> Text;
    int32_t DevidedStructureByLayerIndex = -1;

    int32_t TotalElementCount = 0;
    int32_t TotalSrefCount = 0;
    int32_t TotalShapesCount = 0;
    std::array<int32_t, LayerSlotCount> TotalShapesCountByLayer{};
    int32_t TotalTextCount = 0;

    TPoint PointMin;
    TPoint PointMax;
    int16_t hierarchy = 0;
    std::array<bool, LayerSlotCount> LayerExists{};
    bool ViaOnly = false;
    int64_t MaxSize = 0;
    std::array<int32_t, LayerSlotCount> SideMaxByLayer{};

    int32_t ShapesCountByLayer(int slot) const
    {
        return static_cast<int32_t>(LayerStart[slot + 1] - LayerStart[slot]);
    }
    std::span<const TELEMENTSHAPE> ShapesByLayer(int slot) const
    {
        return {Shapes.data() + LayerStart[slot], Shapes.data() + LayerStart[slot + 1]};
    }
    std::span<TELEMENTSHAPE> ShapesByLayer(int slot)
    {
        return {Shapes.data() + LayerStart[slot], Shapes.data() + LayerStart[slot + 1]};
    }
    const std::vector<TELEMENTSHAPE>& ShapesOrder() const { return Shapes; }

    // Outline vertices of a shape: empty for a rectangle (its box is the rectangle).
    std::span<const TPoint> XY(const TELEMENTSHAPE& shape) const
    {
        if (shape.IsRectangle)
            return {};
        return {Vertices.data() + shape.VertexOffset, shape.Peaks};
    }
    // Centre line of a path as read; empty for a boundary or box.
    std::span<const TPoint> CenterLine(const TELEMENTSHAPE& shape) const
    {
        const size_t start = shape.VertexOffset + (shape.IsRectangle ? 0u : shape.Peaks);
        return {Vertices.data() + start, shape.LinePeaks};
    }
};

// One loaded GDSII library.
struct TGDS2Stream {
    THEADER GDSHeader;
    double UnitFactor = 0.0;  // micrometres per database unit
    int32_t StructureCount = 0;
    std::vector<TSTRUCTURE> Structures;
    std::vector<TDEVIDEDSTRUCTUREBYLAYER> DevidedStructuresByLayer;
    int16_t MaxHierarchy = 0;
};
