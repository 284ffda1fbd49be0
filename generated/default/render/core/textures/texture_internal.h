// Helpers the renderer core's texture readers share.
#pragma once

#include <cstdint>

#include "render/core/core_records.h"
#include "render/core/textures/texture_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::core {

// Both size pairs of the record; false, with the record unchanged, for a size over 65,535, which
// its 16-bit fields cannot hold.
inline bool StoreTextureSizes(resources::TextureRecord& record, uint32_t height, uint32_t width) {
  if (height > kMaxTextureSize || width > kMaxTextureSize) return false;
  record.height = static_cast<uint16_t>(height);
  record.full_height = static_cast<uint16_t>(height);
  record.width = static_cast<uint16_t>(width);
  record.full_width = static_cast<uint16_t>(width);
  return true;
}

// The flags a source format gives: 0x80 for a paletted source the settings allow, 0x8 for the
// formats with alpha.
inline void AddSourceFormatFlags(resources::TextureRecord& record) {
  const uint32_t format = record.format;
  if (format == kTextureFormat8 && kSettingsPalettedTextures.Get(kRendererSettings->texture_options))
    record.flags = record.flags | resources::kTextureFlagPaletted;
  if (format == kTextureFormat8888 || format == kTextureFormat4444 || format == kTextureFormat1555)
    record.flags = record.flags | resources::kTextureFlagAlpha;
}

}  // namespace tavo::render::core
