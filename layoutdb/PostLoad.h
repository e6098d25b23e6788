#pragma once
// The passes that complete a data set after it was read, in the order they rely on each other.
#include "layoutdb/GDSConst.h"

#include <QString>

struct TPostLoadTimes {
    double HierarchyAndSizeMs = 0;  // hierarchy depth and boxes
    double CountIndexTextMs = 0;    // element totals, spatial index and text sizes
};

// Runs hierarchy, sizes, element totals, the spatial index and the text sizes; returns the
// widest text in pixels (the layout window's MaxStringWidth).
int32_t RunPostLoadPasses(TGDS2Stream& stream, int32_t elementCountLimitToMakeAddressIndex, const QString& displayFontName,
                          int displayFontSize, TPostLoadTimes* times = nullptr);
