/*
 * Rewrites a cut's per-layer intervals in place, then gives each surviving interval a polygon in a
 * plane of distance along the cut against height. MakeCrossSection sizes the element vector to the
 * capacity and runs TPhases. TPhases keeps references to the model, its elements, the layer table
 * and the process order, and applies thirteen phases in a fixed order. Phases remove entries by
 * clearing Using and add entries through Append at ElementCount, so positions stay stable until
 * Compact packs them. The polygon phases read the results of the earlier phases, and openings read
 * the polygons of wires drawn at earlier steps.
 */
#include "analysis/CrossSectionModel.h"

#include <algorithm>

namespace {

constexpr int Capacity = CrossSectionElementCapacity;

// One run over a model: construct it with the model, layer table and process order, then call Run
// once; it holds references, so all three must outlive it.
class TPhases {
public:
    TPhases(TCrossSectionModel& model, const TLayerTable& layers, const std::array<int16_t, LayerSlotCount>& processOrder)
        : M(model), E(model.CrossSectionElement), Layers(layers), Order(processOrder)
    {
    }

    // The order matters: the merge and containment tests assume X0 <= X1, Complements and
    // GapRectangles walk a layer's intervals in index order as start order, Compact removes what
    // the splits dropped, and Text runs first so the list holds the intervals as given.
    void Run()
    {
        Text();
        OrderEnds();
        MergeOverlaps();
        DropContained();
        SortByStart();
        Complements();
        SelfAlignedSplits();
        Compact();
        WireEnds();
        DiffusionPlacement();
        DiffusionPolygons();
        PolygonsByStep();
        GapRectangles();
    }

private:
    const TLAYER& LayerOf(const TCrossSectionElement& e) const { return LayerOfField(e.Layer); }
    // Clamps field - 1 into the slot range, so a field of 0 or below reads slot 0 and an oversize
    // field reads the last slot; the table is never indexed out of range.
    const TLAYER& LayerOfField(int field) const { return Layers[static_cast<size_t>(std::clamp(field - 1, 0, LayerSlotCount - 1))]; }
    int Kind(const TCrossSectionElement& e) const { return LayerOf(e).LayerKind; }
    int Step(const TCrossSectionElement& e) const { return LayerOf(e).ProcessOrder; }
    static bool ActiveOrContact(int kind) { return kind == LayerKindActive || kind == LayerKindContact; }
    // ElementCount can be set from outside; the clamp keeps loops inside the vector, which
    // MakeCrossSection sizes to Capacity.
    int Count() const { return std::min(M.ElementCount, Capacity); }

    // When the array is full the interval is silently lost. Peaks comes from the polygon size, so
    // an entry added without a polygon reads as not yet drawn. Loops that re-read Count() see
    // appended entries at once; loops that take it once do not.
    void Append(int16_t layer, int32_t x0, int32_t x1, std::vector<TPoint> polygon = {})
    {
        if (M.ElementCount >= Capacity)
            return;
        TCrossSectionElement& e = E[static_cast<size_t>(M.ElementCount++)];
        e.Using = true;
        e.Layer = layer;
        e.X0 = x0;
        e.X1 = x1;
        e.Peaks = static_cast<int32_t>(polygon.size());
        e.XY = std::move(polygon);
    }
    static void Drop(TCrossSectionElement& e) { e.Using = false; }
    static void SetPolygon(TCrossSectionElement& e, std::vector<TPoint> polygon)
    {
        e.Peaks = static_cast<int32_t>(polygon.size());
        e.XY = std::move(polygon);
    }

    // 1. The raw intervals as text.
    void Text()
    {
        // Cleared first so that a second run does not add to the previous list.
        M.CrossElementList.clear();
        for (const TCrossSectionElement& e : E) {
            if (e.Using)
                M.CrossElementList.append(QStringLiteral("%1, %2, %3, ").arg(e.Layer).arg(e.X0).arg(e.X1));
        }
    }

    // 2. Every interval from its smaller end.
    void OrderEnds()
    {
        // E.g. (9, 4) becomes (4, 9); the interval tests of the later phases assume X0 <= X1.
        for (TCrossSectionElement& e : E) {
            if (e.Using && e.X1 < e.X0)
                std::swap(e.X0, e.X1);
        }
    }

