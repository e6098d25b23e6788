/*
 * Holds the window's rulers in fixed slots flagged by Using. A measurement runs StartRuler, then
 * MoveRubberBand per cursor move, then FinishRuler or CancelRuler. The slot chosen at the start is
 * remembered in RulerCount but not marked used, so AddRuler may take it meanwhile. Every change to
 * a Using flag also updates RulerUsing.
 */
#include "layoutwindow/RulerStore.h"

#include <algorithm>

int TRulerStore::FirstFreeSlot() const
{
    for (int i = 0; i < RulerSlotCount; ++i)
        if (!Rulers[static_cast<size_t>(i)].Using)
            return i;
    return -1;
}

bool TRulerStore::StartRuler(TPoint point, int16_t layer)
{
    const int slot = FirstFreeSlot();
    if (slot < 0)
        return false;
    // Only the index is reserved; Using stays false until FinishRuler.
    RulerCount = slot;
    RulerMode = true;
    RubberBand = TRuler{};
    RubberBand.BeginPoint = RubberBand.EndPoint = point;
    RubberBand.BeginPointLayer = RubberBand.EndPointLayer = layer;
    TRuler& target = Rulers[static_cast<size_t>(slot)];
    target.BeginPoint = point;
    target.BeginPointLayer = layer;
    target.Comment.clear();
    return true;
}

void TRulerStore::MoveRubberBand(TPoint point, int16_t layer)
{
    RubberBand.EndPoint = point;
    RubberBand.EndPointLayer = layer;
}

void TRulerStore::FinishRuler()
{
    if (!RulerMode)
        return;
    RulerMode = false;
    // If AddRuler has filled the slot since the start, the measurement ends with nothing stored.
    if (RulerCount < 0 || RulerCount >= RulerSlotCount || Rulers[static_cast<size_t>(RulerCount)].Using)
        return;
    TRuler& target = Rulers[static_cast<size_t>(RulerCount)];
    target = RubberBand;
    target.Comment.clear();
    target.Using = true;
    RulerUsing = true;
}

void TRulerStore::CancelRuler() { RulerMode = false; }

int TRulerStore::AddRuler(const TRuler& ruler)
{
    const int slot = FirstFreeSlot();
    if (slot < 0)
        return -1;
    Rulers[static_cast<size_t>(slot)] = ruler;
    Rulers[static_cast<size_t>(slot)].Using = true;
    RulerCount = slot;
    RulerUsing = true;
    return slot;
}

bool TRulerStore::DeleteRuler()
{
    if (SelectedRulerIndex < 0 || SelectedRulerIndex >= RulerSlotCount)
        return false;
    // The slot is freed whether or not it was in use.
    Rulers[static_cast<size_t>(SelectedRulerIndex)].Using = false;
    SelectedRulerIndex = -1;
    UpdateRulerUsing();
    return true;
}

bool TRulerStore::DeleteRulerIfSame(int slot, const TRuler& ruler)
{
    if (slot < 0 || slot >= RulerSlotCount)
        return false;
    const TRuler& held = Rulers[static_cast<size_t>(slot)];
    if (!held.Using || !(held.BeginPoint == ruler.BeginPoint) || !(held.EndPoint == ruler.EndPoint) || held.Comment != ruler.Comment)
        return false;
    SelectedRulerIndex = slot;
    return DeleteRuler();
}

void TRulerStore::ClearRulers()
{
    for (TRuler& r : Rulers)
        r.Using = false;
    // Slot contents stay; only their Using flags drop.
    RulerCount = 0;
    RulerMode = false;
    RulerUsing = false;
    SelectedRulerIndex = -1;
}

void TRulerStore::UpdateRulerUsing()
{
    RulerUsing = std::any_of(Rulers.begin(), Rulers.end(), [](const TRuler& r) { return r.Using; });
}
