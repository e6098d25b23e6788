#pragma once
// The GDSII stream reader: reads a file into a new TGDS2Stream (nothing half-read is ever seen by
// the rest of the program: the caller swaps the finished data set into its slot).
#include "layoutdb/GDSConst.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <functional>

class QIODevice;

enum class TGDSReadStatus {
    Ok,          // read to ENDLIB
    NotGDS,      // the first record is not a HEADER: nothing read
    CannotOpen,  // the file could not be opened or read
    Damaged,     // read up to the damage: the structures ended before it are kept
};

struct TGDSReadResult {
    TGDSReadStatus Status = TGDSReadStatus::Ok;
    QString Message;                         // what was wrong and at which byte offset
    std::bitset<LayerSlotCount> LayersUsed;  // slots of the shapes stored
    bool UnitsDefaulted = false;             // UNITS missing or unusable: 0.001 and 1e-9 were used
    QStringList LeftOut;                     // shape elements not kept (more points than a shape holds), in file order, each with its byte offset
    int UnresolvedReferences = 0;
};

struct TGDSReadCallbacks {
    std::function<void(int percent)> Progress;  // 0, then multiples of 10
    std::function<void()> PumpMessages;         // called now and then so that the UI stays alive
};

// Reads a GDSII stream file into stream (which is replaced whole).
TGDSReadResult ReadGDSFile(const QString& fileName, TGDS2Stream& stream, const TGDSReadCallbacks& callbacks = {});

// The same from an open device of the given size (used by tests and the fuzz target).
TGDSReadResult ReadGDSDevice(QIODevice& device, qint64 size, TGDS2Stream& stream, const TGDSReadCallbacks& callbacks = {});

// How many bytes of the file each thread of the scan covers; 0 restores the default. Tests set
// it small so that the joins between pieces are met everywhere.
void SetGDSScanPieceBytes(int64_t bytes);

// Lines of the reference-error window: per structure with unresolved references its name, then
// one line per such reference.
QStringList UnresolvedReferenceLines(const TGDS2Stream& stream);

// The usual UNITS values, used when a file gives none or unusable ones.
constexpr double DefaultUnitFirst = 0.001;
constexpr double DefaultUnitSecond = 1e-9;
