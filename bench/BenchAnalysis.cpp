// quillane_bench compare and trace: the layer compare of two layouts and the wire trace from one
// point, each over the flattened structure, with their timings and figures.
#include "bench/BenchCommands.h"

#include "analysis/AnalysisMemory.h"
#include "analysis/FlatternStructure.h"
#include "analysis/LayerCompare.h"
#include "analysis/WireTrace.h"
#include "common/BackgroundWork.h"
#include "common/Numbers.h"
#include "common/ParallelFor.h"
#include "common/SystemMemory.h"
#include "layoutdb/LayerTable.h"
#include "layoutdb/MainFormData.h"
#include "layoutdb/StructurePasses.h"
#include "layoutdb/ViaCells.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace {

// Converts the timer's nanoseconds to milliseconds, for example 2,500,000 ns to 2.5 ms, so that
// short phases keep their fraction.
double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// Takes "--name VALUE" out of args; false when the value is missing.
bool TakeOption(QStringList& args, const QString& name, QString& value)
{
    const auto at = args.indexOf(name);
    // An absent option succeeds and leaves value as the caller set it, which is how defaults such
    // as mode 2 or limit 2000 survive.
    if (at < 0)
        return true;
    // The name is the last argument, so nothing follows it to be taken as its value; the caller
    // then prints the usage.
    if (at + 1 >= args.size())
        return false;
    value = args[at + 1];
    // Both the name and its value are removed, so the arguments left are only the positional
    // operands, which the callers read by index afterwards.
    args.remove(at, 2);
    return true;
}

// Applies --threads N: 1 runs every parallel loop on the calling thread.
bool ApplyThreads(const QString& text)
{
    // Without --threads the pool and the parallel loops keep their own default thread counts.
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int threads = text.toInt(&ok);
    // Text that is not a number, and counts below 1 such as "0", are refused; the caller answers
    // with the usage line.
    if (!ok || threads < 1)
        return false;
    // The pool is capped first; a count of 1 also makes the parallel loops run on the calling
    // thread, so both kinds of parallel work agree on one thread.
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    SetParallelForSerial(threads == 1);
    return true;
}

int Usage(const char* usage)
{
    std::fprintf(stderr, "usage: quillane_bench %s\n", usage);
    // Status 2 marks a misuse of the command line, apart from status 1 for a failure or a refusal.
    return 2;
}

int Fail(const QString& message)
{
    // Figures already printed to stdout are flushed first, so they appear before the error when
    // both streams go to one place.
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", qPrintable(message));
    return 1;
}

// The named structure, or the largest; -1 after printing the error.
int32_t ChooseStructure(const TGDS2Stream& stream, const QString& name)
{
    // An empty name picks the largest structure; a name that matches no structure gives a negative
    // index, which is reported here and makes the caller return 1.
    const int32_t structure = name.isEmpty() ? LargestStructure(stream) : StructureNameToIndex(stream, name);
    if (structure < 0)
        std::fprintf(stderr, "error: %s\n", name.isEmpty() ? "the file holds no structure" : qPrintable(QStringLiteral("no structure named %1").arg(name)));
    return structure;
}

// Off the interface thread, as the program flattens, within budgetBytes.
bool Flatten(const TGDS2Stream& stream, int32_t structure, uint64_t budgetBytes, const QString& analysis, TFlatternLists& lists)
{
    TFlattenOutcome outcome;
    // The flattening runs while the message loop keeps turning, so the stall meter's timer is
    // served as it would be in the program.
    RunWhileHandlingEvents([&] { outcome = FlatternStructure(stream, structure, budgetBytes, lists); });
    // A refusal prints the budget text naming the analysis and the structure; any other failure
    // prints the structure number. In both cases Made is false and the caller stops.
    if (outcome.Refused)
        PrintRefusal(outcome.Memory(analysis, stream.Structures[static_cast<size_t>(structure)].StructureName).RefusalText());
    else if (!outcome.Made)
        std::fprintf(stderr, "error: structure %d cannot be flattened\n", structure);
    return outcome.Made;
}

