#pragma once
// The Boolean stage of the layer compare: the unpaired shapes of both windows reduced to the areas
// each window covers and the other does not.
#include "analysis/AnalysisMemory.h"
#include "analysis/LayerCompare.h"

#include <array>
#include <functional>

enum class TBooleanOutcome { Done, Failed };

// Replaces both working lists by the areas each covers and the other does not; holes are spliced
// into the polygon that holds them. Area[k] gets the net area of window k's new list. stage
// receives the stage bar's position as the work goes, from any thread: 20 to 40 while each data
// set's shapes are united, 40 to 70 while the differences are made, 80 at the end; in a cancelled
// work no further group is begun (common/BackgroundWork.h). Before anything is made for the polygon engine,
// what it will take is counted from the outlines it is to get; beyond budget.AvailableBytes the
// Booleans are refused (TAnalysisMemoryRefused with budget's Analysis and the figures).
TBooleanOutcome CompareWithBooleans(TCompareLayerElementList& window0, TCompareLayerElementList& window1,
                                    double areaThreshold, std::array<int64_t, 2>& area,
                                    const std::function<void(int)>& stage = {}, const TAnalysisMemory& budget = {});
