#pragma once
// Writes GDSII streams record by record, for test fixtures and fuzz seeds.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class GdsBuilder {
public:
    using Point = std::pair<int32_t, int32_t>;

    // Raw record: the length field is computed unless `length` overrides it.
    GdsBuilder& Record(uint8_t type, uint8_t dataType, const QByteArray& payload, int length = -1);

    GdsBuilder& Header(uint16_t version = 600);
    GdsBuilder& BgnLib();
    GdsBuilder& LibName(const QByteArray& name);
    GdsBuilder& Units(double userUnits = 0.001, double metres = 1e-9);
    GdsBuilder& EndLib();
    GdsBuilder& BgnStr();
    GdsBuilder& StrName(const QByteArray& name);
    GdsBuilder& EndStr();
    GdsBuilder& Boundary();
    GdsBuilder& Path();
    GdsBuilder& Box();
    GdsBuilder& Sref();
    GdsBuilder& Aref();
    GdsBuilder& Text();
    GdsBuilder& EndEl();
    GdsBuilder& Layer(uint16_t layer);
    GdsBuilder& DataType(uint16_t dataType);
    GdsBuilder& Width(int32_t width);
    GdsBuilder& PathType(uint16_t type);
    GdsBuilder& BgnExtn(int32_t e);
    GdsBuilder& EndExtn(int32_t e);
    GdsBuilder& XY(const std::vector<Point>& points);
    // The points over consecutive XY records of at most perRecord points each, as writers give
    // elements beyond what one record holds (8191 points).
    GdsBuilder& XYInRecords(const std::vector<Point>& points, size_t perRecord = 8191);
    GdsBuilder& SName(const QByteArray& name);
    GdsBuilder& ColRow(uint16_t columns, uint16_t rows);
    GdsBuilder& STrans(uint16_t flags);
    GdsBuilder& Mag(double mag);
    GdsBuilder& Angle(double degrees);
    GdsBuilder& String(const QByteArray& text);

    // Whole elements.
    GdsBuilder& BoundaryElement(uint16_t layer, const std::vector<Point>& points);
    GdsBuilder& BoxElement(uint16_t layer, const std::vector<Point>& points);
    GdsBuilder& PathElement(uint16_t layer, int32_t width, const std::vector<Point>& points, uint16_t pathType = 0);
    GdsBuilder& SrefElement(const QByteArray& name, Point at, double angle = 0, uint16_t strans = 0, double mag = 1.0);
    GdsBuilder& ArefElement(const QByteArray& name, uint16_t columns, uint16_t rows, Point p1, Point p2, Point p3,
                            double angle = 0, uint16_t strans = 0, double mag = 1.0);
    GdsBuilder& TextElement(const QByteArray& text, Point at);
    // HEADER, BGNLIB, LIBNAME "LIB", UNITS.
    GdsBuilder& Begin();
    // BGNSTR and STRNAME.
    GdsBuilder& Structure(const QByteArray& name);

    const QByteArray& Bytes() const { return Data; }
    bool Save(const QString& path) const;

    static QByteArray Real8(double value);
    static QByteArray Int16(uint16_t v);
    static QByteArray Int32(int32_t v);

private:
    // SNAME, then STRANS, MAG and ANGLE where they differ from the plain placement.
    GdsBuilder& Placement(const QByteArray& name, double angle, uint16_t strans, double mag);

    QByteArray Data;
};