// Prints what the analysis counted and the budget; false after printing the refusal.
bool Admit(const TAnalysisMemory& memory)
{
    // Both figures are printed in MiB before the decision, so a refused run still shows how far
    // apart they were; for example 3,145,728 bytes prints as 3.0.
    std::printf("need_mb %.1f\n", static_cast<double>(memory.NeedBytes) / (1024.0 * 1024.0));
    std::printf("budget_mb %.1f\n", static_cast<double>(memory.AvailableBytes) / (1024.0 * 1024.0));
    // When the counted need fits the budget the analysis may start; otherwise the refusal text is
    // printed and the command ends with status 1.
    if (memory.Fits())
        return true;
    PrintRefusal(memory.RefusalText());
    return false;
}

// Runs an analysis within its memory: 0 when it ran to its end, else the exit status after
// printing why.
int RunAnalysis(const TAnalysisMemory& memory, const std::function<void()>& analysis)
{
    bool refused = false;
    // An empty failure text means the analysis ran to its end. The refused flag tells a budget
    // refusal from any other failure; both paths return status 1 but print different prefixes.
    const QString failure = RunWithinMemory(memory, analysis, &refused);
    if (failure.isEmpty())
        return 0;
    return refused ? PrintRefusal(failure) : Fail(failure);
}

// Mode defaults to 2; the structure names are optional, and the second is only reachable when the
// first is given.
constexpr const char* CompareUsage =
    "compare FILE0 FILE1 [STRUCTURE0 [STRUCTURE1]] [--mode 0|1|2] [--snap-grid UM] [--threads N] [--stall] [--polygons OUT]";
constexpr const char* TraceUsage = "trace FILE X Y --roles ROLES [STRUCTURE] [--limit N] [--threads N] [--stall]";

// How long the interface thread keeps its events waiting: the greatest lateness of a precise
// 10 ms timer while the meter lives (the timer's own events are handled wherever the program
// would handle events: the passes between layers and the waits for work off the thread).
class TStallMeter {
public:
    TStallMeter()
    {
        Timer_.setTimerType(Qt::PreciseTimer);
        Timer_.setInterval(Interval);
        QObject::connect(&Timer_, &QTimer::timeout, [this] {
            // The lateness of this tick is the time since the previous tick less the 10 ms
            // interval. For example, a tick 35 ms after the last one records 25 ms.
            MaxLateNs_ = std::max(MaxLateNs_, Clock_.nsecsElapsed() - Interval * 1000000LL);
            // Restarting here makes each measurement run from the previous tick, not from the
            // start of the meter.
            Clock_.restart();
        });
        Clock_.start();
        Timer_.start();
    }
    // Includes the time since the last tick.
    double MaxLateMs() const { return static_cast<double>(std::max(MaxLateNs_, Clock_.nsecsElapsed() - Interval * 1000000LL)) / 1e6; }

private:
    static constexpr int Interval = 10;
    QTimer Timer_;
    QElapsedTimer Clock_;
    qint64 MaxLateNs_ = 0;
};

// Shows nothing and is never interrupted; passes the message loop between layers as the
// program's progress panel does.
class TEventPassProgress : public TSilentCompareProgress {
public:
    // Passing the message loop between layers is what lets the stall meter and any pending events
    // run during a compare.
    void ProcessMessages() override { QCoreApplication::processEvents(); }
};

// Takes "--name" out of args.
bool TakeFlag(QStringList& args, const QString& name) { return args.removeAll(name) > 0; }

