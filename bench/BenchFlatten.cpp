// quillane_bench flatten: flattens one structure as the analyses do, against the memory budget,
// and optionally against a plain recursive walk that appends to lists reserved nowhere.
#include "bench/BenchCommands.h"

#include "analysis/FlatternStructure.h"
#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/StructurePasses.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

// Converts nanoseconds to fractional milliseconds, e.g. 2,500,000 ns prints as 2.5.
double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// Holds the output of the plain walk: Instances lists each placed child in the order it was
// placed, and Layers has one list per layer slot, each shape tagged with the Instances index of
// the placement that holds it.
struct TReferenceLists {
    std::vector<TFlatternElementSRef> Instances;
    std::array<std::vector<TFlatternElement>, LayerSlotCount> Layers;
};

// Depth first, one call per placed instance.
void ReferenceWalk(const TGDS2Stream& stream, const TChildrenFirstOrder& order, const TFlatternElementSRef& placement, int32_t instance,
                   TReferenceLists& out)
{
    const TSTRUCTURE& s = stream.Structures[static_cast<size_t>(placement.StructureIndex)];
    // Every shape of this structure, on every slot, is tagged with the instance index passed in,
    // so the root's own shapes carry -1.
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const auto shapes = s.ShapesByLayer(slot);
        for (size_t k = 0; k < shapes.size(); ++k)
            out.Layers[static_cast<size_t>(slot)].push_back({shapes.Pointer(k), instance});
    }
    // A placement at MaxPlacementDepth keeps its own shapes but its children are not expanded.
    if (placement.Hierarchy >= MaxPlacementDepth)
        return;
    for (const TELEMENTSREF& ref : s.SRef) {
        // References that the children-first order does not follow (a negative result) are skipped
        // entirely.
        if (order.FollowedStructure(placement.StructureIndex, ref) < 0)
            continue;
        // An array reference expands into COLROW.X times COLROW.Y placements, e.g. a 3 x 2 array
        // gives six instances, each walked in turn.
        for (int64_t c = 0; c < ref.COLROW.X; ++c) {
            for (int64_t r = 0; r < ref.COLROW.Y; ++r) {
                out.Instances.push_back(FlatternChildPlacement(placement, ref, c, r));
                // The child is copied before recursing because the nested push_back calls can
                // reallocate Instances and leave a reference into it dangling.
                const TFlatternElementSRef child = out.Instances.back();
                // A child's index is its position in Instances, so every parent appears before its
                // children.
                ReferenceWalk(stream, order, child, static_cast<int32_t>(out.Instances.size() - 1), out);
            }
        }
    }
}

using TEntryKey = std::tuple<TShapePointer, int32_t, int32_t, int32_t, int, bool, double>;

// Keys an entry by its shape pointer and the placement it sits in, not by instance number, so two
// flattenings that number instances differently still match; root shapes get structure -1 and an
// identity placement.
TEntryKey KeyOf(const TFlatternElement& e, const TFlatternElementSRef* instance)
{
    if (instance == nullptr)
        return {e.ShapesByLayerPointer, -1, 0, 0, 0, false, 1.0};
    return {e.ShapesByLayerPointer, instance->StructureIndex, instance->Origin.X, instance->Origin.Y, instance->ANGLE, instance->Mirror,
            instance->MAG};
}

