// quillane_bench cycles: the analyses run again and again through the main window's own
// commands, as a user runs them for an hour, with the resident memory after each release.
#include "bench/BenchCommands.h"

#include "common/SystemMemory.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/ViewGeometry.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr const char* CyclesUsage =
    "cycles trace FILE X Y [X Y ...] | cycles compare|open FILE0 FILE1 [--mode 0|1|2], each [--cycles N]";

double Megabytes(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

double ResidentMegabytes() { return Megabytes(ProcessStatusBytes("VmRSS")); }

double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// The offscreen platform's notices that it cannot raise or size a window (the loading window)
// would take standard error, which is reserved for the error line.
void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Keeps the text of the first message box the program shows and closes every box as soon as it
// is up: nobody sees the windows, and a box would wait for ever.
class TMessageBoxCloser : public QObject {
public:
    TMessageBoxCloser() { qApp->installEventFilter(this); }
    ~TMessageBoxCloser() override { qApp->removeEventFilter(this); }
    TMessageBoxCloser(const TMessageBoxCloser&) = delete;
    TMessageBoxCloser& operator=(const TMessageBoxCloser&) = delete;

    // The first message shown, its lines joined into one; empty when none was.
    const QString& Message() const { return Message_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                if (Message_.isEmpty())
                    Message_ = box->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).simplified();
                // Closed from the box's own event loop, which starts once it is shown.
                QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString Message_;
};

// The windows of the program, hidden, with a settings file of their own (the user's stays as it
// is).
class TBenchWindows {
public:
    TBenchWindows()
    {
        qInstallMessageHandler(DropPlatformNotices);
        CreateApplicationWindows();
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        const QString executable = Dir_.filePath(QStringLiteral("quillane"));
        MainForm->InitApplication(executable, {executable});
    }
    ~TBenchWindows() { DestroyApplicationWindows(); }
    TBenchWindows(const TBenchWindows&) = delete;
    TBenchWindows& operator=(const TBenchWindows&) = delete;

    // Runs a command of the main window; false, after printing the program's message, when it
    // showed a message box.
    bool Run(const std::function<void()>& command) const
    {
        command();
        if (Boxes_.Message().isEmpty())
            return true;
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", qPrintable(Boxes_.Message()));
        return false;
    }

private:
    QTemporaryDir Dir_;
    TMessageBoxCloser Boxes_;
};

// A left click on structure point p of layout window 0.
void ClickAt(TPoint p)
{
    TCADImageForm* window = MainForm->CADImages[0];
    const TPoint at = CADToCanvasPoint(window->View, p);
    QWidget* picture = window->PanelMainCilent;
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at.X, at.Y), picture->mapToGlobal(QPointF(at.X, at.Y)), Qt::LeftButton, held, {});
        QApplication::sendEvent(picture, &event);
    }
}

// Takes "--name N" out of args; false when N is not a whole number from least up.
bool TakeNumber(QStringList& args, const QString& name, int least, int& value)
{
    const auto at = args.indexOf(name);
    if (at < 0)
        return true;
    bool ok = false;
    value = args.value(at + 1).toInt(&ok);
    args.remove(at, std::min<qsizetype>(2, args.size() - at));
    return ok && value >= least;
}

int Usage()
{
    std::fprintf(stderr, "usage: quillane_bench %s\n", CyclesUsage);
    return 2;
}

// Whether layout window `window` shows a structure of `file`; prints the error when not.
bool Opened(int window, const QString& file)
{
    if (MainForm->CADImages[static_cast<size_t>(window)]->StructureIndex >= 0)
        return true;
    std::fprintf(stderr, "error: %s was not opened in window %d\n", qPrintable(file), window);
    return false;
}

// Compare mode on, FILE0 in window 0 and FILE1 in window 1, and the resident memory then; false
// after printing the error.
bool OpenSideBySide(const TBenchWindows& windows, const QStringList& files)
{
    if (!windows.Run([&] {
            MainForm->OpenDataFile(files[0]);
            MainForm->ToolButtonCompareWindow->click();
            MainForm->OpenDataFile(files[1]);
        }))
        return false;
    if (!Opened(0, files[0]) || !Opened(1, files[1]))
        return false;
    std::printf("start_mb %.0f\n", ResidentMegabytes());
    return true;
}

