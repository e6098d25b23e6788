#pragma once
#include "layoutdb/GDSReader.h"

#include <QByteArray>

// Reads a GDSII stream held in memory.
TGDSReadResult ReadGDSBytes(const QByteArray& bytes, TGDS2Stream& stream);
