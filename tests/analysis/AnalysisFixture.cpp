/*
 * Loads GDSII data for the analysis tests and runs the same structure passes after reading both
 * bytes and files. PlacedShapes turns flattened lists into a sorted list of placed boxes, so two
 * flattenings can be compared as plain vectors.
 */
#include "tests/analysis/AnalysisFixture.h"

#include "layoutdb/GDSReader.h"
#include "layoutdb/StructurePasses.h"
#include "tests/support/ReadBytes.h"

#include <algorithm>
#include <tuple>

namespace {

bool CompleteStream(const TGDSReadResult& result, TGDS2Stream& stream)
{
    // When the reader fails, no pass runs on the partial stream.
    if (result.Status != TGDSReadStatus::Ok)
        return false;
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    CountAllElementInStructure(stream);
    return true;
}

} // namespace

bool LoadAnalysisFixture(const QByteArray& bytes, TGDS2Stream& stream) { return CompleteStream(ReadGDSBytes(bytes, stream), stream); }

bool LoadAnalysisFile(const QString& fileName, TGDS2Stream& stream) { return CompleteStream(ReadGDSFile(fileName, stream), stream); }

int32_t StructureIndexNamed(const TGDS2Stream& stream, const char* name)
{
    return StructureNameToIndex(stream, QString::fromLatin1(name));
}

bool operator<(const TPlacedShape& a, const TPlacedShape& b)
{
    // The shape pointer only breaks ties between equal slots and boxes.
    return std::tie(a.Slot, a.Min.X, a.Min.Y, a.Max.X, a.Max.Y, a.Shape) < std::tie(b.Slot, b.Min.X, b.Min.Y, b.Max.X, b.Max.Y, b.Shape);
}

std::vector<TPlacedShape> PlacedShapes(const TFlatternLists& lists)
{
    std::vector<TPlacedShape> placed;
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        for (const TFlatternElement& e : lists.FlatternShapesByLayer[static_cast<size_t>(slot)]) {
            TPoint a = e.ShapesByLayerPointer->PointMin, b = e.ShapesByLayerPointer->PointMax;
            // An entry with no instance keeps its own box. A placed one has both corners placed,
            // and min and max are taken because mirroring or turning can swap them: with (x, y) to
            // (y + 1000, x + 2000), corners (0, 0) and (100, 40) give the box (1000, 2000) to
            // (1040, 2100).
            if (e.SRefIndex >= 0) {
                const TFlatternElementSRef& instance = lists.FlatternElementSRef[static_cast<size_t>(e.SRefIndex)];
                a = FlatternPlacePoint(instance, a);
                b = FlatternPlacePoint(instance, b);
            }
            placed.push_back({e.ShapesByLayerPointer, slot, {std::min(a.X, b.X), std::min(a.Y, b.Y)}, {std::max(a.X, b.X), std::max(a.Y, b.Y)}});
        }
    }
    // Sorting makes two lists equal whatever order the flattening produced.
    std::sort(placed.begin(), placed.end());
    return placed;
}