    // Calls body(i, j, c, d) for each interval i in use and each other interval j in use of the
    // same layer, c and d being i's ends before the scan of j.
    template <typename Body>
    void ForEachPairOfLayer(Body body)
    {
        // The entries of each layer in index order: only those meet.
        std::array<std::vector<int>, LayerSlotCount + 1> byLayer;
        // Entries are bucketed by layer in index order; a layer outside 0..LayerSlotCount falls
        // into an edge bucket, which is why the array has one extra slot.
        for (int i = 0; i < Count(); ++i) {
            const TCrossSectionElement& e = E[static_cast<size_t>(i)];
            if (e.Using)
                byLayer[static_cast<size_t>(std::clamp<int>(e.Layer, 0, LayerSlotCount))].push_back(i);
        }
        for (int i = 0; i < Count(); ++i) {
            TCrossSectionElement& ei = E[static_cast<size_t>(i)];
            if (!ei.Using)
                continue;
            // i's ends are read once here, and ei.Using is not checked again inside the loop, so
            // an i that body drops still meets the remaining j of its bucket.
            const int32_t c = ei.X0, d = ei.X1;
            for (const int j : byLayer[static_cast<size_t>(std::clamp<int>(ei.Layer, 0, LayerSlotCount))]) {
                TCrossSectionElement& ej = E[static_cast<size_t>(j)];
                // The layers are compared again because a clamped edge bucket can hold more than
                // one layer.
                if (j != i && ej.Using && ej.Layer == ei.Layer)
                    body(ei, ej, c, d);
            }
        }
    }

    // 3. An interval reaching into another of its layer is dropped and that one starts at its start.
    void MergeOverlaps()
    {
        ForEachPairOfLayer([](TCrossSectionElement& ei, TCrossSectionElement& ej, int32_t c, int32_t d) {
            // Example: i = (2, 6), j = (4, 9): 2 < 4, 4 <= 6 and 6 <= 9, so i is dropped and j
            // becomes (2, 9). The mirrored overlap is met when the pair is visited the other way
            // round.
            if (c < ej.X0 && ej.X0 <= d && d <= ej.X1) {
                Drop(ei);
                ej.X0 = c;
            }
        });
    }

    // 4. An interval inside another of its layer is dropped.
    void DropContained()
    {
        ForEachPairOfLayer([](TCrossSectionElement& ei, TCrossSectionElement& ej, int32_t c, int32_t d) {
            // With two equal intervals, the lower index is visited first and dropped by the first
            // branch; the other stays in use and is later skipped because its partner is no longer
            // in use.
            if (ej.X0 <= c && d <= ej.X1)
                Drop(ei);
            else if (c <= ej.X0 && ej.X1 <= d)
                Drop(ej);
        });
    }

    // 5. The intervals in use ordered by start; equal starts keep their order, free entries their place.
    void SortByStart()
    {
        // Entries in use are moved out together with their slot numbers, sorted, and moved back
        // into the same slots, so the free entries in between keep their positions.
        std::vector<size_t> used;
        std::vector<TCrossSectionElement> values;
        for (int i = 0; i < Count(); ++i) {
            if (E[static_cast<size_t>(i)].Using) {
                used.push_back(static_cast<size_t>(i));
                values.push_back(std::move(E[static_cast<size_t>(i)]));
            }
        }
        std::stable_sort(values.begin(), values.end(), [](const TCrossSectionElement& a, const TCrossSectionElement& b) { return a.X0 < b.X0; });
        for (size_t k = 0; k < used.size(); ++k)
            E[used[k]] = std::move(values[k]);
    }

    // 6. Layers drawn as the complement of their shapes take the gaps between their intervals.
    void Complements()
    {
        // Example with span 0..10 and intervals (2, 4), (6, 8): they become (0, 2) and (4, 6), and
        // (8, 10) is appended.
        for (const int16_t field : Order) {
            if (field <= 0 || !LayerOfField(field).ReverceData)
                continue;
            int32_t cursor = M.Xmin;
            int count = 0;
            // n is taken once, so the appended tail is not walked as an interval of this field.
            const int n = Count();
            for (int i = 0; i < n; ++i) {
                TCrossSectionElement& e = E[static_cast<size_t>(i)];
                if (!e.Using || e.Layer != field)
                    continue;
                ++count;
                // An interval starting at Xmin leaves no gap before it, so it is dropped and only
                // its end moves the cursor.
                if (e.X0 == M.Xmin) {
                    Drop(e);
                    cursor = e.X1;
                } else {
                    const int32_t oldEnd = e.X1;
                    e.X1 = e.X0;
                    e.X0 = cursor;
                    cursor = oldEnd;
                }
            }
            // The tail from the last end to Xmax is added unless the last interval ends at Xmax; a
            // layer with no intervals gets the whole span.
            if (cursor != M.Xmin && cursor != M.Xmax)
                Append(field, cursor, M.Xmax);
            else if (count == 0)
                Append(field, M.Xmin, M.Xmax);
        }
    }

