/*
 * Decides the tile's drawn texts as they arrive. Start sizes a one-bit-per-pixel map of the tile
 * widened by Reach_ on every side. Each Add clips the text's box into that map, tests whether any
 * earlier box already marked those pixels, and then marks them. Under mode 3 the candidates of the
 * current level are also filed in 32-pixel cells, so that a later box of the same level can
 * withdraw them; a rise in level empties the cells. TakeDrawn reads the candidates after the last
 * Add.
 */
#include "layoutwindow/TextCoverage.h"

#include <algorithm>
#include <limits>

namespace {

// Side of a filing cell in kept-area pixels; 337 columns give (337 + 31) / 32 = 11 cell columns.
constexpr int64_t CellSize = 32;

// The bits first..last of a 64-bit word.
uint64_t BitsBetween(int64_t first, int64_t last) { return (~uint64_t{0} << first) & (~uint64_t{0} >> (63 - last)); }

}  // namespace

bool TTextCoverage::Start(int textSkipMode, int tileWidth, int tileHeight, int64_t halfExtent)
{
    // Everything is reset before the checks, so after a failed Start there are no candidates, the
    // bitmap is empty and TakeDrawn yields nothing.
    Candidates_.clear();
    Covered_.clear();
    Mode_ = textSkipMode;
    TileWidth_ = tileWidth;
    TileHeight_ = tileHeight;
    // Level_ starts at the lowest int16_t value, so no first text can count as falling.
    Level_ = std::numeric_limits<int16_t>::min();
    AnyOpen_ = false;
    if (halfExtent < 0 || halfExtent > MaxPixels || tileWidth < 0 || tileHeight < 0)
        return false;
    // A drawn text meets the tile, so its box, at most 2 x halfExtent across, lies within this
    // reach of the tile: only there does a box need to be known.
    Reach_ = 2 * halfExtent;
    // Column i of the kept area is pixel i - Reach_, so pixels -Reach_ to tileWidth + Reach_ are
    // kept. For example, a 256-wide tile with halfExtent 20 gives Reach_ 40 and Columns_ 337.
    Columns_ = tileWidth + 2 * Reach_ + 1;
    Rows_ = tileHeight + 2 * Reach_ + 1;
    // Dividing rather than multiplying keeps this test from overflowing; Rows_ is at least 1 here.
    if (Columns_ > MaxPixels / Rows_)
        return false;
    // Rows are padded to whole words: 337 columns take (337 + 63) / 64 = 6 words per row.
    WordsPerRow_ = (Columns_ + 63) / 64;
    Covered_.assign(static_cast<size_t>(WordsPerRow_ * Rows_), 0);
    CellColumns_ = (Columns_ + CellSize - 1) / CellSize;
    CellRows_ = (Rows_ + CellSize - 1) / CellSize;
    if (Mode_ == 3) {
        OpenCells_.resize(static_cast<size_t>(CellColumns_ * CellRows_));
        for (std::vector<uint32_t>& cell : OpenCells_)
            cell.clear();
    }
    return true;
}

bool TTextCoverage::Add(const TCollectedText& text)
{
    // The kept ring only holds boxes at most Reach_ across. A wider box, or a falling level,
    // breaks what the bitmap assumes, so the caller resolves the whole collection instead.
    if (text.X2 - text.X1 > Reach_ || text.Y2 - text.Y1 > Reach_ || text.Level < Level_)
        return false;
    if (text.Level > Level_) {
        // Candidates of a lower level can no longer be hidden by what follows.
        Level_ = text.Level;
        if (AnyOpen_)
            for (std::vector<uint32_t>& cell : OpenCells_)
                cell.clear();
        AnyOpen_ = false;
    }
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A box that misses the kept area can meet neither the tile nor the box of any drawn text,
    // which lies inside that area, so the text is accepted without marking anything.
    if (!Clip(text, x1, y1, x2, y2))
        return true;
    if (Mode_ == 3 && AnyOpen_)
        HideOpenMeeting(text, x1, y1, x2, y2);
    const bool meetsTile = text.X1 <= TileWidth_ && text.X2 >= 0 && text.Y1 <= TileHeight_ && text.Y2 >= 0;
    // The covered test runs before Cover, so a text is never hidden by its own pixels. Texts off
    // the tile still mark their pixels and can hide later texts.
    if (meetsTile && !AnyCovered(x1, y1, x2, y2)) {
        Candidates_.push_back(text);
        Candidates_.back().Visible = true;
        if (Mode_ == 3)
            FileOpen(static_cast<uint32_t>(Candidates_.size() - 1), x1, y1, x2, y2);
    }
    Cover(x1, y1, x2, y2);
    return true;
}

