#pragma once
// The layout database: one GDSII library in memory, as the reader leaves it and the post-load
// passes complete it. Coordinates are the file's 32-bit database units.
//
// How a data set is laid out. Code reads shapes and texts as the records TELEMENTSHAPE and
// TELEMENTTEXT (s.Shapes[i], s.ShapesByLayer(slot), s.Text[i], s.XY(shape), s.CenterLine(shape));
// these are values built on reading from what is stored, which holds what the file holds once:
// - A structure's shapes (TShapeList) are one 16-byte box per shape, in ShapesOrder. A plain
//   rectangle (a box, or a boundary of four sides along the axes) stores nothing else: its
//   Peaks (5) and figures (SideMax, SideMin, AreaPerPeaks) are worked out from the box when read,
//   its layer from where it lies (LayerStart). Every other shape (polygon, path, odd outline) has a
//   20-byte TShapeOutlineRecord with its vertex offset, counts and figures; a bit per shape says
//   which have one, and a count per 64 shapes finds it. The wire-trace flag is a bit per shape,
//   kept only once some shape has it off. DATATYPE is always 0 and not stored.
// - Outline and centre-line vertices are 8 bytes each in the structure's vertex pool; rectangles
//   keep none.
// - A text (TTextList) is a 16-byte record: its point and the numbers of its string and of its
//   STRANS/MAG/ANGLE in per-structure tables that keep each distinct one once (with the string's
//   display size).
// - The spatial index of a large structure keeps per cell entry a shape position as wide as the
//   structure needs (3 bytes below 2^24 shapes) and one byte of first cell.
// So a rectangle costs 16 bytes and 1.5 bits, a polygon 36 bytes and 8 per vertex, a text 16
// bytes, an index entry 4 bytes (rectangle-heavy flat layouts: about one entry per shape).
#include "common/Geometry.h"
#include "common/UninitialisedAllocator.h"

#include <QString>

#include "common/Numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <span>
#include <stdexcept>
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

// One boundary, box or path outline on one layer slot, as code reads it. This is a value built
// from the compact records of TShapeList (see the top of this file); changing it changes nothing
// stored (the wire-trace flag is set through TShapeList::SetWireTraceEnable).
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

// SideMax, SideMin and AreaPerPeaks of a rectangle (five peaks) from its box.
inline void SetRectangleFigures(TELEMENTSHAPE& shape)
{
    const int64_t w = std::abs(static_cast<int64_t>(shape.PointMax.X) - shape.PointMin.X);
    const int64_t h = std::abs(static_cast<int64_t>(shape.PointMax.Y) - shape.PointMin.Y);
    shape.SideMax = ClampToInt32(std::max(w, h));  // an integer below 2^33: exact in a double, Round leaves it
    shape.SideMin = ClampToInt32(std::min(w, h));
    // Round(w * h / 4), half to even, held within 32 bits; in integers, as it is worked out for
    // every rectangle read (w and h are below 2^32, so the product fits 64 unsigned bits).
    const uint64_t area = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    const uint64_t quarter = area >> 2, rest = area & 3;
    const uint64_t rounded = quarter + (rest > 2 || (rest == 2 && (quarter & 1)) ? 1 : 0);
    shape.AreaPerPeaks = static_cast<int32_t>(std::min<uint64_t>(rounded, std::numeric_limits<int32_t>::max()));
}

// The box of a shape: all a plain rectangle stores.
struct TShapeBoxRecord {
    TPoint PointMin;
    TPoint PointMax;
};
static_assert(sizeof(TShapeBoxRecord) == 16, "a rectangle costs its box only");

// SideMax of a rectangle: its longer side (as SetRectangleFigures).
inline int32_t RectangleSideMax(const TShapeBoxRecord& box)
{
    const int64_t w = std::abs(static_cast<int64_t>(box.PointMax.X) - box.PointMin.X);
    const int64_t h = std::abs(static_cast<int64_t>(box.PointMax.Y) - box.PointMin.Y);
    return ClampToInt32(std::max(w, h));
}

