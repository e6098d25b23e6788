#pragma once
// The values each setting may take, in one place. The settings file replaces a value outside its
// range by the setting's default when it is read, so the file is written back with the default;
// the dialogs and fields that edit a setting refuse a typed value outside the same range, and the
// windows whose sizes are settings cannot be made smaller than their range allows.
#include "common/Fonts.h"

#include <QString>

#include <cstdint>
#include <limits>

struct TIntegerRange {
    int32_t Min;
    int32_t Max;
    constexpr bool Contains(int64_t value) const { return Min <= value && value <= Max; }
};

// Numbers; with MinOpen the minimum itself lies outside. Not-a-number lies outside every range.
struct TNumberRange {
    double Min;
    double Max;
    bool MinOpen = false;
    constexpr bool Contains(double value) const { return (MinOpen ? value > Min : value >= Min) && value <= Max; }
};

// Why a typed value lies outside its range, as a field's error text: "must be 1 or more",
// "must be from 0 to 2", "must be above 0", "must be 1000 or less".
QString OutsideRangeReason(const TIntegerRange& range);
QString OutsideRangeReason(const TNumberRange& range);

namespace SettingRange {

inline constexpr int32_t AnyCount = std::numeric_limits<int32_t>::max();
inline constexpr double AnyNumber = std::numeric_limits<double>::max();

// Section MainWindow. Sizes and edges in pixels; the main window is never smaller than
// MainFormSize.Min (the settings file keeps its client size).
inline constexpr TIntegerRange MainFormSize{300, 32767};
inline constexpr TIntegerRange PanelWidth{0, 32767};
inline constexpr TIntegerRange WindowState{0, 2};  // normal, minimised, maximised
inline constexpr TIntegerRange ToolbarLeft{0, 32767};
inline constexpr TIntegerRange ToolbarTop{0, 1000};

// Section Font: an index into the 18 point sizes.
inline constexpr TIntegerRange FontSizeIndex{0, FontSizeCount - 1};

// Section CADImage.
inline constexpr TNumberRange SizeLimit{0.2, 1.0};  // the dialog's track bar, 2 to 10 tenths
inline constexpr TNumberRange MinorGrid{0.0, AnyNumber, true};  // micrometres
inline constexpr TIntegerRange MajorGrid{1, AnyCount};
inline constexpr TNumberRange SnapGrid{0.001, 1000.0};  // micrometres; no layout needs a coarser grid
inline constexpr TIntegerRange PixelPerMinorGrid{1, AnyCount};
inline constexpr TIntegerRange RulerDirection{0, 2};
inline constexpr TNumberRange TextSkipLimitOfZoomRatio{0.0, 1.0, true};  // 0.001 / the dialog's value (0.001 or more)
inline constexpr TIntegerRange ElementCountLimit{0, AnyCount};
inline constexpr TIntegerRange DisplayHierarchy{0, 1023};
inline constexpr TIntegerRange DisplayMargin{0, 100};  // pixels on each side of a fitted structure
inline constexpr TIntegerRange ThumbnailSize{320, 32767};  // the bird's-eye window's least size
inline constexpr TIntegerRange AxisLine{0, 2};
inline constexpr TIntegerRange CursorStyle{0, 2};
inline constexpr TIntegerRange TextSkipMode{0, 3};
inline constexpr TIntegerRange SnapCoefficient{0, AnyCount};  // pixels

// Sections LayerList, StructureList and WireTrace.
inline constexpr TIntegerRange ColumnWidth{0, 32767};
inline constexpr TIntegerRange ListViewSort{-5, 5};
inline constexpr TIntegerRange TraceLimitAreaCount{0, AnyCount};
inline constexpr TIntegerRange TraceLimitDistance{1, AnyCount};  // waves of a trace

}  // namespace SettingRange
