/*
 * Names the record type numbers that the GDSII reader switches on, and says which of them open an
 * element.
 */
#pragma once
// GDSII stream record types that the reader acts on.
#include <cstdint>

namespace GDSRecord {
// Each value is the type byte, byte 2 of a record header, which RecordSource::Read puts in
// GDSRecordView::Type.
constexpr uint8_t HEADER = 0;
constexpr uint8_t BGNLIB = 1;
constexpr uint8_t LIBNAME = 2;
constexpr uint8_t UNITS = 3;
constexpr uint8_t ENDLIB = 4;
constexpr uint8_t BGNSTR = 5;
constexpr uint8_t STRNAME = 6;
constexpr uint8_t ENDSTR = 7;
constexpr uint8_t BOUNDARY = 8;
constexpr uint8_t PATH = 9;
constexpr uint8_t SREF = 10;
constexpr uint8_t AREF = 11;
constexpr uint8_t TEXT = 12;
constexpr uint8_t LAYER = 13;
constexpr uint8_t DATATYPE = 14;
constexpr uint8_t WIDTH = 15;
constexpr uint8_t XY = 16;
constexpr uint8_t ENDEL = 17;
constexpr uint8_t SNAME = 18;
constexpr uint8_t COLROW = 19;
constexpr uint8_t TEXTNODE = 20;
constexpr uint8_t NODE = 21;
constexpr uint8_t TEXTTYPE = 22;
constexpr uint8_t PRESENTATION = 23;
constexpr uint8_t STRING = 25;
constexpr uint8_t STRANS = 26;
constexpr uint8_t MAG = 27;
constexpr uint8_t ANGLE = 28;
constexpr uint8_t PATHTYPE = 33;
constexpr uint8_t BOX = 45;
constexpr uint8_t BOXTYPE = 46;
constexpr uint8_t BGNEXTN = 48;
constexpr uint8_t ENDEXTN = 49;

// The records that open an element.
constexpr bool OpensElement(uint8_t type)
{
    // BOX counts as an element opener along with BOUNDARY and PATH. NODE, although defined above,
    // is not one, so the structure scan treats it like any other element record.
    return type == BOUNDARY || type == PATH || type == BOX || type == SREF || type == AREF || type == TEXT;
}
} // namespace GDSRecord