    // Splits interval i at the ends of j; under a gate (j a wire) the middle piece is left out.
    // Returns whether i was split.
    bool Split(int16_t layer, int32_t c, int32_t d, int32_t a, int32_t b, bool keepMiddle)
    {
        // With i = (0, 10): j = (-2, 4) gives (0, 4), (4, 10); j = (6, 12) gives (0, 6), (6, 10);
        // j = (3, 5) gives (0, 3), (3, 5), (5, 10), or (0, 3), (5, 10) without the middle. A j
        // that covers or misses i appends nothing. Pieces carry the layer and no polygon.
        if (a <= c && c < b && b < d) {
            Append(layer, c, b);
            Append(layer, b, d);
            return true;
        }
        if (c < a && a < d && d <= b) {
            Append(layer, c, a);
            Append(layer, a, d);
            return true;
        }
        if (c < a && b < d) {
            Append(layer, c, a);
            if (keepMiddle)
                Append(layer, a, b);
            Append(layer, b, d);
            return true;
        }
        return false;
    }

    // 7. Diffusions and wires split where earlier layers begin and end; the pieces are split again.
    void SelfAlignedSplits()
    {
        // ElementCount is re-read on each pass, so pieces appended below are visited in turn and
        // split again by other earlier layers.
        for (int i = 0; i < M.ElementCount && i < Capacity; ++i) {
            TCrossSectionElement& ei = E[static_cast<size_t>(i)];
            if (!ei.Using)
                continue;
            const int kind = Kind(ei), step = Step(ei);
            // Diffusion after the first step is split by earlier active areas, contacts and wires;
            // a wire without a flat bottom is split only by earlier active areas and contacts.
            const bool diffusion = kind == LayerKindDiffution && step > 1;
            const bool wire = !diffusion && kind == LayerKindWire && !LayerOf(ei).FlatBottom;
            if (!diffusion && !wire)
                continue;
            const int32_t c = ei.X0, d = ei.X1;
            const int16_t layer = ei.Layer;
            // present fixes the splitters to the entries that existed when i was reached.
            const int present = Count();
            for (int j = 0; j < present; ++j) {
                const TCrossSectionElement& ej = E[static_cast<size_t>(j)];
                if (!ej.Using || Step(ej) >= step)
                    continue;
                const int jKind = Kind(ej);
                const bool splitsDiffusion = diffusion && (ActiveOrContact(jKind) || jKind == LayerKindWire);
                const bool splitsWire = wire && ActiveOrContact(jKind);
                if (!splitsDiffusion && !splitsWire)
                    continue;
                const int32_t a = ej.X0, b = ej.X1;
                // keepMiddle is false only for a wire splitter, so a diffusion piece under a gate
                // that lies strictly inside it is left out. The original entry is dropped once it
                // has been split; Append never resizes the vector, so E[i] is still the same
                // entry.
                if (Split(layer, c, d, a, b, jKind != LayerKindWire))
                    Drop(E[static_cast<size_t>(i)]);
            }
        }
    }

    // 8. The entries in use moved to the front, in order.
    void Compact()
    {
        // Afterwards the first ElementCount entries are the ones in use, in their old order, and
        // the rest are default entries.
        size_t to = 0;
        for (size_t i = 0; i < E.size(); ++i) {
            if (!E[i].Using)
                continue;
            if (to != i)
                E[to] = std::move(E[i]);
            ++to;
        }
        for (size_t i = to; i < E.size(); ++i)
            E[i] = TCrossSectionElement{};
        M.ElementCount = static_cast<int32_t>(to);
    }

