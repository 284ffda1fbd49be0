// The material's render flags word and option flags: setters, getters and bit tests.
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::geometry {
namespace {

using MaterialPtr = vdk::GuestPtr<Material>;

}  // namespace

// The bit is set when n is 0 and cleared otherwise (also called SetMaterialRenderFlag22).
void SetMaterialFrameBit(uint32_t material, int32_t n) {
  vdk::guest::Enter(kSetMaterialFrameBit);
  // The sense is inverted: after a call with n = 5 IsMaterialRenderBit22Clear returns 1, after n =
  // 0 it returns 0.
  kMaterialFrameBit.Set(MaterialPtr(material)->render_flags, n == 0);
}
VDK_GUEST_FUNCTION(kSetMaterialFrameBit, SetMaterialFrameBit);

// While this flag is set UpdateMaterialAnimation leaves the current frame alone, but the stages'
// texture coordinates still move.
void SetMaterialFlag1(uint32_t material) {
  vdk::guest::Enter(kSetMaterialFlag1);
  kMaterialFlag1.Set(MaterialPtr(material)->option_flags, true);
}
VDK_GUEST_FUNCTION(kSetMaterialFlag1, SetMaterialFlag1);

void ClearMaterialFlag1(uint32_t material) {
  vdk::guest::Enter(kClearMaterialFlag1);
  kMaterialFlag1.Set(MaterialPtr(material)->option_flags, false);
}
VDK_GUEST_FUNCTION(kClearMaterialFlag1, ClearMaterialFlag1);

// Writes the whole render flags word to the out address; the position of the current frame comes
// from GetMaterialFrameIndex instead.
void GetMaterialRenderFlags(uint32_t material, uint32_t out) {
  vdk::guest::Enter(kGetMaterialFrameNumber);
  vdk::guest::At<vdk::be_u32>(out) = MaterialPtr(material)->render_flags.get();
}
VDK_GUEST_FUNCTION(kGetMaterialFrameNumber, GetMaterialRenderFlags);

void SetMaterialRenderFlags(uint32_t material, uint32_t flags) {
  vdk::guest::Enter(kSetMaterialFrameNumber);
  // Replaces the whole word, so a bit set earlier through SetMaterialFrameBit survives only if the
  // new value contains it.
  MaterialPtr(material)->render_flags = flags;
}
VDK_GUEST_FUNCTION(kSetMaterialFrameNumber, SetMaterialRenderFlags);

uint32_t IsMaterialRenderBit22Clear(uint32_t material) {
  vdk::guest::Enter<"IsMaterialRenderBit22Clear">();
  return kMaterialFrameBit.Get(MaterialPtr(material)->render_flags) ? 0 : 1;
}

uint32_t IsMaterialRenderBit10Clear(uint32_t material) {
  vdk::guest::Enter<"IsMaterialRenderBit10Clear">();
  // A new material starts with every render flag set, so this returns 0 until the bit is cleared.
  return (MaterialPtr(material)->render_flags & kMaterialRenderCull) != 0 ? 0 : 1;
}

uint32_t CheckMaterialTextureFlag3(uint32_t material) {
  vdk::guest::Enter<"CheckMaterialTextureFlag3">();
  const Material& m = *MaterialPtr(material);
  // With the ignore-alpha bit clear the answer is 1 whatever the texture; only with it set does
  // stage 0's texture decide.
  if ((m.render_flags & kMaterialRenderIgnoreAlpha) == 0) return 1;
  const vdk::GuestPtr<resources::TextureRecord> texture = m.stages[0].texture;
  // A stage without a texture gives 0, and the null test must come first because the flags are
  // read through the pointer.
  return texture && (texture->flags & resources::kTextureFlagAlpha) != 0 ? 1 : 0;
}

void SetMaterialFlag2(uint32_t material, uint32_t on) {
  vdk::guest::Enter<"SetMaterialFlag2">();
  kMaterialFlag2.Set(MaterialPtr(material)->option_flags, on != 0);
}

uint16_t GetMaterialOptionFlags(uint32_t material) {
  vdk::guest::Enter<"GetMaterialOptionFlags">();
  return MaterialPtr(material)->option_flags;
}

uint32_t IsMaterialFlag2Set(uint32_t material) {
  vdk::guest::Enter<"IsMaterialFlag2Set">();
  // Returns the masked bit itself, so a set flag reads as 2, not 1; callers should test for
  // non-zero.
  return MaterialPtr(material)->option_flags & 0x2u;
}

void SetMaterialFlagWord(uint32_t material, uint32_t value) {
  vdk::guest::Enter<"SetMaterialFlagWord">();
  // Only the low 16 bits are kept (0x12345 stores 0x2345), and all option flags are replaced
  // together.
  MaterialPtr(material)->option_flags = static_cast<uint16_t>(value);
}

uint32_t IsMaterialFlag4Set(uint32_t material) {
  vdk::guest::Enter(kIsMaterialFlag4Set);
  // A null material answers 0 here, while the other functions in this group that take a material
  // dereference it directly.
  if (material == 0) return 0;
  return (MaterialPtr(material)->option_flags & kMaterialScatter) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsMaterialFlag4Set, IsMaterialFlag4Set);

uint32_t AlwaysTrueMaterialQuery() {
  vdk::guest::Enter<"AlwaysTrueMaterialQuery">();
  return 1;
}

}  // namespace tavo::render::geometry
