#pragma once
// The recent-file lists: layout files newest first, each with the technology file recorded with it.
#include "layoutdb/MainFormData.h"

#include <array>

// Records an opened file as the newest entry. An earlier entry of the same file is taken out and
// its recorded technology file becomes TecFileName; the remaining entries close their gaps and
// move down one place, and the oldest falls off. RecentTecFiles[0] is the caller's to set, with
// RecordRecentTecFile.
void RecordRecentFile(TMainFormData& data, const QString& fileName);

// Records TecFileName with the newest entry, which from then on counts as recorded in this run.
void RecordRecentTecFile(TMainFormData& data);

struct TRecentFileLists {
    std::array<QString, RecentFileCount> Files;
    std::array<QString, RecentFileCount> TecFiles;  // the technology file of each entry

    bool operator==(const TRecentFileLists&) const = default;
};

// The lists this program writes at its end, when other instances may have written theirs since it
// started: first the entries it recorded in this run, then the entries of written (what the
// others recorded is there), then its other entries; each with its technology file, a file only at
// its first place, twenty at most. When that is the program's own lists in their order, they are
// written as they stand, gaps included.
TRecentFileLists MergedRecentFiles(const TMainFormData& data, const TRecentFileLists& written);