// Sorting the keys lets the two lists be compared as multisets, whatever order each flattening
// appended in.
template <typename Elements, typename Instances>
std::vector<TEntryKey> SortedKeys(const Elements& elements, const Instances& instances)
{
    std::vector<TEntryKey> keys;
    keys.reserve(elements.size());
    for (const TFlatternElement& e : elements)
        keys.push_back(KeyOf(e, e.SRefIndex < 0 ? nullptr : &instances[static_cast<size_t>(e.SRefIndex)]));
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

int BenchFlatten(const QStringList& arguments)
{
    QStringList args = arguments;
    const char* usage = "usage: quillane_bench flatten FILE [STRUCTURE] [--budget-mb N] [--reference]\n";
    // The --reference flag is removed wherever it appears in the arguments.
    const bool reference = args.removeAll(QStringLiteral("--reference")) > 0;
    double budgetMb = -1;
    const int budgetAt = static_cast<int>(args.indexOf(QStringLiteral("--budget-mb")));
    if (budgetAt >= 0) {
        bool ok = false;
        // A missing, non-numeric or negative value prints the usage and exits with 2; a value of 0
        // is accepted.
        budgetMb = budgetAt + 1 < args.size() ? args[budgetAt + 1].toDouble(&ok) : -1;
        if (!ok || budgetMb < 0) {
            std::fprintf(stderr, "%s", usage);
            return 2;
        }
        args.remove(budgetAt, 2);
    }
    // What remains must be FILE and an optional STRUCTURE.
    if (args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    TGDS2Stream stream;
    const int32_t structure = LoadBenchStructure(args, stream);
    if (structure < 0)
        return 1;
    // The budget is given in bytes, e.g. --budget-mb 1.5 gives 1,572,864; without the flag,
    // AnalysisMemoryBudget() decides.
    const uint64_t budget = budgetMb >= 0 ? static_cast<uint64_t>(budgetMb * 1024.0 * 1024.0) : AnalysisMemoryBudget();

    TFlatternLists lists;
    QElapsedTimer timer;
    timer.start();
    const TFlattenOutcome outcome = FlatternStructure(stream, structure, budget, lists);
    const double flattenMs = Milliseconds(timer);
    std::printf("structure %s\n", qPrintable(stream.Structures[static_cast<size_t>(structure)].StructureName));
    std::printf("instances %lld\n", static_cast<long long>(outcome.Count.Instances));
    std::printf("shapes %lld\n", static_cast<long long>(outcome.Count.Shapes));
    std::printf("need_mb %.1f\n", static_cast<double>(outcome.Count.NeedBytes()) / (1024.0 * 1024.0));
    std::printf("budget_mb %.1f\n", static_cast<double>(budget) / (1024.0 * 1024.0));
    std::printf("refused %d\n", outcome.Refused ? 1 : 0);
    std::printf("flatten_ms %.1f\n", flattenMs);
    // This is the peak since the process started, so it includes the load as well as the
    // flattening.
    std::printf("peak_kb %ld\n", PeakResidentKb());
    if (!reference)
        return 0;

    // The order is built before the timer restarts, so reference_ms times only the walk.
    const TChildrenFirstOrder order = ChildrenFirstOrder(stream);
    TReferenceLists plain;
    // The root placement is default-built with only StructureIndex set and index -1, so its shapes
    // match the root keys from KeyOf.
    TFlatternElementSRef root;
    root.StructureIndex = structure;
    timer.restart();
    // The walk runs only when the flattening made its lists; otherwise reference_ms and same both
    // print -1.
    if (outcome.Made)
        ReferenceWalk(stream, order, root, -1, plain);
    const double referenceMs = Milliseconds(timer);
    int same = -1;
    if (outcome.Made) {
        // A result of 1 needs equal instance counts and, on every layer slot, equal sizes and
        // equal sorted keys; the loop stops at the first mismatch.
        same = plain.Instances.size() == lists.FlatternElementSRef.size() ? 1 : 0;
        for (int slot = 0; slot < LayerSlotCount && same == 1; ++slot) {
            const auto& ours = lists.FlatternShapesByLayer[static_cast<size_t>(slot)];
            const auto& theirs = plain.Layers[static_cast<size_t>(slot)];
            // Comparing sizes first avoids sorting when the lengths already differ.
            if (ours.size() != theirs.size() || SortedKeys(ours, lists.FlatternElementSRef) != SortedKeys(theirs, plain.Instances))
                same = 0;
        }
    }
    std::printf("reference_ms %.1f\n", outcome.Made ? referenceMs : -1.0);
    std::printf("same %d\n", same);
    return 0;
}
