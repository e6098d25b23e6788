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
// receives the stage bar's position (30 to 80) after each step; in a cancelled work the next
// step is not begun (common/BackgroundWork.h). Before anything is made for the polygon engine,
// what it will take is counted from the outlines it is to get; beyond budget.AvailableBytes the
// Booleans are refused (TAnalysisMemoryRefused with budget's Analysis and the figures).
TBooleanOutcome CompareWithBooleans(TCompareLayerElementList& window0, TCompareLayerElementList& window1,
                                    double areaThreshold, std::array<int64_t, 2>& area,
                                    const std::function<void(int)>& stage = {}, const TAnalysisMemory& budget = {});
