#pragma once
// Points and grids typed by the user in micrometres: the move-to fields, the preset rows and the
// snap-grid field. Numbers are read with "." only, whatever the locale.
#include "common/Geometry.h"
#include "layoutwindow/ViewGeometry.h"

#include <QString>

#include <optional>

// A typed number: leading blanks, an optional sign, digits with an optional "." fraction and an
// optional exponent, nothing after it; finite. "1,5", "0.5 ", "nan", "inf" and "" are refused.
std::optional<double> ReadTypedNumber(const QString& text);

// Database units per micrometre for a database unit of `unitSecond` metres: 1e-6 / unitSecond,
// taken as the nearest integer when within 1e-9 of it (relative), so that 1 nm gives exactly
// 1000. Empty for a unit that is not a positive finite number.
std::optional<double> DatabaseUnitsPerMicrometre(double unitSecond);

// A typed point in micrometres as database units (each rounded half to even); empty when either
// text is not a number or a coordinate falls outside 32 bits.
std::optional<TPoint> TypedPointToDatabaseUnits(const QString& xText, const QString& yText, double unitSecond);

// The snap grid after Enter in its field: the new grid, and the text the field is to show when
// it changes. A value below 0.001 becomes 0.001 shown as "0.001". Empty when the text is not a
// number or the value lies above the grid's range (SettingRanges.h): the grid is kept.
struct TSnapGridEntry {
    double SnapGrid = 0.0;
    std::optional<QString> FieldText;
};
std::optional<TSnapGridEntry> ApplySnapGridText(const QString& text);

// A point of the shown structure in the view's orientation, where MoveToXY takes it.
TPoint StructureToViewPoint(const TViewGeometry& view, TPoint p);
