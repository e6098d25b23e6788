#pragma once
// Number texts shown to the user.
#include <QChar>
#include <QString>

#include <cstdint>

// The general form of a number: the shortest decimal with at most 15 significant digits; exponent
// form ("1E-5", "1.5E15") when the magnitude is below 0.0001 or has more than 15 integer digits.
// "NAN", "INF" and "-INF" for values that are not finite.
QString GeneralNumberText(double value, QChar decimalSeparator = QChar(u'.'));

// The decimal integer right-aligned in ten characters, padded with blanks (wider numbers are not
// cut), so that the text order of such columns is their numeric order for non-negative values.
QString PaddedIntegerText(int64_t value);