// What a shape other than a plain rectangle stores beside its box: polygons, paths (a path of two
// points along an axis is a rectangle, but keeps its centre line) and degenerate outlines.
struct TShapeOutlineRecord {
    uint32_t VertexOffset = 0;
    uint16_t Peaks = 0;
    uint16_t LinePeaksAndRectangle = 0;  // centre-line points | RectangleFlag
    int32_t AreaPerPeaks = 0;
    int32_t SideMin = 0;
    int32_t SideMax = 0;
    static constexpr uint16_t RectangleFlag = 0x8000;  // centre-line points stay below it (MaxPathPoints)
};
static_assert(sizeof(TShapeOutlineRecord) == 20, "outline records must stay compact");

// The most points a shape element can have: Peaks counts outline vertices in 16 bits, and a path
// of n centre-line points has 2n + 1 of them. A file's element may give its points over several
// XY records, so these, not the record length, bound what is read; the reader leaves out an
// element with more (and says so) and reads on.
constexpr size_t MaxShapePoints = 0xFFFF;
constexpr size_t MaxPathPoints = (MaxShapePoints - 1) / 2;
static_assert(MaxPathPoints < TShapeOutlineRecord::RectangleFlag, "centre-line points must not reach the rectangle flag");

// The shapes of one structure in ShapesOrder: slot 0 to 255, within a slot sorted by SideMax,
// largest first. Reading gives TELEMENTSHAPE values: s.Shapes[i], s.ShapesByLayer(slot)[k],
// range-for over either.
class TShapeList {
public:
    std::array<uint32_t, LayerSlotCount + 1> LayerStart{};  // slot s is [LayerStart[s], LayerStart[s+1])
    // Sized, then filled at once: see TUninitialisedAllocator.
    std::vector<TShapeBoxRecord, TUninitialisedAllocator<TShapeBoxRecord>> Boxes;  // one per shape
    std::vector<TShapeOutlineRecord> Outlines;  // one per shape with its bit set in OutlineBits, in position order
    std::vector<uint64_t> OutlineBits;          // bit i: shape i has an outline record
    std::vector<uint32_t> OutlineRank;          // per word of OutlineBits: outline records before it
    std::vector<uint64_t> WireTraceOff;         // bit i: wire trace skips shape i; empty while none is off

    size_t size() const { return Boxes.size(); }
    bool empty() const { return Boxes.empty(); }

    // Slot of a position (positions at or past the end give 255).
    int SlotOf(size_t position) const
    {
        const auto it = std::upper_bound(LayerStart.begin() + 1, LayerStart.end() - 1, static_cast<uint32_t>(position));
        return static_cast<int>(it - (LayerStart.begin() + 1));
    }
    // Raw views of the arrays, for loops over many shapes: held in locals they stay in registers
    // where writes elsewhere (pixels) would make the compiler read the vectors again.
    struct Reader {
        const TShapeBoxRecord* Boxes;
        const TShapeOutlineRecord* Outlines;
        const uint64_t* OutlineBits;
        const uint32_t* OutlineRank;
        const uint64_t* WireTraceOff;  // null while no shape has it off

