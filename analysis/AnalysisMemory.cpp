/*
 * Works out how much memory an analysis may take and turns memory figures into the user's refusal
 * and failure texts. AnalysisMemoryBudget() takes the available memory from a live
 * TAvailableMemoryOverride, else MemAvailable in /proc/meminfo, else free pages from sysconf. It
 * then caps half of that by what an RLIMIT_AS limit leaves beside VmSize, less an eighth.
 * RunWithinMemory runs an analysis inside RunUnlessOutOfMemory and catches TAnalysisMemoryRefused
 * (a std::bad_alloc) first, so a refusal reports its own figures and any other out-of-memory
 * reports `memory`'s FailureText.
 */
#include "analysis/AnalysisMemory.h"

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace {

constexpr double Megabyte = 1024.0 * 1024.0;

// The available memory a TAvailableMemoryOverride gives; 0: the system's.
std::atomic<uint64_t> GivenAvailableBytes{0};

// Need rounds up and the available figure rounds down: 1.5 MB needed against 1.9 MB available
// reads 2 against 1. So whenever NeedBytes exceeds AvailableBytes, the text shows a larger need
// too.
qulonglong MegabytesUp(uint64_t bytes) { return static_cast<qulonglong>(std::ceil(static_cast<double>(bytes) / Megabyte)); }
qulonglong MegabytesDown(uint64_t bytes) { return static_cast<qulonglong>(static_cast<double>(bytes) / Megabyte); }

// A "Name: value kB" line of a /proc file, in bytes; 0 when it is not there.
uint64_t ProcKilobytes(const QString& file, const QByteArray& name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Read whole: a /proc file reports no size, so it seems to end before it is read.
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(name)) {
            bool ok = false;
            // The value is the first space-separated word after the name: "MemAvailable:   123456
            // kB" trims to "123456 kB", giving 123456 * 1024 = 126418944 bytes; an unparsable
            // value gives 0, read by callers as absent.
            const qulonglong kb = line.mid(name.size()).trimmed().split(' ').value(0).toULongLong(&ok);
            return ok ? static_cast<uint64_t>(kb) * 1024 : 0;
        }
    }
    return 0;
}

QString WhatAndWhere(const TAnalysisMemory& m)
{
    return m.Structure.isEmpty() ? m.Analysis : QStringLiteral("%1 of structure %2").arg(m.Analysis, m.Structure);
}

} // namespace

uint64_t AddBytes(uint64_t a, uint64_t b)
{
    // a > max - b exactly when a + b would wrap; max - b cannot underflow since b is at most max.
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

uint64_t TimesBytes(int64_t n, uint64_t size)
{
    // A negative count counts as zero, and a size of 0 skips the division test, where the product
    // is 0 anyway.
    const auto u = static_cast<uint64_t>(std::max<int64_t>(n, 0));
    return size != 0 && u > std::numeric_limits<uint64_t>::max() / size ? std::numeric_limits<uint64_t>::max() : u * size;
}

QString TAnalysisMemory::RefusalText() const
{
    // The instance count is named only when some were counted.
    const QString counted = Instances > 0 ? QStringLiteral("%1 shapes in %2 placed instances").arg(Shapes).arg(Instances)
                                          : QStringLiteral("%1 shapes").arg(Shapes);
    return QStringLiteral("Not enough memory for the %1: %2 need %3 MB; %4 MB are available.")
        .arg(WhatAndWhere(*this), counted)
        .arg(MegabytesUp(NeedBytes))
        .arg(MegabytesDown(AvailableBytes));
}

QString TAnalysisMemory::FailureText() const
{
    return QStringLiteral("There was not enough memory for the %1 (%2 MB counted, %3 MB available); it was ended and nothing of it was kept.")
        .arg(WhatAndWhere(*this))
        .arg(MegabytesUp(NeedBytes))
        .arg(MegabytesDown(AvailableBytes));
}

uint64_t AnalysisMemoryBudget(uint64_t memAvailable, uint64_t addressLimit, uint64_t addressInUse)
{
    // Example: 8 GiB available gives 4 GiB; with a 6 GiB limit and 2 GiB in use, 4 GiB is left,
    // less an eighth 3.5 GiB, so the budget is 3.5 GiB. In use at or above the limit gives 0.
    uint64_t budget = memAvailable / 2;
    if (addressLimit != 0) {
        const uint64_t left = addressLimit > addressInUse ? addressLimit - addressInUse : 0;
        budget = std::min(budget, left - left / 8);
    }
    return budget;
}

// exchange installs `bytes` and returns the figure before it, which the destructor stores back, so
// nested overrides unwind in reverse order; an override of 0 means asking the system again.
TAvailableMemoryOverride::TAvailableMemoryOverride(uint64_t bytes) : Saved_(GivenAvailableBytes.exchange(bytes)) {}

TAvailableMemoryOverride::~TAvailableMemoryOverride() { GivenAvailableBytes.store(Saved_); }

uint64_t AnalysisMemoryBudget()
{
    uint64_t available = GivenAvailableBytes.load();
    if (available == 0)
        available = ProcKilobytes(QStringLiteral("/proc/meminfo"), "MemAvailable:");
    if (available == 0) {
        const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
        available = pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
    }
    rlimit limit{};
    uint64_t addressLimit = 0;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        addressLimit = std::max<uint64_t>(static_cast<uint64_t>(limit.rlim_cur), 1);
    // VmSize is read only under a limit; if it cannot be read, 0 counts the whole limit as left.
    const uint64_t inUse = addressLimit != 0 ? ProcKilobytes(QStringLiteral("/proc/self/status"), "VmSize:") : 0;
    return AnalysisMemoryBudget(available, addressLimit, inUse);
}

bool RunUnlessOutOfMemory(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    } catch (const std::system_error& e) {
        // A thread whose stack finds no room: the address space ran out as surely as for a list.
        if (e.code() != std::errc::resource_unavailable_try_again && e.code() != std::errc::not_enough_memory)
            throw;
        return false;
    }
    return true;
}

QString RunWithinMemory(const TAnalysisMemory& memory, const std::function<void()>& analysis, bool* refused)
{
    if (refused != nullptr)
        *refused = false;
    QString refusal;
    // The inner catch sees the refusal before the outer bad_alloc handler would, so `ran` stays
    // true and the refusal's own text and figures are returned instead of FailureText.
    const bool ran = RunUnlessOutOfMemory([&] {
        try {
            analysis();
        } catch (const TAnalysisMemoryRefused& r) {
            refusal = r.Memory.RefusalText();
            if (refused != nullptr)
                *refused = true;
        }
    });
    // `memory` is a reference, so FailureText uses whatever figures the analysis left in it when
    // it failed.
    return ran ? refusal : memory.FailureText();
}