    // 9. A wire that ends on the edge of an earlier opening or active area grows over it.
    void WireEnds()
    {
        for (int i = 0; i < Count(); ++i) {
            TCrossSectionElement& ei = E[static_cast<size_t>(i)];
            const TLAYER& li = LayerOf(ei);
            if (!ei.Using || li.LayerKind != LayerKindWire || li.ProcessOrder <= 1 || li.FlatBottom)
                continue;
            // Example: a wire (4, 8) with DepositHeight 1 and an active area starting at 8 grows
            // to (4, 9). c and d are the ends before growth, so each matching area adds dh again.
            const int32_t c = ei.X0, d = ei.X1, dh = li.DepositHeight;
            for (int j = 0; j < Count(); ++j) {
                const TCrossSectionElement& ej = E[static_cast<size_t>(j)];
                if (j == i || !ej.Using || Step(ej) >= li.ProcessOrder || !ActiveOrContact(Kind(ej)))
                    continue;
                // A complemented area's intervals are its drawn gaps, so for it the ends that
                // match lie on the same side.
                if (!LayerOf(ej).ReverceData) {
                    if (ej.X0 == d)
                        ei.X1 += dh;
                    if (ej.X1 == c)
                        ei.X0 -= dh;
                } else {
                    if (ej.X0 == c)
                        ei.X0 -= dh;
                    if (ej.X1 == d)
                        ei.X1 += dh;
                }
                // Applied after every j, this keeps the wire within the cut.
                ei.X0 = std::max(ei.X0, M.Xmin);
                ei.X1 = std::min(ei.X1, M.Xmax);
            }
        }
    }

    // Whether some layer of process steps 1..step is of kind 2 or 3 with the given complement flag.
    bool EarlierActiveLayer(int step, bool reverse) const
    {
        for (int p = 0; p < step && p < LayerSlotCount; ++p) {
            const int16_t field = Order[static_cast<size_t>(p)];
            if (field > 0 && ActiveOrContact(LayerOfField(field).LayerKind) && LayerOfField(field).ReverceData == reverse)
                return true;
        }
        return false;
    }

    // Whether an interval in use of an earlier step than `step` that passes test contains (c, d).
    template <typename Test>
    bool EarlierContains(int step, int32_t c, int32_t d, Test test) const
    {
        for (int j = 0; j < Count(); ++j) {
            const TCrossSectionElement& ej = E[static_cast<size_t>(j)];
            if (ej.Using && Step(ej) < step && test(ej) && ej.X0 <= c && d <= ej.X1)
                return true;
        }
        return false;
    }

    // 10. Diffusion stays inside active areas, outside complemented ones and out from under gates.
    void DiffusionPlacement()
    {
        for (int i = 0; i < Count(); ++i) {
            TCrossSectionElement& ei = E[static_cast<size_t>(i)];
            if (!ei.Using || Kind(ei) != LayerKindDiffution || Step(ei) <= 1)
                continue;
            const int step = Step(ei);
            const int32_t c = ei.X0, d = ei.X1;
            // active(r) builds the test for active or contact layers whose ReverceData equals r.
            const auto active = [this](bool reverse) {
                return [this, reverse](const TCrossSectionElement& e) { return ActiveOrContact(Kind(e)) && LayerOf(e).ReverceData == reverse; };
            };
            // The three tests are independent. Diffusion is dropped if normal active layers exist
            // up to its step and none contains it, if it lies inside a complemented area, or if it
            // lies inside an earlier wire. The last test removes a piece under a gate that Split
            // kept because the gate covered one of its ends.
            if (EarlierActiveLayer(step, false) && !EarlierContains(step, c, d, active(false)))
                Drop(ei);
            if (EarlierActiveLayer(step, true) && EarlierContains(step, c, d, active(true)))
                Drop(ei);
            if (EarlierContains(step, c, d, [this](const TCrossSectionElement& e) { return Kind(e) == LayerKindWire; }))
                Drop(ei);
        }
    }

    // 11. Diffusion outlines; no side growth at the ends of the cut.
    void DiffusionPolygons()
    {
        for (int i = 0; i < Count(); ++i) {
            TCrossSectionElement& e = E[static_cast<size_t>(i)];
            if (!e.Using || Kind(e) != LayerKindDiffution)
                continue;
            const TLAYER& l = LayerOf(e);
            const int32_t c = e.X0, d = e.X1, oy = l.OriginY, depth = l.Depth, dh = l.DepositHeight;
            // At an end on the cut's edge the side growth is 0, so the outline does not reach past
            // Xmin or Xmax. Example: c = Xmin = 0, d = 10, OriginY 0, Depth 3, SideDiffution 2,
            // DepositHeight 0 gives (0, -3), (10, -3), (12, 0), (0, 0).
            const int32_t left = c == M.Xmin ? 0 : l.SideDiffution, right = d == M.Xmax ? 0 : l.SideDiffution;
            if (dh != 0)
                SetPolygon(e, {{c, oy - depth}, {d, oy - depth}, {d + right, oy}, {d, oy + dh}, {c, oy + dh}, {c - left, oy}});
            else
                SetPolygon(e, {{c, oy - depth}, {d, oy - depth}, {d + right, oy}, {c - left, oy}});
        }
    }

