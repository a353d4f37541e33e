#pragma once
// The layout of a four-channel, 31-instrument ProTracker module: where its
// patterns and samples lie, so that only the module's own bytes go to the
// mixer and whatever follows them (the settings trailer) is left alone.
// Plain C++ over a byte span: it sees every byte of an untrusted file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace data {

inline constexpr std::size_t kProTrackerHeaderBytes = 1084;
inline constexpr std::size_t kProTrackerPatternBytes = 1024;  // 64 rows x 4 channels x 4 bytes

struct ProTrackerLayout {
  enum class Kind {
    kOther,      // no four-channel ProTracker signature: some other format, or none
    kTruncated,  // a ProTracker module whose file ends before its last sample does
    kComplete,   // a ProTracker module with every byte that its header asks for
  };
  Kind kind = Kind::kOther;
  std::size_t pattern_count = 0;  // one more than the highest pattern in the order list
  std::size_t module_bytes = 0;   // header, patterns and samples: where the module ends
};

// Reads the header of `file` and says whether it holds a whole ProTracker module.
ProTrackerLayout ReadProTrackerLayout(std::span<const std::uint8_t> file);

// Clears every volume slide (effect A) in the patterns of a complete module;
// `layout` is the one read from these bytes, and any other leaves them alone.
void RemoveVolumeSlides(std::span<std::uint8_t> module, const ProTrackerLayout& layout);

}  // namespace data

namespace data {

// What the content kit writes between a module of another format and the settings
// trailer, so that the viewer can tell the file is its own. A ProTracker module whose
// layout the check above reads needs none.
inline constexpr std::array<std::uint8_t, 8> kKitSignature = {'W', 'P', 'I', 'N',
                                                              'F', 'O', 'K', 'T'};
inline constexpr std::size_t kTrailerBytes = 3;  // line count (16-bit little-endian), device byte

// Whether `file` ends with the kit's signature and a trailer.
bool EndsWithKitTrailer(std::span<const std::uint8_t> file);

}  // namespace data
