/*
 * Turns the per-chunk results of a scan into each structure's compact arrays. It does this in
 * three passes. LayOutStructures sizes every array and gives each chunk its base offsets into
 * them. JoinTexts merges the chunks' string and transform tables and renumbers the text records
 * through those bases. SortShapes orders each layer slot by its key and then seals the outline
 * records. While shapes are sorted, a box marked as an outline carries its record number in
 * PointMin.X and its key in PointMin.Y; SealOutlines replaces it with the real box and puts the
 * records in position order.
 */
#include "layoutdb/GDSCompactAssembly.h"

#include "common/ParallelFor.h"
#include "layoutdb/ShapeGeometry.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace GDSReading {

namespace {

// Large arrays are asked to use huge pages: filling millions of shapes otherwise spends much of
// its time in page faults.
template <typename Vector>
void ResizeLarge(Vector& v, size_t n)
{
    using T = typename Vector::value_type;
    // Reserving first fixes the buffer's address before anything is written, so the advice covers
    // the pages that resize then touches.
    v.reserve(n);
    const size_t bytes = n * sizeof(T);
    // Only buffers of 8 MiB or more are advised, and only over whole 2 MiB pages inside them: data
    // at 0x1234000 of 20 MiB gives a begin rounded up to 0x1400000 and an end rounded down to
    // 0x2600000, so no memory outside the buffer is named.
    if (bytes >= (size_t(8) << 20)) {
        const uintptr_t page = uintptr_t(2) << 20;
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(v.data()) + page - 1) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(v.data()) + bytes) & ~(page - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    v.resize(n);
}

} // namespace

void CompactAssembly::LayOutStructures()
{
    size_t kept = 0;
    // Keeps the leading run of structures that closed (EndOffset above zero) at or before the
    // damaged offset; the first that fails the test and every structure after it are dropped, even
    // if a later one looks whole.
    while (kept < Library.Structures.size() && Library.Structures[kept].EndOffset > 0 && Library.Structures[kept].EndOffset <= Library.Damaged.Offset)
        ++kept;
    Library.Structures.resize(kept);
    // Cuts the chunks after the last kept structure's range, so chunks of dropped structures go
    // too; an empty library keeps none.
    Library.Chunks.resize(kept ? Library.Structures.back().FirstChunk + Library.Structures.back().ChunkCount : 0);
    Out.Structures.resize(kept);
    for (size_t i = 0; i < kept; ++i) {
        const ScannedStructure& scanned = Library.Structures[i];
        TSTRUCTURE& s = Out.Structures[i];
        // Totals are summed in 64 bits so that the check below sees counts that would not fit in
        // 32.
        std::array<uint64_t, LayerSlotCount> slotTotals{};
        uint64_t vertices = 0, references = 0, texts = 0, outlines = 0;
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            const Chunk& c = Library.Chunks[k];
            for (int slot = 0; slot < LayerSlotCount; ++slot)
                slotTotals[static_cast<size_t>(slot)] += c.SlotCounts[static_cast<size_t>(slot)];
            vertices += c.VertexCount;
            outlines += c.OutlineCount;
            references += c.ReferenceCount;
            texts += c.TextCount;
        }
        uint64_t start = 0;
        // LayerStart is the running sum of the slot totals: counts 4, 0 and 7 in the first three
        // slots give starts 0, 4 and 4, and the next slot starts at 11.
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            s.Shapes.LayerStart[static_cast<size_t>(slot)] = static_cast<uint32_t>(start);
            start += slotTotals[static_cast<size_t>(slot)];
        }
        // Positions and vertex offsets are 32-bit; nothing real comes near (it would not fit in
        // memory), but a structure beyond that is refused rather than wrapped.
        if (start > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) || vertices > std::numeric_limits<uint32_t>::max() ||
            references > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) || texts > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw std::runtime_error("a structure holds more elements than can be stored");
        s.Shapes.LayerStart[LayerSlotCount] = static_cast<uint32_t>(start);
        // Each chunk gets, per slot, the position where its shapes of that slot begin: slot 3
        // starting at 10 with chunk counts 2 and 5 gives the two chunks SlotBase 10 and 12, so
        // each chunk's shapes have a range of their own.
        std::array<uint32_t, LayerSlotCount> slotCursor;
        for (int slot = 0; slot < LayerSlotCount; ++slot)
            slotCursor[static_cast<size_t>(slot)] = s.Shapes.LayerStart[static_cast<size_t>(slot)];
        // Vertex, outline, reference and text bases are running sums in the same way, counted
        // within the structure.
        uint64_t vertexCursor = 0;
        uint32_t referenceCursor = 0, textCursor = 0, outlineCursor = 0;
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            Chunk& c = Library.Chunks[k];
            c.SlotBase = slotCursor;
            for (int slot = 0; slot < LayerSlotCount; ++slot)
                slotCursor[static_cast<size_t>(slot)] += c.SlotCounts[static_cast<size_t>(slot)];
            c.VertexBase = vertexCursor;
            vertexCursor += c.VertexCount;
            c.OutlineBase = outlineCursor;
            outlineCursor += c.OutlineCount;
            c.ReferenceBase = referenceCursor;
            referenceCursor += c.ReferenceCount;
            c.TextBase = textCursor;
            textCursor += c.TextCount;
        }
        // OutlineBits gets one zeroed word per 64 shapes, so 130 shapes take 3 words.
        ResizeLarge(s.Shapes.Boxes, start);
        s.Shapes.Outlines.resize(outlines);
        s.Shapes.OutlineBits.assign((start + 63) / 64, 0);
        ResizeLarge(s.Vertices, vertices);
        s.SRef.resize(references);
        s.Text.Records.resize(texts);
    }
}

