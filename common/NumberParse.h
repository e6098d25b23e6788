#pragma once
// Numbers read from text typed by the user or stored in files, independent of the locale: the
// decimal separator is always ".", and no group separator is taken.
#include <QStringView>

#include <cstdint>
#include <optional>

// A decimal integer: blanks before it, an optional sign and decimal digits, nothing after them.
// Empty text, any other character and values outside the 32-bit signed range give nothing.
std::optional<int32_t> ParseIntegerText(QStringView text);

// A decimal number: blanks before it, an optional sign, digits with an optional "." fraction (a
// digit on at least one side of the point), then an optional exponent ("E" or "e", an optional
// sign, digits). Nothing may follow. Only finite values in the double range are given; "," is
// never a separator, and "nan", "inf" or hexadecimal forms are refused.
std::optional<double> ParseDecimalText(QStringView text);
