/*
 * Runs the passes that complete a read data set in a fixed order, and optionally reports the time
 * of two groups of them.
 */
#include "layoutdb/PostLoad.h"

#include "common/SystemMemory.h"
#include "layoutdb/SpatialIndex.h"
#include "layoutdb/StructurePasses.h"

#include <QElapsedTimer>

int32_t RunPostLoadPasses(TGDS2Stream& stream, int32_t elementCountLimitToMakeAddressIndex, const QString& displayFontName,
                          int displayFontSize, TPostLoadTimes* times)
{
    const TLoadingAllocation loading;
    QElapsedTimer timer;
    timer.start();
    // Each pass relies on the ones before it. The timestamp after SearchStructureSize divides the
    // two reported times.
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    const qint64 sized = timer.nsecsElapsed();
    CountAllElementInStructure(stream);
    MakeDevidedStructure(stream, elementCountLimitToMakeAddressIndex);
    const int32_t maxStringWidth = CalcStructureFontSize(stream, displayFontName, displayFontSize);
    if (times) {
        times->HierarchyAndSizeMs = static_cast<double>(sized) / 1e6;
        // Nanoseconds divided by 1e6 give milliseconds.
        times->CountIndexTextMs = static_cast<double>(timer.nsecsElapsed() - sized) / 1e6;
    }
    return maxStringWidth;
}
