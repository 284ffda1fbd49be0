// Short operations of the renderer that serve single callers: the material blend-mode setter of
// the effect classes, a surface copy, the level-0 lock of a texture, the unlock that clears the
// caller's bits word, the known-state reset that answers 1, a fixed answer and the empty hooks.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/surface_loads.h>
#include <vdkruntime/graphics/textures.h>

#include "render/geometry/geometry_api.h"

namespace tavo::render::geometry {

namespace {

namespace g = vdk::graphics;

constexpr uint8_t kAdditiveBlendMode = 11;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

}  // namespace

void SetMaterialBlendMode11(uint32_t material) {
  vdk::guest::Enter(kSetMaterialBlendMode11);
  SetMaterialStageBlendMode(material, 0, kAdditiveBlendMode);
}
VDK_GUEST_FUNCTION(kSetMaterialBlendMode11, SetMaterialBlendMode11);

void EmptyImageHook(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                    uint32_t) {
  vdk::guest::Enter(kEmptyImageHook);
}
VDK_GUEST_FUNCTION(kEmptyImageHook, EmptyImageHook);

uint32_t CopySurfaceRegion(uint32_t dest, uint32_t dest_rect, uint32_t source,
                           uint32_t source_rect) {
  vdk::guest::Enter<"CopySurfaceRegion">();
  return g::LoadSurfaceFromSurface(dest, 0, dest_rect, source, 0, source_rect,
                                   g::load_filter::kDefault, kOpaqueBlack);
}

uint32_t LockTextureLevel0(uint32_t texture, uint32_t pitch_out) {
  vdk::guest::Enter<"LockTextureLevel0">();
  const uint32_t surface = g::GetSurfaceLevel(texture, 0);
  vdk::guest::StackLocal<g::LockedRect> locked;
  g::LockSurfaceRect(surface, locked.address(), 0, 0);
  vdk::guest::At<vdk::be_s32>(pitch_out) = int32_t{locked->pitch};
  return locked->bits;
}

void UnlockSurfaceAndClear(uint32_t surface, uint32_t bits_out) {
  vdk::guest::Enter<"UnlockSurfaceAndClear">();
  g::UnlockSurfaceRect(surface);
  vdk::guest::At<vdk::be_u32>(bits_out) = 0u;
}

uint32_t AlwaysSucceed() {
  vdk::guest::Enter<"AlwaysSucceed">();
  return 1;
}

uint32_t ResetRenderStatesAndSucceed() {
  vdk::guest::Enter<"ResetRenderStatesAndSucceed">();
  ResetDepthBlendCullStates();
  return 1;
}

void EmptyFrameHookA() {
  vdk::guest::Enter<"EmptyFrameHookA">();
}

void EmptyFrameHookB() {
  vdk::guest::Enter<"EmptyFrameHookB">();
}

void EmptyStartupHook() {
  vdk::guest::Enter<"EmptyStartupHook">();
}

void EmptyTableHook() {
  vdk::guest::Enter<"EmptyTableHook">();
}

}  // namespace tavo::render::geometry
