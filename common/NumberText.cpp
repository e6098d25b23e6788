/*
 * Formats numbers for display. GeneralNumberText has std::to_chars write the magnitude in
 * scientific form, takes that apart into digits and exponent, then places the decimal separator or
 * an "E" exponent itself. PaddedIntegerText right-aligns integers.
 */
#include "common/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

QString GeneralNumberText(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to zero too, so it also gives "0".
    if (value == 0.0)
        return QStringLiteral("0");

    // d.dddddddddddddde[+-]x, rounded to 15 significant digits, independent of the C locale.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, 14);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    // The first digit and the fourteen after the point: "1.23450000000000e+03" gives
    // "123450000000000" and exponent 3, and dropping the trailing zeros below leaves "12345".
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    const int exponent = std::stoi(scientific.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString text = value < 0 ? QStringLiteral("-") : QString();
    const QString separator(decimalSeparator);
    // Rounding can raise the exponent: 999999999999999.9 rounds to 1.00000000000000e+15 and takes
    // the exponent form.
    if (exponent < -4 || exponent >= 15) {
        text += QChar(digits[0]);
        if (digits.size() > 1)
            text += separator + QString::fromLatin1(digits.substr(1));
        text += QStringLiteral("E") + QString::number(exponent);
    } else if (exponent < 0) {
        // 0.00012 has exponent -4: "0", the separator, three zeros, then "12".
        text += QStringLiteral("0") + separator + QString(-exponent - 1, u'0') + QString::fromLatin1(digits);
    } else {
        const size_t integerDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            // Fewer digits than integer places are padded with zeros: digits "12345" with exponent
            // 6 give "1234500".
            text += QString::fromLatin1(digits) + QString(static_cast<qsizetype>(integerDigits - digits.size()), u'0');
        } else {
            text += QString::fromLatin1(digits.substr(0, integerDigits)) + separator
                + QString::fromLatin1(digits.substr(integerDigits));
        }
    }
    return text;
}

QString PaddedIntegerText(int64_t value)
{
    // A positive field width makes arg right-align the number and pad it with blanks.
    return QStringLiteral("%1").arg(value, 10);
}
