/*
 * Finds the phase of a brush fill by trying every (a, b) in 0..7 and recomputing each pixel of the
 * box from base.
 */
#include "tests/support/BrushFill.h"

namespace {

bool Sets(char pattern, int x, int y, int a, int b)
{
    const int sum = (x + y) % 8;
    // Adding 8 keeps the remainder in 0..7 when x is less than y: (1 - 4) % 8 is -3, which gives
    // 5.
    const int difference = ((x - y) % 8 + 8) % 8;
    switch (pattern) {
    case '#': return true;
    case '/': return sum == a;
    case '\\': return difference == a;
    case '-': return y % 8 == a;
    case '|': return x % 8 == a;
    case '+': return y % 8 == a || x % 8 == b;
    case 'x': return sum == a || difference == b;
    default: return false;
    }
}

} // namespace

std::optional<std::pair<int, int>> BrushFillPhase(const QImage& picture, const QImage& base, QRect box, QRgb colour, char pattern,
                                                  TPenMode mode)
{
    if (!picture.rect().contains(box) || !base.rect().contains(box))
        return std::nullopt;
    // Patterns that ignore a and b match at the first pair tried, so solid and clear give (0, 0).
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            bool fits = true;
            for (int y = box.top(); y <= box.bottom() && fits; ++y)
                for (int x = box.left(); x <= box.right() && fits; ++x) {
                    // Alpha is masked off on both sides, so only RGB is compared.
                    const QRgb under = base.pixel(x, y) & 0xFFFFFFu;
                    QRgb expected = under;
                    if (Sets(pattern, x, y, a, b))
                        expected = mode == TPenMode::Merge ? (under | colour) : mode == TPenMode::Mask ? (under & colour) : colour;
                    fits = (picture.pixel(x, y) & 0xFFFFFFu) == (expected & 0xFFFFFFu);
                }
            if (fits)
                return std::make_pair(a, b);
        }
    return std::nullopt;
}
