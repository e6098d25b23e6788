#include <QApplication>
#include <gtest/gtest.h>

#ifdef QUILLANE_TEST_PROGRAM_ALLOCATOR
#include "common/SystemMemory.h"

#include <sys/prctl.h>
#endif

// Every suite runs inside a QApplication so that fonts, images and widgets work offscreen.
int main(int argc, char** argv)
{
#ifdef QUILLANE_TEST_PROGRAM_ALLOCATOR
    // The allocator as the program sets it up, before the application starts any thread.
    SetUpAllocator();
    // Memory in pages of 4 kB, whatever the machine's transparent huge pages are set to: where
    // they are always on, the kernel may at any moment make a 2 MB page resident around a few
    // pages in use, and what the suites measure would move with it.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
