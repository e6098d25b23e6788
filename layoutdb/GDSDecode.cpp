/*
 * Decodes GDSII payload values: excess-64 reals, date-time stamps and string payloads. A string is
 * decoded in two steps. TrimmedGDSBytes cuts the raw bytes, and DecodeGDSBytes turns them into
 * text. Callers can therefore key on the trimmed bytes and decode each distinct byte string only
 * once.
 */
#include "layoutdb/GDSDecode.h"

#include <QStringDecoder>

#include <cmath>
#include <cstring>

double ReadGDSReal8(const uint8_t* p)
{
    uint64_t mantissa = 0;
    for (int i = 1; i < 8; ++i)
        mantissa = (mantissa << 8) | p[i];
    const int exponent = (p[0] & 0x7F) - 64;
    // The mantissa is a fraction with 56 bits below the point, scaled by 16^exponent. For bytes 41
    // 10 00…, the exponent is 1 and the mantissa is 2^52, so ldexp(2^52, 4-56) gives 1.0.
    const double value = std::ldexp(static_cast<double>(mantissa), 4 * exponent - 56);
    return (p[0] & 0x80) ? -value : value;
}

QString ReadGDSDateTime(const uint8_t* p)
{
    int year = ReadGDSUInt16(p);
    // A stored 23 becomes 2023, and a stored 123 also becomes 2023.
    if (year < 100)
        year += 2000;
    else if (year < 1000)
        year += 1900;
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return QString::number(year) + QLatin1Char('/') + two(ReadGDSUInt16(p + 2)) + QLatin1Char('/') +
           two(ReadGDSUInt16(p + 4)) + QLatin1Char(' ') + two(ReadGDSUInt16(p + 6)) + QLatin1Char(':') +
           two(ReadGDSUInt16(p + 8)) + QLatin1Char(':') + two(ReadGDSUInt16(p + 10));
}

QByteArray TrimmedGDSBytes(const uint8_t* p, size_t size)
{
    // A zero size leaves p unread.
    const void* nul = size ? std::memchr(p, 0, size) : nullptr;
    size_t end = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : size;
    size_t begin = 0;
    auto blankOrControl = [](uint8_t c) { return c <= 0x20 || c == 0x7F; };
    while (begin < end && blankOrControl(p[begin]))
        ++begin;
    while (end > begin && blankOrControl(p[end - 1]))
        --end;
    return QByteArray(reinterpret_cast<const char*>(p + begin), static_cast<qsizetype>(end - begin));
}

QString DecodeGDSBytes(const QByteArray& bytes)
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<uint8_t>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII reads the same in Latin-1 and UTF-8, so the decoder is skipped.
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(bytes);
}

QString ReadGDSString(const uint8_t* p, size_t size) { return DecodeGDSBytes(TrimmedGDSBytes(p, size)); }
