#pragma once
// The Boolean stage of the layer compare: the unpaired shapes of both windows reduced to the areas
// each window covers and the other does not, exactly as one Boolean of the whole layer gives them.
//
// First each window's unpaired shapes are united and its paired shapes near them taken away, group
// by group of shapes whose boxes meet (shapes of different groups cannot change each other's
// result). Then each piece of that, with its holes, loses what the other window's pieces near it
// cover: a piece is a region whose inside is connected, and its difference is the same as the whole
// layer's there. The differences are traced into cycles that depend on the region alone and their
// holes spliced in (analysis/RingCycles.h, analysis/HoleSplice.h).
#include "analysis/AnalysisMemory.h"
#include "analysis/LayerCompare.h"

#include <array>
#include <functional>

enum class TBooleanOutcome { Done, Failed };

// Replaces both working lists by the areas each covers and the other does not, one polygon per
// piece with its holes spliced in, from the top of the layout down, then from the left. A polygon
// whose outline alone is smaller than areaThreshold is marked (SameElementFound) not to be
// reported. Area[k] gets the net area of window k's new list. Shapes of no area (all points on one
// line) take nothing and leave nothing. stage receives the stage bar's position as the work goes,
// from any thread: 20 to 40 while each data set's shapes are united, 40 to 70 while the
// differences are made, 80 at the end; in a cancelled work no further task is begun
// (common/BackgroundWork.h). What the stage makes is counted against budget.AvailableBytes as it
// goes (analysis/BooleanWork.h); beyond it the stage is refused (TAnalysisMemoryRefused with
// budget's Analysis and the figures). Failed (the lists as they were) when the polygon engine fails.
// heldPeak, when given, receives the most the stage counted to hold at once.
TBooleanOutcome CompareWithBooleans(TCompareLayerElementList& window0, TCompareLayerElementList& window1,
                                    double areaThreshold, std::array<int64_t, 2>& area,
                                    const std::function<void(int)>& stage = {}, const TAnalysisMemory& budget = {},
                                    uint64_t* heldPeak = nullptr);
