#pragma once
// The measuring rulers of one layout window: 100 slots, the rubber band of the measurement in
// progress and the ruler under the mouse. Pure state; drawing is RulerLayout's.
#include "layoutdb/Ruler.h"

#include <array>

constexpr int RulerSlotCount = 100;

struct TRulerStore {
    std::array<TRuler, RulerSlotCount> Rulers{};
    TRuler RubberBand;
    bool RulerMode = false;      // a measurement is in progress
    int RulerCount = 0;          // the slot last taken (not a count)
    bool RulerUsing = false;     // some slot is in use
    int SelectedRulerIndex = -1; // the ruler under the mouse

    // The first slot not in use, -1 when all are.
    int FirstFreeSlot() const;
    // First click: takes the first free slot for a measurement from `point` (snapped to `layer`,
    // -1 none). False, changing nothing, when every slot is in use.
    bool StartRuler(TPoint point, int16_t layer);
    // The rubber band's end follows the (snapped) cursor.
    void MoveRubberBand(TPoint point, int16_t layer);
    // Second click: the rubber band (as last drawn) is stored in the slot taken at the start.
    void FinishRuler();
    // The measurement ends without storing anything; its slot stays free.
    void CancelRuler();
    // Stores a finished ruler in the first free slot; its index, or -1 when the store is full.
    int AddRuler(const TRuler& ruler);
    // Frees the selected slot; false when nothing is selected.
    bool DeleteRuler();
    // Frees `slot` only while it still holds `ruler` (same ends and comment); false otherwise.
    bool DeleteRulerIfSame(int slot, const TRuler& ruler);
    // Every slot freed, RulerCount 0, no measurement.
    void ClearRulers();

private:
    void UpdateRulerUsing();
};
