#include "platform/processor.h"

namespace platform {

#if defined(__x86_64__)

std::uint16_t HostProcessor::ReadFlags() {
  std::uint64_t flags;
  asm volatile("pushfq\n\tpopq %0" : "=r"(flags));
  return static_cast<std::uint16_t>(flags);
}

void HostProcessor::WriteFlags(std::uint16_t flags) {
  // Only the low word changes; the upper flags (AC, ID and the rest) stay.
  std::uint64_t current;
  asm volatile("pushfq\n\tpopq %0" : "=r"(current));
  const std::uint64_t value = (current & ~std::uint64_t{0xFFFF}) | flags;
  asm volatile("pushq %0\n\tpopfq" : : "r"(value) : "cc", "memory");
}

#elif defined(__i386__)

std::uint16_t HostProcessor::ReadFlags() {
  std::uint32_t flags;
  asm volatile("pushfl\n\tpopl %0" : "=r"(flags));
  return static_cast<std::uint16_t>(flags);
}

void HostProcessor::WriteFlags(std::uint16_t flags) {
  std::uint32_t current;
  asm volatile("pushfl\n\tpopl %0" : "=r"(current));
  const std::uint32_t value = (current & ~std::uint32_t{0xFFFF}) | flags;
  asm volatile("pushl %0\n\tpopfl" : : "r"(value) : "cc", "memory");
}

#else

// Not an x86: behave as a 286 or later, whose bits 12-15 read back as written.
namespace {
std::uint16_t stand_in_flags = 0x0002;
}

std::uint16_t HostProcessor::ReadFlags() { return stand_in_flags; }
void HostProcessor::WriteFlags(std::uint16_t flags) { stand_in_flags = flags; }

#endif

}  // namespace platform
