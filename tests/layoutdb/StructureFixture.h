#pragma once
// Data sets built directly as records, in the form the GDSII reader leaves them.
#include "layoutdb/GDSConst.h"

#include <vector>

struct TShapeBox {
    int Slot = 0;
    TPoint Min;
    TPoint Max;
};

// A structure of rectangles (sorted per slot, largest first, as the reader sorts them), the given
// references and textCount texts. Its box is the reader's: the shapes' box, (0, 0)-(0, 0) without
// shapes.
TSTRUCTURE MakeStructure(const QString& name, const std::vector<TShapeBox>& shapes,
                         const std::vector<TELEMENTSREF>& refs = {}, int textCount = 0);

TELEMENTSREF Sref(int32_t placed, TPoint at = {});
TELEMENTSREF Aref(int32_t placed, TPoint at, TPoint colRow, TPoint pitch);

TGDS2Stream MakeStream(std::vector<TSTRUCTURE> structures);

// The reference checks and the three tree passes in file-open order.
void RunTreePasses(TGDS2Stream& stream);