// ROLES such as "CON=6,PLY1=5,ME1=8": role names and GDSII layer numbers.
bool ParseRoles(const QString& text, TWireRoles& roles)
{
    // Empty items, as from a trailing comma, are skipped; an empty text therefore parses as no
    // roles, which BenchTrace rejects before calling this.
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pair = item.split(QLatin1Char('='));
        bool ok = false;
        // An item without exactly one '=', or whose layer is not a number, gives -1; that, like a
        // layer that has no slot, refuses the whole text.
        const int layer = pair.size() == 2 ? pair[1].toInt(&ok) : -1;
        const int slot = ok ? LayerNumberToSlot(layer) : -1;
        if (slot < 0)
            return false;
        // Roles hold slot + 1, so 0 means no layer; BenchTrace's ME1 check relies on this.
        const int16_t index = static_cast<int16_t>(slot + 1);
        // Names are trimmed and upper-cased, so "me1" and " ME1" match. A later item for the same
        // role overwrites an earlier one.
        const QString name = pair[0].trimmed().toUpper();
        if (name == QLatin1String("HR"))
            roles.HighResiLayerIndex = index;
        else if (name == QLatin1String("CON"))
            roles.ViaLayerIndex[0] = index;
        else if (name.size() == 4 && name.startsWith(QLatin1String("PLY")) && name[3] >= QLatin1Char('1') && name[3] <= QLatin1Char('2'))
            roles.PolyLayerIndex[static_cast<size_t>(name[3].digitValue() - 1)] = index;
        else if (name.size() == 3 && name.startsWith(QLatin1String("ME")) && name[2] >= QLatin1Char('1') && name[2] <= QLatin1Char('5'))
            roles.MetalLayerIndex[static_cast<size_t>(name[2].digitValue() - 1)] = index;
        else if (name.size() == 4 && name.startsWith(QLatin1String("VIA")) && name[3] >= QLatin1Char('1') && name[3] <= QLatin1Char('4'))
            roles.ViaLayerIndex[static_cast<size_t>(name[3].digitValue())] = index;
        else
            return false;
    }
    return true;
}

// One line per reported difference, window by window, layer by layer, in list order: window,
// layer number, position, point count, a hash of the points in their order and one of the outline
// whatever its first point and direction, so that two runs can be compared polygon by polygon.
bool WriteComparePolygons(const QString& path, const std::array<TCompareResultLists, 2>& results)
{
    // The file is truncated or created; a file that cannot be opened returns false, and the caller
    // reports it.
    std::FILE* out = std::fopen(qPrintable(path), "w");
    if (out == nullptr)
        return false;
    // The hash folds the X and then the Y bit pattern of each point in turn by xor and multiply,
    // so the same points in another order give another value.
    const auto hash = [](std::span<const TPoint> points) {
        uint64_t h = 0xCBF29CE484222325ull;
        for (TPoint p : points)
            for (const int32_t v : {p.X, p.Y})
                h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
        return h;
    };
    for (int w = 0; w < 2; ++w)
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            const std::vector<TCompareElement>& list = results[static_cast<size_t>(w)].CompareElements[static_cast<size_t>(slot)];
            for (size_t i = 0; i < list.size(); ++i) {
                std::vector<TPoint> ring(list[i].XY.begin(), list[i].XY.end());
                // A closed ring repeats its first point at its end. Dropping that point lets
                // rotations of one outline become the same cyclic sequence.
                if (ring.size() > 1 && ring.front() == ring.back())
                    ring.pop_back();
                // Started at each place of the smallest point, in either direction.
                uint64_t canonical = ~0ull;
                if (!ring.empty()) {
                    const auto less = [](TPoint a, TPoint b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; };
                    const TPoint smallest = *std::min_element(ring.begin(), ring.end(), less);
                    std::vector<TPoint> run(ring.size());
                    const size_t n = ring.size();
                    // Every place where the smallest point occurs is tried, in both directions,
                    // and the least hash is kept. A square listed from any corner, or in reverse,
                    // therefore gives one value.
                    for (size_t start = 0; start < n; ++start) {
                        if (ring[start] != smallest)
                            continue;
                        for (const bool forward : {true, false}) {
                            for (size_t k = 0; k < n; ++k)
                                run[k] = ring[forward ? (start + k) % n : (start + n - k) % n];
                            canonical = std::min(canonical, hash(run));
                        }
                    }
                }
                // The columns are window, layer number (slot + 1), index in the list, point count,
                // ordered hash and canonical hash.
                std::fprintf(out, "%d %d %zu %d %016llx %016llx\n", w, slot + 1, i, list[i].Peaks,
                             static_cast<unsigned long long>(hash(list[i].XY)), static_cast<unsigned long long>(canonical));
            }
        }
    // The result of fclose is the success value, so a write error that surfaces only at close also
    // fails the command.
    return std::fclose(out) == 0;
}

} // namespace

