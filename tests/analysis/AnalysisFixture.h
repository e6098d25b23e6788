#pragma once
// Data sets for the analysis suites: GDSII bytes read by the reader and completed by the tree
// passes, as a file opening completes them.
#include "analysis/FlatternStructure.h"
#include "layoutdb/GDSConst.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Reads bytes into stream and runs the tree passes; false when the reader refused them.
bool LoadAnalysisFixture(const QByteArray& bytes, TGDS2Stream& stream);
bool LoadAnalysisFile(const QString& fileName, TGDS2Stream& stream);

int32_t StructureIndexNamed(const TGDS2Stream& stream, const char* name);

// Placed box of one flattened shape: its corners placed by its instance.
struct TPlacedShape {
    TShapePointer Shape = nullptr;
    int Slot = 0;
    TPoint Min, Max;
    friend bool operator<(const TPlacedShape& a, const TPlacedShape& b);
    friend bool operator==(const TPlacedShape&, const TPlacedShape&) = default;
};

// Every entry of the lists, placed, sorted (order aside).
std::vector<TPlacedShape> PlacedShapes(const TFlatternLists& lists);