void CompactAssembly::JoinTexts()
{
    // Each structure is joined with its own lookup tables, so the bodies touch separate structures
    // and separate chunk ranges.
    ParallelFor(0, static_cast<int>(Out.Structures.size()) - 1, [this](int i) {
        TTextList& text = Out.Structures[static_cast<size_t>(i)].Text;
        const ScannedStructure& scanned = Library.Structures[static_cast<size_t>(i)];
        QHash<QString, uint32_t> stringIds;
        std::map<TextTransformKey, uint32_t> transformIds;
        std::vector<uint32_t> stringOf, transformOf;
        for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
            Chunk& c = Library.Chunks[k];
            stringOf.clear();
            // A string not seen before is moved into the structure's table, and stringOf maps the
            // chunk's local index to the structure's: chunk tables A, B and B, C give the
            // structure A, B, C, and the second chunk's map is 1, 2.
            for (QString& string : c.TextStrings) {
                auto it = stringIds.constFind(string);
                if (it == stringIds.constEnd()) {
                    it = stringIds.insert(string, static_cast<uint32_t>(text.Strings.size()));
                    text.Strings.push_back({std::move(string), {}});
                }
                stringOf.push_back(it.value());
            }
            transformOf.clear();
            for (const TTextTransformRecord& t : c.TextTransforms) {
                // Transforms are matched on the key TransformKeyOf builds from STRANS and ANGLE;
                // the first transform seen with a key is the one stored.
                const auto [it, added] = transformIds.try_emplace(TransformKeyOf(t.STRANS, t.ANGLE), static_cast<uint32_t>(text.Transforms.size()));
                if (added)
                    text.Transforms.push_back(t);
                transformOf.push_back(it->second);
            }
            // Only this chunk's records are renumbered, within the records sized by
            // LayOutStructures; a local index past the chunk's table becomes 0.
            const size_t end = std::min<size_t>(text.Records.size(), size_t{c.TextBase} + c.TextCount);
            for (size_t r = c.TextBase; r < end; ++r) {
                TTextRecord& record = text.Records[r];
                record.StringIndex = record.StringIndex < stringOf.size() ? stringOf[record.StringIndex] : 0;
                record.TransformIndex = record.TransformIndex < transformOf.size() ? transformOf[record.TransformIndex] : 0;
            }
            // The chunk's tables are released once remapped.
            c.TextStrings = {};
            c.TextTransforms = {};
        }
        // Records a changed file left unwritten point at a blank text.
        if (!text.Records.empty() && text.Strings.empty())
            text.Strings.push_back({});
        // Likewise a default transform, so that index 0 can be read.
        if (!text.Records.empty() && text.Transforms.empty())
            text.Transforms.push_back({});
    });
}

