// The layout window's answers to main-window commands whose features live elsewhere; each part
// of the window replaces its own function here with the real one.
#include "layoutwindow/CADImageForm.h"

void TCADImageForm::AscendHierarchy() {}
void TCADImageForm::Menu_Snapshot_Click() {}
void TCADImageForm::ShiftImage(double, double) {}
void TCADImageForm::ClearMouseDrags() {}
