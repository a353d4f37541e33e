#pragma once
// The Mazovia code page: code page 437 with the 18 Polish letters at their
// Mazovia positions. One table serves the build-time text conversion, the
// compile-time texts of the program and the terminal's display tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace data {

// Unicode for each code of code page 437, as the adapter's ROM font shows it.
inline constexpr std::array<char32_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct PolishLetter {
  std::uint8_t code;
  char32_t letter;
};

// The 18 positions that Mazovia gives to the Polish letters.
inline constexpr std::array<PolishLetter, 18> kPolishLetters = {{
    {0x86, U'ą'},
    {0x8D, U'ć'},
    {0x8F, U'Ą'},
    {0x90, U'Ę'},
    {0x91, U'ę'},
    {0x92, U'ł'},
    {0x95, U'Ć'},
    {0x98, U'Ś'},
    {0x9C, U'Ł'},
    {0x9E, U'ś'},
    {0xA0, U'Ź'},
    {0xA1, U'Ż'},
    {0xA2, U'ó'},
    {0xA3, U'Ó'},
    {0xA4, U'ń'},
    {0xA5, U'Ń'},
    {0xA6, U'ź'},
    {0xA7, U'ż'},
}};

constexpr std::array<char32_t, 256> MakeMazovia() {
  std::array<char32_t, 256> table = kCp437;
  for (const PolishLetter& polish : kPolishLetters) table[polish.code] = polish.letter;
  return table;
}

// Unicode for each Mazovia code, as the screen font shows it.
inline constexpr std::array<char32_t, 256> kMazovia = MakeMazovia();

// The upper half of code page 852 (Central European); the lower half is code page 437's.
inline constexpr std::array<char32_t, 128> kCp852Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // F8

};

constexpr std::array<char32_t, 256> MakeCp852() {
  std::array<char32_t, 256> table = kCp437;
  for (std::size_t code = 0; code < kCp852Upper.size(); ++code)
    table[128 + code] = kCp852Upper[code];
  return table;
}

inline constexpr std::array<char32_t, 256> kCp852 = MakeCp852();

using CodePageTable = std::array<char32_t, 256>;

// The code pages that a pack's font may be drawn in, by the names its settings use.
struct NamedCodePage {
  std::string_view name;
  const CodePageTable* table;
};
inline constexpr std::array<NamedCodePage, 3> kCodePages = {{
    {"mazovia", &kMazovia},
    {"cp437", &kCp437},
    {"cp852", &kCp852},
}};

constexpr std::optional<std::uint8_t> UnicodeToCode(const CodePageTable& table, char32_t letter) {
  for (std::size_t code = 0; code < table.size(); ++code) {
    if (table[code] == letter) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

constexpr std::optional<std::uint8_t> UnicodeToMazovia(char32_t letter) {
  return UnicodeToCode(kMazovia, letter);
}

// One UTF-8 sequence decoded from text[at]; `length` 0 marks a malformed one
// (cut short, overlong, a surrogate or beyond U+10FFFF).
struct DecodedChar {
  char32_t letter;
  std::size_t length;
};

constexpr DecodedChar DecodeUtf8(std::span<const char8_t> text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
  if (length == 0 || at + length > text.size()) return {0, 0};
  char32_t letter = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    letter = (letter << 6) | (next & 0x3F);
  }
  // Overlong forms would let a hidden byte through as a plain one (C0 A0 as a space).
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (letter < kShortest[length] || letter > 0x10FFFF || (letter >= 0xD800 && letter < 0xE000)) {
    return {0, 0};
  }
  return {letter, length};
}

// A letter in UTF-8: what DecodeUtf8 reads back.
inline std::string EncodeUtf8(char32_t letter) {
  if (letter < 0x80) return std::string(1, static_cast<char>(letter));
  const int tail = letter < 0x800 ? 1 : letter < 0x10000 ? 2 : 3;
  constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  std::string text(1, static_cast<char>(kLead[tail] | (letter >> (6 * tail))));
  for (int i = tail - 1; i >= 0; --i)
    text += static_cast<char>(0x80 | ((letter >> (6 * i)) & 0x3F));
  return text;
}

// A text of the program in Mazovia bytes, converted from UTF-8 when compiled.
template <std::size_t Capacity>
struct MazoviaText {
  std::array<std::uint8_t, Capacity> bytes{};
  std::size_t length = 0;
  constexpr std::span<const std::uint8_t> view() const { return {bytes.data(), length}; }
};

template <std::size_t N>
consteval MazoviaText<N> EncodeMazovia(std::u8string_view utf8) {
  MazoviaText<N> text;
  const std::span<const char8_t> source(utf8.data(), utf8.size());
  for (std::size_t at = 0; at < source.size();) {
    const DecodedChar decoded = DecodeUtf8(source, at);
    if (decoded.length == 0) throw "malformed UTF-8 in a program text";
    const std::optional<std::uint8_t> code = UnicodeToMazovia(decoded.letter);
    if (!code || *code < 0x20) throw "character without a Mazovia code in a program text";
    if (text.length == N) throw "a program text longer than its capacity";
    text.bytes[text.length++] = *code;
    at += decoded.length;
  }
  return text;
}

template <std::size_t N>
consteval MazoviaText<N> Mazovia(const char8_t (&utf8)[N]) {
  return EncodeMazovia<N>(std::u8string_view(utf8, N - 1));
}

}  // namespace data