void CompactAssembly::SortShapes()
{
    struct Job {
        size_t Structure;
        int Slot;
    };
    // One job per slot of two or more shapes; a slot of zero or one shapes is already in order.
    std::vector<Job> jobs;
    for (size_t i = 0; i < Out.Structures.size(); ++i) {
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            if (Out.Structures[i].ShapesCountByLayer(slot) > 1)
                jobs.push_back({i, slot});
        }
    }
    auto count = [this](const Job& j) { return Out.Structures[j.Structure].ShapesCountByLayer(j.Slot); };
    // The largest slots are handed out first; the stable sort keeps structure and slot order among
    // equal counts.
    std::stable_sort(jobs.begin(), jobs.end(), [&count](const Job& a, const Job& b) { return count(a) > count(b); });
    Progress.InBatches(jobs.size(), 90, 100, [this, &jobs](size_t n) {
        TShapeList& shapes = Out.Structures[jobs[n].Structure].Shapes;
        const size_t first = shapes.LayerStart[static_cast<size_t>(jobs[n].Slot)];
        const size_t count = shapes.LayerStart[static_cast<size_t>(jobs[n].Slot) + 1] - first;
        TShapeBoxRecord* boxes = shapes.Boxes.data() + first;
        // The keys side by side while the slot is sorted: cheaper than working them out anew.
        std::vector<int32_t, TUninitialisedAllocator<int32_t>> keys(count);
        for (size_t i = 0; i < count; ++i)
            keys[i] = IsOutlineMark(boxes[i]) ? boxes[i].PointMin.Y : RectangleSideMax(boxes[i]);
        int32_t* key = keys.data();
        SortBySideMaxScheme(
            count, [key](size_t i) { return key[i]; },
            [boxes, key](size_t i, size_t j) {
                std::swap(boxes[i], boxes[j]);
                std::swap(key[i], key[j]);
            },
            [&](size_t lo, size_t hi) {
                std::vector<size_t> order(hi - lo + 1);
                for (size_t k = 0; k < order.size(); ++k)
                    order[k] = lo + k;
                std::stable_sort(order.begin(), order.end(), [key](size_t a, size_t b) { return key[a] > key[b]; });
                std::vector<TShapeBoxRecord> boxCopy(order.size());
                std::vector<int32_t> keyCopy(order.size());
                for (size_t k = 0; k < order.size(); ++k) {
                    boxCopy[k] = boxes[order[k]];
                    keyCopy[k] = key[order[k]];
                }
                std::copy(boxCopy.begin(), boxCopy.end(), boxes + lo);
                std::copy(keyCopy.begin(), keyCopy.end(), key + lo);
            });
    });
    // Structures of many shapes one after the other, each on all threads; the others side by side.
    constexpr size_t ManyShapes = size_t{1} << 18;
    // Sealing follows the sort because it reads the sorted marks. 2^18 shapes is 4096 words of 64
    // bits, the block size SealOutlines splits on, so a smaller structure would get one block
    // anyway.
    std::vector<size_t> small;
    for (size_t i = 0; i < Out.Structures.size(); ++i) {
        if (Out.Structures[i].Shapes.size() >= ManyShapes)
            SealOutlines(i, true);
        else
            small.push_back(i);
    }
    ParallelFor(0, static_cast<int>(small.size()) - 1, [this, &small](int i) { SealOutlines(small[static_cast<size_t>(i)], false); });
}

