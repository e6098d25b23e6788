// The program block: the application object, the windows, the main window's start-up and the
// message loop.
#include "app/QuillaneApplication.h"
#include "common/SystemMemory.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Main.h"

#include <exception>

int main(int argc, char** argv)
{
    SetUpAllocator();
    TQuillaneApplication application(argc, argv);
    // The main window ends the program; the bird's-eye window may still be open then.
    application.setQuitOnLastWindowClosed(false);
    CreateApplicationWindows();
    int result = 0;
    try {
        MainForm->InitApplication();
        result = application.exec();
    } catch (const std::exception& error) {
        // Start-up itself failed (a file from the command line, say): report it and go on.
        ShowUnhandledError(error);
        result = application.exec();
    }
    DestroyApplicationWindows();
    return result;
}
