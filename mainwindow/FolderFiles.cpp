/*
 * Lists the plain files of a folder and picks its technology file when exactly one ".tec" file is
 * there.
 */
#include "mainwindow/FolderFiles.h"

#include <QDir>
#include <QFileInfo>

void GetFileListInFolder(const QString& Folder, QStringList& List)
{
    const QDir dir(Folder);
    // Appends to List without clearing it.
    List << dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

bool IsTechnologyFileName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower() == QStringLiteral("tec");
}

QString SoleTechnologyFileInFolder(const QString& folder)
{
    QStringList names;
    GetFileListInFolder(folder, names);
    QString found;
    int count = 0;
    for (const QString& name : names) {
        if (IsTechnologyFileName(name)) {
            found = name;
            ++count;
        }
    }
    // With one match the folder is joined to the bare name, giving a full path; with zero or two
    // or more, empty.
    return count == 1 ? QDir(folder).filePath(found) : QString();
}
