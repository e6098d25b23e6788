#pragma once
// Snapping the mouse to shape edges: the outlines of the shapes drawn in a small rectangle of the
// shown structure (through the placement hierarchy), and the nearest-edge searches of the cursor
// and of the ruler. Falls back to the snap grid.
#include "layoutwindow/MeasureContext.h"

#include <clipper.hpp>

#include <array>

struct TSnapPoint {
    int16_t Layer = -1;  // layer slot snapped to, -1 none
    TPoint Point;        // structure coordinates
};

// Left = smallest X, Top = largest Y, Right = largest X, Bottom = smallest Y.
struct TSnapRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

using TSnapPaths = std::array<ClipperLib::Paths, LayerSlotCount>;

struct TSnapPathsOptions {
    int16_t LayerFilter = -1;  // with Restrict and LayerChosen: only this slot
    bool Restrict = false;     // automatic ruler: boxes crossed by the four lines through Through
    bool LayerChosen = false;
    TPoint Through;            // the click point (CursorCADPointForSnap)
    bool UseIndex = true;      // false: every shape of a slot is tried (reference for tests)
};

// Refills paths with the closed outlines (structure coordinates) of the shapes drawn in the shown
// structure and its placements whose boxes meet rect, per layer slot.
void MakeSnapSubjectPaths(const TMeasureContext& context, const TSnapRect& rect, const TSnapPathsOptions& options, TSnapPaths& paths);

struct TSnapRequest {
    TPoint Pixel;              // the mouse in picture pixels
    bool Ruler = false;        // SnapRulerPoint (else SnapCursorPoint)
    int Coefficient = 8;       // SnapCoefficientOfCursor or SnapCoefficientOfRuler
    bool RulerMode = false;    // a ruler is being drawn from RulerBegin
    TPoint RulerBegin;
    bool SearchAllowed = true; // false: structure list 0 without a selected row, bird's-eye window ...
    bool UseIndex = true;
};

// The snapped point of the mouse. Writes the outlines searched into paths and the structure point
// under the mouse into cursorCADPointForSnap (both left alone when the search is not allowed).
TSnapPoint SnapPoint(const TMeasureContext& context, const TSnapRequest& request, TSnapPaths& paths, TPoint& cursorCADPointForSnap);

// The grid-snapped structure point of a pixel.
TPoint GridSnappedPoint(const TMeasureContext& context, TPoint pixel);
