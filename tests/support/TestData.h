#pragma once
// The folder of real layouts named by QUILLANE_TESTDATA; suites that need it skip without it.
#include <QString>
#include <QStringList>

// The folder, or empty when QUILLANE_TESTDATA does not name an existing folder.
QString TestDataDir();
// Full paths of the folder's .gds files in name order.
QStringList TestDataFiles();

// Skips the calling test when there is no test-data folder.
#define SKIP_WITHOUT_TEST_DATA()                                                                    \
    do {                                                                                            \
        if (TestDataDir().isEmpty())                                                                \
            GTEST_SKIP() << "QUILLANE_TESTDATA is not set to a folder of .gds files";             \
    } while (false)
