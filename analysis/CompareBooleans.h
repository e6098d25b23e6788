#pragma once
// The Boolean stage of the layer compare: what each window covers and the other does not, as two
// regions (window 0's shapes less window 1's, and the other way round; the paired shapes, in both,
// take from either), turned into pieces by the regions alone.
//
// The layer is cut into tiles (analysis/LayerTiles.h) and each tile's part of both regions made
// by one polygon Boolean of the shapes clipped to it (analysis/TileBooleans.h): the part of a
// Boolean inside a tile is the Boolean of the shapes clipped to the tile. The tiles' cycles that
// reach a cut are traced again together, so that the two sides of a cut cancel
// (analysis/RingCycles.h), and every hole is bridged to its piece (analysis/HoleBridges.h) and
// spliced in (analysis/HoleSplice.h). All of it works in a frame where edges at 0, 90 and 45 degrees
// cross on the grid (analysis/WorkFrame.h): the regions are exact there, and so the same however
// the layer is cut. Edges at other slopes cross a cut at the grid point nearest the crossing.
#include "analysis/AnalysisMemory.h"
#include "analysis/LayerCompare.h"

#include <array>
#include <cstdint>
#include <functional>

enum class TBooleanOutcome { Done, Failed };

// How much a tile holds at most where it can be cut further: its shapes' points and the crossings
// their edges can have.
constexpr uint64_t DefaultTileWork = 16384;

// Replaces both working lists by the areas each covers and the other does not, one polygon per
// piece with its holes spliced in, from the top of the layout down, then from the left. A piece is
// an area whose inside is connected: two that meet only at a point, or along a line of no width,
// are two. A polygon whose outline alone is smaller than areaThreshold is marked (SameElementFound)
// not to be reported. Area[k] gets the net area of window k's new list. Shapes of no area take
// nothing and leave nothing. stage receives the stage bar's position as the work goes, from any
// thread: 20 to 60 while the tiles are worked out, 60 to 80 while their cycles are joined and the
// holes spliced, 80 at the end; in a cancelled work no further task is begun
// (common/BackgroundWork.h). What the stage holds is counted against budget.AvailableBytes before
// it is made (analysis/StageMemory.h); beyond it the stage is refused (TAnalysisMemoryRefused with
// budget's Analysis and the figures). Failed (the lists as they were) when the polygon engine
// fails. heldPeak, when given, receives the most the stage counted to hold at once. tileWork sets
// how much a tile holds (DefaultTileWork); less makes more, smaller tiles.
TBooleanOutcome CompareWithBooleans(TCompareLayerElementList& window0, TCompareLayerElementList& window1,
                                    double areaThreshold, std::array<int64_t, 2>& area,
                                    const std::function<void(int)>& stage = {}, const TAnalysisMemory& budget = {},
                                    uint64_t* heldPeak = nullptr, uint64_t tileWork = DefaultTileWork);
