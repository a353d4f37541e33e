#pragma once
// The facts of the PC that the program and every target share, each written
// once: the text screen, the font, the keys, the colours, the sound devices, the
// music player's start and the exit codes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::pc {

// The colour text mode: 80x25 cells of a character byte and an attribute byte.
inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kRowBytes = 2 * kColumns;
inline constexpr std::size_t kScreenBytes = std::size_t{kRowBytes} * kRows;

// Where a cell's character byte is in screen memory; its attribute byte follows.
constexpr std::size_t CellOffset(int column, int row) {
  return static_cast<std::size_t>(2 * (kColumns * row + column));
}

// The 8x16 font: 256 glyphs of 16 scan lines, one byte a line; VGA draws 9-pixel cells.
inline constexpr int kGlyphLines = 16;
inline constexpr std::size_t kFontBytes = 256 * kGlyphLines;
inline constexpr int kCellWidthPx = 9;
inline constexpr int kVgaWidthPx = kColumns * kCellWidthPx;
inline constexpr int kVgaHeightPx = kRows * kGlyphLines;

// The 16 text colours, by their numbers in an attribute.
enum Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// What the BIOS clears the screen to: spaces, light grey on black.
inline constexpr std::uint8_t kBlankCharacter = ' ';
inline constexpr std::uint8_t kBlankAttribute = kLightGrey;

// The VGA's 16 text colours as its DAC shows them (brown, 6, with its darker green), 0x00RRGGBB.
inline constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// INT 10h, AX=1A00h: the display code of a VGA with a colour monitor, and of none.
inline constexpr std::uint8_t kVgaColourDisplay = 0x08;
inline constexpr std::uint8_t kNoDisplay = 0x00;

// INT 10h, AH=01h: bit 5 of the start line hides the cursor; scan lines 6-7 are the underline.
inline constexpr std::uint8_t kCursorOff = 0x20;
inline constexpr std::uint8_t kCursorLineMask = 0x1F;
inline constexpr std::uint8_t kUnderlineFirstLine = 6;
inline constexpr std::uint8_t kUnderlineLastLine = 7;

// INT 21h, AH=08h: plain keys give their code; an extended key gives kExtendedKey, then its
// scan code.
enum KeyCode : std::uint8_t {
  kExtendedKey = 0x00,
  kCtrlC = 0x03,
  kBackspace = 0x08,
  kTab = 0x09,
  kEnter = 0x0D,
  kEsc = 0x1B,
};

enum ScanCode : std::uint8_t {
  kCtrlAt = 0x03,  // Ctrl+@ (Ctrl+Space)
  kF1 = 0x3B,
  kF2 = 0x3C,
  kF3 = 0x3D,
  kF4 = 0x3E,
  kF5 = 0x3F,
  kF6 = 0x40,
  kF7 = 0x41,
  kF8 = 0x42,
  kF9 = 0x43,
  kF10 = 0x44,
  kHome = 0x47,
  kUp = 0x48,
  kPageUp = 0x49,
  kLeft = 0x4B,
  kRight = 0x4D,
  kEnd = 0x4F,
  kDown = 0x50,
  kPageDown = 0x51,
  kInsert = 0x52,
  kDelete = 0x53,
  kF11 = 0x85,
  kF12 = 0x86,
  kShiftTab = 0x0F,
};

// What the extended keys give with Shift, Ctrl or Alt held (Ctrl before Shift, Alt before
// both), as an enhanced keyboard gives them through INT 16h: Shift leaves the cursor and
// editing keys as they are.
struct ModifiedScanCodes {
  std::uint8_t key, shift, ctrl, alt;
};

inline constexpr ModifiedScanCodes kModifiedScanCodes[] = {
    {kF1, 0x54, 0x5E, 0x68},        {kF2, 0x55, 0x5F, 0x69},
    {kF3, 0x56, 0x60, 0x6A},        {kF4, 0x57, 0x61, 0x6B},
    {kF5, 0x58, 0x62, 0x6C},        {kF6, 0x59, 0x63, 0x6D},
    {kF7, 0x5A, 0x64, 0x6E},        {kF8, 0x5B, 0x65, 0x6F},
    {kF9, 0x5C, 0x66, 0x70},        {kF10, 0x5D, 0x67, 0x71},
    {kF11, 0x87, 0x89, 0x8B},       {kF12, 0x88, 0x8A, 0x8C},
    {kHome, kHome, 0x77, 0x97},     {kUp, kUp, 0x8D, 0x98},
    {kPageUp, kPageUp, 0x84, 0x99}, {kLeft, kLeft, 0x73, 0x9B},
    {kRight, kRight, 0x74, 0x9D},   {kEnd, kEnd, 0x75, 0x9F},
    {kDown, kDown, 0x91, 0xA0},     {kPageDown, kPageDown, 0x76, 0xA1},
    {kInsert, kInsert, 0x92, 0xA2}, {kDelete, kDelete, 0x93, 0xA3},
};

