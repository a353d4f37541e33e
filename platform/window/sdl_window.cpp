/*
 * Owns the chain of SDL video, window, renderer and textures that shows the text picture. Open
 * builds the chain and Close takes it down, also after a half-finished Open. Present rasterises
 * the text mode into pixels_, uploads that to the screen texture and hands over to ShowPicture,
 * which scales it to the window. ShowPicture can run again without new pixels, as the full-screen
 * switch does, because the screen texture keeps the last picture.
 */
#include "platform/window/sdl_window.h"

#include <string>

#include "platform/vga/picture_fit.h"
#include "platform/window/display_loss.h"

namespace platform::window {
namespace {

// Rounds up, for positive values: 1080 over 400 gives 1479 / 400 = 3.
int CeilDiv(int value, int divisor) { return (value + divisor - 1) / divisor; }

std::string SdlFailure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// SDL falls back to a driver that shows nothing when no display can be had; such a
// driver counts only when the user names it.
bool ShowsNothingUnasked(const char* driver) {
  // A null driver becomes an empty name, which matches neither silent driver.
  const std::string name = driver != nullptr ? driver : "";
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // Searched as a substring because the variable may hold a list, such as "x11,dummy".
  return asked == nullptr || std::string(asked).find(name) == std::string::npos;
}

}  // namespace

// An empty result means the window is open. Failures after SDL video has started go through Close,
// so a later call starts from nothing.
std::optional<std::string> SdlWindow::Open() {
  if (is_open()) return std::nullopt;
  HearXErrors();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SdlFailure("SDL video");
  video_started_ = true;
  if (ShowsNothingUnasked(SDL_GetCurrentVideoDriver())) {
    Close();
    return "no display to open a window on";
  }
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             vga::kAspectWidth, vga::kAspectHeight, SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    // Without a renderer that can draw into textures, SDL's software one is tried.
    if (renderer_ == nullptr)
      renderer_ =
          SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (renderer_ != nullptr) {
    screen_texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          pc::kVgaWidthPx, pc::kVgaHeightPx);
  }
  // One test covers window, renderer and texture, as each is made only if the one before it
  // exists.
  if (screen_texture_ == nullptr) {
    // The text is copied before Close, whose SDL calls could replace the error.
    std::string reason = SdlFailure("SDL window");
    Close();
    return reason;
  }
  SDL_SetTextureScaleMode(screen_texture_, SDL_ScaleModeNearest);
  // The window starts blank: black, as the user's screen of spaces on 07h shows.
  SDL_UpdateTexture(screen_texture_, nullptr, pixels_.data(), pc::kVgaWidthPx * 4);
  ShowPicture();
  return std::nullopt;
}

void SdlWindow::Present(const vga::TextMode& mode) {
  if (!is_open()) return;
  mode.Rasterise(pixels_);
  SDL_UpdateTexture(screen_texture_, nullptr, pixels_.data(), pc::kVgaWidthPx * 4);
  ShowPicture();
}

// Keeps the texture while the size stays the same, so ordinary redraws allocate nothing. After a
// failure the pointer is null, and the next call tries again.
bool SdlWindow::MakeUpscaledTexture(int width, int height) {
  if (upscaled_texture_ != nullptr && upscaled_width_ == width && upscaled_height_ == height)
    return true;
  if (upscaled_texture_ != nullptr) SDL_DestroyTexture(upscaled_texture_);
  upscaled_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, width, height);
  if (upscaled_texture_ == nullptr) return false;
  SDL_SetTextureScaleMode(upscaled_texture_, SDL_ScaleModeLinear);
  upscaled_width_ = width;
  upscaled_height_ = height;
  return true;
}

// Whole-pixel scaling to the next multiples of 720x400 at or above the target,
// then a smooth step down to it: even scan lines without blur across cells.
void SdlWindow::ShowPicture() {
  int output_width = 0;
  int output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const bool full_screen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  const vga::PictureRect fit = vga::FitPicture(
      output_width, output_height, full_screen ? vga::Fill::kWholeScreen : vga::Fill::kWholeSteps);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  // The window must be the target before clearing, so that the bars around the picture turn black.
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // A fit of 1440x1080 gives 2 x 720 = 1440 and 3 x 400 = 1200: the picture is enlarged to
  // 1440x1200, then smoothed down to 1080 rows.
  const int upscaled_width = pc::kVgaWidthPx * CeilDiv(fit.width, pc::kVgaWidthPx);
  const int upscaled_height = pc::kVgaHeightPx * CeilDiv(fit.height, pc::kVgaHeightPx);
  const bool whole_steps = upscaled_width == fit.width && upscaled_height == fit.height;
  // If the texture cannot be made or drawn into, the picture is still shown, stretched straight to
  // the target without smoothing.
  if (!whole_steps && MakeUpscaledTexture(upscaled_width, upscaled_height) &&
      SDL_SetRenderTarget(renderer_, upscaled_texture_) == 0) {
    SDL_RenderCopy(renderer_, screen_texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, upscaled_texture_, nullptr, &target);
  } else {
    SDL_RenderCopy(renderer_, screen_texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}

std::chrono::nanoseconds SdlWindow::FrameInterval() const {
  constexpr int kUnknownRateHz = 60;  // Xvfb's, for one, reports 0 Hz
  SDL_DisplayMode mode{};
  const bool known = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
                     mode.refresh_rate > 0;
  // A failed query and a rate of 0 both end here as 60, which also keeps the division below from
  // dividing by zero; 60 Hz gives 16,666,666 ns.
  const int rate_hz = known ? mode.refresh_rate : kUnknownRateHz;
  return std::chrono::nanoseconds(std::chrono::seconds(1)) / rate_hz;
}

void SdlWindow::ToggleFullScreen() {
  if (!is_open()) return;
  // The state before the switch, asked of SDL rather than stored; the mouse pointer is hidden on
  // entering full screen and shown on leaving.
  const bool full_screen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full_screen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full_screen ? SDL_ENABLE : SDL_DISABLE);
  ShowPicture();
}

// Textures go before their renderer, and the renderer before its window. Cleared pointers make a
// second call harmless, as when the destructor follows an explicit Close.
void SdlWindow::Close() {
  if (upscaled_texture_ != nullptr) SDL_DestroyTexture(upscaled_texture_);
  if (screen_texture_ != nullptr) SDL_DestroyTexture(screen_texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  upscaled_texture_ = nullptr;
  screen_texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  upscaled_width_ = upscaled_height_ = 0;
  // Tracked apart from window_, since Open can fail after video has started but before a window
  // exists.
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
}

}  // namespace platform::window
