/*
 * Tests the low-level decoders for GDS record payloads: eight-byte reals, the six 16-bit date
 * fields and byte strings. Each test builds raw bytes, in place or with GdsBuilder, and compares
 * the decoded value with the expected one. The real test also encodes each value with
 * GdsBuilder::Real8 and decodes it again, so the builder and the reader must agree on the format.
 */
#include "layoutdb/GDSDecode.h"
#include "tests/support/GdsBuilder.h"

#include <gtest/gtest.h>

TEST(GDSDecode, Real8ValuesRoundTripThroughTheExcess64Form)
{
    struct Case {
        QByteArray Bytes;
        double Value;
    };
    const Case cases[] = {
        {QByteArray::fromHex("0000000000000000"), 0.0},
        {QByteArray::fromHex("4110000000000000"), 1.0},
        {QByteArray::fromHex("C110000000000000"), -1.0},
        {QByteArray::fromHex("4120000000000000"), 2.0},
        {QByteArray::fromHex("425A000000000000"), 90.0},
        {QByteArray::fromHex("3E4189374BC6A7EF"), 0.001},
        {QByteArray::fromHex("3944B82FA09B5A53"), 1e-9},
    };
    for (const Case& c : cases) {
        // The hex of the input goes into the failure message, so a failing row names itself.
        EXPECT_DOUBLE_EQ(ReadGDSReal8(reinterpret_cast<const uint8_t*>(c.Bytes.constData())), c.Value) << c.Bytes.toHex().constData();
        const QByteArray encoded = GdsBuilder::Real8(c.Value);
        EXPECT_DOUBLE_EQ(ReadGDSReal8(reinterpret_cast<const uint8_t*>(encoded.constData())), c.Value);
    }
}

TEST(GDSDecode, DatesPadFieldsAndWidenShortYears)
{
    struct Case {
        uint16_t Year;
        const char* Text;
    };
    // Years are widened as these rows show: 95 gives 2095, 121 gives 2021 and 0 gives 2000, while
    // 2021 and 1000 are kept as written.
    const Case cases[] = {{2021, "2021/03/07 09:05:00"}, {95, "2095/03/07 09:05:00"}, {121, "2021/03/07 09:05:00"},
                          {0, "2000/03/07 09:05:00"}, {1000, "1000/03/07 09:05:00"}};
    for (const Case& c : cases) {
        QByteArray p;
        // Six fields in order: year, month, day, hour, minute, second, each one 16-bit value from
        // GdsBuilder::Int16; the output pads each field to two digits.
        for (uint16_t v : {c.Year, uint16_t(3), uint16_t(7), uint16_t(9), uint16_t(5), uint16_t(0)})
            p += GdsBuilder::Int16(v);
        EXPECT_EQ(ReadGDSDateTime(reinterpret_cast<const uint8_t*>(p.constData())), QString::fromLatin1(c.Text));
    }
}

TEST(GDSDecode, StringsStopAtNulAreTrimmedAndKeepDistinctBytesDistinct)
{
    auto read = [](const QByteArray& b) { return ReadGDSString(reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size())); };
    EXPECT_EQ(read(QByteArray("  CELL_A \t", 10)), QStringLiteral("CELL_A"));
    EXPECT_EQ(read(QByteArray("AB\0CD", 5)), QStringLiteral("AB"));
    // Control bytes are removed wherever they sit, not only at the ends.
    EXPECT_EQ(read(QByteArray("\x01X\x7f", 3)), QStringLiteral("X"));
    EXPECT_EQ(read(QByteArray("\xC3\xA9", 2)), QString::fromUtf8("\xC3\xA9"));      // valid UTF-8
    // A byte that is not valid UTF-8 is read as Latin-1 instead of being dropped.
    EXPECT_EQ(read(QByteArray("\xE9", 1)), QString(QChar(0xE9)));                   // Latin-1 fallback
    EXPECT_TRUE(read(QByteArray()).isEmpty());
}
