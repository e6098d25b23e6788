#pragma once
// A loop over 0 .. count - 1 on all cores, or on the calling thread where the work (a rough count
// of steps) is too little to be worth waking the others. In a cancelled work it ends with
// TWorkCancelled (common/BackgroundWork.h).
#include <cstddef>
#include <cstdint>
#include <functional>

void ForEachIndex(size_t count, uint64_t work, const std::function<void(size_t)>& body);
