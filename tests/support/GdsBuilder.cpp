/*
 * Builds a GDSII stream in Data. Each method appends one record (a 2-byte length, a record type, a
 * data type, then a big-endian payload) and returns the builder, so calls chain. The element
 * helpers chain these records in the order the format expects, from the element record through
 * ENDEL. Begin and Structure open a library and a structure, the caller closes them with EndStr
 * and EndLib, and Save writes Data out.
 */
#include "tests/support/GdsBuilder.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace R {
// Record type numbers of the GDSII stream format, as written in the third byte of each record.
enum : uint8_t {
    HEADER = 0, BGNLIB = 1, LIBNAME = 2, UNITS = 3, ENDLIB = 4, BGNSTR = 5, STRNAME = 6, ENDSTR = 7,
    BOUNDARY = 8, PATH = 9, SREF = 10, AREF = 11, TEXT = 12, LAYER = 13, DATATYPE = 14, WIDTH = 15,
    XY = 16, ENDEL = 17, SNAME = 18, COLROW = 19, TEXTTYPE = 22, STRING = 25, STRANS = 26, MAG = 27,
    ANGLE = 28, PATHTYPE = 33, BOX = 45, BOXTYPE = 46, BGNEXTN = 48, ENDEXTN = 49,
};
}

QByteArray GdsBuilder::Int16(uint16_t v)
{
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(v >> 8);
    b[1] = static_cast<char>(v & 0xFF);
    return b;
}

// Two's complement, most significant byte first: -2 becomes FF FF FF FE.
QByteArray GdsBuilder::Int32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((u >> (24 - 8 * i)) & 0xFF);
    return b;
}

// GDSII 8-byte real: a sign bit and a base-16 exponent biased by 64 in the first byte, and a
// 56-bit fraction in the other seven. For 1.0 the loops give 1/16 with exponent 1, so the bytes
// are 41 10 00 00 00 00 00 00.
QByteArray GdsBuilder::Real8(double value)
{
    QByteArray b(8, '\0');
    // Zero has no normalised form and would never leave the loops below, so it is written as all
    // zero bytes.
    if (value == 0.0)
        return b;
    uint8_t sign = 0;
    if (value < 0) {
        sign = 0x80;
        value = -value;
    }
    int exponent = 0;  // value = mantissa * 16^exponent, 1/16 <= mantissa < 1
    while (value >= 1.0) {
        value /= 16.0;
        ++exponent;
    }
    while (value < 1.0 / 16.0) {
        value *= 16.0;
        --exponent;
    }
    // Scales the fraction, in [1/16, 1), to a 56-bit integer.
    uint64_t mantissa = static_cast<uint64_t>(std::llround(std::ldexp(value, 56)));
    if (mantissa >= (uint64_t(1) << 56)) {  // rounding carried over
        mantissa >>= 4;
        ++exponent;
    }
    b[0] = static_cast<char>(sign | static_cast<uint8_t>(exponent + 64));
    for (int i = 1; i < 8; ++i)
        b[i] = static_cast<char>((mantissa >> (8 * (7 - i))) & 0xFF);
    return b;
}

// The length counts the 4 header bytes plus the payload, unless a non-negative length is given,
// which is written as it is. The data type byte follows GDSII: 0 none, 1 bit array, 2 16-bit, 3
// 32-bit, 5 real, 6 text.
GdsBuilder& GdsBuilder::Record(uint8_t type, uint8_t dataType, const QByteArray& payload, int length)
{
    const int total = length >= 0 ? length : 4 + static_cast<int>(payload.size());
    Data += Int16(static_cast<uint16_t>(total));
    Data += static_cast<char>(type);
    Data += static_cast<char>(dataType);
    Data += payload;
    return *this;
}

// GDSII strings take an even number of bytes, so an odd one gets a trailing NUL: "LIB" becomes 4
// bytes.
static QByteArray Padded(QByteArray s)
{
    if (s.size() % 2)
        s += '\0';
    return s;
}

