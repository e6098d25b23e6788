#include "mainwindow/RecentFiles.h"

#include <algorithm>
#include <cstddef>
#include <utility>

void RecordRecentFile(TMainFormData& data, const QString& fileName)
{
    for (int i = 0; i < RecentFileCount; ++i) {
        if (data.RecentFiles[i] == fileName) {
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
}

TRecentFileLists MergedRecentFiles(const TMainFormData& data, const TRecentFileLists& written)
{
    TRecentFileLists merged;
    size_t count = 0;
    const auto append = [&merged, &count](const QString& file, const QString& tecFile) {
        const auto end = merged.Files.begin() + static_cast<std::ptrdiff_t>(count);
        if (file.isEmpty() || count == merged.Files.size() || std::find(merged.Files.begin(), end, file) != end)
            return;
        merged.Files[count] = file;
        merged.TecFiles[count] = tecFile;
        ++count;
    };
    for (size_t i = 0; i < data.RecentFiles.size(); ++i)
        append(data.RecentFiles[i], data.RecentTecFiles[i]);
    const size_t own = count;
    for (size_t i = 0; i < written.Files.size(); ++i)
        append(written.Files[i], written.TecFiles[i]);
    if (count == own)
        return {data.RecentFiles, data.RecentTecFiles};
    return merged;
}
