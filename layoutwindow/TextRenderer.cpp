/*
 * Collects the texts a tile may show and decides which of them are drawn. TTextCollector walks the
 * placements of the shown structure breadth-first, one hierarchy level at a time. It culls whole
 * references and array elements by their text boxes against the tile widened in view coordinates,
 * and hands each text whose pixel box lies near the tile to a take callback. CollectTileTexts
 * keeps every text for ResolveTextVisibility; TileTextsDrawn instead feeds a thread_local
 * TTextCoverage and falls back to the full path when that refuses. DrawDevidedBitmapText writes
 * the surviving texts onto the tile's bitmap.
 */
#include "layoutwindow/TextRenderer.h"

#include "common/Canvas.h"
#include "common/Fonts.h"
#include "layoutwindow/TextCoverage.h"
#include "layoutwindow/TileWalk.h"

#include <algorithm>
#include <cmath>

namespace {

// A structure as placed under the shown one: its origin after every parent's transform, its total
// magnification and orientation, and Coefficient, which turns and mirrors its own points.
struct TTextPlacement {
    int32_t StructureIndex;
    TPoint64 Origin;
    double Mag;
    int Angle;
    bool Mirror;
    TMirrorAndAngleCoefficient Coefficient;
};

// At magnification 1 the value is returned unrounded; otherwise the product is rounded to a
// coordinate.
inline int64_t Scale(int64_t v, double mag) { return mag == 1.0 ? v : RoundToCoordinate(static_cast<double>(v) * mag); }

// Walks the tile's placements and hands each collected text to take(text), which returns false
// to end the collection there.
template <class TTake>
class TTextCollector {
public:
    TTextCollector(const TRenderContext& context, const TDevidedBitmap& tile, TTake& take)
        : Context_(context), Stream_(*context.Stream), Tile_(tile), Take_(take), View_(context.View.ViewCoefficient()), Mapper_(context.View)
    {
        // Under modes 2 and 3, texts whose boxes reach up to MaxStringWidth beyond the tile are
        // collected too, because their boxes take part in deciding visibility.
        Reach_ = context.TextSkipMode >= 2 ? context.MaxStringWidth : 0;
        const int64_t widen = context.Limits.MaxStringCADSize;
        // The tile's screen box widened by the largest string size in CAD units; placements' text
        // boxes are tested against it after mapping to view coordinates.
        BoxMin_ = {tile.ScreenPointMin.X - widen, tile.ScreenPointMin.Y - widen};
        BoxMax_ = {tile.ScreenPointMax.X + widen, tile.ScreenPointMax.Y + widen};
    }

    void Run(const TSTRUCTURE& shown)
    {
        const int depth = std::min<int>(shown.hierarchy, Context_.DisplayHierarchy);
        const TTextPlacement root{Context_.StructureIndex, {0, 0}, 1.0, 0, false, {}};
        // The shown structure's own texts are level 0, and so are the texts of its direct
        // references walked at lv 0; each deeper walk adds one. Walking level by level keeps the
        // levels from ever falling, which TTextCoverage::Add requires.
        Collect(root, 0);
        // Each worker keeps its level lists from tile to tile.
        thread_local std::vector<TTextPlacement> level;
        thread_local std::vector<TTextPlacement> next;
        level.assign(1, root);
        size_t placements = 0;
        for (int lv = 0; lv < depth && !level.empty() && !Ended(); ++lv) {
            next.clear();
            for (const TTextPlacement& parent : level) {
                WalkParent(parent, lv, next, placements);
                if (Ended())
                    break;
            }
            level.swap(next);
        }
    }

    // The limits that left texts out (TileLimitTextPlacements); the collection ends at the first.
    uint8_t Limits() const { return Limits_; }
    // Whether take refused a text, which ended the collection.
    bool Refused() const { return Refused_; }

private:
    TPoint64 ToView(TPoint64 p) const { return ApplyCoefficient(View_, p.X, p.Y); }

    bool MeetsBox(TPoint64 a, TPoint64 b) const
    {
        return !(std::max(a.X, b.X) < BoxMin_.X || std::min(a.X, b.X) > BoxMax_.X || std::max(a.Y, b.Y) < BoxMin_.Y
                 || std::min(a.Y, b.Y) > BoxMax_.Y);
    }

