/*
 * Decides where a newly opened layout file goes from which data sets already hold a file, and
 * recognises layout files by their extension.
 */
#include "mainwindow/DataSlotRule.h"

#include <QFileInfo>

TDataSlotChoice ChooseDataSlot(const std::array<QString, 2>& dataFileName, bool isSingleImage)
{
    if (dataFileName[0].isEmpty())
        return TDataSlotChoice::OpenIntoSlot0;
    // With one window only, data set 1 is never used: a second file always goes to another
    // process.
    if (isSingleImage)
        return TDataSlotChoice::StartSecondProcess;
    if (dataFileName[1].isEmpty())
        return TDataSlotChoice::OpenIntoSlot1;
    return TDataSlotChoice::AskWhichWindow;
}

bool HasLayoutFileExtension(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QStringLiteral("gds") || suffix == QStringLiteral("str");
}
