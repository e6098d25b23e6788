#pragma once
// File-name helpers of the main window: the plain files of a folder and the technology file
// beside a layout file.
#include "common/FileNameText.h"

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
