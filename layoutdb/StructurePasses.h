#pragma once
// Post-load passes that complete the derived fields of a data set from the placement tree:
// depth, layers present, boxes, largest size, totals through the tree, and text extents.
// Run CutReferenceCycles (ReferenceGraph.h) first and then these in the order declared here;
// each walks every structure once, after all the structures it places.
#include "layoutdb/GDSConst.h"

#include <functional>

// hierarchy of every structure (0 when it places nothing resolved, else 1 + the largest of the
// structures it places) and MaxHierarchy.
void SearchStructureHierarchy(TGDS2Stream& stream);

// LayerExists, the boxes of structures and of their resolved references, the structures' text
// boxes, MaxSize and SideMaxByLayer.
void SearchStructureSize(TGDS2Stream& stream);

// The Total... counts: every placement chain below a structure counted with the product of its
// arrays' columns x rows. Totals beyond the 32-bit range are held at its maximum.
void CountAllElementInStructure(TGDS2Stream& stream);

// StringSize of every text, measured by measureText in the display font; returns the widest
// text's width (the layout window's MaxStringWidth).
int32_t CalcStructureFontSize(TGDS2Stream& stream, const std::function<TSize(const QString&)>& measureText);

// The same in the display font: face displayFontName, size index displayFontSize.
int32_t CalcStructureFontSize(TGDS2Stream& stream, const QString& displayFontName, int displayFontSize);

// Index of the first structure named exactly name (letter case counts), -1 when there is none.
int32_t StructureNameToIndex(const TGDS2Stream& stream, const QString& name);

// The pass results of one structure for a structure dump line: "hier=N total_shapes=N".
QString StructureDumpFields(const TSTRUCTURE& structure);