int PrintRefusal(const QString& message)
{
    // Like Fail, this flushes stdout first and returns 1; only the prefix differs, so scripts can
    // tell a budget refusal from an error.
    std::fflush(stdout);
    std::fprintf(stderr, "refused: %s\n", qPrintable(message));
    return 1;
}

int BenchCompare(const QStringList& arguments)
{
    // The arguments are copied, because the options are taken out of the list before the operands
    // are read by index.
    QStringList args = arguments;
    QString modeText = QStringLiteral("2"), threadsText, snapText, polygonsPath;
    const bool stall = TakeFlag(args, QStringLiteral("--stall"));
    if (!TakeOption(args, QStringLiteral("--mode"), modeText) || !TakeOption(args, QStringLiteral("--threads"), threadsText)
        || !TakeOption(args, QStringLiteral("--snap-grid"), snapText) || !TakeOption(args, QStringLiteral("--polygons"), polygonsPath))
        return Usage(CompareUsage);
    bool modeOk = false, snapOk = true;
    const int mode = modeText.toInt(&modeOk);
    // Without --snap-grid, the snap grid is the one a freshly made main-form data object starts
    // with.
    const double snapGrid = snapText.isEmpty() ? std::make_unique<TMainFormData>()->SnapGrid : snapText.toDouble(&snapOk);
    // The command takes two files and at most two structure names. !(snapGrid > 0.0) also rejects
    // a value that is not a number.
    if (args.size() < 2 || args.size() > 4 || !modeOk || mode < 0 || mode > 2 || !snapOk || !(snapGrid > 0.0)
        || !ApplyThreads(threadsText))
        return Usage(CompareUsage);

    auto data = std::make_unique<std::array<TGDS2Stream, 2>>();
    std::array<TGDS2Stream, 2>& streams = *data;
    double loadMs = 0;
    for (int k = 0; k < 2; ++k) {
        double readMs = 0, totalMs = 0;
        if (!LoadLayout(args[k], streams[static_cast<size_t>(k)], readMs, totalMs))
            return 1;
        loadMs += totalMs;
    }
    std::printf("load_ms %.1f\n", loadMs);
    // Layouts with different database units are refused before any structure is chosen; the area
    // threshold below uses the unit of file 0 alone.
    if (streams[0].GDSHeader.UnitSecond != streams[1].GDSHeader.UnitSecond)
        return Fail(QStringLiteral("different database units: %1 m and %2 m")
                        .arg(streams[0].GDSHeader.UnitSecond, 0, 'g', 15)
                        .arg(streams[1].GDSHeader.UnitSecond, 0, 'g', 15));
    std::array<int32_t, 2> structures{};
    for (int k = 0; k < 2; ++k)
        if ((structures[static_cast<size_t>(k)] = ChooseStructure(streams[static_cast<size_t>(k)], args.value(2 + k))) < 0)
            return 1;

    std::optional<TStallMeter> meter;
    // The meter starts before the counting, so its lateness covers counting, flattening and the
    // compare.
    if (stall)
        meter.emplace();
    // Counted first, as the program does.
    std::array<TFlattenLayerCounts, 2> counts;
    for (int k = 0; k < 2; ++k)
        counts[static_cast<size_t>(k)] = CountFlattenedLayers(streams[static_cast<size_t>(k)], structures[static_cast<size_t>(k)]);
    TLayerTable layers;
    SetStartupLayerValues(layers);
    std::array<bool, LayerSlotCount> compared{};
    // A layer is in use when either file has shapes on it. It is compared only when it is in use
    // and its table entry enables comparing.
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        layers[static_cast<size_t>(slot)].DataUsing = counts[0].Shapes[static_cast<size_t>(slot)] > 0 || counts[1].Shapes[static_cast<size_t>(slot)] > 0;
        compared[static_cast<size_t>(slot)] = layers[static_cast<size_t>(slot)].DataUsing && layers[static_cast<size_t>(slot)].CompareEnable;
    }
    const uint64_t workingBytes = CompareWorkingBytes(counts, compared);
    // The need is both flattenings' counted bytes plus the compare's working bytes, each summed by
    // AddBytes; the shape and instance totals are added by SaturatingAdd.
    const TAnalysisMemory memory{QStringLiteral("compare"), {}, SaturatingAdd(counts[0].Total.Shapes, counts[1].Total.Shapes),
                                 SaturatingAdd(counts[0].Total.Instances, counts[1].Total.Instances),
                                 AddBytes(AddBytes(counts[0].Total.NeedBytes(), counts[1].Total.NeedBytes()), workingBytes), AnalysisMemoryBudget()};
    if (!Admit(memory))
        return 1;
    QElapsedTimer timer;
    timer.start();
    std::array<TFlatternLists, 2> flat;
    TCompareRequest request;
    bool flattened = false;
    TCompareOutcome outcome = TCompareOutcome::NotRun;
    std::vector<TLayerCompareFigures> figures;
    auto results = std::make_unique<std::array<TCompareResultLists, 2>>();
    double compareMs = 0;
    const int ended = RunAnalysis(memory, [&] {
        // Each flattening may use the budget less the other file's counted flattening and the
        // compare's working bytes. If either flattening fails, the lambda returns with flattened
        // still false.
        if (!Flatten(streams[1], structures[1], memory.AvailableBytes - counts[0].Total.NeedBytes() - workingBytes, memory.Analysis, flat[1])
            || !Flatten(streams[0], structures[0], memory.AvailableBytes - counts[1].Total.NeedBytes() - workingBytes, memory.Analysis, flat[0]))
            return;
        flattened = true;
        std::printf("flatten_ms %.1f\n", Milliseconds(timer));
        // The compare is given whatever the budget holds beyond the counted need.
        request.SpareBytes = memory.AvailableBytes - memory.NeedBytes;
        for (int k = 0; k < 2; ++k) {
            const TSTRUCTURE& s = streams[static_cast<size_t>(k)].Structures[static_cast<size_t>(structures[static_cast<size_t>(k)])];
            request.StructureMin[static_cast<size_t>(k)] = s.PointMin;
            request.StructureMax[static_cast<size_t>(k)] = s.PointMax;
        }
        request.Mode = mode;
        request.AreaThreshold = CompareAreaThreshold(snapGrid, streams[0].GDSHeader.UnitSecond);
        // Each window's layer elements are built on request from that window's stream, structure
        // and flattening, one slot at a time.
        request.Source = [&](int window, int slot, TCompareLayerElementList& elements) {
            LayerCompareInit(streams[static_cast<size_t>(window)], structures[static_cast<size_t>(window)], flat[static_cast<size_t>(window)], slot, elements);
        };
        TEventPassProgress progress;
        // The timer restarts, so compare_ms leaves out the flattening that flatten_ms already
        // reported.
        timer.restart();
        outcome = CompareLayers(request, layers, progress, (*results)[0], (*results)[1], &figures);
        compareMs = Milliseconds(timer);
    });
    // A nonzero value is the status after the refusal or failure has been printed.
    if (ended != 0)
        return ended;
    // The analysis ended normally but a flattening failed; Flatten has already printed why.
    if (!flattened)
        return 1;
    // The stall figure is read before any printing, so the output work is not counted as lateness.
    const double stallMs = meter ? meter->MaxLateMs() : 0.0;
    // The compare did not run because a structure is below 10 database units on an axis.
    if (outcome == TCompareOutcome::NotRun)
        return Fail(QStringLiteral("a structure is smaller than 10 database units on an axis"));
    for (const TLayerCompareFigures& f : figures)
        std::printf("layer %d unpaired0 %lld unpaired1 %lld diff0 %d diff1 %d area0 %lld area1 %lld boolean %d boolean_held_mb %.1f\n", f.Slot + 1,
                    static_cast<long long>(f.Unpaired0), static_cast<long long>(f.Unpaired1), f.Diff0, f.Diff1,
                    static_cast<long long>(f.Area0), static_cast<long long>(f.Area1), f.Boolean ? 1 : 0,
                    static_cast<double>(f.BooleanHeldBytes) / (1024.0 * 1024.0));
    std::printf("compare_ms %.1f\n", compareMs);
    if (!polygonsPath.isEmpty() && !WriteComparePolygons(polygonsPath, *results))
        return Fail(QStringLiteral("cannot write %1").arg(polygonsPath));
    if (meter)
        std::printf("stall_ms %.1f\n", stallMs);
    // The resident peak and the virtual peak of the whole process are printed last, covering
    // loading as well as the compare.
    std::printf("peak_kb %ld\n", PeakResidentKb());
    std::printf("peak_virtual_kb %llu\n", static_cast<unsigned long long>(ProcessStatusBytes("VmPeak") / 1024));
    return 0;
}

