// quillane_bench boolean-check: the Boolean stage of the layer compare against one Boolean of each
// whole layer, on random layers of the kinds the tests use, for as many seeds as asked.
#include "bench/BenchCommands.h"

#include "checks/BooleanChecks.h"
#include "common/ParallelFor.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The --threads pair may sit anywhere in the arguments because it is taken out before the three
// positional arguments are read.
constexpr const char* Usage = "boolean-check KIND FIRST COUNT [--threads N]   (KIND: a kind, axis-parallel, 45-degree or all)";

// An unknown name matches no kind and returns an empty list, which the caller reports as a usage
// error; "45-degree" picks exact kinds that are not axis-parallel.
std::vector<const TCheckKind*> KindsNamed(const std::string& name)
{
    std::vector<const TCheckKind*> kinds;
    for (const TCheckKind& kind : CheckKinds())
        if (name == kind.Name || name == "all" || (name == "axis-parallel" && kind.AxisParallel)
            || (name == "45-degree" && !kind.AxisParallel && kind.Exact))
            kinds.push_back(&kind);
    return kinds;
}

} // namespace

int BenchBooleanCheck(const QStringList& arguments)
{
    QStringList args = arguments;
    // hardware_concurrency may report 0, so the default is held to at least one worker.
    int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    if (const auto at = args.indexOf(QStringLiteral("--threads")); at >= 0) {
        bool ok = false;
        // A --threads with no value after it leaves ok false, which makes it a usage error.
        threads = at + 1 < args.size() ? args[at + 1].toInt(&ok) : 0;
        if (!ok || threads < 1) {
            std::fprintf(stderr, "usage: quillane_bench %s\n", Usage);
            return 2;
        }
        args.remove(at, 2);
    }
    bool okFirst = false, okCount = false;
    // FIRST and COUNT are parsed only when exactly three arguments remain; otherwise the ok flags
    // stay false and the usage is printed.
    const qulonglong first = args.size() == 3 ? args[1].toULongLong(&okFirst) : 0;
    const qulonglong count = args.size() == 3 ? args[2].toULongLong(&okCount) : 0;
    const std::vector<const TCheckKind*> kinds = args.size() == 3 ? KindsNamed(args[0].toStdString()) : std::vector<const TCheckKind*>{};
    if (!okFirst || !okCount || kinds.empty()) {
        std::fprintf(stderr, "usage: quillane_bench %s\n", Usage);
        return 2;
    }
    // The cases run side by side, each on one thread.
    SetParallelForSerial(true);
    // Each worker takes job numbers from next, so each job runs once; mismatches is summed across
    // all workers.
    std::atomic<uint64_t> next{0}, mismatches{0};
    std::mutex printing;
    const uint64_t total = count * kinds.size();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // Workers keep drawing jobs until the counter passes total. With 2 kinds and COUNT 3,
            // total is 6.
            for (uint64_t job = next++; job < total; job = next++) {
                // Consecutive jobs share one seed over all kinds: with 2 kinds and FIRST 10, job 5
                // is kind 1 with seed 12.
                const TCheckKind& kind = *kinds[job % kinds.size()];
                const uint64_t seed = first + job / kinds.size();
                const TCheckLayer layer = kind.Make(seed);
                for (const uint64_t tileWork : CheckTileWorks()) {
                    if (CheckLayer(layer, tileWork, kind.Exact).empty())
                        continue;
                    ++mismatches;
                    // The shrink keeps the tile work that failed, so the layer it prints still
                    // fails on that tile size.
                    const TCheckLayer smallest = ShrinkFailing(layer, [&](const TCheckLayer& l) { return !CheckLayer(l, tileWork, kind.Exact).empty(); });
                    // The lock keeps reports from different workers from interleaving, and the
                    // flush shows each report at once.
                    const std::lock_guard<std::mutex> guard(printing);
                    std::printf("mismatch kind %s seed %llu tile_work %llu\n%s%s", kind.Name, static_cast<unsigned long long>(seed),
                                static_cast<unsigned long long>(tileWork), DescribeLayer(smallest).c_str(),
                                CheckLayer(smallest, tileWork, kind.Exact).c_str());
                    std::fflush(stdout);
                    // Stopping at the first failing tile work counts a layer as at most one
                    // mismatch.
                    break;
                }
            }
        });
    for (std::thread& w : workers)
        w.join();
    // The serial setting is restored only after every worker has joined.
    SetParallelForSerial(false);
    std::printf("cases %llu\n", static_cast<unsigned long long>(total));
    std::printf("tile_sizes %zu\n", CheckTileWorks().size());
    std::printf("mismatches %llu\n", static_cast<unsigned long long>(mismatches.load()));
    // The exit status stays 0 even when there are mismatches; the count is in the output.
    return 0;
}
