/*
 * Reads length-prefixed records from the byte range [begin, end) of a ByteSource into a buffer the
 * caller owns, and hands out views that point into that buffer. Read asks Fill first for the
 * 4-byte header and then for the whole record. Fill slides the unread bytes to the front of the
 * buffer and tops it up with ReadAt. A view stays valid only until the next Read, because the next
 * Fill may move or overwrite its bytes. The Next result tells apart a clean end, a partial record,
 * a length below 4 and a failed read.
 */
#pragma once
// The records of a byte range, read through a buffer (a record is at most 64 KiB long).
#include "layoutdb/GDSByteSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace GDSReading {

struct GDSRecordView {
    uint8_t Type = 0;
    const uint8_t* Payload = nullptr;
    uint32_t Size = 0;   // payload bytes
    int64_t Offset = 0;  // byte offset of the record header in the file
};

class RecordSource {
public:
    enum class Next { Record, EndOfData, Truncated, BadLength, ReadError };

    RecordSource(const ByteSource& source, int64_t begin, int64_t end, std::vector<uint8_t>& buffer)
        : Source(source), Buffer(buffer), BufferOffset(begin), Limit(end)
    {
        // The buffer holds up to 256 KiB of the range plus 64 KiB, so a record of up to 65535
        // bytes always fits after Fill's slide. For example, a 100-byte range gives 100 + 65536 =
        // 65636 bytes. The buffer only ever grows, so a shared buffer keeps its largest size.
        const int64_t wanted = std::min<int64_t>(end - begin, int64_t(1) << 18) + 65536;
        if (Buffer.size() < static_cast<size_t>(wanted))
            Buffer.resize(static_cast<size_t>(wanted));
    }

    Next Read(GDSRecordView& record)
    {
        // With under 4 bytes left, nothing left means EndOfData, while 1 to 3 stray bytes mean
        // Truncated.
        if (!Fill(4))
            return Failed ? Next::ReadError : (End == Pos ? Next::EndOfData : Next::Truncated);
        // The length is big-endian and counts the 4-byte header as well as the payload.
        const uint16_t length = static_cast<uint16_t>((Buffer[Pos] << 8) | Buffer[Pos + 1]);
        // Offset is set before the checks, so BadLength and Truncated still report where the bad
        // record starts; Fill's slide keeps BufferOffset + Pos unchanged.
        record.Offset = Offset();
        // A length below 4 would not cover its own header and would make Size wrap around.
        if (length < 4)
            return Next::BadLength;
        if (!Fill(length))
            return Failed ? Next::ReadError : Next::Truncated;
        record.Type = Buffer[Pos + 2];
        record.Payload = Buffer.data() + Pos + 4;
        record.Size = length - 4u;
        Pos += length;
        return Next::Record;
    }

    int64_t Offset() const { return BufferOffset + static_cast<int64_t>(Pos); }

private:
    // Returns whether at least need bytes lie past Pos. Once AtEnd is set, no further read is
    // tried, so a short tail stays short.
    bool Fill(size_t need)
    {
        if (End - Pos >= need)
            return true;
        if (AtEnd)
            return false;
        const size_t remaining = End - Pos;
        std::memmove(Buffer.data(), Buffer.data() + Pos, remaining);
        BufferOffset += static_cast<int64_t>(Pos);
        Pos = 0;
        End = remaining;
        while (End < need && !AtEnd) {
            const int64_t at = BufferOffset + static_cast<int64_t>(End);
            // The room is capped at Limit, so no read goes past the range end; a room of 0 or less
            // counts as the end.
            const int64_t room = std::min<int64_t>(static_cast<int64_t>(Buffer.size() - End), Limit - at);
            const int64_t got = room > 0 ? Source.ReadAt(at, Buffer.data() + End, room) : 0;
            // A negative result from ReadAt marks a failure and ends reading; 0 ends reading
            // without a failure.
            if (got < 0) {
                Failed = true;
                AtEnd = true;
            } else if (got == 0) {
                AtEnd = true;
            } else {
                End += static_cast<size_t>(got);
            }
        }
        return End - Pos >= need;
    }

    const ByteSource& Source;
    std::vector<uint8_t>& Buffer;
    size_t Pos = 0;
    size_t End = 0;
    int64_t BufferOffset;
    int64_t Limit;
    bool AtEnd = false;
    bool Failed = false;
};

} // namespace GDSReading
