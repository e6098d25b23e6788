// quillane_bench cut: one cross-section cut of a structure, timed in its parts, with the covered
// length per layer; optionally against the cut done the plain way (the whole structure
// flattened, every outline copied, every edge tested on one thread).
#include "bench/BenchCommands.h"

#include "analysis/CrossSectionCut.h"
#include "analysis/CrossSectionModel.h"
#include "layoutdb/StructurePasses.h"
#include "layoutdb/TechnologyFile.h"

#include <QElapsedTimer>
#include <QSaveFile>

#include <cstdio>

namespace {

// QElapsedTimer gives nanoseconds, and this turns them into fractional milliseconds.
double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// This is the placed outline of one flattened shape, with Peaks holding its point count.
struct TLayerElement {
    int32_t Peaks = 0;
    std::vector<TPoint> XY;
};

// The cut as the plain way does it, with the same limit; refused when the whole flattening is.
bool PlainCut(const TGDS2Stream& stream, int32_t structure, TPoint b, TPoint e, const std::array<bool, LayerSlotCount>& layerUsing,
              uint64_t budget, std::vector<TCrossSectionInterval>& intervals)
{
    TFlatternLists lists;
    // The plain way flattens the whole structure with no region. Any flattening that is not made
    // returns false, so the caller prints -1.
    if (!FlatternStructure(stream, structure, budget, lists).Made)
        return false;
    TPoint l, r;
    // The line ends l and r are derived once and shared by every stretch test below.
    CrossSectionLineEnds(b, e, l, r);
    std::vector<TPoint> points;
    std::vector<TCrossSectionStretch> stretches;
    int64_t found = 0;
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        if (!layerUsing[static_cast<size_t>(slot)])
            continue;
        // All outlines of a layer are copied first and only then tested, which is the plain way
        // being timed.
        std::vector<TLayerElement> elements;
        for (const TFlatternElement& f : lists.FlatternShapesByLayer[static_cast<size_t>(slot)]) {
            // A negative SRefIndex marks a shape with no placement instance, so the outline is
            // placed with a null instance.
            const TFlatternElementSRef* instance = f.SRefIndex < 0 ? nullptr : &lists.FlatternElementSRef[static_cast<size_t>(f.SRefIndex)];
            TLayerElement element;
            CrossSectionPlacedOutline(FlatternShapeStructure(stream, lists, structure, f), instance, *f.ShapesByLayerPointer, element.XY);
            element.Peaks = static_cast<int32_t>(element.XY.size());
            elements.push_back(std::move(element));
        }
        for (const TLayerElement& element : elements) {
            stretches.clear();
            CrossSectionStretches(b, e, l, r, element.XY, points, stretches);
            for (const TCrossSectionStretch& s : stretches) {
                // found counts every stretch, including those past capacity, so an overflow stays
                // known while only the first CrossSectionElementCapacity intervals are stored.
                if (++found <= CrossSectionElementCapacity)
                    intervals.push_back(AddCrossSectionElement(static_cast<int16_t>(slot + 1), s.F, s.S, l));
            }
        }
    }
    // Past capacity the whole list is emptied. For example, capacity plus one stretches leave no
    // intervals.
    if (found > CrossSectionElementCapacity)
        intervals.clear();
    return true;
}

// The text is read as 64-bit and range-checked, so a value such as 3000000000 is refused instead
// of being truncated.
bool ParseInt(const QString& text, int32_t& value)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

} // namespace

