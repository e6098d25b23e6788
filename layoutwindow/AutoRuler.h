#pragma once
// The automatic ruler: from one click, along the horizontal, the vertical and the two diagonals
// through the click point, the nearest shape boundaries on both sides within the picture; a
// ruler for each line whose two nearest boundaries cross it at right angles.
#include "layoutwindow/RulerStore.h"
#include "layoutwindow/ShapeSnap.h"

#include <array>
#include <vector>

struct TAutoRulerResult {
    std::vector<TRuler> Rulers;                 // in the order horizontal, vertical, slope -1, slope +1
    std::array<ClipperLib::Path, 4> Strips;     // PathsClipForAutoRuler
    TPoint ClickPoint;                          // CursorCADPointForSnap
};

// The rulers for a click at `pixel` (strictly inside the picture); layer: the chosen slot, -1 for
// all shown layers. paths receives the outlines searched (PathsSubjectForSnap).
TAutoRulerResult MakeAutoRulers(const TMeasureContext& context, TPoint pixel, int layer, TSnapPaths& paths);
