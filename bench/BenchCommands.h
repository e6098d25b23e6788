#pragma once
// Subcommands of quillane_bench. Each returns the process exit code.
#include <QStringList>

int BenchLoad(const QStringList& args);
int BenchDump(const QStringList& args);
int BenchDraw(const QStringList& args);
int BenchConfig(const QStringList& args);
int BenchTec(const QStringList& args);
int BenchCsv(const QStringList& args);

// Peak resident memory of the process in KiB.
long PeakResidentKb();
