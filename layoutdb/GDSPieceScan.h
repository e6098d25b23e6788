#pragma once
// The scan of the whole file for its library and structure records. Pieces of the file are
// scanned on all threads, each from a guessed record start, and their records are handed on in
// file order; a piece whose guess proves wrong is scanned again, so what is handed on is always
// what one scan from the start would hand on.
#include "layoutdb/GDSByteSource.h"
#include "layoutdb/GDSRecordSource.h"

#include <cstdint>

namespace GDSReading {

// What the scan hands the records it finds to, in file order.
class ScanSink {
public:
    virtual ~ScanSink() = default;
    // A library or structure record (with its payload), or the first element or ENDEL after one
    // of those or in each ChunkBytes of the file (without payload); false stops the scan.
    virtual bool Apply(const GDSRecordView& r) = 0;
    // The records stop at offset, for the reason given, before ENDLIB.
    virtual void RecordsStop(int64_t offset, RecordSource::Next why) = 0;
};

// Scans the file; false when it does not begin with a HEADER record (nothing is handed on then).
bool ScanInPieces(const ByteSource& source, int64_t fileSize, ScanSink& sink);

} // namespace GDSReading
