#pragma once
// Whole files as bytes, for tests that look at what the program wrote.

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  ::chmod(path.c_str(), mode);
}

// The file's bytes; nullopt when there is no such file.
inline std::optional<Bytes> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What SDL's disk audio output has written to `path` so far: 32-bit floats, mono.
inline std::vector<float> DiskAudioSamples(const std::filesystem::path& path) {
  const Bytes bytes = ReadBytes(path).value_or(Bytes{});
  std::vector<float> samples(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

}  // namespace testing_support