bool BenchSimpleCompare(const TGDS2Stream& stream, int32_t structure, const QString& otherFile, TLayerTable& layers,
                        std::array<TCompareResultLists, 2>& results)
{
    // The second layout is loaded into its own stream; its largest structure is compared with the
    // given one, and mode 0 is used.
    auto other = std::make_unique<TGDS2Stream>();
    double readMs = 0, totalMs = 0;
    if (!LoadLayout(otherFile, *other, readMs, totalMs))
        return false;
    const std::array<const TGDS2Stream*, 2> streams{&stream, other.get()};
    const std::array<int32_t, 2> structures{structure, LargestStructure(*other)};
    if (structures[1] < 0) {
        Fail(QStringLiteral("%1 holds no structure").arg(otherFile));
        return false;
    }
    std::array<TFlatternLists, 2> flat;
    TCompareRequest request;
    for (size_t k = 0; k < 2; ++k) {
        // No counting or admission comes first here: each flattening may use the full analysis
        // budget.
        if (!Flatten(*streams[k], structures[k], AnalysisMemoryBudget(), QStringLiteral("compare"), flat[k]))
            return false;
        const TSTRUCTURE& s = streams[k]->Structures[static_cast<size_t>(structures[k])];
        request.StructureMin[k] = s.PointMin;
        request.StructureMax[k] = s.PointMax;
        const TFlattenLayerCounts counts = CountFlattenedLayers(*streams[k], structures[k]);
        for (int slot = 0; slot < LayerSlotCount; ++slot)
            layers[static_cast<size_t>(slot)].DataUsing = layers[static_cast<size_t>(slot)].DataUsing || counts.Shapes[static_cast<size_t>(slot)] > 0;
    }
    request.Mode = 0;
    request.Source = [&](int window, int slot, TCompareLayerElementList& elements) {
        LayerCompareInit(*streams[static_cast<size_t>(window)], structures[static_cast<size_t>(window)], flat[static_cast<size_t>(window)], slot, elements);
    };
    TEventPassProgress progress;
    // Only a compare that reaches Done succeeds; any other outcome prints an error and returns
    // false.
    if (CompareLayers(request, layers, progress, results[0], results[1]) != TCompareOutcome::Done) {
        Fail(QStringLiteral("the compare did not run"));
        return false;
    }
    return true;
}

