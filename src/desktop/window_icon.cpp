// Window icon: the icon file read into a surface, set on the window with its relaunch properties.
#include "desktop/window_icon.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "desktop/ico_reader.h"

namespace tavo::desktop {
namespace {

// Carries an icon file from disk to a window. Load checks the window, LoadIconSurface reads the
// bytes through ReadSmallFile, has the icon reader decode them and copies the pixels into an SDL
// surface, and only then are the window and the state changed. A failure along the way leaves the
// state cleared, and Clear undoes the relaunch properties.
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::filesystem::path& path,
                                                  uintmax_t max_bytes) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  // Tested before the buffer is allocated, so the limit also bounds memory; a file of exactly
  // max_bytes passes.
  if (error || size > max_bytes) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank since its size was taken reads short: only the bytes read count.
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

}  // namespace

SurfacePtr LoadIconSurface(const std::filesystem::path& path) {
  const std::optional<std::vector<uint8_t>> bytes = ReadSmallFile(path, kMaxIconFileBytes);
  if (!bytes) return nullptr;
  const IcoImage icon = ReadLargestIcoImage(*bytes);
  if (icon.error != IcoError::kNone) return nullptr;
  const RgbaImage& image = icon.image;
  // RGBA32 names the byte order red, green, blue, alpha on any endianness, which matches
  // RgbaImage, so rows can be copied unchanged.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                    static_cast<int>(image.height), 32,
                                                    SDL_PIXELFORMAT_RGBA32));
  if (!surface) return nullptr;
  const size_t row_bytes = size_t{image.width} * 4;
  auto* rows = static_cast<uint8_t*>(surface->pixels);
  for (uint32_t y = 0; y < image.height; ++y) {
    // Copied row by row because the surface's pitch may exceed row_bytes.
    std::memcpy(rows + size_t{y} * surface->pitch, image.pixels.data() + y * row_bytes, row_bytes);
  }
  return surface;
}

bool WindowIconState::Load(SDL_Window* window, const std::filesystem::path& icon_path) {
  // Comes before the checks, so a failed load also takes back the properties of the earlier one.
  Clear();
  if (window == nullptr || icon_path.empty()) return false;
  const uint32_t id = SDL_GetWindowID(window);
  // The id must lead back to the same pointer, which shows that SDL still knows this window.
  if (id == 0 || SDL_GetWindowFromID(id) != window) return false;
  SurfacePtr icon = LoadIconSurface(icon_path);
  if (!icon) return false;
  SDL_SetWindowIcon(window, icon.get());
  window_id_ = id;
  icon_ = std::move(icon);
  // Kept apart from the return value: the icon stays even when the properties are refused.
  applied_ = relaunch_.Set(window, icon_path);
  return true;
}

void WindowIconState::Clear() {
  // Does nothing when no store is held, so repeated clears are harmless.
  relaunch_.Restore();
  applied_ = false;
  window_id_ = 0;
  icon_.reset();
}

}  // namespace tavo::desktop