    void WalkParent(const TTextPlacement& parent, int lv, std::vector<TTextPlacement>& next, size_t& placements)
    {
        const TSTRUCTURE& structure = Stream_.Structures[static_cast<size_t>(parent.StructureIndex)];
        for (const TELEMENTSREF& ref : structure.SRef) {
            if (ref.StructureIndex < 0 || ref.StructureIndex >= static_cast<int32_t>(Stream_.Structures.size()))
                continue;
            const TSTRUCTURE& placed = Stream_.Structures[static_cast<size_t>(ref.StructureIndex)];
            // A structure without a text in its whole tree has nothing to collect. Placements
            // are searched by the box of their texts, not of their shapes: a text may lie away
            // from every shape.
            if (!placed.HasTextBox())
                continue;
            // m is the total magnification. A placement whose largest size scales to at most
            // SizeLimitInCADSize is skipped together with its whole tree; for example, MaxSize
            // 1000 at m 0.01 gives 10.
            const double m = parent.Mag * ref.MAG;
            if (RoundToInt64(static_cast<double>(placed.MaxSize) * m) <= Context_.Limits.SizeLimitInCADSize)
                continue;
            bool mirror = false;
            int angle = 0;
            CombineOrientation(parent.Mirror, parent.Angle, ref, mirror, angle);
            const TMirrorAndAngleCoefficient k = MirrorAndAngleCoefficientOf(mirror, angle);
            const TPoint64 a = ApplyCoefficient(parent.Coefficient, ref.XY.X, ref.XY.Y);
            // The reference point is turned by the parent's coefficient, scaled by the parent's
            // magnification, and then added to the parent's origin.
            const TPoint64 base{parent.Origin.X + Scale(a.X, parent.Mag), parent.Origin.Y + Scale(a.Y, parent.Mag)};
            const int64_t cols = ref.COLROW.X;
            const int64_t rows = ref.COLROW.Y;
            if (cols < 1 || rows < 1)
                continue;
            const TPoint64 k1 = ApplyCoefficient(k, placed.TextPointMin.X, placed.TextPointMin.Y);
            const TPoint64 k2 = ApplyCoefficient(k, placed.TextPointMax.X, placed.TextPointMax.Y);
            const TPoint64 elementMin{Scale(k1.X, m), Scale(k1.Y, m)};
            const TPoint64 elementMax{Scale(k2.X, m), Scale(k2.Y, m)};
            int64_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
            // A single element keeps the range 0..0 and skips the lattice arithmetic.
            if (cols >= 2 || rows >= 2) {
                const int64_t spanX = static_cast<int64_t>(ref.XYPitch.X) * (cols - 1);
                const int64_t spanY = static_cast<int64_t>(ref.XYPitch.Y) * (rows - 1);
                // The spans extend the structure's text box on the side they point to. For
                // example, pitch X -100 over 5 columns gives spanX -400, which is added only to
                // the minimum corner.
                const TPoint64 lo = ApplyCoefficient(k, placed.TextPointMin.X + std::min<int64_t>(spanX, 0), placed.TextPointMin.Y + std::min<int64_t>(spanY, 0));
                const TPoint64 hi = ApplyCoefficient(k, placed.TextPointMax.X + std::max<int64_t>(spanX, 0), placed.TextPointMax.Y + std::max<int64_t>(spanY, 0));
                if (!MeetsBox(ToView({base.X + Scale(lo.X, m), base.Y + Scale(lo.Y, m)}), ToView({base.X + Scale(hi.X, m), base.Y + Scale(hi.Y, m)})))
                    continue;
                // Fills the column and row ranges walked below from the lattice in view
                // coordinates and the widened tile box.
                ArrayElementRange(ComposeCoefficients(View_, k), ref.XYPitch, m, cols, rows, ToView(base), ToView(elementMin), ToView(elementMax),
                                  BoxMin_, BoxMax_, firstCol, lastCol, firstRow, lastRow);
            }
            for (int64_t c = firstCol; c <= lastCol; ++c) {
                for (int64_t r = firstRow; r <= lastRow; ++r) {
                    if (Ended())
                        return;
                    // Without DisplayFullArray only the border elements are visited; in a 3 x 3
                    // array the centre (1, 1) is skipped.
                    if (!Context_.DisplayFullArray && c != 0 && c != cols - 1 && r != 0 && r != rows - 1)
                        continue;
                    const TPoint64 step = ApplyCoefficient(k, static_cast<int64_t>(ref.XYPitch.X) * c, static_cast<int64_t>(ref.XYPitch.Y) * r);
                    // Each offset is rounded once from the whole pitch product, so rounding does
                    // not build up along a row.
                    const TPoint64 g{base.X + RoundToCoordinate(m * static_cast<double>(step.X)), base.Y + RoundToCoordinate(m * static_cast<double>(step.Y))};
                    if (!MeetsBox(ToView({g.X + elementMin.X, g.Y + elementMin.Y}), ToView({g.X + elementMax.X, g.Y + elementMax.Y})))
                        continue;
                    // The cap sets its flag and ends the whole collection; texts already handed
                    // over stay taken.
                    if (placements >= MaxTextPlacementsPerTile) {
                        Limits_ |= TileLimitTextPlacements;
                        return;
                    }
                    // Origins are kept in the 32-bit range, as the shape walk keeps them.
                    const TPoint origin = ClampPoint(g);
                    const TTextPlacement placement{ref.StructureIndex, {origin.X, origin.Y}, m, angle, mirror, k};
                    ++placements;
                    // Each placed element becomes a parent for the next level, and its own texts
                    // are collected now at level lv.
                    next.push_back(placement);
                    Collect(placement, lv);
                }
            }
        }
    }

