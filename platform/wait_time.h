#pragma once
// The time left of a wait for a key with a time-out, as poll and SDL take it.

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace platform {

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline DeadlineIn(std::uint32_t timeout_ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
}

// Whole milliseconds until `deadline`, rounded up so that a wait does not end early;
// 0 once it has passed.
inline int MillisecondsUntil(Deadline deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}  // namespace platform
