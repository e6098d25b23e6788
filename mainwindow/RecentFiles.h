#pragma once
// The recent-file lists: layout files newest first, each with the technology file recorded with it.
#include "layoutdb/MainFormData.h"

#include <array>

// Records an opened file as the newest entry. An earlier entry of the same file is taken out and
// its recorded technology file becomes TecFileName; the remaining entries close their gaps and
// move down one place, and the oldest falls off. RecentTecFiles[0] is the caller's to set.
void RecordRecentFile(TMainFormData& data, const QString& fileName);

struct TRecentFileLists {
    std::array<QString, RecentFileCount> Files;
    std::array<QString, RecentFileCount> TecFiles;  // the technology file of each entry
};

// The lists this program writes at its end, when other instances may have written theirs since it
// started: its own entries first, each with the technology file it recorded, then the entries of
// written whose layout it does not hold, in their order, twenty at most. With nothing to add the
// program's lists are written as they stand, gaps included.
TRecentFileLists MergedRecentFiles(const TMainFormData& data, const TRecentFileLists& written);
