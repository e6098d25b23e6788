#pragma once
// Subcommands of quillane_bench. Each returns the process exit code.
#include "layoutdb/MainFormData.h"

#include <QElapsedTimer>
#include <QStringList>

int BenchLoad(const QStringList& args);
int BenchDump(const QStringList& args);
int BenchDraw(const QStringList& args);
int BenchProbe(const QStringList& args);

// Reads a layout into data set 0 and runs the post-load passes; prints the error line and
// returns false when the file cannot be read.
bool LoadLayoutForBench(const QString& file, TMainFormData& data, int32_t& maxStringWidth);
// The structure with the most elements below it (the first row of the structure list), or the
// one named; -1 (error line printed) when there is none.
int32_t BenchStructure(const TGDS2Stream& stream, const QString& name);
int32_t LargestStructure(const TGDS2Stream& stream);
double Milliseconds(const QElapsedTimer& timer);

// Peak resident memory of the process in KiB.
long PeakResidentKb();
