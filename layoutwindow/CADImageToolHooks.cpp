// The parts of the mouse handling and of the overlay pass that belong to the tools (rulers and
// snapping, polygon data). Each tool replaces its own
// function here with the real one; until then they do nothing.
#include "layoutwindow/CADImageForm.h"

void TCADImageForm::DrawRubberBand(int, int) {}
void TCADImageForm::DrawDraggingRulers(int, int, TPoint) {}
int TCADImageForm::RulerIndexAt(TPoint) { return -1; }
void TCADImageForm::ConfirmRulerDelete(QPoint) {}
void TCADImageForm::DrawFixRulers() {}