    // Where an opening (c, d) of process step index p with top oy ends below: on the top of the
    // highest wire of an earlier step under it that holds it, else at its own depth. Wires above
    // the opening's top are passed by. A wire not yet drawn (outside the process order) counts
    // only where it reaches higher than the opening's depth.
    int32_t OpeningBottom(int p, int32_t c, int32_t d, int32_t oy, int32_t ownBottom) const
    {
        bool landed = false;
        int32_t bottom = ownBottom;
        for (int j = 0; j < Count(); ++j) {
            const TCrossSectionElement& ej = E[static_cast<size_t>(j)];
            // Only wires of process step p or lower count, the opening itself being at step p + 1.
            if (!ej.Using || Kind(ej) != LayerKindWire || Step(ej) > p || !(ej.X0 <= c && d <= ej.X1))
                continue;
            const bool drawn = ej.Peaks != 0;
            // A drawn wire's point 2 is its polygon top, base + DepositHeight, as set by
            // PolygonsByStep. Example: opening top 10 and depth 8 give own bottom 2; a drawn wire
            // under it with top 5 gives 5, and one with top 12 is passed by.
            const int32_t top = drawn ? ej.XY[2].Y : LayerOf(ej).OriginY + LayerOf(ej).DepositHeight;
            if (top > oy || (!drawn && top <= ownBottom))
                continue;
            if (!landed || top > bottom)
                bottom = top;
            landed = true;
        }
        return bottom;
    }

    // 12. Wires, active areas, contacts and openings in process order.
    void PolygonsByStep()
    {
        // The process order is walked by index, so wires of earlier steps have polygons before
        // later openings query OpeningBottom. Diffusion got its outline in phase 11; layers of
        // other kinds, or absent from the order, get no polygon here.
        for (int p = 0; p < LayerSlotCount; ++p) {
            const int16_t field = Order[static_cast<size_t>(p)];
            if (field <= 0)
                continue;
            const TLAYER& l = LayerOfField(field);
            const int32_t oy = l.OriginY, depth = l.Depth, sd = l.SideDiffution, dh = l.DepositHeight, t = l.Taper;
            for (int k = 0; k < Count(); ++k) {
                TCrossSectionElement& e = E[static_cast<size_t>(k)];
                if (!e.Using || e.Layer != field)
                    continue;
                const int32_t c = e.X0, d = e.X1;
                if (l.LayerKind == LayerKindWire) {
                    int32_t base = oy;
                    if (!l.FlatBottom) {
                        // A wire without a flat bottom sits on the OriginY of an earlier active or
                        // contact area: a normal area must contain it, a complemented one only has
                        // to overlap it. Where several match, the last in index order wins.
                        for (int j = 0; j < Count(); ++j) {
                            const TCrossSectionElement& ej = E[static_cast<size_t>(j)];
                            if (!ej.Using || Step(ej) > p || !ActiveOrContact(Kind(ej)))
                                continue;
                            const bool contains = ej.X0 <= c && d <= ej.X1;
                            const bool overlaps = ej.X0 < d && c < ej.X1;
                            if (LayerOf(ej).ReverceData ? overlaps : contains)
                                base = LayerOf(ej).OriginY;
                        }
                    }
                    // A trapezoid rising DepositHeight from base, its top inset by Taper on each
                    // side.
                    SetPolygon(e, {{c, base}, {d, base}, {d - t, base + dh}, {c + t, base + dh}});
                } else if (ActiveOrContact(l.LayerKind) && dh != 0) {
                    // Deposited active or contact layers: with Depth, a hexagon from OriginY -
                    // Depth that widens by SideDiffution at OriginY and then rises tapered;
                    // without Depth, a tapered trapezoid on OriginY.
                    if (depth != 0)
                        SetPolygon(e, {{c, oy - depth}, {d, oy - depth}, {d + sd, oy}, {d - t, oy + dh}, {c + t, oy + dh}, {c - sd, oy}});
                    else
                        SetPolygon(e, {{c, oy}, {d, oy}, {d - t, oy + dh}, {c + t, oy + dh}});
                } else if (ActiveOrContact(l.LayerKind)) {
                    // Undeposited ones are openings up to OriginY with the top inset by
                    // SideDiffution; complemented active layers (not contacts) reach down to 0,
                    // the others end where OpeningBottom finds.
                    const bool fromZero = l.ReverceData && l.LayerKind != LayerKindContact;
                    const int32_t bottom = fromZero ? 0 : OpeningBottom(p, c, d, oy, oy - depth);
                    SetPolygon(e, {{c, bottom}, {d, bottom}, {d - sd, oy}, {c + sd, oy}});
                }
            }
        }
    }

