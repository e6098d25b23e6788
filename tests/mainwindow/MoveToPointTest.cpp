// Typed move-to points, the snap-grid field and memo points in the view's orientation.
#include "mainwindow/MoveToPoint.h"

#include <QLocale>

#include <gtest/gtest.h>

// Each coordinate is scaled by 1e-6 divided by the unit and rounded, so 0.5 at 1e-9 gives 500 and
// at 1e-8 gives 50. Halves go to the even neighbour (62.5 → 62, 187.5 → 188). The result must fit
// in 32 signed bits, so 2147483.647 at 1e-9 is the largest accepted. Refused text or a zero unit
// gives no point.
TEST(MoveToPointTest, TypedPointsBecomeDatabaseUnitsOfTheFile)
{
    const struct {
        const char* x;
        const char* y;
        double unit;
        std::optional<TPoint> expected;
    } cases[] = {
        {"0.5", "-0.25", 1e-9, TPoint{500, -250}},
        {"0.0625", "0.1875", 1e-9, TPoint{62, 188}},  // halves to even
        {"  0.5", "+1", 1e-9, TPoint{500, 1000}},      // leading blanks
        {"1.", ".5", 1e-9, TPoint{1000, 500}},
        {"2e-3", "1E2", 1e-9, TPoint{2, 100000}},
        {"0.5", "-0.25", 1e-10, TPoint{5000, -2500}},
        {"0.5", "-0.25", 1e-8, TPoint{50, -25}},
        {"0.0625", "0.1875", 1e-10, TPoint{625, 1875}},
        {"2147483.647", "-2147483.648", 1e-9, TPoint{2147483647, -2147483647 - 1}},
        {"1,5", "0", 1e-9, std::nullopt},
        {"1,500", "0", 1e-9, std::nullopt},
        {"0.5 ", "0", 1e-9, std::nullopt},
        {"nan", "0", 1e-9, std::nullopt},
        {"inf", "0", 1e-9, std::nullopt},
        {"abc", "0", 1e-9, std::nullopt},
        {"", "0", 1e-9, std::nullopt},
        {"-", "0", 1e-9, std::nullopt},
        {"1e", "0", 1e-9, std::nullopt},
        {"0x10", "0", 1e-9, std::nullopt},
        {"1e7", "0", 1e-9, std::nullopt},           // beyond 32 bits of database units
        {"2147483.648", "0", 1e-9, std::nullopt},
        {"0", "1e400", 1e-9, std::nullopt},
        {"１", "0", 1e-9, std::nullopt},            // full-width digit
        {"1", "1", 0.0, std::nullopt},
    };
    // The locale must play no part.
    QLocale::setDefault(QLocale(QLocale::German));
    // Runs under the German default set above, where a comma is the decimal mark; "1,5" must still
    // be refused and "0.5" read.
    for (const auto& c : cases) {
        const std::optional<TPoint> p = TypedPointToDatabaseUnits(QString::fromUtf8(c.x), QString::fromUtf8(c.y), c.unit);
        // Presence is compared first, and values only when both exist, so a refused case never
        // dereferences an empty optional.
        EXPECT_EQ(p.has_value(), c.expected.has_value()) << c.x << " " << c.y << " " << c.unit;
        if (p && c.expected) {
            EXPECT_EQ(*p, *c.expected) << c.x << " " << c.y << " " << c.unit;
        }
    }
    // Puts back the C locale so later tests in the run do not parse under German rules; an EXPECT
    // failure above does not skip this line.
    QLocale::setDefault(QLocale::c());
}

// Each case gives the text, the grid applied (none when refused) and the text the field is reset
// to (none when left as typed). Values under 0.001, zero and negatives included, are raised to
// 0.001 and shown so; 1000 is the largest grid accepted.
TEST(MoveToPointTest, SnapGridField)
{
    const struct {
        const char* text;
        std::optional<double> grid;
        std::optional<QString> shown;
    } cases[] = {
        {"0", 0.001, u"0.001"_qs},   {"-1", 0.001, u"0.001"_qs}, {"0.0009", 0.001, u"0.001"_qs},
        {"0.001", 0.001, std::nullopt}, {"0.5", 0.5, std::nullopt}, {"abc", std::nullopt, std::nullopt},
        {"0,5", std::nullopt, std::nullopt},
        // Coarser than any layout needs: refused like a bad number.
        {"1000", 1000.0, std::nullopt}, {"1000.001", std::nullopt, std::nullopt}, {"1e308", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<TSnapGridEntry> entry = ApplySnapGridText(QString::fromUtf8(c.text));
        ASSERT_EQ(entry.has_value(), c.grid.has_value()) << c.text;
        if (!entry)
            continue;
        EXPECT_EQ(entry->SnapGrid, *c.grid) << c.text;
        EXPECT_EQ(entry->FieldText, c.shown) << c.text;
    }
}

// A 180-degree turn negates both coordinates. -2147483648 has no positive 32-bit counterpart, so x
// comes out as 2147483647 rather than wrapping, while y = 5 becomes -5.
TEST(MoveToPointTest, AViewPointOutside32BitsIsClampedNotWrapped)
{
    TViewGeometry turned;
    turned.RotationAngle = 180;
    EXPECT_EQ(StructureToViewPoint(turned, {-2147483647 - 1, 5}), (TPoint{2147483647, -5}));
}