    bool Ended() const { return Limits_ != 0 || Refused_; }

    void Collect(const TTextPlacement& placement, int level)
    {
        const TSTRUCTURE& structure = Stream_.Structures[static_cast<size_t>(placement.StructureIndex)];
        const TPoint64 origin = ToView(placement.Origin);
        const int64_t width = Context_.TileWidth;
        const int64_t height = Context_.TileHeight;
        for (size_t index = 0; index < structure.Text.size(); ++index) {
            // Read field by field: the texts share their strings, which are not copied here.
            // The box is tested before the skip strings: most texts of a large structure lie
            // outside the tile, and the outcome does not depend on the order of the tests.
            const TTextRecord& text = structure.Text.Records[index];
            // Angles are in tenths of a degree: placement 90, text 0 and view rotation 180 give
            // 900 + 1800 = 2700. Any other result, including a negative remainder, is not drawn.
            const int angle = static_cast<int>((RoundToInt64((placement.Angle + structure.Text.ANGLE(index)) * 10.0) + Context_.View.RotationAngle * 10) % 3600);
            if (angle != 0 && angle != 900 && angle != 1800 && angle != 2700)
                continue;
            const TSize stringSize = structure.Text.StringSize(index);
            // Each half size gets one extra pixel, and quarter turns swap the axes. A 40 x 12
            // string gives hw 21 and hh 7; at 900 its box is X ± 7, Y ± 21.
            const int64_t hw = stringSize.cx / 2 + 1;
            const int64_t hh = stringSize.cy / 2 + 1;
            const TPoint64 k = ApplyCoefficient(placement.Coefficient, text.XY.X, text.XY.Y);
            const TPoint64 p = ToView({Scale(k.X, placement.Mag), Scale(k.Y, placement.Mag)});
            const TPoint64 pixel = Mapper_.ViewToPixel(origin.X + p.X, origin.Y + p.Y);
            TCollectedText collected;
            collected.StructureIndex = placement.StructureIndex;
            collected.TextIndex = static_cast<int32_t>(index);
            collected.Level = static_cast<int16_t>(level);
            // Pixel coordinates are made relative to the tile's corner.
            collected.X = pixel.X - Tile_.X;
            collected.Y = pixel.Y - Tile_.Y;
            collected.Angle = angle;
            const bool level0 = angle == 0 || angle == 1800;
            const int64_t ax = level0 ? hw : hh;
            const int64_t ay = level0 ? hh : hw;
            collected.X1 = collected.X - ax;
            collected.Y1 = collected.Y - ay;
            collected.X2 = collected.X + ax;
            collected.Y2 = collected.Y + ay;
            // Boxes lying wholly beyond the tile widened by Reach_ are dropped; below mode 2
            // Reach_ is 0, so only boxes that meet the tile pass.
            if (!(collected.X1 <= width + Reach_ && collected.X2 >= -Reach_ && collected.Y1 <= height + Reach_ && collected.Y2 >= -Reach_))
                continue;
            if (std::find(Context_.DisplaySkipStrings.begin(), Context_.DisplaySkipStrings.end(), structure.Text.String(index)) != Context_.DisplaySkipStrings.end())
                continue;
            // A refusal ends the collection at once; Refused_ lets the caller tell this apart from
            // a finished walk.
            if (!Take_(collected)) {
                Refused_ = true;
                return;
            }
        }
    }

