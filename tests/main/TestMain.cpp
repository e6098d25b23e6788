#include <QApplication>
#include <gtest/gtest.h>

#ifdef QUILLANE_TEST_PROGRAM_ALLOCATOR
#include "common/SystemMemory.h"
#endif

// Every suite runs inside a QApplication so that fonts, images and widgets work offscreen.
int main(int argc, char** argv)
{
#ifdef QUILLANE_TEST_PROGRAM_ALLOCATOR
    // The allocator as the program sets it up, before the application starts any thread.
    SetUpAllocator();
#endif
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