void TTextCoverage::TakeDrawn(std::vector<TCollectedText>& drawn)
{
    drawn.clear();
    for (const TCollectedText& text : Candidates_)
        if (text.Visible)
            drawn.push_back(text);
}

bool TTextCoverage::Clip(const TCollectedText& text, int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2) const
{
    x1 = std::max<int64_t>(text.X1 + Reach_, 0);
    y1 = std::max<int64_t>(text.Y1 + Reach_, 0);
    x2 = std::min<int64_t>(text.X2 + Reach_, Columns_ - 1);
    y2 = std::min<int64_t>(text.Y2 + Reach_, Rows_ - 1);
    return x1 <= x2 && y1 <= y2;
}

bool TTextCoverage::AnyCovered(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const
{
    const int64_t w1 = x1 / 64, w2 = x2 / 64;
    for (int64_t y = y1; y <= y2; ++y) {
        const uint64_t* row = Covered_.data() + y * WordsPerRow_;
        if (w1 == w2) {
            // Pixel x is bit x % 64 of word x / 64. For example, BitsBetween(3, 5) is 0b111000,
            // and x1 = 60, x2 = 130 test bits 60..63 of word 0, all of word 1, and bits 0..2 of
            // word 2.
            if (row[w1] & BitsBetween(x1 % 64, x2 % 64))
                return true;
            continue;
        }
        if ((row[w1] & BitsBetween(x1 % 64, 63)) || (row[w2] & BitsBetween(0, x2 % 64)))
            return true;
        for (int64_t w = w1 + 1; w < w2; ++w)
            if (row[w] != 0)
                return true;
    }
    return false;
}

void TTextCoverage::Cover(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    const int64_t w1 = x1 / 64, w2 = x2 / 64;
    for (int64_t y = y1; y <= y2; ++y) {
        uint64_t* row = Covered_.data() + y * WordsPerRow_;
        if (w1 == w2) {
            row[w1] |= BitsBetween(x1 % 64, x2 % 64);
            continue;
        }
        row[w1] |= BitsBetween(x1 % 64, 63);
        row[w2] |= BitsBetween(0, x2 % 64);
        for (int64_t w = w1 + 1; w < w2; ++w)
            row[w] = ~uint64_t{0};
    }
}

void TTextCoverage::HideOpenMeeting(const TCollectedText& text, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // Cells only narrow the search; the box test decides. A candidate filed in several cells can
    // be reached again, but once withdrawn its Visible flag skips it.
    for (int64_t cx = x1 / CellSize; cx <= x2 / CellSize; ++cx)
        for (int64_t cy = y1 / CellSize; cy <= y2 / CellSize; ++cy)
            for (const uint32_t k : OpenCells_[static_cast<size_t>(cx * CellRows_ + cy)])
                if (Candidates_[k].Visible && TextBoxesMeet(Candidates_[k], text))
                    Candidates_[k].Visible = false;
}

void TTextCoverage::FileOpen(uint32_t candidate, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // Cells are indexed column by column, cx * CellRows_ + cy, the same way HideOpenMeeting reads
    // them.
    for (int64_t cx = x1 / CellSize; cx <= x2 / CellSize; ++cx)
        for (int64_t cy = y1 / CellSize; cy <= y2 / CellSize; ++cy)
            OpenCells_[static_cast<size_t>(cx * CellRows_ + cy)].push_back(candidate);
    AnyOpen_ = true;
}
