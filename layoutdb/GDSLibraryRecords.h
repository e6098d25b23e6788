#pragma once
// The library records (HEADER, BGNLIB, LIBNAME, UNITS) into the data set's header, and the units
// the data set works with when the file gives none or unusable ones.
#include "layoutdb/GDSConst.h"
#include "layoutdb/GDSReadDamage.h"
#include "layoutdb/GDSRecordSource.h"

namespace GDSReading {

// Reads one library record into header (unitsRead is set by UNITS); false when its payload is
// shorter than its fields, with the damage noted.
bool ReadLibraryRecord(const GDSRecordView& r, THEADER& header, bool& unitsRead, Damage& damage);

// Replaces units that are missing (none read) or unusable (not finite and positive, which would
// divide by zero everywhere downstream) by the usual ones, and sets the stream's unit factor.
// True when any was replaced.
bool SettleUnits(TGDS2Stream& stream, bool unitsRead);

} // namespace GDSReading
