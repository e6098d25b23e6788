/*
 * Turns a setting's range into a field's error text and leaves out the upper bound when it is the
 * "any" value.
 */
#include "mainwindow/SettingRanges.h"

#include "common/NumberText.h"

QString OutsideRangeReason(const TIntegerRange& range)
{
    if (range.Max == SettingRange::AnyCount)
        return QStringLiteral("must be %1 or more").arg(range.Min);
    return QStringLiteral("must be from %1 to %2").arg(range.Min).arg(range.Max);
}

// Bounds are formatted with GeneralNumberText, and an open minimum reads as "above": {0,
// AnyNumber, true} gives "must be above 0".
QString OutsideRangeReason(const TNumberRange& range)
{
    const QString minimum = GeneralNumberText(range.Min);
    if (range.Max == SettingRange::AnyNumber)
        return range.MinOpen ? QStringLiteral("must be above %1").arg(minimum) : QStringLiteral("must be %1 or more").arg(minimum);
    const QString maximum = GeneralNumberText(range.Max);
    if (range.MinOpen)
        return QStringLiteral("must be above %1 and at most %2").arg(minimum, maximum);
    return QStringLiteral("must be from %1 to %2").arg(minimum, maximum);
}