    const TRenderContext& Context_;
    const TGDS2Stream& Stream_;
    const TDevidedBitmap& Tile_;
    TTake& Take_;
    TMirrorAndAngleCoefficient View_;
    TCanvasMapper Mapper_;
    int64_t Reach_ = 0;
    TPoint64 BoxMin_, BoxMax_;
    uint8_t Limits_ = 0;
    bool Refused_ = false;
};

// Collects the tile's texts into take; returns the limits reached and whether take refused one.
template <class TTake>
uint8_t CollectInto(const TRenderContext& context, const TDevidedBitmap& tile, TTake& take, bool& refused)
{
    refused = false;
    const TSTRUCTURE* shown = context.Structure();
    // Without a shown structure nothing is collected, no limit is reported and nothing is refused.
    if (shown == nullptr)
        return 0;
    TTextCollector<TTake> collector(context, tile, take);
    collector.Run(*shown);
    refused = collector.Refused();
    return collector.Limits();
}

}  // namespace

bool TextBoxesMeet(const TCollectedText& a, const TCollectedText& b)
{
    // Edges are inclusive, so boxes that only touch still meet.
    return a.X1 <= b.X2 && b.X1 <= a.X2 && a.Y1 <= b.Y2 && b.Y1 <= a.Y2;
}

uint8_t CollectTileTexts(const TRenderContext& context, const TDevidedBitmap& tile, std::vector<TCollectedText>& texts)
{
    texts.clear();
    auto take = [&texts](const TCollectedText& text) {
        // Past MaxTextsPerTile the text is refused; this ends the collection and is reported as
        // TileLimitTexts.
        if (texts.size() >= MaxTextsPerTile)
            return false;
        texts.push_back(text);
        return true;
    };
    bool full = false;
    const uint8_t limits = CollectInto(context, tile, take, full);
    return limits | (full ? TileLimitTexts : 0);
}

std::vector<TCollectedText> CollectTileTexts(const TRenderContext& context, const TDevidedBitmap& tile)
{
    std::vector<TCollectedText> texts;
    CollectTileTexts(context, tile, texts);
    return texts;
}

void ResolveTextVisibility(std::vector<TCollectedText>& texts, int textSkipMode, int tileWidth, int tileHeight)
{
    // Below mode 2, or with no texts, every Visible flag stays as it came.
    if (textSkipMode < 2 || texts.empty())
        return;
    // Texts are bucketed by the 32-pixel cells their boxes cover, so that each one is compared
    // only with texts near it; the outcome is that of comparing it with every other text.
    constexpr int64_t CellSize = 32;
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const TCollectedText& t : texts) {
        minX = std::min(minX, t.X1);
        minY = std::min(minY, t.Y1);
        maxX = std::max(maxX, t.X2);
        maxY = std::max(maxY, t.Y2);
    }
    // Boxes far outside are held at the edge of a grid a few tiles wide.
    const int64_t margin = 4 * std::max<int64_t>(tileWidth, tileHeight);
    minX = std::max(minX, -margin);
    minY = std::max(minY, -margin);
    maxX = std::clamp(maxX, minX, tileWidth + margin);
    maxY = std::clamp(maxY, minY, tileHeight + margin);
    const int64_t columns = (maxX - minX) / CellSize + 1;
    const int64_t rows = (maxY - minY) / CellSize + 1;
    // Boxes beyond the grid are filed in its edge cells; comparisons still use their real boxes.
    const auto cellX = [&](int64_t x) { return std::clamp<int64_t>((x - minX) / CellSize, 0, columns - 1); };
    const auto cellY = [&](int64_t y) { return std::clamp<int64_t>((y - minY) / CellSize, 0, rows - 1); };
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(columns * rows));
    for (size_t n = 0; n < texts.size(); ++n)
        for (int64_t cx = cellX(texts[n].X1); cx <= cellX(texts[n].X2); ++cx)
            for (int64_t cy = cellY(texts[n].Y1); cy <= cellY(texts[n].Y2); ++cy)
                cells[static_cast<size_t>(cx * rows + cy)].push_back(static_cast<uint32_t>(n));
    // The texts are decided backward, from last to first. A text off the tile is never drawn; any
    // other text is hidden when another text of its level or a lower one meets its box.
    for (size_t n = texts.size(); n-- > 0;) {
        TCollectedText& text = texts[n];
        if (!(text.X1 <= tileWidth && text.Y1 <= tileHeight && text.X2 >= 0 && text.Y2 >= 0)) {
            text.Visible = false;
            continue;
        }
        bool covered = false;
        for (int64_t cx = cellX(text.X1); cx <= cellX(text.X2) && !covered; ++cx) {
            for (int64_t cy = cellY(text.Y1); cy <= cellY(text.Y2) && !covered; ++cy) {
                for (const uint32_t m : cells[static_cast<size_t>(cx * rows + cy)]) {
                    const TCollectedText& other = texts[m];
                    // Under mode 2 only texts still marked Visible count, so a text already hidden
                    // in this pass hides nothing. Under mode 3 a hidden text still hides others.
                    if (m == n || other.Level > text.Level || (!other.Visible && textSkipMode != 3))
                        continue;
                    if (TextBoxesMeet(text, other)) {
                        covered = true;
                        break;
                    }
                }
            }
        }
        if (covered)
            text.Visible = false;
    }
}

