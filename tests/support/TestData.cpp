/*
 * Finds the folder QUILLANE_TESTDATA names and lists its .gds files.
 */
#include "tests/support/TestData.h"

#include <QDir>

QString TestDataDir()
{
    const QString dir = qEnvironmentVariable("QUILLANE_TESTDATA");
    return !dir.isEmpty() && QDir(dir).exists() ? dir : QString();
}

QStringList TestDataFiles()
{
    QStringList paths;
    const QDir dir(TestDataDir());
    // Needed because QDir of an empty path is the current directory, whose .gds files would be
    // listed.
    if (TestDataDir().isEmpty())
        return paths;
    for (const QString& name : dir.entryList({QStringLiteral("*.gds")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}
