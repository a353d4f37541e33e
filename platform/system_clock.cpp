/*
 * Asks the system for the time and the zone offset at each call, storing nothing.
 */
#include "platform/system_clock.h"

#include <ctime>

namespace platform {

std::int64_t SystemClock::NowUtcMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// localtime_r reads TZ afresh only after tzset.
std::int32_t SystemClock::LocalOffsetSeconds(std::int64_t at_s) {
  ::tzset();
  const auto at = static_cast<std::time_t>(at_s);
  std::tm local{};
  if (::localtime_r(&at, &local) == nullptr) return 0;
  // East of UTC is positive: 3600 for UTC+1, summer time included.
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace platform
