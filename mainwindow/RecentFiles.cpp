#include "mainwindow/RecentFiles.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// Lists filled entry by entry: empty names and names already held are left out, twenty at most.
class TRecentListBuilder {
public:
    void Append(const QString& file, const QString& tecFile)
    {
        const auto end = Lists.Files.begin() + static_cast<std::ptrdiff_t>(Count);
        if (file.isEmpty() || Count == Lists.Files.size() || std::find(Lists.Files.begin(), end, file) != end)
            return;
        Lists.Files[Count] = file;
        Lists.TecFiles[Count] = tecFile;
        ++Count;
    }
    void Append(const TRecentFileLists& lists, size_t first, size_t last)
    {
        for (size_t i = first; i < last; ++i)
            Append(lists.Files[i], lists.TecFiles[i]);
    }

    TRecentFileLists Lists;

private:
    size_t Count = 0;
};

}  // namespace

void RecordRecentFile(TMainFormData& data, const QString& fileName)
{
    bool recordedInRun = false;
    for (int i = 0; i < RecentFileCount; ++i) {
        if (data.RecentFiles[i] == fileName) {
            recordedInRun = recordedInRun || i < data.RecentFilesOfThisRun;
            data.RecentFiles[i].clear();
            data.TecFileName = data.RecentTecFiles[i];
            data.RecentTecFiles[i].clear();
        }
    }
    // A technology entry without its file entry stays where it is.
    int packed = 0;
    for (int i = 0; i < RecentFileCount; ++i) {
        if (data.RecentFiles[i].isEmpty())
            continue;
        const QString file = std::exchange(data.RecentFiles[i], QString());
        const QString tec = std::exchange(data.RecentTecFiles[i], QString());
        data.RecentFiles[packed] = file;
        data.RecentTecFiles[packed] = tec;
        ++packed;
    }
    for (int i = RecentFileCount - 1; i >= 1; --i) {
        data.RecentFiles[i] = data.RecentFiles[i - 1];
        data.RecentTecFiles[i] = data.RecentTecFiles[i - 1];
    }
    data.RecentFiles[0] = fileName;
    // The entries of this run are packed at the front, so a file taken from among them moves
    // within them; any other file adds one.
    if (!recordedInRun)
        data.RecentFilesOfThisRun = std::min(data.RecentFilesOfThisRun + 1, RecentFileCount);
}

void RecordRecentTecFile(TMainFormData& data)
{
    data.RecentTecFiles[0] = data.TecFileName;
    if (!data.RecentFiles[0].isEmpty())
        data.RecentFilesOfThisRun = std::max(data.RecentFilesOfThisRun, 1);
}

TRecentFileLists MergedRecentFiles(const TMainFormData& data, const TRecentFileLists& written)
{
    const TRecentFileLists own{data.RecentFiles, data.RecentTecFiles};
    const auto recorded = static_cast<size_t>(std::clamp(data.RecentFilesOfThisRun, 0, RecentFileCount));
    TRecentListBuilder merged;
    merged.Append(own, 0, recorded);
    merged.Append(written, 0, written.Files.size());
    merged.Append(own, recorded, own.Files.size());
    TRecentListBuilder packed;
    packed.Append(own, 0, own.Files.size());
    return merged.Lists == packed.Lists ? own : merged.Lists;
}
