/*
 * Computes the cursor marker as geometry rather than drawing it. CursorMarkerLayout turns the
 * cursor position, picture size, cursor style and tool state into polylines with their widths,
 * label texts and the status text, measuring text through the given callback. Nothing is laid out
 * in snapshot mode or near the picture's border. When the application is not active, only the
 * small cross is laid out and the status text stays empty.
 */
#include "layoutwindow/CursorMarker.h"

#include "common/NumberText.h"
#include "common/Numbers.h"

#include <cmath>

QString CursorStatusText(TPoint p, double unitSecond)
{
    // Example: with unitSecond 1e-9 and p.X 1500, 1500 x 1e-9 / 1e-6 gives 1.5 micrometres for the
    // first number.
    return QStringLiteral("(") + GeneralNumberText(p.X * unitSecond / 1e-6) + QStringLiteral("um, ") + GeneralNumberText(p.Y * unitSecond / 1e-6)
        + QStringLiteral("um) ");
}

TCursorMarkerLayout CursorMarkerLayout(const TCursorMarkerInput& in, const TTextMeasure& measure)
{
    TCursorMarkerLayout out;
    const int x = in.CursorPoint.X, y = in.CursorPoint.Y, w = in.Width, h = in.Height;
    // A cursor within 5 pixels of an edge (for example x >= 795 on an 800-wide picture) leaves
    // Drawn false, with no lines, texts or status text.
    if (in.SnapshotMode || x <= 5 || x >= w - 5 || y <= 5 || y >= h - 5)
        return out;
    out.Drawn = true;
    const auto line = [&](std::vector<TPoint> points, int width) {
        out.Polylines.push_back(std::move(points));
        out.PolylineWidths.push_back(width);
    };
    if (in.CursorStyle > 0 && in.ApplicationActive) {
        // Left of pixel 100 the horizontal line is straight; further right it carries a zigzag
        // between x 10 and 25.
        if (x < 100)
            line({{0, y}, {w, y}}, 1);
        else
            line({{0, y}, {10, y}, {15, y - 10}, {20, y + 10}, {25, y}, {w, y}}, 1);
        line({{x, 0}, {x, h}}, 1);
        if (in.CursorStyle == 2 && in.UnitSecond > 0.0) {
            const double z = in.DisplayZoomRatio;
            // s is the tick spacing in metres, chosen from the zoom ratio (z 0.05 gives 1e-6, one
            // micrometre), and p is that spacing in pixels.
            const double s = z < 0.001 ? 1e-4 : z < 0.01 ? 1e-5 : z < 0.1 ? 1e-6 : z < 1 ? 1e-7 : 1e-6;
            const double p = s * z / in.UnitSecond;
            if (p > 0.0 && std::isfinite(p)) {
                const int64_t limit = 100000;  // ticks per axis, whatever the unit
                // i0..i1 are the tick indices, counted from the cursor, that land between pixel 0
                // and the width. For example, x 400, w 800 and p 20 give -20..20. The limit bounds
                // the loop when p is tiny.
                const int64_t i0 = std::max<int64_t>(RoundToInt64(-x / p), -limit), i1 = std::min<int64_t>(RoundToInt64((w - x) / p), limit);
                for (int64_t i = i0; i <= i1; ++i) {
                    const int tx = RoundToInt32(static_cast<double>(i) * p) + x;
                    // The tick at the cursor itself is skipped, and so is any tick closer than 30
                    // pixels to the left edge.
                    if (i == 0 || tx < 30)
                        continue;
                    // Every tenth tick is long, width 2, and labelled with its distance from the
                    // cursor in micrometres (i x s / 1e-6). Every fifth tick reaches 10 pixels
                    // each side, the others 5.
                    if (i % 10 == 0) {
                        line({{tx, y - 10}, {tx, y + 10}}, 2);
                        const QString label = QString::number(RoundToInt64(static_cast<double>(i) * s / 1e-6));
                        out.Texts.push_back({{tx - measure(label).cx / 2, y + 20}, label});
                    } else {
                        line({{tx, y - (i % 5 == 0 ? 10 : 5)}, {tx, y + (i % 5 == 0 ? 10 : 5)}}, 1);
                    }
                }
                const int64_t j0 = std::max<int64_t>(RoundToInt64(-y / p), -limit), j1 = std::min<int64_t>(RoundToInt64((h - y) / p), limit);
                for (int64_t j = j0; j <= j1; ++j) {
                    const int ty = RoundToInt32(static_cast<double>(j) * p) + y;
                    if (j == 0)
                        continue;
                    if (j % 10 == 0) {
                        line({{x - 10, ty}, {x + 10, ty}}, 2);
                        // The sign is flipped because picture y grows downwards: a tick ten steps
                        // below the cursor at s 1e-6 reads -10.
                        const QString label = QString::number(RoundToInt64(-static_cast<double>(j) * s / 1e-6));
                        const TSize size = measure(label);
                        // The label ends 20 pixels left of the vertical line and is centred
                        // vertically on its tick.
                        out.Texts.push_back({{x - 20 - size.cx, ty - size.cy / 2}, label});
                    } else {
                        line({{x - (j % 5 == 0 ? 10 : 5), ty}, {x + (j % 5 == 0 ? 10 : 5), ty}}, 1);
                    }
                }
            }
        }
    } else {
        line({{x - 10, y}, {x + 10, y}}, 1);
        line({{x, y - 10}, {x, y + 10}}, 1);
    }
    if (!in.ApplicationActive)
        return out;
    const TLayerTable* layers = in.Layers;
    // Without a layer table every layer label is empty.
    const auto layerLabel = [&](int slot) { return layers != nullptr ? LayerLabel(*layers, slot) : QString(); };
    if (in.RulerTool && !in.RulerMode && !in.GDSMemoAppendMode) {
        line({{x + 6, y - 16}, {x + 6, y - 6}, {x + 36, y - 6}, {x + 36, y - 16}}, 3);
        line({{x + 16, y - 11}, {x + 16, y - 6}}, 3);
        line({{x + 26, y - 11}, {x + 26, y - 6}}, 3);
        if (in.CursorLayer >= 0) {
            const QString label = layerLabel(in.CursorLayer);
            out.Texts.push_back({{x + 6, y - 16 - measure(label).cy}, label});
        }
    } else if (in.AutoRulerTool && !in.GDSMemoAppendMode) {
        QString label = QStringLiteral("Auto");
        // The label is the selected slot's name, or its 1-based number when the name is empty. It
        // stays "Auto" when the slot is out of range, unused or hidden. The bracket drawn below is
        // as wide as the measured label.
        const int slot = in.SelectedLayerSlot;
        if (layers != nullptr && slot >= 0 && slot < LayerSlotCount && (*layers)[static_cast<size_t>(slot)].DataUsing
            && (*layers)[static_cast<size_t>(slot)].Visible) {
            const QString& name = (*layers)[static_cast<size_t>(slot)].Name;
            label = name.isEmpty() ? QString::number(slot + 1) : name;
        }
        const TSize size = measure(label);
        out.Texts.push_back({{x + 6, y - 16 - size.cy}, label});
        line({{x + 6, y - 16}, {x + 6, y - 6}}, 3);
        line({{x + 6, y - 11}, {x + 6 + size.cx, y - 11}}, 3);
        line({{x + 6 + size.cx, y - 6}, {x + 6 + size.cx, y - 16}}, 3);
    } else if (in.WireTraceTool) {
        const QString label = QStringLiteral("Wire Trace");
        out.Texts.push_back({{x + 6, y - 6 - measure(label).cy}, label});
    } else if (in.MemoTool && in.GDSMemoAppendMode) {
        line({{x + 6, y - 6}, {x + 6, y - 16}, {x + 26, y - 36}, {x + 36, y - 26}, {x + 16, y - 6}, {x + 6, y - 6}}, 3);
    } else if (in.CursorLayer >= 0 && !in.RulerTool) {
        const QString label = layerLabel(in.CursorLayer);
        out.Texts.push_back({{x + 6, y - 6 - measure(label).cy}, label});
    }
    out.StatusText = CursorStatusText(in.CADPoint, in.UnitSecond);
    return out;
}
