// Texture names: the descriptor a name is looked up by, the file type of its extension and the
// search of the allocation list for a loaded texture.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include <vdk/guest/strings.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "render/resources/texture_lookup_api.h"
#include "resource/level/level_records.h"

namespace tavo::render::resources {

namespace {

using resource::level::kRenderAllocationChannels;
using resource::level::kRenderAllocationResources;

// The three extensions, compared without the dot and case-sensitively. The alias names image
// files whose DDS form is read instead.
constexpr std::string_view kDdsTextureExtension = "dds";
constexpr std::string_view kAliasTextureExtension = "tga";
constexpr std::string_view kAltTextureExtension = "bmp";

// The longest name the type test and the data path search read.
constexpr uint32_t kNameReadLimit = 1024;

// The render channel of memory phase 2: 6 in the alternate channel mode, else 4.
uint32_t Phase2RenderChannel() {
  return engine::game::kGetAltChannelMode() == 1 ? 6u : 4u;
}

// The extension's bytes rewritten to the other one's (its characters and terminator).
void SwapExtension(std::string& text) {
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return;
  const std::string_view extension = std::string_view(text).substr(dot + 1);
  if (extension == kAliasTextureExtension) {
    text.replace(dot + 1, std::string::npos, kDdsTextureExtension);
  } else if (extension == kDdsTextureExtension) {
    text.replace(dot + 1, std::string::npos, kAliasTextureExtension);
  }
}

// Whether the name field holds exact, or swapped (exact with its extension exchanged): the two
// share every byte up to the extension, so those are compared once, then the two endings.
bool NameIsEither(const char* name, std::string_view exact, std::string_view swapped,
                  size_t ending) {
  if (std::memcmp(name, exact.data(), ending) != 0) return false;
  const auto ends = [&](std::string_view text) {
    return name[text.size()] == '\0' &&
           std::memcmp(name + ending, text.data() + ending, text.size() - ending) == 0;
  };
  return ends(exact) || ends(swapped);
}

}  // namespace

void BuildTextureDescriptor(uint32_t out, uint32_t name, uint32_t capacity) {
  vdk::guest::Enter<"BuildTextureDescriptor">();
  if (capacity == 0) return;
  // No name (a texture-name word the image leaves 0) names no texture.
  const std::string text = name != 0 ? vdk::guest::ReadString(name, kNameReadLimit + 1) : "";
  if (name == 0 || text.size() > kNameReadLimit) {
    vdk::guest::WriteString(out, "", capacity);
    return;
  }
  const std::string prefix = vdk::guest::ReadString(frontend::movie::kGetDataPathBuffer(),
                                                    kNameReadLimit);
  size_t start = 0;
  const size_t found = text.find(prefix);
  if (found != std::string::npos) start = found + prefix.size() + 1;
  std::string descriptor = start < text.size() ? text.substr(start) : std::string();
  for (char& c : descriptor) {
    if (c == '/') {
      c = '\\';
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  // A descriptor that does not fit is not cut (a cut one could name another texture, or turn into
  // a name of a texture extension): it is written empty, which names no texture.
  if (descriptor.size() >= capacity) descriptor.clear();
  vdk::guest::WriteString(out, descriptor, capacity);
}

uint32_t GetTextureFileType(uint32_t name, vdk::GuestPtr<vdk::be_u32> flags) {
  vdk::guest::Enter<"GetTextureFileType">();
  // A name longer than the limit has no type: the end read would not be its extension.
  const std::string text = vdk::guest::ReadString(name, kNameReadLimit + 1);
  if (text.size() > kNameReadLimit) return 0;
  const size_t slash = text.rfind('\\');
  const size_t file = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot < file) return 0;
  std::string_view extension = std::string_view(text).substr(dot + 1);
  if (extension == kAliasTextureExtension) {
    // Four bytes: the DDS extension's characters and its terminator.
    vdk::guest::WriteString(name + static_cast<uint32_t>(dot) + 1, kDdsTextureExtension,
                            static_cast<uint32_t>(kDdsTextureExtension.size()) + 1);
    extension = kDdsTextureExtension;
  }
  uint32_t bit = 0;
  if (extension == kAltTextureExtension) {
    bit = kTextureFlagAltFile;
  } else if (extension == kAliasTextureExtension) {
    bit = kTextureFlagImageFile;
  } else if (extension == kDdsTextureExtension) {
    bit = kTextureFlagDds;
  } else {
    return 0;
  }
  *flags = *flags | bit;
  return 1;
}

uint32_t FindLoadedTexture(uint32_t descriptor) {
  vdk::guest::Enter<"FindLoadedTexture">();
  // A record's name has at most 261 characters: a longer descriptor names none of them.
  const std::string exact = vdk::guest::ReadString(descriptor, kTextureNameBytes);
  if (exact.size() >= kTextureNameBytes) return 0;
  std::string swapped = exact;
  SwapExtension(swapped);
  const size_t dot = exact.rfind('.');
  const size_t ending = swapped == exact ? exact.size() : dot + 1;
  const uint32_t phase2 = Phase2RenderChannel();
  // Both lists lie in the image's data, each one run of host memory.
  const vdk::be_u32* channels = &vdk::guest::At<vdk::be_u32>(kRenderAllocationChannels.address());
  const vdk::be_u32* resources = &vdk::guest::At<vdk::be_u32>(kRenderAllocationResources.address());
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    const uint32_t channel = channels[i];
    const uint32_t record = resources[i];
    if (channel == kFreeAllocationMarker || record == 0 || channel == phase2) continue;
    const auto* name = reinterpret_cast<const char*>(&vdk::guest::At<TextureRecord>(record).name[0]);
    if (NameIsEither(name, exact, swapped, ending)) return record;
  }
  return 0;
}

}  // namespace tavo::render::resources