GdsBuilder& GdsBuilder::Header(uint16_t version) { return Record(R::HEADER, 2, Int16(version)); }
// Twelve fixed 16-bit values, the payload size the format gives BGNLIB.
GdsBuilder& GdsBuilder::BgnLib()
{
    QByteArray p;
    for (uint16_t v : {2021, 3, 7, 9, 5, 0, 95, 12, 31, 23, 59, 58})
        p += Int16(v);
    return Record(R::BGNLIB, 2, p);
}
GdsBuilder& GdsBuilder::LibName(const QByteArray& name) { return Record(R::LIBNAME, 6, Padded(name)); }
GdsBuilder& GdsBuilder::Units(double userUnits, double metres) { return Record(R::UNITS, 5, Real8(userUnits) + Real8(metres)); }
GdsBuilder& GdsBuilder::EndLib() { return Record(R::ENDLIB, 0, {}); }
GdsBuilder& GdsBuilder::BgnStr()
{
    QByteArray p;
    for (int i = 0; i < 12; ++i)
        p += Int16(1);
    return Record(R::BGNSTR, 2, p);
}
GdsBuilder& GdsBuilder::StrName(const QByteArray& name) { return Record(R::STRNAME, 6, Padded(name)); }
GdsBuilder& GdsBuilder::EndStr() { return Record(R::ENDSTR, 0, {}); }
GdsBuilder& GdsBuilder::Boundary() { return Record(R::BOUNDARY, 0, {}); }
GdsBuilder& GdsBuilder::Path() { return Record(R::PATH, 0, {}); }
GdsBuilder& GdsBuilder::Box() { return Record(R::BOX, 0, {}); }
GdsBuilder& GdsBuilder::Sref() { return Record(R::SREF, 0, {}); }
GdsBuilder& GdsBuilder::Aref() { return Record(R::AREF, 0, {}); }
GdsBuilder& GdsBuilder::Text() { return Record(R::TEXT, 0, {}); }
GdsBuilder& GdsBuilder::EndEl() { return Record(R::ENDEL, 0, {}); }
GdsBuilder& GdsBuilder::Layer(uint16_t layer) { return Record(R::LAYER, 2, Int16(layer)); }
GdsBuilder& GdsBuilder::DataType(uint16_t dataType) { return Record(R::DATATYPE, 2, Int16(dataType)); }
GdsBuilder& GdsBuilder::Width(int32_t width) { return Record(R::WIDTH, 3, Int32(width)); }
GdsBuilder& GdsBuilder::PathType(uint16_t type) { return Record(R::PATHTYPE, 2, Int16(type)); }
GdsBuilder& GdsBuilder::BgnExtn(int32_t e) { return Record(R::BGNEXTN, 3, Int32(e)); }
GdsBuilder& GdsBuilder::EndExtn(int32_t e) { return Record(R::ENDEXTN, 3, Int32(e)); }
// Each point is written as x, then y, as 32-bit integers. A boundary's closing point must come
// from the caller.
GdsBuilder& GdsBuilder::XY(const std::vector<Point>& points)
{
    QByteArray p;
    for (const auto& [x, y] : points)
        p += Int32(x) + Int32(y);
    return Record(R::XY, 3, p);
}
// Splits the points over successive XY records: 5 points with perRecord 2 give records of 2, 2 and
// 1.
GdsBuilder& GdsBuilder::XYInRecords(const std::vector<Point>& points, size_t perRecord)
{
    for (size_t first = 0; first < points.size(); first += perRecord)
        XY({points.begin() + static_cast<std::ptrdiff_t>(first), points.begin() + static_cast<std::ptrdiff_t>(std::min(points.size(), first + perRecord))});
    return *this;
}
GdsBuilder& GdsBuilder::SName(const QByteArray& name) { return Record(R::SNAME, 6, Padded(name)); }
GdsBuilder& GdsBuilder::ColRow(uint16_t columns, uint16_t rows) { return Record(R::COLROW, 2, Int16(columns) + Int16(rows)); }
GdsBuilder& GdsBuilder::STrans(uint16_t flags) { return Record(R::STRANS, 1, Int16(flags)); }
GdsBuilder& GdsBuilder::Mag(double mag) { return Record(R::MAG, 5, Real8(mag)); }
GdsBuilder& GdsBuilder::Angle(double degrees) { return Record(R::ANGLE, 5, Real8(degrees)); }
GdsBuilder& GdsBuilder::String(const QByteArray& text) { return Record(R::STRING, 6, Padded(text)); }

GdsBuilder& GdsBuilder::BoundaryElement(uint16_t layer, const std::vector<Point>& points)
{
    // Data type 0, in the record order BOUNDARY, LAYER, DATATYPE, XY, ENDEL.
    return Boundary().Layer(layer).DataType(0).XY(points).EndEl();
}
GdsBuilder& GdsBuilder::BoxElement(uint16_t layer, const std::vector<Point>& points)
{
    // A box carries BOXTYPE 0 in place of DATATYPE.
    return Box().Layer(layer).Record(R::BOXTYPE, 2, Int16(0)).XY(points).EndEl();
}
GdsBuilder& GdsBuilder::PathElement(uint16_t layer, int32_t width, const std::vector<Point>& points, uint16_t pathType)
{
    return Path().Layer(layer).DataType(0).PathType(pathType).Width(width).XY(points).EndEl();
}
// STRANS is written whenever MAG or ANGLE will follow, since the format allows those only after
// it. With no flags, no angle and magnification 1, all three are left out.
GdsBuilder& GdsBuilder::Placement(const QByteArray& name, double angle, uint16_t strans, double mag)
{
    SName(name);
    if (strans || angle != 0 || mag != 1.0)
        STrans(strans);
    if (mag != 1.0)
        Mag(mag);
    if (angle != 0)
        Angle(angle);
    return *this;
}
GdsBuilder& GdsBuilder::SrefElement(const QByteArray& name, Point at, double angle, uint16_t strans, double mag)
{
    return Sref().Placement(name, angle, strans, mag).XY({at}).EndEl();
}
GdsBuilder& GdsBuilder::ArefElement(const QByteArray& name, uint16_t columns, uint16_t rows, Point p1, Point p2, Point p3,
                                    double angle, uint16_t strans, double mag)
{
    return Aref().Placement(name, angle, strans, mag).ColRow(columns, rows).XY({p1, p2, p3}).EndEl();
}
GdsBuilder& GdsBuilder::TextElement(const QByteArray& text, Point at)
{
    // Text on layer 1 with TEXTTYPE 0. The string follows the position, in the order the format
    // requires.
    return Text().Layer(1).Record(R::TEXTTYPE, 2, Int16(0)).XY({at}).String(text).EndEl();
}
// Header, library start, the name LIB and the units, each with its declared default. A Structure
// comes next.
GdsBuilder& GdsBuilder::Begin() { return Header().BgnLib().LibName("LIB").Units(); }
GdsBuilder& GdsBuilder::Structure(const QByteArray& name) { return BgnStr().StrName(name); }

// False if the file cannot be opened or if fewer bytes than Data holds are written.
bool GdsBuilder::Save(const QString& path) const
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}