// After sorting: puts the boxes of the shapes with outline records in place and their records
// into position order, so that a shape finds its record by counting bits.
void CompactAssembly::SealOutlines(size_t structure, bool parallel)
{
    const TSTRUCTURE& s = Out.Structures[structure];
    TShapeList& shapes = Out.Structures[structure].Shapes;
    std::vector<std::pair<uint32_t, TShapeBoxRecord>> pathBoxes;  // by record, as the chunks numbered them
    const ScannedStructure& scanned = Library.Structures[structure];
    // The chunks' path-rectangle boxes are gathered and released; boxOf bisects them by record
    // number.
    for (size_t k = scanned.FirstChunk; k < scanned.FirstChunk + scanned.ChunkCount; ++k) {
        pathBoxes.insert(pathBoxes.end(), Library.Chunks[k].RectanglePathBoxes.begin(), Library.Chunks[k].RectanglePathBoxes.end());
        Library.Chunks[k].RectanglePathBoxes = {};
    }
    // Gives the real box of an outline record: empty for a number past the table, the stored box
    // for a record flagged as a rectangle, else the bounding box of its outline vertices (empty
    // when it has none or they run past the pool).
    auto boxOf = [&](uint32_t record) -> TShapeBoxRecord {
        if (record >= shapes.Outlines.size())
            return {};
        const TShapeOutlineRecord& o = shapes.Outlines[record];
        if (o.LinePeaksAndRectangle & TShapeOutlineRecord::RectangleFlag) {
            const auto it = std::lower_bound(pathBoxes.begin(), pathBoxes.end(), record, [](const auto& p, uint32_t r) { return p.first < r; });
            return it != pathBoxes.end() && it->first == record ? it->second : TShapeBoxRecord{};
        }
        if (o.Peaks == 0 || size_t{o.VertexOffset} + o.Peaks > s.Vertices.size())
            return {};
        const TPoint* p = s.Vertices.data() + o.VertexOffset;
        TShapeBoxRecord box{p[0], p[0]};
        for (size_t i = 1; i < o.Peaks; ++i) {
            box.PointMin = {std::min(box.PointMin.X, p[i].X), std::min(box.PointMin.Y, p[i].Y)};
            box.PointMax = {std::max(box.PointMax.X, p[i].X), std::max(box.PointMax.Y, p[i].Y)};
        }
        return box;
    };
    const size_t words = shapes.OutlineBits.size();
    constexpr size_t WordsPerBlock = 4096;
    auto inBlocks = [&](auto body) {
        // Splits into blocks of 4096 words only when parallel and there is more than one block;
        // each block owns its words.
        if (parallel && words > WordsPerBlock) {
            ParallelFor(0, static_cast<int>((words + WordsPerBlock - 1) / WordsPerBlock) - 1, [&](int block) {
                const size_t first = static_cast<size_t>(block) * WordsPerBlock;
                body(first, std::min(words, first + WordsPerBlock));
            });
        } else {
            body(size_t{0}, words);
        }
    };
    // The bits are read from the marks before any box is replaced, since sealing overwrites the
    // marked boxes.
    inBlocks([&shapes](size_t firstWord, size_t lastWord) {
        for (size_t w = firstWord; w < lastWord; ++w) {
            uint64_t bits = 0;
            for (size_t b = 0; b < 64 && w * 64 + b < shapes.Boxes.size(); ++b)
                bits |= uint64_t{IsOutlineMark(shapes.Boxes[w * 64 + b])} << b;
            shapes.OutlineBits[w] = bits;
        }
    });
    // Ranks need every word's count, so they are built between the two block passes; once ranks
    // are known, each block writes its own slice of order.
    shapes.RankOutlines();
    // The total is the last word's rank plus its bits: ranks 0 and 3 with popcounts 3 and 5 give
    // 8.
    const size_t withOutline = words == 0 ? 0 : shapes.OutlineRank.back() + static_cast<size_t>(std::popcount(shapes.OutlineBits.back()));
    std::vector<uint32_t> order(withOutline);  // record of each shape with one, in position order
    auto sealWords = [&](size_t firstWord, size_t lastWord) {
        for (size_t w = firstWord; w < lastWord; ++w) {
            size_t r = shapes.OutlineRank[w];
            for (uint64_t word = shapes.OutlineBits[w]; word != 0; word &= word - 1) {
                const size_t position = w * 64 + static_cast<size_t>(std::countr_zero(word));
                // A marked box holds its record number in PointMin.X until sealed.
                const auto record = static_cast<uint32_t>(shapes.Boxes[position].PointMin.X);
                shapes.Boxes[position] = boxOf(record);
                order[r++] = record;
            }
        }
    };
    inBlocks(sealWords);
    constexpr uint32_t Done = 0xFFFFFFFFu;
    if (order.size() == shapes.Outlines.size()) {
        // The records numbered once each: a permutation, applied in place.
        for (size_t r = 0; r < order.size(); ++r) {
            if (order[r] == Done)
                continue;
            // Outlines[j] takes the old Outlines[order[j]] by following cycles. With order 2, 0,
            // 1: place 0 takes record 2, place 2 takes 1, and place 1 takes the held record 0.
            // Each visited entry is set to Done; a source past the end, which is how Done reads,
            // closes the cycle with the held record.
            const TShapeOutlineRecord held = shapes.Outlines[r];
            size_t j = r;
            for (;;) {
                const uint32_t from = order[j];
                order[j] = Done;
                if (from == r || from >= shapes.Outlines.size()) {
                    shapes.Outlines[j] = held;
                    break;
                }
                shapes.Outlines[j] = shapes.Outlines[from];
                j = from;
            }
        }
    } else {
        // A file that changed between the passes left records unstored.
        std::vector<TShapeOutlineRecord> ordered(order.size());
        // Records numbered past the table become blank records.
        for (size_t r = 0; r < order.size(); ++r)
            ordered[r] = order[r] < shapes.Outlines.size() ? shapes.Outlines[order[r]] : TShapeOutlineRecord{};
        shapes.Outlines = std::move(ordered);
    }
}

} // namespace GDSReading
