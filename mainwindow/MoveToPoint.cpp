/*
 * Reads numbers typed by the user and turns them into database units and snap-grid values. A typed
 * number is accepted only as leading blanks followed by a plain ASCII decimal number, whose form
 * is checked by NumberLength before std::from_chars converts it. A typed point combines two such
 * numbers with a factor from DatabaseUnitsPerMicrometre and rounds them half to even into 32-bit
 * coordinates. Snap-grid text is raised to the minimum when below it and refused above the
 * maximum.
 */
#include "mainwindow/MoveToPoint.h"

#include "common/NumberText.h"
#include "common/Numbers.h"
#include "mainwindow/SettingRanges.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the number at the start of s: [sign] digits [. digits] [e [sign] digits], with at
// least one digit in the mantissa; 0 when there is none.
size_t NumberLength(const std::string& s)
{
    // Examples: "-1.5e3" gives 6, ".5" gives 2, "." gives 0 and "1e" gives 0.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    // digits counts both sides of the point, so "5." and ".5" both pass.
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const size_t exponentStart = j;
        while (j < s.size() && IsDigit(s[j]))
            ++j;
        // An "e" without exponent digits makes the whole number invalid rather than ending it
        // before the "e".
        if (j == exponentStart)
            return 0;
        i = j;
    }
    return i;
}

}  // namespace

std::optional<double> ReadTypedNumber(const QString& text)
{
    qsizetype start = 0;
    // Only leading blanks are skipped; a trailing blank makes the length differ from the text's
    // size, and the text is refused.
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    const QStringView rest = QStringView(text).mid(start);
    for (QChar c : rest) {
        // Refusing non-ASCII first means toLatin1 never has a character to map away.
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const std::string ascii = rest.toLatin1().toStdString();
    const size_t length = NumberLength(ascii);
    // Also covers text that is empty after its blanks; a nonzero length makes ascii[0] below
    // valid.
    if (length == 0 || length != ascii.size())
        return std::nullopt;
    // from_chars takes no leading "+".
    const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), value);
    // Out-of-range or infinite results, such as "1e400", are refused.
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> DatabaseUnitsPerMicrometre(double unitSecond)
{
    if (!std::isfinite(unitSecond) || unitSecond <= 0.0)
        return std::nullopt;
    // Example: unitSecond 1e-9 gives 1000 units per micrometre, or a double just off 1000, which
    // the step below makes exactly 1000.
    double factor = 1e-6 / unitSecond;
    if (!std::isfinite(factor) || factor <= 0.0)
        return std::nullopt;
    const double nearest = std::nearbyint(factor);
    // Only a factor within a relative 1e-9 of a whole number is snapped; others stay fractional.
    if (nearest != 0.0 && std::fabs(factor - nearest) <= 1e-9 * factor)
        factor = nearest;
    return factor;
}

std::optional<TPoint> TypedPointToDatabaseUnits(const QString& xText, const QString& yText, double unitSecond)
{
    const std::optional<double> x = ReadTypedNumber(xText);
    const std::optional<double> y = ReadTypedNumber(yText);
    const std::optional<double> factor = DatabaseUnitsPerMicrometre(unitSecond);
    if (!x || !y || !factor)
        return std::nullopt;
    const auto toUnits = [&](double micrometres) -> std::optional<int32_t> {
        const double units = RoundHalfEven(micrometres * *factor);
        // Written as a negated range test so that NaN is refused as well as values outside
        // int32_t.
        if (!(units >= -2147483648.0 && units <= 2147483647.0))
            return std::nullopt;
        return static_cast<int32_t>(units);
    };
    const std::optional<int32_t> ux = toUnits(*x);
    const std::optional<int32_t> uy = toUnits(*y);
    if (!ux || !uy)
        return std::nullopt;
    return TPoint{*ux, *uy};
}

std::optional<TSnapGridEntry> ApplySnapGridText(const QString& text)
{
    const std::optional<double> value = ReadTypedNumber(text);
    // Unreadable text and values above the maximum are refused.
    if (!value || *value > SettingRange::SnapGrid.Max)
        return std::nullopt;
    // Values below the minimum, zero and negatives included, become the minimum, with its text to
    // show in place of what was typed.
    if (*value < SettingRange::SnapGrid.Min)
        return TSnapGridEntry{SettingRange::SnapGrid.Min, GeneralNumberText(SettingRange::SnapGrid.Min)};
    return TSnapGridEntry{*value, std::nullopt};
}

TPoint StructureToViewPoint(const TViewGeometry& view, TPoint p) { return ClampPoint(ApplyCoefficient(view.ViewCoefficient(), p)); }
