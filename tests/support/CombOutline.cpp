/*
 * Traces the comb counter-clockwise from (0, 0): 2 teeth at scale 1 give (0,0), (30,0), (30,100),
 * (20,100), (20,10), (10,10), (10,100), (0,100), (0,0).
 */
#include "tests/support/CombOutline.h"

std::vector<GdsBuilder::Point> CombOutline(int teeth, int32_t scale)
{
    const int32_t w = 10 * scale, pitch = 20 * scale, high = 100 * scale, base = 10 * scale;
    std::vector<GdsBuilder::Point> p{{0, 0}, {pitch * (teeth - 1) + w, 0}};
    for (int k = teeth - 1; k >= 0; --k) {
        p.push_back({pitch * k + w, high});
        p.push_back({pitch * k, high});
        if (k > 0) {
            p.push_back({pitch * k, base});
            p.push_back({pitch * (k - 1) + w, base});
        }
    }
    p.push_back({0, 0});
    return p;
}
