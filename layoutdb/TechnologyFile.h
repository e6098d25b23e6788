#pragma once
// The technology file: the stored settings of all 256 layers as text, 17 "Key = value" lines per
// slot in slot order.
#include "layoutdb/LayerTable.h"

#include <QString>
#include <QStringList>

constexpr int TechnologyLinesPerLayer = 17;

// Resets the stored fields of every layer, then reads the named file into the table and rebuilds
// the pattern bitmaps. Throws std::runtime_error when the file cannot be read (the layers keep the
// reset values) or when a number does not convert (naming the file and line; what was read before
// that line stays and the bitmaps are not rebuilt). The caller resets its own process-order table.
bool LoadTechnologyFile(const QString& TecFileName, TLayerTable& layers);

// Writes all 256 layers to the named file, replacing it in one piece; throws std::runtime_error
// when it cannot be written, leaving the old file whole.
void SaveTechnologyFile(const QString& TecFileName, const TLayerTable& layers);

// The 4352 lines that SaveTechnologyFile writes.
QStringList TechnologyFileLines(const TLayerTable& layers);
