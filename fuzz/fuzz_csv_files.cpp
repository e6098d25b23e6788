// libFuzzer target: any byte string, read as a memo file or a preset-point file, must be parsed or
// refused without a crash; memos read once write back and read again to the same memos.
#include "common/TextFile.h"
#include "mainwindow/MemoFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList lines = SplitTextLines(DecodeText(bytes));
    // The same lines under both headers, so that every input reaches the line parsers.
    for (const QString& header : {MemoFileHeader, PresetPointFileHeader}) {
        if (lines.isEmpty() || lines.front() != header)
            lines.prepend(header);
        const TMemoFileContent memos = ParseMemoFile(lines);
        if (memos.Memos.size() > GDSMemoCount)
            std::abort();
        if (memos.Status == TMemoFileContent::TStatus::Read) {
            TGDSMemoSlots slots;
            ReplaceMemos(slots, memos.Memos);
            const TMemoFileContent again = ParseMemoFile(FormatMemoFile(slots, [](int32_t) { return QStringLiteral("a,b"); }));
            if (again.Status != TMemoFileContent::TStatus::Read || again.Memos.size() != memos.Memos.size())
                std::abort();
            for (size_t i = 0; i < memos.Memos.size(); ++i) {
                const TGDSMemo& a = memos.Memos[i];
                const TGDSMemo& b = again.Memos[i];
                if (a.StructureIndex != b.StructureIndex || !(a.XY == b.XY) || a.Checked != b.Checked || a.Memo != b.Memo)
                    std::abort();
            }
        }
        const TPresetPointFileContent presets = ParsePresetPointFile(lines);
        if (presets.Rows.size() > PresetPointCount)
            std::abort();
    }
    return 0;
}
