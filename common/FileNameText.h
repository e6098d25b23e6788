#pragma once
// A path shortened to fit a menu, for the recent-file lists of the main window and the layout
// windows.
#include <QString>

#include <functional>

// FileName shortened until textWidth of it is at most MaxWidth: folders are dropped from the
// front one at a time with "..." standing in for them, then the root goes too, and last the file
// name stands alone. The file name itself is never cut.
QString MinimizeFileName(const QString& FileName, const std::function<int(const QString&)>& textWidth, int MaxWidth);
