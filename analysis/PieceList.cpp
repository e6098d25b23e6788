/*
 * Copies another list's points, then its ring and piece starts after their leading 0, shifted by
 * this list's point and ring counts from before the copy.
 */
#include "analysis/PieceList.h"

void TPieceList::Append(const TPieceList& other)
{
    const size_t pointBase = Points.size(), ringBase = Rings();
    Points.insert(Points.end(), other.Points.begin(), other.Points.end());
    for (size_t r = 1; r < other.RingStart.size(); ++r)
        RingStart.push_back(pointBase + other.RingStart[r]);
    for (size_t p = 1; p < other.PieceStart.size(); ++p)
        PieceStart.push_back(ringBase + other.PieceStart[p]);
}