uint8_t TileTextsDrawn(const TRenderContext& context, const TDevidedBitmap& tile, std::vector<TCollectedText>& drawn)
{
    if (context.TextSkipMode >= 2) {
        // Texts that cover others are decided as they come, so that a tile holds what it draws
        // and what its pixels need, however many texts it has.
        thread_local TTextCoverage coverage;
        // Half of the larger string dimension, plus one pixel, bounds how far a box reaches from
        // its anchor.
        const int64_t halfExtent = std::max(context.MaxStringWidth, context.MaxStringHeight) / 2 + 1;
        if (coverage.Start(context.TextSkipMode, context.TileWidth, context.TileHeight, halfExtent)) {
            // coverage is thread_local, so the lambda reaches it without a capture.
            auto take = [](const TCollectedText& text) { return coverage.Add(text); };
            bool refused = false;
            const uint8_t limits = CollectInto(context, tile, take, refused);
            // When Start fails or Add refuses a text, the partial result is dropped and the tile
            // is collected again and resolved whole.
            if (!refused) {
                coverage.TakeDrawn(drawn);
                return limits;
            }
        }
    }
    const uint8_t limits = CollectTileTexts(context, tile, drawn);
    ResolveTextVisibility(drawn, context.TextSkipMode, context.TileWidth, context.TileHeight);
    // Only the drawn texts are kept, in collection order.
    std::erase_if(drawn, [](const TCollectedText& text) { return !text.Visible; });
    return limits;
}

void DrawDevidedBitmapText(const TRenderContext& context, TDevidedBitmap& tile)
{
    thread_local std::vector<TCollectedText> texts;
    // Limits that cut the collection short are added to the tile's Unfinished flags.
    tile.Unfinished |= TileTextsDrawn(context, tile, texts);
    if (!texts.empty() && !tile.Bitmap.isNull()) {
        TCanvas canvas(tile.Bitmap.width(), tile.Bitmap.height());
        canvas.Draw(0, 0, tile.Bitmap);
        canvas.Brush.Style = TBrushStyle::Clear;
        // Drawing runs backward, so earlier texts are painted over later ones.
        for (size_t n = texts.size(); n-- > 0;) {
            const TCollectedText& text = texts[n];
            canvas.Font = MakeDisplayFont(context.DisplayFontName, context.DisplayFontSize, text.Angle);
            canvas.Font.Color = context.TextColor;
            // The anchor corner depends on the turn: 0 uses (X1, Y1), 900 uses (X1, Y2), 1800 uses
            // (X2, Y2) and 2700 uses (X2, Y1).
            const int64_t x = (text.Angle == 1800 || text.Angle == 2700) ? text.X2 : text.X1;
            const int64_t y = (text.Angle == 900 || text.Angle == 1800) ? text.Y2 : text.Y1;
            const QString& string = context.Stream->Structures[static_cast<size_t>(text.StructureIndex)].Text.String(static_cast<size_t>(text.TextIndex));
            canvas.TextOut(ClampToInt32(x), ClampToInt32(y), string);
        }
        tile.Bitmap = canvas.Image();
    }
    // The tile is marked drawn even when it has no texts or no bitmap.
    tile.Drawn = true;
}
