// The frame post effect's two textures, made on first use and kept for the run.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::context {

struct PostEffectTextures {
  vdk::be_u32 copy;    // PostEffectTexture: 1280 x 720 ARGB, one level
  vdk::be_u32 lookup;  // PostEffectLookupTexture: loaded from the data root
};
VDK_RECORD_SIZE(PostEffectTextures, 8);
inline constexpr vdk::GuestPtr<PostEffectTextures> kPostEffectTextures{
    placed::kPostEffectTextures.first};
static_assert(sizeof(PostEffectTextures) <= placed::kPostEffectTextures.size);

}  // namespace tavo::render::context
