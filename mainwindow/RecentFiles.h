#pragma once
// The recent-file lists: layout files newest first, each with the technology file recorded with it.
#include "layoutdb/MainFormData.h"

// Records an opened file as the newest entry. An earlier entry of the same file is taken out and
// its recorded technology file becomes TecFileName; the remaining entries close their gaps and
// move down one place, and the oldest falls off. RecentTecFiles[0] is the caller's to set.
void RecordRecentFile(TMainFormData& data, const QString& fileName);