        const TELEMENTSHAPE At(size_t position, int slot) const
        {
            TELEMENTSHAPE shape;
            const TShapeBoxRecord& box = Boxes[position];
            shape.PointMin = box.PointMin;
            shape.PointMax = box.PointMax;
            shape.LAYER = static_cast<uint8_t>(slot);
            shape.WireTraceEnable = WireTraceOff == nullptr || !((WireTraceOff[position >> 6] >> (position & 63)) & 1);
            const uint64_t word = OutlineBits[position >> 6];
            const uint64_t bit = uint64_t{1} << (position & 63);
            if (!(word & bit)) {
                shape.IsRectangle = true;
                shape.Peaks = 5;
                SetRectangleFigures(shape);
                return shape;
            }
            const TShapeOutlineRecord& o = Outlines[OutlineRank[position >> 6] + static_cast<uint32_t>(std::popcount(word & (bit - 1)))];
            shape.VertexOffset = o.VertexOffset;
            shape.Peaks = o.Peaks;
            shape.LinePeaks = o.LinePeaksAndRectangle & ~TShapeOutlineRecord::RectangleFlag;
            shape.IsRectangle = (o.LinePeaksAndRectangle & TShapeOutlineRecord::RectangleFlag) != 0;
            shape.AreaPerPeaks = o.AreaPerPeaks;
            shape.SideMin = o.SideMin;
            shape.SideMax = o.SideMax;
            return shape;
        }
        // SideMax alone, without building the whole shape.
        int32_t SideMaxAt(size_t position) const
        {
            const uint64_t word = OutlineBits[position >> 6];
            const uint64_t bit = uint64_t{1} << (position & 63);
            if (word & bit)
                return Outlines[OutlineRank[position >> 6] + static_cast<uint32_t>(std::popcount(word & (bit - 1)))].SideMax;
            return RectangleSideMax(Boxes[position]);
        }
    };
    Reader Reading() const
    {
        return {Boxes.data(), Outlines.data(), OutlineBits.data(), OutlineRank.data(), WireTraceOff.empty() ? nullptr : WireTraceOff.data()};
    }
    // The shape at a position whose slot the caller knows.
    const TELEMENTSHAPE At(size_t position, int slot) const { return Reading().At(position, slot); }
    const TELEMENTSHAPE operator[](size_t position) const { return At(position, SlotOf(position)); }
    const TELEMENTSHAPE at(size_t position) const
    {
        if (position >= size())
            throw std::out_of_range("shape position out of range");
        return (*this)[position];
    }
    const TELEMENTSHAPE front() const { return (*this)[0]; }
    const TELEMENTSHAPE back() const { return (*this)[size() - 1]; }
    int32_t SideMaxAt(size_t position) const { return Reading().SideMaxAt(position); }
    void SetWireTraceEnable(size_t position, bool enable)
    {
        if (WireTraceOff.empty()) {
            if (enable)
                return;
            WireTraceOff.assign((Boxes.size() + 63) / 64, 0);
        }
        const uint64_t bit = uint64_t{1} << (position & 63);
        if (enable)
            WireTraceOff[position >> 6] &= ~bit;
        else
            WireTraceOff[position >> 6] |= bit;
    }
    void EnableWireTraceOfAll() { WireTraceOff = {}; }

    // Shapes [First, Last) in order, each read with its slot.
    class Range {
    public:
        class iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = TELEMENTSHAPE;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = const TELEMENTSHAPE;
            iterator() = default;
            iterator(const TShapeList* list, size_t position) : List(list), Position(position)
            {
                if (List && Position < List->size())
                    Slot = List->SlotOf(Position);
            }
            const TELEMENTSHAPE operator*() const
            {
                while (Position >= List->LayerStart[static_cast<size_t>(Slot) + 1])
                    ++Slot;
                return List->At(Position, Slot);
            }
            iterator& operator++() { ++Position; return *this; }
            iterator operator++(int) { iterator old = *this; ++Position; return old; }
            bool operator==(const iterator& other) const { return Position == other.Position; }
            size_t Index() const { return Position; }

        private:
            const TShapeList* List = nullptr;
            size_t Position = 0;
            mutable int Slot = 0;
        };

        Range(const TShapeList& list, size_t first, size_t last, int slot = -1) : List(&list), First(first), Last(last), SlotOfAll(slot) {}
        size_t size() const { return Last - First; }
        bool empty() const { return Last == First; }
        const TELEMENTSHAPE operator[](size_t k) const { return SlotOfAll >= 0 ? List->At(First + k, SlotOfAll) : (*List)[First + k]; }
        const TELEMENTSHAPE front() const { return (*this)[0]; }
        const TELEMENTSHAPE back() const { return (*this)[size() - 1]; }
        iterator begin() const { return {List, First}; }
        iterator end() const { return {List, Last}; }
        size_t FirstPosition() const { return First; }
        // Where shape k of the range lies, to be kept and read later.
        class TShapePointer Pointer(size_t k) const;

    private:
        const TShapeList* List;
        size_t First, Last;
        int SlotOfAll;  // the slot of every shape of the range, -1 when they may differ
    };
    Range::iterator begin() const { return {this, 0}; }
    Range::iterator end() const { return {this, size()}; }
    Range Slot(int slot) const { return {*this, LayerStart[static_cast<size_t>(slot)], LayerStart[static_cast<size_t>(slot) + 1], slot}; }

    // Replaces the list by shapes given in ShapesOrder (slots ascending): their boxes and figures
    // are kept as given, LAYER gives the slot. For code that builds structures by hand.
    void Assign(std::span<const TELEMENTSHAPE> shapes);
    // Fills OutlineRank from OutlineBits.
    void RankOutlines();
};

