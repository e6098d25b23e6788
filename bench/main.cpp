// quillane_bench: reads and draws layouts without a window, printing timings and figures.
#include "bench/BenchCommands.h"

#include "common/SystemMemory.h"

#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {
// One verb: the word matched against the first argument, the function it runs, and its line in the
// usage list.
struct Command {
    const char* Name;
    int (*Run)(const QStringList&);
    const char* Usage;
};
// Verbs are matched exactly, in this order, and the first match runs.
const Command Commands[] = {
    {"load", BenchLoad, "load FILE"},
    {"dump", BenchDump, "dump FILE"},
    {"draw", BenchDraw, "draw FILE [STRUCTURE] [WIDTH HEIGHT] [--texts] [--png OUT]"},
    {"pan", BenchPan, "pan FILE [STRUCTURE] [WIDTH HEIGHT] [--compare OTHER]"},
    {"config", BenchConfig, "config INI [NAME=TEXT ...]"},
    {"tec", BenchTec, "tec IN.tec OUT.tec"},
    {"probe", BenchProbe, "probe FILE [STRUCTURE] [WIDTH HEIGHT] [--zoom N] [--at X Y] [--layer L] [--scan]"},
    {"flatten", BenchFlatten, "flatten FILE [STRUCTURE] [--budget-mb N] [--reference]"},
    {"cut", BenchCut, "cut FILE [STRUCTURE] [X1 Y1 X2 Y2] [--tec TEC] [--reference] [--text OUT]"},
    {"csv", BenchCsv, "csv FILE [--write OUT]"},
    {"compare", BenchCompare, "compare FILE0 FILE1 [STRUCTURE0 [STRUCTURE1]] [--mode 0|1|2] [--snap-grid UM] [--threads N] [--stall]"},
    {"trace", BenchTrace, "trace FILE X Y --roles ROLES [STRUCTURE] [--limit N] [--threads N] [--stall]"},
    {"boolean-check", BenchBooleanCheck, "boolean-check KIND FIRST COUNT [--threads N]"},
    {"cycles", BenchCycles, "cycles trace FILE X Y [X Y ...] | cycles compare|open FILE0 FILE1 [--mode 0|1|2], each [--cycles N]"},
};
}

int main(int argc, char** argv)
{
    // The allocator set up as the program sets it up (app/main.cpp).
    SetUpAllocator();
    // Qt is given the offscreen platform unless the environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt warns on standard error, which is reserved for our error line.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The folder is /tmp/runtime-<uid>, created with mode 0700. A failing mkdir, for example
        // when the folder already exists, is not checked.
        const QByteArray dir = "/tmp/runtime-" + QByteArray::number(static_cast<qulonglong>(getuid()));
        ::mkdir(dir.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    // Widgets, for the verb that runs the main window's commands.
    QApplication app(argc, argv);
    // Drops the program's own name.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty()) {
        // Removes the verb, so the command sees only the words after it.
        const QString name = args.takeFirst();
        for (const Command& c : Commands) {
            if (name == QLatin1String(c.Name)) {
                // An exception from a command becomes one error line and exit code 1.
                try {
                    return c.Run(args);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "error: %s\n", e.what());
                    return 1;
                }
            }
        }
    }
    // With no verb or an unknown one, every usage line is printed and the exit code is 2.
    std::fprintf(stderr, "usage:\n");
    for (const Command& c : Commands)
        std::fprintf(stderr, "  quillane_bench %s\n", c.Usage);
    return 2;
}
