#pragma once
// The one SDL video window: the 720x400 text picture, kept at 4:3 and
// letterboxed, redrawn from screen memory on demand.

#include <SDL2/SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/vga/text_mode.h"

namespace platform::window {

class SdlWindow {
 public:
  // `title`: the viewer's name, which the window's title bar shows.
  explicit SdlWindow(std::string title) : title_(std::move(title)) {}
  ~SdlWindow() { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts SDL video and opens the window, blank; the reason when it cannot.
  std::optional<std::string> Open();
  bool is_open() const { return window_ != nullptr; }
  // Draws the text mode's picture and shows it.
  void Present(const vga::TextMode& mode);
  void ToggleFullScreen();
  // One refresh of the display the window is on; 60 Hz's where SDL knows no rate.
  std::chrono::nanoseconds FrameInterval() const;
  // Closes the window and stops SDL video; does nothing when it is closed.
  void Close();

 private:
  bool MakeUpscaledTexture(int width, int height);
  void ShowPicture();

  std::string title_;
  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_texture_ = nullptr;  // 720x400, as the VGA draws it
  // The picture at whole multiples of 720x400, smoothed from there to the 4:3 size.
  SDL_Texture* upscaled_texture_ = nullptr;
  int upscaled_width_ = 0;
  int upscaled_height_ = 0;
  std::array<std::uint32_t, std::size_t{pc::kVgaWidthPx} * pc::kVgaHeightPx> pixels_{};
};

}  // namespace platform::window
