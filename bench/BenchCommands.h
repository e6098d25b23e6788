#pragma once
// Subcommands of quillane_bench. Each returns the process exit code.
#include "analysis/LayerCompare.h"
#include "layoutdb/GDSConst.h"
#include "layoutdb/LayerTable.h"

#include <QStringList>

int BenchLoad(const QStringList& args);
int BenchDump(const QStringList& args);
int BenchDraw(const QStringList& args);
int BenchPan(const QStringList& args);
int BenchConfig(const QStringList& args);
int BenchTec(const QStringList& args);
int BenchProbe(const QStringList& args);
int BenchFlatten(const QStringList& args);
int BenchCut(const QStringList& args);
int BenchCsv(const QStringList& args);
int BenchCompare(const QStringList& args);
int BenchTrace(const QStringList& args);
int BenchCycles(const QStringList& args);
int BenchBooleanCheck(const QStringList& args);

// Reads FILE and runs the post-load passes with the start-up settings; prints the error and
// returns false for a refused file.
bool LoadLayout(const QString& file, TGDS2Stream& stream, double& readMs, double& totalMs);
// The structure with the most elements below it: the first row of the structure list.
int32_t LargestStructure(const TGDS2Stream& stream);
// Loads args[0] and returns the structure named args[1], or the first row of the structure list
// when there is no such argument or it is empty; -1 after printing the error.
int32_t LoadBenchStructure(const QStringList& args, TGDS2Stream& stream);

// A simple compare, as the program runs it, of `structure` of `stream` (window 0) against the
// largest structure of otherFile (window 1); marks the layers either uses. False after printing
// the error.
bool BenchSimpleCompare(const TGDS2Stream& stream, int32_t structure, const QString& otherFile, TLayerTable& layers,
                        std::array<TCompareResultLists, 2>& results);

// An analysis that does not run for want of memory: the program's message as one `refused: ...`
// line on standard error, after what standard output holds. Returns the exit status, 1.
int PrintRefusal(const QString& message);

// Peak resident memory of the process in KiB.
long PeakResidentKb();
// Resident memory of the process now, and its peak since the last ResetResidentPeak, in KiB.
long ResidentKb();
long ResidentPeakKb();
void ResetResidentPeak();