    // 13. Rectangles in the gaps of each active layer, up to the first wire above it.
    void GapRectangles()
    {
        // For each active layer in the order, top is OriginY - Depth when complemented, otherwise
        // the OriginY of the first wire at or after its step, or 0 if there is none. Example: span
        // 0..10, intervals (2, 4), (6, 8) and top 5 give rectangles 0..2, 4..6 and 8..10 from 0 up
        // to 5.
        for (int p = 0; p < LayerSlotCount; ++p) {
            const int16_t field = Order[static_cast<size_t>(p)];
            if (field <= 0 || LayerOfField(field).LayerKind != LayerKindActive)
                continue;
            const TLAYER& l = LayerOfField(field);
            int32_t top = 0;
            if (l.ReverceData) {
                top = l.OriginY - l.Depth;
            } else {
                for (int q = p; q < LayerSlotCount; ++q) {
                    const int16_t f = Order[static_cast<size_t>(q)];
                    if (f > 0 && LayerOfField(f).LayerKind == LayerKindWire) {
                        top = LayerOfField(f).OriginY;
                        break;
                    }
                }
            }
            const auto rectangle = [top](int32_t x0, int32_t x1) { return std::vector<TPoint>{{x0, 0}, {x1, 0}, {x1, top}, {x0, top}}; };
            int32_t cursor = M.Xmin;
            int count = 0;
            // Taken once so that the rectangles appended here are not walked; the intervals are
            // read in index order as start order.
            const int present = Count();
            for (int i = 0; i < present; ++i) {
                const TCrossSectionElement& e = E[static_cast<size_t>(i)];
                if (!e.Using || e.Layer != field)
                    continue;
                ++count;
                const int32_t x0 = e.X0, x1 = e.X1;
                if (x0 != M.Xmin)
                    Append(field, cursor, x0, rectangle(cursor, x0));
                cursor = x1;
            }
            if (cursor != M.Xmin && cursor != M.Xmax)
                Append(field, cursor, M.Xmax, rectangle(cursor, M.Xmax));
            else if (count == 0 && l.ReverceData)
                Append(field, M.Xmin, M.Xmax, rectangle(M.Xmin, M.Xmax));
        }
    }

    // M and E reach the same storage; the layer table and order are only read.
    TCrossSectionModel& M;
    std::vector<TCrossSectionElement>& E;
    const TLayerTable& Layers;
    const std::array<int16_t, LayerSlotCount>& Order;
};

} // namespace

// Resets every entry of the vector, not only the first ElementCount, and the span;
// CrossElementList is left as it is.
void TCrossSectionModel::Clear()
{
    for (TCrossSectionElement& e : CrossSectionElement)
        e = TCrossSectionElement{};
    ElementCount = 0;
    Xmin = Xmax = 0;
}

void TCrossSectionModel::SetIntervals(const std::vector<TCrossSectionInterval>& intervals, int32_t xmin, int32_t xmax)
{
    Clear();
    // Takes at most as many intervals as the vector holds and drops the rest. Intervals are stored
    // as given, reversed or overlapping, for the phases to put in order.
    const size_t n = std::min(intervals.size(), CrossSectionElement.size());
    for (size_t i = 0; i < n; ++i) {
        TCrossSectionElement& e = CrossSectionElement[i];
        e.Using = true;
        e.Layer = intervals[i].Layer;
        e.X0 = intervals[i].X0;
        e.X1 = intervals[i].X1;
    }
    ElementCount = static_cast<int32_t>(n);
    Xmin = xmin;
    Xmax = xmax;
}

void MakeCrossSection(TCrossSectionModel& model, const TLayerTable& layers, const std::array<int16_t, LayerSlotCount>& processOrder)
{
    // The vector is brought to exactly Capacity entries, the range the phases index; a longer
    // vector loses its tail. TPhases is a temporary that lives for this one run.
    if (model.CrossSectionElement.size() != static_cast<size_t>(Capacity))
        model.CrossSectionElement.resize(static_cast<size_t>(Capacity));
    TPhases(model, layers, processOrder).Run();
}

QString CrossElementText(const QStringList& lines)
{
    QString text;
    // Every line, the last one too, ends in CR LF; an empty list gives an empty string.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
