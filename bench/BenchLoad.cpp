/*
 * Reads layout files for the load and dump verbs and provides the memory figures other verbs
 * print. LoadLayout reads a file and runs the post-load passes with default settings, timing the
 * read on its own and then the whole load; LoadBenchStructure builds on it to pick a structure by
 * name or by size. BenchLoad prints timings and counts, while BenchDump prints the header and one
 * tab-separated line per structure. The memory helpers report the process's own resident figures
 * in kilobytes.
 */
#include "bench/BenchCommands.h"

#include "common/SystemMemory.h"
#include "layoutdb/GDSReader.h"
#include "layoutdb/MainFormData.h"
#include "layoutdb/PostLoad.h"
#include "layoutdb/StructurePasses.h"

#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>

long PeakResidentKb()
{
    // The struct is zero-initialised, so if getrusage fails the result is 0 rather than garbage.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Converts the status bytes to kilobytes, e.g. 2,097,152 bytes gives 2048.
long ResidentKb() { return static_cast<long>(ProcessStatusBytes("VmRSS") / 1024); }

// This is the high-water mark that ResetResidentPeak can set back, unlike the value from
// getrusage.
long ResidentPeakKb() { return static_cast<long>(ProcessStatusBytes("VmHWM") / 1024); }

void ResetResidentPeak()
{
    // Writing 5 to clear_refs sets the peak back to the resident memory of now.
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Reads FILE and runs the post-load passes with the start-up settings; prints the error and
// returns false for a refused file.
bool LoadLayout(const QString& file, TGDS2Stream& stream, double& readMs, double& totalMs)
{
    // A fresh settings object supplies the start-up address-index limit and display font to the
    // passes.
    const TMainFormData settings;
    QElapsedTimer timer;
    timer.start();
    const TGDSReadResult result = ReadGDSFile(file, stream);
    // readMs covers only the read; totalMs uses the same running timer, so it includes the read.
    readMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (result.Status != TGDSReadStatus::Ok) {
        const QString message = result.Message.isEmpty() ? QStringLiteral("cannot read %1").arg(file) : result.Message;
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
        return false;
    }
    RunPostLoadPasses(stream, settings.ElementCountLimitToMakeAddressIndex, settings.DisplayFontName, settings.DisplayFontSize);
    totalMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return true;
}

int32_t LoadBenchStructure(const QStringList& args, TGDS2Stream& stream)
{
    double readMs = 0, loadMs = 0;
    if (!LoadLayout(args[0], stream, readMs, loadMs))
        return -1;
    // An empty STRUCTURE argument counts as absent, and the largest structure is chosen instead.
    const int32_t structure = args.size() > 1 && !args[1].isEmpty() ? StructureNameToIndex(stream, args[1]) : LargestStructure(stream);
    // With no name given, this is reached only for a file without structures, and the name printed
    // is then empty.
    if (structure < 0)
        std::fprintf(stderr, "error: no structure %s\n", qPrintable(args.value(1)));
    return structure;
}

namespace {

int64_t ShapeCount(const TGDS2Stream& stream)
{
    int64_t shapes = 0;
    // The sum is kept in 64 bits so that many large per-structure counts cannot overflow.
    for (const TSTRUCTURE& s : stream.Structures)
        shapes += s.ShapesCount;
    return shapes;
}

// The FILE argument of a command read and completed: 0, or the exit code when it was not.
int LoadFileArgument(const char* command, const QStringList& args, TGDS2Stream& stream, double& readMs, double& totalMs)
{
    // Exactly one FILE argument is accepted; anything else prints the usage and exits with 2.
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quillane_bench %s FILE\n", command);
        return 2;
    }
    return LoadLayout(args[0], stream, readMs, totalMs) ? 0 : 1;
}

} // namespace

int BenchLoad(const QStringList& args)
{
    TGDS2Stream stream;
    double readMs = 0, totalMs = 0;
    if (const int refused = LoadFileArgument("load", args, stream, readMs, totalMs))
        return refused;
    std::printf("read_ms %.1f\n", readMs);
    std::printf("total_ms %.1f\n", totalMs);
    std::printf("structures %d\n", stream.StructureCount);
    std::printf("shapes %lld\n", static_cast<long long>(ShapeCount(stream)));
    std::printf("peak_kb %ld\n", PeakResidentKb());
    return 0;
}

int BenchDump(const QStringList& args)
{
    TGDS2Stream stream;
    double readMs = 0, totalMs = 0;
    if (const int refused = LoadFileArgument("dump", args, stream, readMs, totalMs))
        return refused;
    const THEADER& h = stream.GDSHeader;
    // The header line starts with '#', and %.15g keeps both units at full precision.
    std::printf("# version=%s libname=%s unit_first=%.15g unit_second=%.15g structures=%d\n", qPrintable(h.Version),
                qPrintable(h.LIBNAME), h.UnitFirst, h.UnitSecond, stream.StructureCount);
    for (int i = 0; i < stream.StructureCount; ++i) {
        const TSTRUCTURE& s = stream.Structures[static_cast<size_t>(i)];
        QString fields = StructureDumpFields(s);
        // Spaces become tabs so each dump field is its own tab-separated column, like the fields
        // before it.
        fields.replace(QLatin1Char(' '), QLatin1Char('\t'));
        std::printf("%d\t%s\tshapes=%d\tsrefs=%d\ttexts=%d\tbox=%d,%d,%d,%d\t%s\n", i, qPrintable(s.StructureName),
                    s.ShapesCount, s.SrefCount, s.TextCount, s.PointMin.X, s.PointMin.Y, s.PointMax.X, s.PointMax.Y, qPrintable(fields));
    }
    return 0;
}
