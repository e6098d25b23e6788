#include "mainwindow/RecentFiles.h"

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
