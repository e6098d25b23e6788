#pragma once
// Where a layout file goes: the free data set, a second process of the program, or the user's
// choice of window. Every way of opening a file (dialog, drop, recent list, command line) uses it.
#include <QString>

#include <array>

enum class TDataSlotChoice {
    OpenIntoSlot0,       // data set 0 is free
    StartSecondProcess,  // one window only and data set 0 in use
    OpenIntoSlot1,       // two windows and data set 1 free
    AskWhichWindow,      // two windows, both data sets in use: the "Select Window" dialog
};

TDataSlotChoice ChooseDataSlot(const std::array<QString, 2>& dataFileName, bool isSingleImage);

// Whether a file name has the extension of a layout file (".gds" or ".str", any case).
bool HasLayoutFileExtension(const QString& fileName);

