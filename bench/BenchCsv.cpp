// quillane_bench csv: reads a memo file or a preset-point file by its first line and reports what
// it holds; --write writes what was read in the program's own format.
#include "bench/BenchCommands.h"

#include "common/TextFile.h"
#include "mainwindow/MemoFile.h"

#include <cstdio>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: quillane_bench csv FILE [--write OUT]\n");
    return 2;
}

int Error(int line, const QString& text)
{
    std::printf("error line=%d: %s\n", line, text.toUtf8().constData());
    return 1;
}

}  // namespace

int BenchCsv(const QStringList& args)
{
    QString out;
    if (args.size() == 3 && args[1] == QLatin1String("--write"))
        out = args[2];
    else if (args.size() != 1)
        return Usage();
    const QStringList lines = ReadSmallTextFileLines(args[0]);
    const QString first = lines.isEmpty() ? QString() : lines.front();
    if (first == MemoFileHeader) {
        const TMemoFileContent content = ParseMemoFile(lines);
        if (content.Status == TMemoFileContent::TStatus::BadLine)
            return Error(content.Error.Line, QStringLiteral("field %1: %2").arg(content.Error.Field).arg(content.Error.Message));
        std::printf("kind=memo memos=%zu\n", content.Memos.size());
        if (content.LinesLeftOut > 0)
            std::printf("lines_left_out %d\n", content.LinesLeftOut);
        if (!out.isEmpty()) {
            TGDSMemoSlots slots;
            ReplaceMemos(slots, content.Memos);
            // No layout is read here: structure names are left empty.
            SaveMemoFile(out, slots, [](int32_t) { return QString(); });
        }
        return 0;
    }
    if (first == PresetPointFileHeader) {
        const TPresetPointFileContent content = ParsePresetPointFile(lines);
        std::printf("kind=preset rows=%zu\n", content.Rows.size());
        if (!out.isEmpty()) {
            TPresetPoints rows = DefaultPresetPoints();
            for (size_t i = 0; i < content.Rows.size() && i < rows.size(); ++i)
                rows[i] = content.Rows[i];
            WriteTextFileLines(out, FormatPresetPointFile(rows));
        }
        return 0;
    }
    return Error(1, QStringLiteral("File Format Error! (neither a memo file nor a preset-point file)"));
}
