#pragma once
// The layout of a ProTracker-style module: 31 instruments with a signature that
// names its channels (4, as ProTracker writes it, or 1 to 32), or the old
// Soundtracker's 15 instruments with no signature at all. Where its patterns
// and samples lie, so that only the module's own bytes go to the mixer and
// whatever follows them (the settings trailer) is left alone.
// Plain C++ over a byte span: it sees every byte of an untrusted file. Its namespace
// is not sound's: the browser's build makes every sound:: function able to wait for
// the page, and nothing here waits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace module_layout {

// The bytes that tell the layout: the 31-instrument header, whose signature ends it.
inline constexpr std::size_t kProTrackerHeaderBytes = 1084;

struct ProTrackerLayout {
  enum class Kind {
    kOther,      // no layout that the check can vouch for: some other format, or none
    kTruncated,  // a module whose file ends before its last sample does
    kComplete,   // a module with every byte that its header asks for
  };
  Kind kind = Kind::kOther;
  std::size_t header_bytes = 0;   // 1084, or 600 for 15 instruments
  std::size_t pattern_bytes = 0;  // 64 rows of 4 bytes for each channel
  std::size_t pattern_count = 0;  // one more than the highest pattern in the order list
  std::size_t module_bytes = 0;   // header, patterns and samples: where the module ends
};

// Reads the header of `file` and says whether it holds a whole module of this family.
ProTrackerLayout ReadProTrackerLayout(std::span<const std::uint8_t> file);

// Clears every volume slide (effect A) in the patterns of a complete module;
// `layout` is the one read from these bytes, and any other leaves them alone.
void RemoveVolumeSlides(std::span<std::uint8_t> module, const ProTrackerLayout& layout);

}  // namespace module_layout

namespace module_layout {

// What the content kit writes between a module of another format and the settings
// trailer, so that the viewer can tell the file is its own: the module's length in
// bytes (32-bit little-endian), then the signature. A ProTracker module whose layout
// the check above reads needs none.
inline constexpr std::array<std::uint8_t, 8> kKitSignature = {'W', 'P', 'I', 'N',
                                                              'F', 'O', 'K', 'L'};
inline constexpr std::size_t kKitLengthBytes = 4;
// What earlier kits wrote, with no length: the files they made stay the viewer's.
inline constexpr std::array<std::uint8_t, 8> kEarlierKitSignature = {'W', 'P', 'I', 'N',
                                                                     'F', 'O', 'K', 'T'};
inline constexpr std::size_t kTrailerBytes = 3;  // line count (16-bit little-endian), device byte
// The most bytes at a file's end that tell whether the kit signed it.
inline constexpr std::size_t kKitTailBytes = kKitLengthBytes + kKitSignature.size() + kTrailerBytes;

// Where the module ends in a file of `file_size` bytes whose last bytes (up to
// kKitTailBytes) are `tail`, when either signature comes before the trailer and a
// recorded length is the module's; nullopt for any other file.
std::optional<std::size_t> KitSignedModuleBytes(std::span<const std::uint8_t> tail,
                                                std::size_t file_size);

}  // namespace module_layout
