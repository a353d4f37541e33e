#pragma once
// The desktop's clock: the system's time and its local zone (TZ or /etc/localtime).

#include "platform/platform.h"

namespace platform {

class SystemClock : public Clock {
 public:
  std::int64_t NowUtcMs() override;
  std::int32_t LocalOffsetSeconds(std::int64_t at_s) override;
};

}  // namespace platform
