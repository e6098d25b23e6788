#pragma once
// Paths as the program keeps them: absolute, so that the settings file names the same files
// whatever folder the program is started from; and shortened to fit the recent-file menus of the
// main window and the layout windows.
#include <QString>

#include <functional>

// FileName shortened until textWidth of it is at most MaxWidth: folders are dropped from the
// front one at a time with "..." standing in for them, then the root goes too, and last the file
// name stands alone. The file name itself is never cut.
QString MinimizeFileName(const QString& FileName, const std::function<int(const QString&)>& textWidth, int MaxWidth);

// The path made absolute against the current folder (and cleaned); an absolute path and the empty
// text stay as they are.
QString AbsoluteFilePath(const QString& path);

// The caption of a recent-file menu item: the path shortened to 400 pixels of textWidth, with "&"
// doubled so that it is shown and not taken as a mnemonic.
QString RecentFileMenuCaption(const QString& FileName, const std::function<int(const QString&)>& textWidth);
