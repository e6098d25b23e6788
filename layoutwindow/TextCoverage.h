#pragma once
// Which texts of one tile are drawn under TextSkipMode 2 and 3, decided while the texts are
// collected, so that what a tile holds does not grow with the number of its texts. The outcome is
// that of ResolveTextVisibility over the whole collection when the texts come in collection
// order, whose levels never fall: a text is drawn when its box meets the tile and no text
// collected before it meets its box; under mode 3 not either when a later text of its own level
// meets it. The boxes of the texts seen are kept only as the pixels they cover near the tile
// (the ring a drawn text's box can reach), and only the texts that may still be drawn are kept.
#include "layoutwindow/TextRenderer.h"

#include <cstdint>
#include <vector>

class TTextCoverage {
public:
    // At most this many pixels are kept for a tile.
    static constexpr int64_t MaxPixels = int64_t{1} << 25;

    // Starts a tile of tileWidth x tileHeight pixels whose texts' boxes reach no farther than
    // halfExtent pixels from their anchors on either axis. False, keeping nothing, when the
    // pixels near the tile would pass MaxPixels.
    bool Start(int textSkipMode, int tileWidth, int tileHeight, int64_t halfExtent);
    // Takes the next collected text. False when it reaches farther than Start was told or comes
    // at a lower level than the text before it: the tile is then to be resolved from the whole
    // collection.
    bool Add(const TCollectedText& text);
    // The texts drawn, in collection order, each Visible.
    void TakeDrawn(std::vector<TCollectedText>& drawn);

private:
    // Box corners in pixels of the kept area, clipped to it; false when the box misses it.
    bool Clip(const TCollectedText& text, int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2) const;
    bool AnyCovered(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;
    void Cover(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    // Under mode 3: the texts still drawn of the current level whose boxes meet the clipped box
    // x1..x2, y1..y2 are drawn no more; a new one is filed.
    void HideOpenMeeting(const TCollectedText& text, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    void FileOpen(uint32_t candidate, int64_t x1, int64_t y1, int64_t x2, int64_t y2);

    int Mode_ = 2;
    int TileWidth_ = 0, TileHeight_ = 0;
    int64_t Reach_ = 0;  // how far beyond the tile a drawn text's box can reach
    int64_t Columns_ = 0, Rows_ = 0, WordsPerRow_ = 0;
    std::vector<uint64_t> Covered_;  // one bit per pixel of the kept area, row by row
    std::vector<TCollectedText> Candidates_;
    int16_t Level_ = 0;
    // Under mode 3, the candidates of the current level filed by the cells their boxes cover.
    int64_t CellColumns_ = 0, CellRows_ = 0;
    std::vector<std::vector<uint32_t>> OpenCells_;
    bool AnyOpen_ = false;
};