int BenchCut(const QStringList& arguments)
{
    const char* usage = "usage: quillane_bench cut FILE [STRUCTURE] [X1 Y1 X2 Y2] [--tec TEC] [--reference] [--text OUT]\n";
    QStringList args = arguments;
    // removeAll accepts --reference anywhere, even repeated.
    const bool reference = args.removeAll(QStringLiteral("--reference")) > 0;
    QString tecFile, textFile;
    // Only the first occurrence of each flag is taken. A flag given as the last argument has no
    // value and is a usage error.
    for (const auto& [flag, value] : {std::pair{QStringLiteral("--tec"), &tecFile}, std::pair{QStringLiteral("--text"), &textFile}}) {
        const int at = static_cast<int>(args.indexOf(flag));
        if (at < 0)
            continue;
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "%s", usage);
            return 2;
        }
        *value = args[at + 1];
        args.remove(at, 2);
    }
    // What remains is FILE, FILE STRUCTURE, or FILE STRUCTURE X1 Y1 X2 Y2. Coordinates therefore
    // need an explicit structure argument.
    if (args.size() != 1 && args.size() != 2 && args.size() != 6) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    TPoint b, e;
    if (args.size() == 6 && !(ParseInt(args[2], b.X) && ParseInt(args[3], b.Y) && ParseInt(args[4], e.X) && ParseInt(args[5], e.Y))) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }

    TGDS2Stream stream;
    const int32_t structure = LoadBenchStructure(args, stream);
    // LoadBenchStructure has already printed the error.
    if (structure < 0)
        return 1;
    const TSTRUCTURE& shown = stream.Structures[static_cast<size_t>(structure)];
    if (args.size() != 6) {
        // The default line is horizontal across the bounding box at its middle Y. The sum is done
        // in 64 bits so two large int32 values cannot overflow: Y from -10 to 31 gives 10.
        const int32_t middle = static_cast<int32_t>((int64_t{shown.PointMin.Y} + shown.PointMax.Y) / 2);
        b = {shown.PointMin.X, middle};
        e = {shown.PointMax.X, middle};
    }
    TLayerTable layers;
    SetStartupLayerValues(layers);
    if (!tecFile.isEmpty() && !LoadTechnologyFile(tecFile, layers)) {
        std::fprintf(stderr, "error: cannot read %s\n", qPrintable(tecFile));
        return 1;
    }
    std::array<bool, LayerSlotCount> layerUsing{};
    std::array<int16_t, LayerSlotCount> processOrder{};
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        layerUsing[static_cast<size_t>(slot)] = shown.LayerExists[static_cast<size_t>(slot)];
        const int step = layers[static_cast<size_t>(slot)].ProcessOrder;
        // processOrder maps a 1-based step to slot+1, and the first slot to claim a step keeps it:
        // slot 4 at step 2 sets processOrder[1] to 5. A step of 0 or less is left out.
        if (step > 0 && processOrder[static_cast<size_t>(step - 1)] == 0)
            processOrder[static_cast<size_t>(step - 1)] = static_cast<int16_t>(slot + 1);
    }
    const uint64_t budget = AnalysisMemoryBudget();

    QElapsedTimer timer;
    timer.start();
    TFlatternLists lists;
    const TFlattenRegion region{b, e};
    // Flattening is limited to the region of the line. A refusal ends the run; a result that is
    // not made but not refused leaves the cut empty.
    const TFlattenOutcome flatten = FlatternStructure(stream, structure, budget, lists, &region);
    const double flattenMs = Milliseconds(timer);
    if (flatten.Refused)
        return PrintRefusal(flatten.Memory(QStringLiteral("cross-section cut"), shown.StructureName).RefusalText());
    TCrossSectionCut cut;
    if (flatten.Made)
        cut = CrossSectionCutLists(stream, structure, lists, b, e, layerUsing, {}, true);
    lists.ClearFlatternLists();
    // The timer was not restarted after flattening, so cut_ms includes flatten_ms and the clearing
    // of the lists.
    const double cutMs = Milliseconds(timer);
    timer.restart();
    TCrossSectionModel model;
    model.SetIntervals(cut.Intervals, 0, cut.Xmax);
    // The model is built only when the cut found intervals.
    if (!cut.Intervals.empty())
        MakeCrossSection(model, layers, processOrder);
    const double modelMs = Milliseconds(timer);

    std::printf("structure %s\n", qPrintable(shown.StructureName));
    std::printf("line %d %d %d %d\n", b.X, b.Y, e.X, e.Y);
    std::printf("instances %lld\n", static_cast<long long>(flatten.Count.Instances));
    std::printf("shapes %lld\n", static_cast<long long>(cut.ShapesListed));
    std::printf("stretches %lld\n", static_cast<long long>(cut.Stretches));
    std::printf("over_limit %d\n", cut.OverLimit() ? 1 : 0);
    std::printf("intervals %zu\n", cut.Intervals.size());
    std::printf("flatten_ms %.1f\n", flattenMs);
    std::printf("cut_ms %.1f\n", cutMs);
    std::printf("model_ms %.1f\n", modelMs);
    std::printf("peak_kb %ld\n", PeakResidentKb());
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        if (cut.Covered[static_cast<size_t>(slot)] > 0)
            std::printf("covered %d %lld\n", slot == 255 ? 0 : slot + 1, static_cast<long long>(cut.Covered[static_cast<size_t>(slot)]));
    }
    if (reference) {
        std::vector<TCrossSectionInterval> plain;
        timer.restart();
        // The reference uses the same memory budget but flattens without the region.
        const bool made = PlainCut(stream, structure, b, e, layerUsing, budget, plain);
        const double referenceMs = Milliseconds(timer);
        std::printf("reference_ms %.1f\n", made ? referenceMs : -1.0);
        // same is 1 only when both interval lists are equal element by element, and -1 when the
        // reference was refused.
        std::printf("same %d\n", made ? (plain == cut.Intervals ? 1 : 0) : -1);
    }
    if (!textFile.isEmpty()) {
        // QSaveFile writes to a temporary file and replaces OUT only on commit, so a failed write
        // leaves any earlier OUT as it was.
        QSaveFile out(textFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(CrossElementText(model.CrossElementList).toUtf8()) < 0 || !out.commit()) {
            std::fprintf(stderr, "error: cannot write %s\n", qPrintable(textFile));
            return 1;
        }
    }
    return 0;
}