// Where a shape lies: its list and position, 12 bytes. It stands where code keeps a pointer to
// a shape: *p and p->Field read the shape; it stays valid while the structure stays in place.
class TShapePointer {
public:
    TShapePointer() = default;
    TShapePointer(std::nullptr_t) {}
    TShapePointer(const TShapeList* list, size_t position) : Position_(static_cast<uint32_t>(position))
    {
        std::memcpy(ListBytes, &list, sizeof list);
    }
    const TShapeList* List() const
    {
        const TShapeList* list = nullptr;
        std::memcpy(&list, ListBytes, sizeof list);
        return list;
    }
    size_t Position() const { return Position_; }
    const TELEMENTSHAPE operator*() const { return (*List())[Position_]; }
    struct Arrow {
        TELEMENTSHAPE Shape;
        const TELEMENTSHAPE* operator->() const { return &Shape; }
    };
    Arrow operator->() const { return {**this}; }
    explicit operator bool() const { return List() != nullptr; }
    friend bool operator==(const TShapePointer& a, const TShapePointer& b) { return a.List() == b.List() && a.Position_ == b.Position_; }
    friend bool operator<(const TShapePointer& a, const TShapePointer& b)
    {
        return a.List() != b.List() ? std::less<const TShapeList*>()(a.List(), b.List()) : a.Position_ < b.Position_;
    }

private:
    unsigned char ListBytes[sizeof(const TShapeList*)] = {};  // a pointer, kept unaligned so that the whole takes 12 bytes
    uint32_t Position_ = 0;
};
static_assert(sizeof(TShapePointer) == 12, "shape pointers must stay compact");

inline TShapePointer TShapeList::Range::Pointer(size_t k) const { return {List, First + k}; }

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

// One text, as code reads it: a value built from the compact records of TTextList.
struct TELEMENTTEXT {
    TPoint XY;
    TSTRANS STRANS;
    double MAG = 1.0;
    double ANGLE = 0.0;     // degrees, in [0, 360)
    QString TextString;
    TSize StringSize;       // pixel extent in the display font
};

// A distinct string of a structure's texts.
struct TTextStringRecord {
    QString TextString;
    TSize StringSize;  // pixel extent in the display font
};

// A distinct STRANS, MAG and ANGLE of a structure's texts.
struct TTextTransformRecord {
    TSTRANS STRANS;
    double MAG = 1.0;
    double ANGLE = 0.0;
    friend bool operator==(const TTextTransformRecord&, const TTextTransformRecord&) = default;
};

// What one text stores.
struct TTextRecord {
    TPoint XY;
    uint32_t StringIndex = 0;     // in TTextList::Strings
    uint32_t TransformIndex = 0;  // in TTextList::Transforms
};
static_assert(sizeof(TTextRecord) == 16, "text records must stay compact");

// The texts of one structure, in file order; each distinct string and transform kept once.
// Reading gives TELEMENTTEXT values: s.Text[i], range-for over s.Text.
class TTextList {
public:
    std::vector<TTextRecord> Records;
    std::vector<TTextStringRecord> Strings;
    std::vector<TTextTransformRecord> Transforms;

    size_t size() const { return Records.size(); }
    bool empty() const { return Records.empty(); }
    const TELEMENTTEXT operator[](size_t i) const
    {
        const TTextRecord& r = Records[i];
        const TTextStringRecord& s = Strings[r.StringIndex];
        const TTextTransformRecord& t = Transforms[r.TransformIndex];
        return {r.XY, t.STRANS, t.MAG, t.ANGLE, s.TextString, s.StringSize};
    }
    const TELEMENTTEXT at(size_t i) const
    {
        if (i >= size())
            throw std::out_of_range("text index out of range");
        return (*this)[i];
    }
    const TELEMENTTEXT front() const { return (*this)[0]; }
    const TELEMENTTEXT back() const { return (*this)[size() - 1]; }
    // The string of text i, without a copy.
    const QString& String(size_t i) const { return Strings[Records[i].StringIndex].TextString; }
    TSize StringSize(size_t i) const { return Strings[Records[i].StringIndex].StringSize; }
    double ANGLE(size_t i) const { return Transforms[Records[i].TransformIndex].ANGLE; }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TELEMENTTEXT;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = const TELEMENTTEXT;
        iterator() = default;
        iterator(const TTextList* list, size_t i) : List(list), I(i) {}
        const TELEMENTTEXT operator*() const { return (*List)[I]; }
        iterator& operator++() { ++I; return *this; }
        iterator operator++(int) { iterator old = *this; ++I; return old; }
        bool operator==(const iterator& other) const { return I == other.I; }

