/*
 * Fills each stored structure's derived fields once the chunk passes have stored its shapes,
 * references and texts, and links references to structures by name. Both functions use one index i
 * for out.Structures and library.Structures, so the two must list the same structures in the same
 * order. Structure i owns the chunks library.Chunks[FirstChunk, FirstChunk + ChunkCount).
 * ResolveReferences interns reference names, so it may add names to the library.
 */
#include "layoutdb/GDSStructureFinish.h"

#include "common/Numbers.h"

#include <algorithm>
#include <vector>

namespace GDSReading {

void FinishStructures(const ScannedLibrary& library, TGDS2Stream& out, TGDSReadResult& result)
{
    out.StructureCount = static_cast<int32_t>(out.Structures.size());
    out.DevidedStructuresByLayer.clear();

    for (size_t i = 0; i < out.Structures.size(); ++i) {
        TSTRUCTURE& s = out.Structures[i];
        const ScannedStructure& scanned = library.Structures[i];
        if (scanned.NameId >= 0)
            s.StructureName = library.Names[static_cast<size_t>(scanned.NameId)];
        s.ShapesCount = static_cast<int32_t>(s.Shapes.size());
        s.SrefCount = static_cast<int32_t>(s.SRef.size());
        s.TextCount = static_cast<int32_t>(s.Text.size());
        // The sum is taken in 64 bits and then clamped, so counts near the int32 limit do not
        // wrap.
        s.ElementCount = ClampToInt32(static_cast<int64_t>(s.ShapesCount) + s.SrefCount + s.TextCount);
        s.DevidedStructureByLayerIndex = -1;
        s.ViaOnly = false;
        // The box of the stored shapes; a structure without one keeps (0, 0)-(0, 0).
        bool anyShape = false;
        // Only chunks that recorded a box widen the structure's box; chunks without shapes are
        // skipped.
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            const Chunk& c = library.Chunks[k];
            if (!c.HasBox)
                continue;
            // The first box is copied rather than merged, so a layout far from the origin is not
            // stretched to (0, 0).
            if (!anyShape) {
                s.PointMin = c.BoxMin;
                s.PointMax = c.BoxMax;
                anyShape = true;
            } else {
                s.PointMin = {std::min(s.PointMin.X, c.BoxMin.X), std::min(s.PointMin.Y, c.BoxMin.Y)};
                s.PointMax = {std::max(s.PointMax.X, c.BoxMax.X), std::max(s.PointMax.Y, c.BoxMax.Y)};
            }
        }
        // Bits are only ever set here, so layers marked by earlier reads stay marked.
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            if (s.ShapesCountByLayer(slot) > 0)
                result.LayersUsed.set(static_cast<size_t>(slot));
        }
    }
}

void ResolveReferences(ScannedLibrary& library, TGDS2Stream& out, TGDSReadResult& result)
{
    // Maps a name id to the index of the first structure with that name, or -1. For example,
    // structures A, B, A with ids 0, 1, 0 give [0, 1], and the second A is never placed. Ids
    // interned later lie past the end and resolve to -1.
    std::vector<int> firstStructure;
    for (size_t i = 0; i < library.Structures.size(); ++i) {
        const int id = library.Structures[i].NameId;
        if (id < 0)
            continue;
        if (firstStructure.size() <= static_cast<size_t>(id))
            firstStructure.resize(static_cast<size_t>(id) + 1, -1);
        if (firstStructure[static_cast<size_t>(id)] < 0)
            firstStructure[static_cast<size_t>(id)] = static_cast<int>(i);
    }
    for (size_t i = 0; i < out.Structures.size(); ++i) {
        const ScannedStructure& scanned = library.Structures[i];
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            // A chunk's references were stored one after another in SRef from ReferenceBase, in
            // the same order as ReferenceNames.
            size_t r = library.Chunks[k].ReferenceBase;
            for (const QByteArray& name : library.Chunks[k].ReferenceNames) {
                TELEMENTSREF& ref = out.Structures[i].SRef[r++];
                // An empty name gives -1 and an empty SNAME. A name that no structure has gets an
                // id that the bounds check below turns into an unresolved reference.
                const int id = library.InternName(name);
                ref.SNAME = id >= 0 ? library.Names[static_cast<size_t>(id)] : QString();
                ref.StructureIndex = id >= 0 && static_cast<size_t>(id) < firstStructure.size() ? firstStructure[static_cast<size_t>(id)] : -1;
                if (ref.StructureIndex < 0)
                    ++result.UnresolvedReferences;
            }
        }
    }
}

} // namespace GDSReading
