// The texture stages of a material: their textures, the stage chain, the blend mode a stage-0
// texture chooses, the flags taken over from a texture, and the stage words and bytes. Every
// stage number is checked: outside 0..3 a setter changes nothing and a getter answers 0.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::geometry {
namespace {

using MaterialPtr = vdk::GuestPtr<Material>;
using TexturePtr = vdk::GuestPtr<resources::TextureRecord>;

// The texture flags that choose a stage-0 blend mode, and those taken over into a stage.
constexpr uint32_t kTextureFlagBlendAlpha = 0x200;
constexpr uint32_t kTextureFlagStageAdditive = 0x100;
constexpr uint32_t kTextureFlagStageModulate = 0x20;

// Listed in the order SetMaterialTexture prefers them: additive beats modulate, modulate beats
// alpha, and opaque is what remains.
constexpr uint8_t kBlendAdditive = 8;
constexpr uint8_t kBlendModulate = 1;
constexpr uint8_t kBlendAlpha = 3;
constexpr uint8_t kBlendOpaque = 2;
constexpr uint8_t kStage0BlendParam = 2;

bool InRange(int32_t stage) {
  return stage >= 0 && stage < static_cast<int32_t>(kMaterialStageCount);
}

// Does no check of its own: callers pass the constant 0 or a stage InRange has accepted. The
// reference points into the guest's material, so writes through it are lasting.
MaterialStage& Stage(uint32_t material, int32_t stage) {
  return MaterialPtr(material)->stages[stage];
}

}  // namespace

// The stage's own flags outrank the texture's: with kStageFlagModulate set, a texture with flag
// 0x200 gets mode 1, not 3. Texture 0 gives mode 2 whatever the stage flags say. stage_count and
// the chain bits are left alone.
void SetMaterialTexture(uint32_t material, uint32_t texture) {
  vdk::guest::Enter<"SetMaterialTexture">();
  MaterialStage& stage = Stage(material, 0);
  stage.texture = TexturePtr(texture);
  stage.blend_param = kStage0BlendParam;
  stage.stage_option = 0;
  uint8_t mode = kBlendOpaque;
  if (texture != 0) {
    const uint32_t texture_flags = TexturePtr(texture)->flags;
    if ((stage.stage_flags & kStageFlagAdditive) != 0) {
      mode = kBlendAdditive;
    } else if ((stage.stage_flags & kStageFlagModulate) != 0) {
      mode = kBlendModulate;
    } else if ((texture_flags & (resources::kTextureFlagAlpha | kTextureFlagBlendAlpha)) != 0) {
      mode = kBlendAlpha;
    }
  }
  stage.blend_mode = mode;
}

void GetMaterialTexture(uint32_t material, uint32_t out) {
  vdk::guest::Enter<"GetMaterialTexture">();
  vdk::guest::At<vdk::be_u32>(out) = Stage(material, 0).texture.get().address();
}

uint32_t GetMaterialStageTexture(uint32_t material, int32_t stage) {
  vdk::guest::Enter<"GetMaterialStageTexture">();
  return InRange(stage) ? Stage(material, stage).texture.get().address() : 0;
}

uint32_t GetMaterialStageTextureChecked(uint32_t material, int32_t stage) {
  vdk::guest::Enter<"GetMaterialStageTextureChecked">();
  return InRange(stage) ? Stage(material, stage).texture.get().address() : 0;
}

// Stores the texture alone; unlike SetMaterialStageTexture it updates neither stage_count nor the
// chain bits.
void SetMaterialStageTextureChecked(uint32_t material, int32_t stage, uint32_t texture) {
  vdk::guest::Enter<"SetMaterialStageTextureChecked">();
  if (InRange(stage)) Stage(material, stage).texture = TexturePtr(texture);
}

