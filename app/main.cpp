// The program block: the application object, the windows, the main window's start-up and the
// message loop.
#include "app/QuillaneApplication.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Main.h"

#include <exception>

#include <malloc.h>

int main(int argc, char** argv)
{
    // Eight malloc arenas at most: glibc gives threads that allocate at once arenas of their
    // own, up to eight per core, each reserving 64 MB of address space; under a limit on the
    // address space (ulimit -v) those reserves would take what the analyses are counted against.
    // Eight keep the parallel loops' allocations as fast as without a cap (fewer double a
    // compare's time) and reserve at most 512 MB.
    mallopt(M_ARENA_MAX, 8);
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