    private:
        const TTextList* List = nullptr;
        size_t I = 0;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    // Appends a text (its StringSize is left to the measuring pass); replaces text i.
    void push_back(const TELEMENTTEXT& text);
    void Set(size_t i, const TELEMENTTEXT& text);
    uint32_t InternString(const QString& string);
    uint32_t InternTransform(const TTextTransformRecord& transform);
};

// Shape positions of a spatial index, each as wide as its structure's shape count needs: three
// bytes below 2^24 shapes, else four.
class TIndexEntries {
public:
    void Reset(size_t count, size_t shapeCount)
    {
        Width = shapeCount <= 0xFFFFFF ? 3 : 4;
        Count = count;
        Bytes.clear();
        Bytes.resize(count * Width + 1);  // one spare byte: every entry is read as four
    }
    size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    uint32_t operator[](size_t k) const
    {
        uint32_t v = 0;
        std::memcpy(&v, Bytes.data() + k * Width, sizeof v);
        return Width == 3 ? v & 0xFFFFFFu : v;
    }
    // Entries of different k may be set from different threads.
    void Set(size_t k, uint32_t position) { std::memcpy(Bytes.data() + k * Width, &position, Width); }

private:
    static_assert(std::endian::native == std::endian::little, "entries are stored little-endian");
    // Sized, then filled at once: see TUninitialisedAllocator.
    std::vector<uint8_t, TUninitialisedAllocator<uint8_t>> Bytes;
    size_t Count = 0;
    size_t Width = 4;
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
    TIndexEntries Entries;  // shape positions, each cell's in ShapesOrder order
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

    // All shapes: slot 0 to 255, within a slot sorted by SideMax, largest first. This is the
    // structure's ShapesOrder; ShapesByLayer(s) is the slot's part of it.
    TShapeList Shapes;
    std::vector<TPoint> Vertices;  // outline and centre-line vertex pool

    std::vector<TELEMENTSREF> SRef;
    TTextList Text;
    int32_t DevidedStructureByLayerIndex = -1;

    int32_t TotalElementCount = 0;
    int32_t TotalSrefCount = 0;
    int32_t TotalShapesCount = 0;
    std::array<int32_t, LayerSlotCount> TotalShapesCountByLayer{};
    int32_t TotalTextCount = 0;

    TPoint PointMin;
    TPoint PointMax;
    // The box of the anchors of the structure's texts and of the texts of everything it places
    // (through the placements, arrays included); the minimum lies above the maximum when there
    // is no text. Only the drawing's search for texts reads it: a text may lie away from every
    // shape, and PointMin, PointMax stay the box of the shapes.
    static constexpr TPoint NoTextMin{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
    static constexpr TPoint NoTextMax{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
    TPoint TextPointMin = NoTextMin;
    TPoint TextPointMax = NoTextMax;
    int16_t hierarchy = 0;
    std::array<bool, LayerSlotCount> LayerExists{};
    bool ViaOnly = false;
    int64_t MaxSize = 0;
    std::array<int32_t, LayerSlotCount> SideMaxByLayer{};

    // Whether a text lies in the structure or below it: its text box holds something.
    bool HasTextBox() const { return TextPointMin.X <= TextPointMax.X; }

    int32_t ShapesCountByLayer(int slot) const
    {
        return static_cast<int32_t>(Shapes.LayerStart[slot + 1] - Shapes.LayerStart[slot]);
    }
    TShapeList::Range ShapesByLayer(int slot) const { return Shapes.Slot(slot); }
    const TShapeList& ShapesOrder() const { return Shapes; }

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
