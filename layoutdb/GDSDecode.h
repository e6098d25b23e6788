#pragma once
// Decoding of GDSII payload values (all big-endian).
#include <QString>

#include <cstddef>
#include <cstdint>

inline uint16_t ReadGDSUInt16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline int32_t ReadGDSInt32(const uint8_t* p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                                (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}

// Excess-64 real: sign bit, 7-bit exponent of 16, 56-bit mantissa below the point.
double ReadGDSReal8(const uint8_t* p);

// Six 2-byte values year, month, day, hour, minute, second as "yyyy/mm/dd hh:mm:ss"; two- and
// three-digit years are taken as 20xx and 19xx.
QString ReadGDSDateTime(const uint8_t* p);

// A string payload: up to the first NUL, blanks and control characters trimmed at both ends,
// UTF-8 when valid, else Latin-1 (so two different byte strings never decode alike).
QString ReadGDSString(const uint8_t* p, size_t size);

// The same trimmed bytes, before decoding (used to share decoded names).
QByteArray TrimmedGDSBytes(const uint8_t* p, size_t size);
QString DecodeGDSBytes(const QByteArray& bytes);
