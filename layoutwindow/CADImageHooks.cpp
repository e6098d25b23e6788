// The layout window's answers to main-window commands whose features live elsewhere; each part
// of the window replaces its own function here with the real one.
#include "layoutwindow/CADImageForm.h"

