#pragma once
// The host's own flags register where the host is x86; elsewhere a processor
// that answers as a 286 or later does.

#include "platform/platform.h"

namespace platform {

class HostProcessor : public Processor {
 public:
  std::uint16_t ReadFlags() override;
  void WriteFlags(std::uint16_t flags) override;
};

}  // namespace platform