// Alt with a key of the main block gives that key's scan code as an extended key.
// Alt+] is left out: its scan code, 1Bh, would end the viewer as Esc does.
struct AltScanCode {
  char key;  // the key's unshifted character
  std::uint8_t scan_code;
};

inline constexpr AltScanCode kAltScanCodes[] = {
    {'q', 0x10}, {'w', 0x11},  {'e', 0x12}, {'r', 0x13},  {'t', 0x14},  {'y', 0x15},  {'u', 0x16},
    {'i', 0x17}, {'o', 0x18},  {'p', 0x19}, {'[', 0x1A},  {'\r', 0x1C}, {'a', 0x1E},  {'s', 0x1F},
    {'d', 0x20}, {'f', 0x21},  {'g', 0x22}, {'h', 0x23},  {'j', 0x24},  {'k', 0x25},  {'l', 0x26},
    {';', 0x27}, {'\'', 0x28}, {'`', 0x29}, {'\\', 0x2B}, {'z', 0x2C},  {'x', 0x2D},  {'c', 0x2E},
    {'v', 0x2F}, {'b', 0x30},  {'n', 0x31}, {'m', 0x32},  {',', 0x33},  {'.', 0x34},  {'/', 0x35},
    {'1', 0x78}, {'2', 0x79},  {'3', 0x7A}, {'4', 0x7B},  {'5', 0x7C},  {'6', 0x7D},  {'7', 0x7E},
    {'8', 0x7F}, {'9', 0x80},  {'0', 0x81}, {'-', 0x82},  {'=', 0x83},  {'\b', 0x0E}, {'\t', 0xA5},
};

// The player's own device numbers, as the settings trailer keeps them.
enum SoundDevice : std::uint8_t {
  kPcSpeaker = 0,
  kCovox = 1,  // 8-bit D/A converter on LPT1
  kSoundBlaster = 7,
  kNoDevice = 255,
};

// The devices by name, as the command line and a pack's pack.ini give them, read the
// same in both. The texts show the first spelling of each; the second spellings, the
// command line's own until both were one set, and the numbers are read as well.
struct SoundDeviceName {
  std::string_view name;
  SoundDevice device;
  bool shown;
};
inline constexpr SoundDeviceName kSoundDeviceNames[] = {
    {"pc-speaker", kPcSpeaker, true},
    {"covox", kCovox, true},
    {"sound-blaster", kSoundBlaster, true},
    {"silence", kNoDevice, true},
    {"speaker", kPcSpeaker, false},
    {"soundblaster", kSoundBlaster, false},
    {"0", kPcSpeaker, false},
    {"1", kCovox, false},
    {"7", kSoundBlaster, false},
};

constexpr std::optional<SoundDevice> SoundDeviceNamed(std::string_view name) {
  for (const SoundDeviceName& known : kSoundDeviceNames) {
    if (known.name == name) return known.device;
  }
  return std::nullopt;
}

// The music player's start: the mixing rate, the timer it divides and the options.
inline constexpr std::uint16_t kMixingRateHz = 16384;
inline constexpr int kTimerClockHz = 1193182;
inline constexpr std::uint16_t kFullVolume = 255;
enum VolumeSlideSwitch : std::uint16_t { kVolumeSlidesPlay = 0, kVolumeSlidesIgnored = 1 };
// The end-of-song mode the viewer asks for: on from the first position, without end.
enum EndOfSongMode : std::uint16_t { kRepeatFromFirstPosition = 4 };
enum StartStatus : std::uint16_t {
  kStartPlays = 0,
  kStartBadFile = 1,
  kStartAlreadyPlaying = 2,
  kStartNoMemory = 4,
};
// The largest music file the player reads: four times the largest four-channel module
// (about 4.1 MB), so that any module of another format that a demo would carry fits,
// while a stray huge file is refused at once instead of filling memory.
inline constexpr std::size_t kMostModuleFileBytes = 16 * 1024 * 1024;

// INT 21h, AH=4Ch.
enum ExitCode : int { kExitNormal = 0, kExitHeapOverflow = 203, kExitBreak = 255 };

}  // namespace platform::pc
