#pragma once
// Chunks: runs of element records of one structure, parsed in parallel twice (count, then store).
// A chunk carries what its counting pass found, where its storing pass writes in its structure,
// and what it leaves for the assembly of the structure.
#include "layoutdb/GDSConst.h"
#include "layoutdb/GDSReadDamage.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace GDSReading {

// A new chunk starts at the first element past each multiple of ChunkBytes of the file, so that
// the scan of a piece of the file finds the cuts without knowing where the previous chunk began.
constexpr int64_t ChunkBytes = int64_t(2) << 20;

struct Chunk {
    int Structure = 0;
    int64_t Begin = 0;
    int64_t End = 0;

    // Counting pass.
    std::array<uint32_t, LayerSlotCount> SlotCounts{};
    uint64_t VertexCount = 0;
    uint32_t OutlineCount = 0;  // shapes that are not plain rectangles
    uint32_t ReferenceCount = 0;
    uint32_t TextCount = 0;
    Damage Damaged;
    std::vector<QString> LeftOut;  // what the user is told of each element left out, in file order

    // Storing pass: where this chunk's records go in its structure.
    std::array<uint32_t, LayerSlotCount> SlotBase{};
    uint64_t VertexBase = 0;
    uint32_t OutlineBase = 0;
    uint32_t ReferenceBase = 0;
    uint32_t TextBase = 0;
    bool HasBox = false;
    TPoint BoxMin, BoxMax;
    std::vector<QByteArray> ReferenceNames;  // SNAME bytes of this chunk's references
    // The distinct strings and transforms of this chunk's texts; its text records index these
    // until the structure's texts are joined.
    std::vector<QString> TextStrings;
    std::vector<TTextTransformRecord> TextTransforms;
    // Boxes of the rectangular paths stored, by outline record, until the shapes are sorted.
    std::vector<std::pair<uint32_t, TShapeBoxRecord>> RectanglePathBoxes;
};

// While the shapes are read and sorted, the box place of a shape with an outline record holds its
// record's number and SideMax, marked by a maximum X below the minimum X, which no box has.
inline TShapeBoxRecord OutlineMark(uint32_t record, int32_t sideMax)
{
    return {{static_cast<int32_t>(record), sideMax}, {std::numeric_limits<int32_t>::min(), 0}};
}
inline bool IsOutlineMark(const TShapeBoxRecord& box) { return box.PointMax.X < box.PointMin.X; }

// Key of a text transform: the STRANS flags and the bits of ANGLE (MAG of a text is always 1).
using TextTransformKey = std::pair<uint32_t, uint64_t>;

inline TextTransformKey TransformKeyOf(const TSTRANS& strans, double angle)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &angle, sizeof bits);
    return {uint32_t(strans.refl) | uint32_t(strans.mag) << 1 | uint32_t(strans.ang) << 9, bits};
}

} // namespace GDSReading