int BenchTrace(const QStringList& arguments)
{
    QStringList args = arguments;
    // The limit defaults to 2000, the same as a trace setting's default distance.
    QString rolesText, limitText = QStringLiteral("2000"), threadsText;
    const bool stall = TakeFlag(args, QStringLiteral("--stall"));
    if (!TakeOption(args, QStringLiteral("--roles"), rolesText) || !TakeOption(args, QStringLiteral("--limit"), limitText)
        || !TakeOption(args, QStringLiteral("--threads"), threadsText))
        return Usage(TraceUsage);
    bool xOk = false, yOk = false, limitOk = false;
    // A missing operand reads as empty, and its failed conversion leaves the flag false, which
    // leads to the usage line.
    const int32_t x = args.value(1).toInt(&xOk);
    const int32_t y = args.value(2).toInt(&yOk);
    const int32_t limit = limitText.toInt(&limitOk);
    TWireRoles roles;
    // The command takes the file, X, Y and an optional structure name; --roles is required.
    if (args.size() < 3 || args.size() > 4 || !xOk || !yOk || !limitOk || rolesText.isEmpty() || !ApplyThreads(threadsText))
        return Usage(TraceUsage);
    if (!ParseRoles(rolesText, roles))
        return Fail(QStringLiteral("roles must be NAME=LAYER pairs of HR, PLY1, PLY2, ME1..ME5, CON, VIA1..VIA4 and layers 0..256"));
    // The trace starts from metal, so it needs a layer with the ME1 role.
    if (roles.MetalLayerIndex[0] == 0)
        return Fail(QStringLiteral("no layer has the ME1 role"));

    auto stream = std::make_unique<TGDS2Stream>();
    double readMs = 0, loadMs = 0;
    if (!LoadLayout(args[0], *stream, readMs, loadMs))
        return 1;
    SearchViaHole(*stream, roles);
    std::printf("load_ms %.1f\n", loadMs);
    const int32_t structure = ChooseStructure(*stream, args.value(3));
    if (structure < 0)
        return 1;

    // Set-up and trace off the interface thread, as the program runs them.
    std::optional<TStallMeter> meter;
    if (stall)
        meter.emplace();
    // Counted first, as the program does.
    const TFlattenLayerCounts counts = CountFlattenedLayers(*stream, structure);
    // The set-up's bytes are estimated from the per-layer counts before anything is flattened, and
    // are added to the flattening's need for the admission.
    const uint64_t setUpBytes = WireTraceSetUpBytes(roles, counts);
    const TSTRUCTURE& s = stream->Structures[static_cast<size_t>(structure)];
    // This memory is not const: the set-up may raise NeedBytes once it has counted its indexes
    // from the element boxes, and counted_mb prints that final figure.
    TAnalysisMemory memory{QStringLiteral("wire trace set-up"), s.StructureName, counts.Total.Shapes, counts.Total.Instances,
                           AddBytes(counts.Total.NeedBytes(), setUpBytes), AnalysisMemoryBudget()};
    if (!Admit(memory))
        return 1;
    // What the flattening and the set-up hold once made, and at their peak, beside what was
    // resident before.
    ResetResidentPeak();
    const long residentBefore = ResidentKb();
    QElapsedTimer timer;
    timer.start();
    auto lists = std::make_unique<TWireTraceLists>();
    bool built = false, flattened = false;
    const int ended = RunAnalysis(memory, [&] {
        // The flattening lives only inside the lambda, so setup_held_mb below is measured after it
        // has been freed, while the lists remain.
        TFlatternLists flat;
        // The flattening may use the budget less the set-up's estimate.
        if (!Flatten(*stream, structure, memory.AvailableBytes - setUpBytes, memory.Analysis, flat))
            return;
        flattened = true;
        // The flattening's counted bytes are what the set-up holds beside itself throughout.
        TWireTraceBudget budget{memory, counts.Total.NeedBytes()};
        RunWhileHandlingEvents([&] {
            built = BuildWireTraceLists(*lists, roles, s.PointMin, s.PointMax, 0xFFFFFF, WireShapesFromFlattern(*stream, structure, flat),
                                        &budget);
        });
    });
    if (ended != 0)
        return ended;
    if (!flattened)
        return 1;
    // After a successful flattening, the set-up returns false only for a structure box with no
    // width or no height.
    if (!built)
        return Fail(QStringLiteral("the structure has no width or no height"));
    std::printf("setup_ms %.1f\n", Milliseconds(timer));
    std::printf("counted_mb %.1f\n", static_cast<double>(memory.NeedBytes) / (1024.0 * 1024.0));
    // Held is what is still resident after the set-up; peak is the highest point reached during
    // flattening and set-up, both above the resident size before.
    std::printf("setup_held_mb %.1f\n", static_cast<double>(ResidentKb() - residentBefore) / 1024.0);
    std::printf("setup_peak_mb %.1f\n", static_cast<double>(ResidentPeakKb() - residentBefore) / 1024.0);

    TWireTraceSettings settings;
    settings.Roles = roles;
    // Every slot is visible, so any metal element holding the point can start the trace.
    settings.Visible.fill(true);
    settings.TraceLimitDistance = limit;
    settings.TextColor = 0xFFFFFF;
    timer.restart();
    TWireTraceOutcome outcome;
    // The click starts a trace (erase is false) in 0x0000FF; the lists were built with 0xFFFFFF as
    // the text colour.
    RunWhileHandlingEvents([&] { outcome = WireTraceStart(*lists, settings, {x, y}, false, 0x0000FF); });
    const double traceMs = Milliseconds(timer);
    const double stallMs = meter ? meter->MaxLateMs() : 0.0;
    // Trace and stall timings are taken before this check, but are printed only when a metal
    // element was hit.
    if (!outcome.Hit)
        return Fail(QStringLiteral("no visible metal element holds the point %1 %2").arg(x).arg(y));
    // The figures are counted from the marks that this trace left on the lists.
    const TWireTraceFigures traced = CountTrace(*lists, outcome.StartRole, outcome.StartIndex);
    std::printf("trace_ms %.1f\n", traceMs);
    if (meter)
        std::printf("stall_ms %.1f\n", stallMs);
    std::printf("waves %d\n", outcome.Waves);
    std::printf("limit_reached %d\n", outcome.LimitReached ? 1 : 0);
    std::printf("traced %lld\n", static_cast<long long>(traced.Traced));
    std::printf("cuts %lld\n", static_cast<long long>(traced.Cuts));
    std::printf("area %.1f\n", traced.Area);
    // Only roles that were given are printed. Poly and Metal figures are indexed by role number,
    // one above the role arrays' indexes.
    for (int k = 1; k <= 2; ++k)
        if (roles.PolyLayerIndex[static_cast<size_t>(k - 1)])
            std::printf("PLY%d %lld\n", k, static_cast<long long>(traced.Poly[static_cast<size_t>(k)]));
    for (int k = 1; k <= 5; ++k)
        if (roles.MetalLayerIndex[static_cast<size_t>(k - 1)])
            std::printf("ME%d %lld\n", k, static_cast<long long>(traced.Metal[static_cast<size_t>(k)]));
    for (int k = 0; k <= 4; ++k)
        if (roles.ViaLayerIndex[static_cast<size_t>(k)])
            std::printf("%s %lld\n", k == 0 ? "CON" : qPrintable(QStringLiteral("VIA%1").arg(k)), static_cast<long long>(traced.Via[static_cast<size_t>(k)]));

    timer.restart();
    // The flood fill reads the same lists without a wave limit and without marking them; its
    // figures can be set beside the wave trace's, which may stop at the limit.
    const TWireTraceFigures flood = FloodFillTrace(*lists, settings, outcome.StartRole, outcome.StartIndex);
    std::printf("flood_ms %.1f\n", Milliseconds(timer));
    std::printf("flood_traced %lld\n", static_cast<long long>(flood.Traced));
    std::printf("flood_cuts %lld\n", static_cast<long long>(flood.Cuts));
    std::printf("flood_area %.1f\n", flood.Area);
    std::printf("flood_depth %d\n", flood.Depth);
    // The process's resident peak is printed last, after the set-up, the trace and the flood fill
    // have all run.
    std::printf("peak_kb %ld\n", PeakResidentKb());
    return 0;
}
