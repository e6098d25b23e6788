/*
 * Words the damage notes for short payloads and for records that stop. Damage keeps only the note
 * at the lowest offset.
 */
#include "layoutdb/GDSReadDamage.h"

namespace GDSReading {

bool NoteShortPayload(const GDSRecordView& r, uint32_t size, const char* name, Damage& damage)
{
    damage.Note(r.Offset, QStringLiteral("the %1 record holds %2 bytes, %3 are needed").arg(QLatin1String(name)).arg(r.Size).arg(size));
    // Always false, so that NeedPayload's || yields false once the note is made.
    return false;
}

void NoteRecordsStop(int64_t offset, RecordSource::Next why, Damage& damage)
{
    switch (why) {
    case RecordSource::Next::EndOfData: damage.Note(offset, QStringLiteral("the file ends before ENDLIB")); break;
    case RecordSource::Next::Truncated: damage.Note(offset, QStringLiteral("the last record runs past the end of the file")); break;
    case RecordSource::Next::BadLength: damage.Note(offset, QStringLiteral("record length below 4")); break;
    // This covers every other reason, such as a failed read.
    default: damage.Note(offset, QStringLiteral("the file cannot be read here")); break;
    }
}

} // namespace GDSReading
