#pragma once
// The damage a read meets: where it is first found and what it is. A read stops at the first
// damage; what lies after it in the file is not kept.
#include "layoutdb/GDSRecordSource.h"

#include <QString>

#include <cstdint>
#include <limits>

namespace GDSReading {

struct Damage {
    int64_t Offset = std::numeric_limits<int64_t>::max();
    QString What;

    bool Any() const { return Offset != std::numeric_limits<int64_t>::max(); }
    void Note(int64_t offset, const QString& what)
    {
        if (offset < Offset) {
            Offset = offset;
            What = what;
        }
    }
};

// Notes a record whose payload is shorter than the size bytes its fields need.
bool NoteShortPayload(const GDSRecordView& r, uint32_t size, const char* name, Damage& damage);

// True when the record's payload holds the size bytes its fields need; else notes the damage.
// Inline: it runs for nearly every record of every element.
inline bool NeedPayload(const GDSRecordView& r, uint32_t size, const char* name, Damage& damage)
{
    return r.Size >= size || NoteShortPayload(r, size, name, damage);
}

// Notes why the records stop at offset (the file ends, a length does not fit, a read fails).
void NoteRecordsStop(int64_t offset, RecordSource::Next why, Damage& damage);

} // namespace GDSReading