// Wire Trace on, a click on each point, Wire Trace off.
int TraceCycles(const TBenchWindows& windows, const QStringList& args, int cycles)
{
    std::vector<TPoint> points;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        bool xOk = false, yOk = false;
        points.push_back({args[i].toInt(&xOk), args[i + 1].toInt(&yOk)});
        if (!xOk || !yOk)
            return Usage();
    }
    if (!windows.Run([&] { MainForm->OpenDataFile(args[0]); }) || !Opened(0, args[0]))
        return 1;
    std::printf("start_mb %.0f\n", ResidentMegabytes());
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        QElapsedTimer timer;
        timer.start();
        if (!windows.Run([] { MainForm->ToolButtonWireTrace->click(); }))
            return 1;
        if (!MainForm->ToolButtonWireTrace->isChecked()) {
            std::fflush(stdout);
            std::fprintf(stderr, "error: the wire trace did not start\n");
            return 1;
        }
        const double onMs = Milliseconds(timer);
        timer.restart();
        if (!windows.Run([&] {
                for (TPoint p : points)
                    ClickAt(p);
            }))
            return 1;
        const double traceMs = Milliseconds(timer);
        int64_t traced = 0;
        for (const TWireElementList& metal : MainForm->CADImages[0]->MetalWireElements)
            traced += std::count_if(metal.begin(), metal.end(), [](const TWireElement& e) { return e.CenterWireIndex >= 0; });
        const double held = ResidentMegabytes();
        timer.restart();
        if (!windows.Run([] { MainForm->ToolButtonWireTrace->click(); }))
            return 1;
        std::printf("cycle %d on_ms %.0f trace_ms %.0f traced_metal %lld held_mb %.0f off_ms %.1f rss_mb %.0f\n", cycle, onMs, traceMs,
                    static_cast<long long>(traced), held, Milliseconds(timer), ResidentMegabytes());
        std::fflush(stdout);
    }
    return 0;
}

// Compares in compare mode, then compare mode off.
int CompareCycles(const TBenchWindows& windows, const QStringList& args, int cycles, int mode)
{
    if (!OpenSideBySide(windows, args))
        return 1;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        QElapsedTimer timer;
        timer.start();
        if (!windows.Run([&] { MainForm->CompareWithMode(mode); }))
            return 1;
        std::printf("compare %d compare_ms %.0f rss_mb %.0f\n", cycle, Milliseconds(timer), ResidentMegabytes());
        std::fflush(stdout);
    }
    QElapsedTimer timer;
    timer.start();
    if (!windows.Run([] { MainForm->ToolButtonCompareWindow->click(); }))
        return 1;
    std::printf("mode_off off_ms %.1f rss_mb %.0f\n", Milliseconds(timer), ResidentMegabytes());
    return 0;
}

// In compare mode, a compare, then each window's file replaced by the other's (as the
// window-choice dialog's "Replace" buttons do), again and again.
int OpenCycles(const TBenchWindows& windows, const QStringList& args, int cycles, int mode)
{
    if (!OpenSideBySide(windows, args))
        return 1;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (!windows.Run([&] { MainForm->CompareWithMode(mode); }))
            return 1;
        const double held = ResidentMegabytes();
        QElapsedTimer timer;
        timer.start();
        for (int window = 0; window < 2; ++window) {
            const QString& file = args[(cycle + window) % 2];
            if (!windows.Run([&] { MainForm->ReplaceDataSet(window, file); }) || !Opened(window, file))
                return 1;
        }
        std::printf("open %d held_mb %.0f open_ms %.0f rss_mb %.0f\n", cycle, held, Milliseconds(timer), ResidentMegabytes());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int BenchCycles(const QStringList& arguments)
{
    QStringList args = arguments;
    int cycles = 8, mode = 0;
    if (args.isEmpty() || !TakeNumber(args, QStringLiteral("--cycles"), 1, cycles) || !TakeNumber(args, QStringLiteral("--mode"), 0, mode)
        || mode > 2)
        return Usage();
    const QString kind = args.takeFirst();
    const bool trace = kind == QLatin1String("trace") && args.size() >= 3 && args.size() % 2 == 1;
    const bool pair = (kind == QLatin1String("compare") || kind == QLatin1String("open")) && args.size() == 2;
    if (!trace && !pair)
        return Usage();
    const TBenchWindows windows;
    if (trace)
        return TraceCycles(windows, args, cycles);
    return kind == QLatin1String("compare") ? CompareCycles(windows, args, cycles, mode) : OpenCycles(windows, args, cycles, mode);
}