// Keeps stage_count and the chain bits in step. From a count of 1, a texture for stage 2 makes the
// count 3 and links stages 0 and 1; texture 0 for stage 2 then makes it 2 and unlinks stage 1.
uint32_t SetMaterialStageTexture(uint32_t material, int32_t stage, uint32_t texture) {
  vdk::guest::Enter<"SetMaterialStageTexture">();
  if (!InRange(stage)) return 0;
  Material& m = *MaterialPtr(material);
  const uint32_t used = static_cast<uint32_t>(stage) + 1;
  if (m.stage_count < used) {
    m.stage_count = used;
    // Clears the whole byte: the new last stage must not link onward, and its old scroll and
    // coordinate motion bits go too.
    m.stages[stage].motion_flags = 0;
    // Stages that were skipped over are linked as well, since GetMaterialStageCount stops at the
    // first missing bit.
    for (int32_t lower = 0; lower < stage; ++lower) {
      m.stages[lower].motion_flags = m.stages[lower].motion_flags | kStageChainNext;
    }
  } else if (m.stage_count == used && texture == 0) {
    m.stage_count = static_cast<uint32_t>(stage);
    // Stage 0 has no predecessor to unlink: stage_count becomes 0, while GetMaterialStageCount
    // still answers 1 or more.
    if (stage > 0) {
      MaterialStage& previous = m.stages[stage - 1];
      previous.motion_flags = previous.motion_flags & static_cast<uint8_t>(~kStageChainNext);
    }
  }
  m.stages[stage].texture = TexturePtr(texture);
  return 1;
}

// The stages from 0 while each has the chain bit; the walk ends at the last stage whatever its
// bit says.
uint32_t GetMaterialStageCount(uint32_t material) {
  vdk::guest::Enter<"GetMaterialStageCount">();
  const Material& m = *MaterialPtr(material);
  uint32_t count = 1;
  while (count < kMaterialStageCount && (m.stages[count - 1].motion_flags & kStageChainNext) != 0) {
    ++count;
  }
  return count;
}

// Only adds bits, so those from an earlier texture stay. For stage 0 it must run before
// SetMaterialTexture to affect the blend mode, which is chosen there.
void CopyTextureFlagsToStage(uint32_t material, uint32_t texture, int32_t stage) {
  vdk::guest::Enter<"CopyTextureFlagsToStage">();
  if (!InRange(stage) || texture == 0) return;
  MaterialStage& s = Stage(material, stage);
  resources::TextureRecord& t = *TexturePtr(texture);
  const uint32_t texture_flags = t.flags;
  const uint8_t usage = t.usage;
  // rules[k] decides bits[k], so both arrays must keep the same order. Texture flags 0x120 meet
  // the first two rules and set both additive and modulate.
  const bool rules[] = {(texture_flags & kTextureFlagStageAdditive) != 0,
                        (texture_flags & kTextureFlagStageModulate) != 0,
                        resources::kTextureUsageA.Get(usage), resources::kTextureUsageB.Get(usage)};
  const uint32_t bits[] = {kStageFlagAdditive, kStageFlagModulate, kStageWrapU, kStageWrapV};
  for (uint32_t k = 0; k < 4; ++k) {
    if (!rules[k]) continue;
    // The taken mark goes on stage and texture only when some rule holds.
    s.stage_flags = s.stage_flags | bits[k] | kStageFlagsTaken;
    t.flags = t.flags | kStageFlagsTaken;
  }
}

// Replaces the whole word, the taken mark included. The value comes before the stage here, unlike
// in SetMaterialStageBlendParam.
void SetMaterialStageWord(uint32_t material, uint32_t value, int32_t stage) {
  vdk::guest::Enter<"SetMaterialStageWord">();
  if (InRange(stage)) Stage(material, stage).stage_flags = value;
}

uint32_t GetMaterialStageWord(uint32_t material, int32_t stage) {
  vdk::guest::Enter<"GetMaterialStageWord">();
  return InRange(stage) ? Stage(material, stage).stage_flags.get() : 0;
}

uint8_t GetMaterialStageBlendMode(uint32_t material, int32_t stage) {
  vdk::guest::Enter<"GetMaterialStageBlendMode">();
  return InRange(stage) ? Stage(material, stage).blend_mode.get() : 0;
}

// On stage 0 the value lasts until SetMaterialTexture resets it to kStage0BlendParam.
void SetMaterialStageBlendParam(uint32_t material, int32_t stage, uint8_t value) {
  vdk::guest::Enter<"SetMaterialStageBlendParam">();
  if (InRange(stage)) Stage(material, stage).blend_param = value;
}

uint8_t GetMaterialStageByte6(uint32_t material, int32_t stage) {
  vdk::guest::Enter<"GetMaterialStageByte6">();
  return InRange(stage) ? Stage(material, stage).stage_option.get() : 0;
}

// Exact powers of two from 4 to 1024 give their exponent, so 256 gives 8. Anything else, such as
// 0, 300 or 2048, gives 1.
int32_t TextureSizeExponent(uint32_t size) {
  vdk::guest::Enter<"TextureSizeExponent">();
  for (int32_t exponent = 2; exponent <= 10; ++exponent) {
    if (size == (1u << exponent)) return exponent;
  }
  return 1;
}

}  // namespace tavo::render::geometry
