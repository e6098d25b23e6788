#pragma once
// File-name helpers of the main window: the plain files of a folder, the technology file beside
// a layout file, and a path shortened to fit a menu.
#include <QString>
#include <QStringList>

#include <functional>

// Appends the names (without folder) of the plain files in folder, in the order the file system
// lists them; folders and the entries "." and ".." are left out.
void GetFileListInFolder(const QString& Folder, QStringList& List);

// Whether a file name ends in ".tec", in any case.
bool IsTechnologyFileName(const QString& fileName);

// The technology file of a folder when it holds exactly one; empty with none or several.
QString SoleTechnologyFileInFolder(const QString& folder);

// FileName shortened until textWidth of it is at most MaxWidth: folders are dropped from the
// front one at a time with "..." standing in for them, then the root goes too, and last the file
// name stands alone. The file name itself is never cut.
QString MinimizeFileName(const QString& FileName, const std::function<int(const QString&)>& textWidth, int MaxWidth);
