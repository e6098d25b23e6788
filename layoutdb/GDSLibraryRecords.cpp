/*
 * Decodes the four library records into the data set's header and settles the units the rest of
 * the read uses. ReadLibraryRecord checks each payload's length before decoding it. SettleUnits
 * runs after the scan, when it is known whether UNITS appeared.
 */
#include "layoutdb/GDSLibraryRecords.h"

#include "layoutdb/GDSDecode.h"
#include "layoutdb/GDSReader.h"
#include "layoutdb/GDSRecordTypes.h"

#include <cmath>

namespace GDSReading {

namespace {

void SetVersion(THEADER& header, uint16_t value)
{
    // Version 0 and version 3 both read as "Ver3". Any number not listed clears the version rather
    // than keeping an earlier one.
    switch (value) {
    case 0:
    case 3: header.Version = QStringLiteral("Ver3"); break;
    case 4: header.Version = QStringLiteral("Ver4"); break;
    case 5: header.Version = QStringLiteral("Ver5"); break;
    case 600: header.Version = QStringLiteral("Ver6.0"); break;
    default: header.Version.clear(); break;
    }
}

} // namespace

bool ReadLibraryRecord(const GDSRecordView& r, THEADER& header, bool& unitsRead, Damage& damage)
{
    using namespace GDSRecord;
    const uint8_t* p = r.Payload;
    if (r.Type == HEADER) {
        if (!NeedPayload(r, 2, "HEADER", damage))
            return false;
        SetVersion(header, ReadGDSUInt16(p));
    } else if (r.Type == BGNLIB) {
        // BGNLIB holds two 12-byte date-times: last modification at offset 0 and last access at
        // offset 12. Together they need 24 bytes.
        if (!NeedPayload(r, 24, "BGNLIB", damage))
            return false;
        header.LastModify = ReadGDSDateTime(p);
        header.LastAccess = ReadGDSDateTime(p + 12);
    } else if (r.Type == LIBNAME) {
        // No length check is needed here, because the string is read within the payload's own
        // size.
        header.LIBNAME = ReadGDSString(p, r.Size);
    } else {
        if (!NeedPayload(r, 16, "UNITS", damage))
            return false;
        header.UnitFirst = ReadGDSReal8(p);
        header.UnitSecond = ReadGDSReal8(p + 8);
        unitsRead = true;
    }
    return true;
}

bool SettleUnits(TGDS2Stream& stream, bool unitsRead)
{
    THEADER& h = stream.GDSHeader;
    auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    bool defaulted = false;
    if (!unitsRead || !usable(h.UnitFirst) || !usable(h.UnitSecond)) {
        defaulted = true;
        // Each unit is replaced on its own. For example, UnitFirst 0.001 with UnitSecond 0 keeps
        // 0.001, sets UnitSecond to 1e-9, and reports defaulted.
        if (!unitsRead || !usable(h.UnitFirst))
            h.UnitFirst = DefaultUnitFirst;
        if (!unitsRead || !usable(h.UnitSecond))
            h.UnitSecond = DefaultUnitSecond;
    }
    // For example, UnitSecond 1e-9 gives a unit factor of 0.001.
    stream.UnitFactor = 1e6 * h.UnitSecond;
    return defaulted;
}

} // namespace GDSReading
