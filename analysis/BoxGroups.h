#pragma once
// Boxes gathered into groups that meet, directly or through others (edges touching count): what
// lies in boxes of different groups can never meet, so each group can be worked on alone.
#include "analysis/RingGeometry.h"

#include <span>
#include <vector>

struct TBoxGroups {
    std::vector<uint32_t> Start;    // group g holds Members[Start[g] .. Start[g + 1])
    std::vector<int32_t> Members;   // box indices, increasing within a group

    size_t Count() const { return Start.empty() ? 0 : Start.size() - 1; }
    std::span<const int32_t> Group(size_t g) const { return {Members.data() + Start[g], Start[g + 1] - Start[g]}; }
};

// The groups of the boxes, in the order of their first boxes.
TBoxGroups GroupMeetingBoxes(std::span<const TSearchBox> boxes);

// What GroupMeetingBoxes holds at most beside the boxes (bytes).
uint64_t GroupMeetingBoxesBytes(std::span<const TSearchBox> boxes);
