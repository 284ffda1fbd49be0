// The screen drops: up to sixty small discs that appear at random places of a view, slide down
// and fade out, each drawn as a blended quad sampling the offset texture and the screen copy.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/kernel/exports_time.h>

#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/frame/frame_records.h"
#include "render/core/screen/screen_quad_internal.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::core {

namespace {

namespace g = vdk::graphics;

// Keeps one pool of drops shared by all views and draws it over each view's screen copy.
// InitScreenDrops empties the pool and builds the offset texture once; drawing view 0 then
// advances the pool by one step, and every view draws the result. A drop lives while its age is
// below its lifetime, and a slot past that is respawned or left dead according to the spawn switch
// and the density. The idle word records that every slot was left dead, which lets both the update
// and the drawing be skipped.
constexpr uint32_t kLifetimeRange = 100;
constexpr uint32_t kDrawnFromAge = 3;  // a drop is drawn once its age is above 2
constexpr int32_t kDropWidth = 16;
// Drops are stored in a 640 x 480 space and scaled to the view's rectangle when drawn, so one pool
// fits views of different sizes.
constexpr uint32_t kViewUnitsX = 640;
constexpr uint32_t kViewUnitsY = 480;
constexpr uint32_t kSourceAlpha = 6;
constexpr uint32_t kInverseSourceAlpha = 7;

// A drop's position from a random value: the product rounded to single before the range.
int32_t SpawnPosition(int32_t random, float scale) {
  const float scaled = static_cast<float>(random) * scale;
  return vdk::ppc::ConvertToInt32TowardZero(kDropSpawnRange * scaled);
}

// Truncates, then keeps the low eight bits, so the result wraps and does not saturate: 255.9 gives
// 255, 256.0 gives 0 and -1.0 gives 255.
uint32_t LowByteOf(float value) {
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(value)) & 0xFFu;
}

// The cosine can be negative, and the byte then holds the two's complement: -3 is stored as 253.
// Coordinate 0 gives the full amplitude.
uint8_t OffsetTexel(uint32_t coordinate) {
  const double wave = vdk::crt::Cos(static_cast<double>(coordinate) * kDropAngleScale);
  return static_cast<uint8_t>(
      vdk::ppc::ConvertToInt32TowardZero(wave * static_cast<double>(kDropAmplitude)));
}

void SetSamplerWalkFlags(uint32_t device, uint32_t value) {
  g::SetSamplerState(device, 0, g::ss::kWalkFlagA, value);
  g::SetSamplerState(device, 0, g::ss::kWalkFlagB, value);
}

}  // namespace

void BuildScreenDropTexture() {
  vdk::guest::Enter<"BuildScreenDropTexture">();
  const uint32_t texture = g::CreateTexture(kDropTextureSize, kDropTextureSize, 1, 1, 0,
                                            kDropTextureFormat, 0, g::create_type::kTexture);
  kScreenDropWords->texture = texture;
  const uint32_t surface = g::GetSurfaceLevel(texture, 0);
  kScreenDropWords->surface = surface;
  vdk::guest::StackLocal<g::LockedRect> locked;
  g::LockSurfaceRect(surface, locked.address(), 0, 0);
  const int32_t pitch = locked->pitch;
  const uint32_t bits = locked->bits;
  // With no address from the lock the fill is skipped, but the release and the unlock below still
  // run.
  if (bits != 0) {
    for (uint32_t y = 0; y < kDropTextureSize; ++y) {
      for (uint32_t x = 0; x < kDropTextureSize; ++x) {
        // Distances are taken from texel (8, 8): x 11, y 12 gives 3 and 4, a distance of 5.
        const float dx = static_cast<float>(x) - 8.0f;
        const float dy = static_cast<float>(y) - 8.0f;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const bool inside = distance < kDropRadius;
        const uint32_t texel =
            bits + static_cast<uint32_t>(static_cast<int32_t>(y) * pitch) + 2 * x;
        // Each texel is two bytes, the first following the column and the second the row; outside
        // the disc both are zero.
        vdk::guest::At<vdk::be_u8>(texel) = inside ? OffsetTexel(x) : 0;
        vdk::guest::At<vdk::be_u8>(texel + 1) = inside ? OffsetTexel(y) : 0;
      }
    }
  }
  g::Release(texture);
  g::UnlockSurfaceRect(surface);
}

void InitScreenDrops() {
  vdk::guest::Enter<"InitScreenDrops">();
  vdk::crt::Srand(vdk::kernel::GetTickCount());
  // With age and lifetime both 0 a slot counts as expired, so it is not drawn and the next update
  // may respawn it.
  for (ScreenDrop& drop : kScreenDropWords->drops) {
    drop.lifetime = 0;
    drop.age = 0;
  }
  // A later start-up keeps the offset texture the first one made.
  if (kScreenDropWords->texture == 0) BuildScreenDropTexture();
}

void RespawnScreenDrop(uint32_t n) {
  vdk::guest::Enter<"RespawnScreenDrop">();
  if (n >= kScreenDropCount) return;
  ScreenDrop& drop = kScreenDropWords->drops[n];
  // Gives 0 to 99. The age stops at the lifetime, so a drop given less than kDrawnFromAge is never
  // drawn.
  drop.lifetime = static_cast<uint32_t>(vdk::crt::Rand()) % kLifetimeRange;
  drop.age = 0;
  drop.vertical = SpawnPosition(vdk::crt::Rand(), kDropSpawnScaleY);
  drop.opacity = 255;
  drop.horizontal = SpawnPosition(vdk::crt::Rand(), kDropSpawnScaleX);
}

void UpdateScreenDrops() {
  vdk::guest::Enter<"UpdateScreenDrops">();
  const vdk::GuestPtr<ScreenDropWords> pool = kScreenDropWords;
  if (pool->idle != 0 && pool->spawn_enable == 0) return;
  pool->idle = 0;
  // Starts at the full count and loses one for each slot left dead, so slots not yet visited count
  // as live.
  int32_t budget = static_cast<int32_t>(kScreenDropCount);
  for (uint32_t n = 0; n < kScreenDropCount; ++n) {
    ScreenDrop& drop = pool->drops[n];
    const uint32_t lifetime = drop.lifetime;
    const uint32_t age = drop.age;
    if (age < lifetime) {
      const uint32_t older = age + 1;
      drop.age = older;
      // The lifetime is above the age here and so not zero, which keeps the division valid. At
      // lifetime 50 and new age 10, 40/50 of the fade scale is left; at the last step the opacity
      // reaches 0.
      const float left = static_cast<float>(lifetime - older) * kDropFadeScale;
      drop.opacity = static_cast<uint8_t>(LowByteOf(left / static_cast<float>(lifetime)));
      // Remainders 6 to 9 pass, so a drop slides one unit down in about four updates out of ten.
      if (vdk::crt::Rand() % 10 > 5) drop.vertical = WrappingAdd(drop.vertical, 1);
    } else if (pool->spawn_enable == 0) {
      budget -= 1;
    } else {
      const uint32_t density = geometry::kRenderStateCache->screen_drop_density;
      // The density is a percentage and the division truncates: with sixty slots, 50 gives 30 and
      // 33 gives 19. From an all-dead pool at 50, the first 31 slots bring the budget to 29, and
      // the other 29 respawn.
      const int32_t limit = static_cast<int32_t>(density * kScreenDropCount) / 100;
      if (budget < limit) {
        RespawnScreenDrop(n);
      } else {
        budget -= 1;
      }
    }
  }
  if (budget == 0) pool->idle = 1;
}

void BuildScreenDropQuad(vdk::GuestPtr<ScreenQuad> quad, vdk::GuestPtr<ScreenDrop> drop,
                         int16_t view) {
  const ScreenViewRect rect = EngineViewRect(view);
  const uint32_t across = static_cast<uint32_t>(rect.right) - static_cast<uint32_t>(rect.left);
  const uint32_t down = static_cast<uint32_t>(rect.bottom) - static_cast<uint32_t>(rect.top);
  // In a view 1280 wide a horizontal of 160 lands 160 * 1280 / 640 = 320 pixels from its left
  // edge. Only the position is scaled; the drop's size in pixels stays the same in every view.
  const int32_t x = WrappingAdd(
      rect.left, static_cast<int32_t>(static_cast<uint32_t>(drop->horizontal) * across / kViewUnitsX));
  const int32_t y = WrappingAdd(
      rect.top, static_cast<int32_t>(static_cast<uint32_t>(drop->vertical) * down / kViewUnitsY));
  const float x0 = static_cast<float>(x);
  const float x1 = static_cast<float>(WrappingAdd(x, kDropWidth));
  const float y0 = static_cast<float>(y);
  const float y1 = static_cast<float>(static_cast<double>(y) + kDropHeight);
  SetPixelQuadCorners(quad, x0, y0, x1, y1);
  const float faded = static_cast<float>(drop->opacity) * kDropOpacityFactor;
  const uint32_t top_alpha = LowByteOf(faded * kDropTopOpacityFactor * kDropFadeScale);
  const uint32_t bottom_alpha = LowByteOf(faded * kDropFadeScale);
  static constexpr float kS0[kScreenQuadVertices] = {kQuadTexelLow, kQuadTexelHigh,
                                                     kQuadTexelHigh, kQuadTexelLow};
  static constexpr float kT0[kScreenQuadVertices] = {kQuadTexelLow, kQuadTexelLow,
                                                     kQuadTexelHigh, kQuadTexelHigh};
  for (uint32_t i = 0; i < kScreenQuadVertices; ++i) {
    ScreenQuadVertex& v = quad->vertices[i];
    v.colour = ((i < 2 ? top_alpha : bottom_alpha) << 24) | 0x00FFFFFFu;
    v.uv[0][0] = kS0[i];
    v.uv[0][1] = kT0[i];
    // The second pair is the vertex's own position, for sampling the screen copy, so the corners
    // must already be set.
    v.uv[1][0] = v.x;
    v.uv[1][1] = v.y;
  }
}

void DrawScreenDrop(vdk::GuestPtr<ScreenDrop> drop, int16_t view) {
  vdk::guest::Enter<"DrawScreenDrop">();
  const uint32_t device = *kRenderDevice;
  vdk::guest::StackLocal<ScreenQuad> quad;
  BuildScreenDropQuad(quad.ptr(), drop, view);
  ScreenPassDepthOff(device);

  BindStageTexture(device, 0, kScreenDropWords->texture);
  BindStageTexture(device, 1, kPostFrame->screen_copy_texture);
  UnbindStageTexture(device, 2);
  UnbindStageTexture(device, 3);
  ClampStageAddressing(device, 0);
  ClampStageAddressing(device, 1);
  kDisableObjectShaderParams();
  SetScreenBlend(device, kSourceAlpha, kInverseSourceAlpha, 1);
  SetSamplerWalkFlags(device, 0);
  BindScreenShaders(device,
                    parameters::kRenderParameterBlocks->pixel_shaders.slot[parameters::kScreenDropPixelShader]);
  DrawScreenQuad(device, quad.ptr());
  UnbindStageTexture(device, 0);
  UnbindStageTexture(device, 1);
  // The flags are set to 1, not to a saved earlier value.
  SetSamplerWalkFlags(device, 1);
  ScreenPassDepthOn(device);
}

void DrawScreenDropsForView(int16_t view) {
  vdk::guest::Enter<"DrawScreenDropsForView">();
  // Only view 0 advances the pool, so drops do not age faster with more views. The idle test comes
  // after it to see this update's result.
  if (view == 0) UpdateScreenDrops();
  if (kScreenDropWords->idle != 0) return;
  DrawViewScreenCopy(view);
  for (uint32_t n = 0; n < kScreenDropCount; ++n) {
    // The address is counted from the start of the whole record, so the drops must remain its
    // first member.
    const vdk::GuestPtr<ScreenDrop> drop{kScreenDropWords.address() +
                                         n * static_cast<uint32_t>(sizeof(ScreenDrop))};
    // An expired drop keeps its age and can still pass this test; its opacity is 0 by then, so its
    // quad has zero alpha.
    if (drop->age >= kDrawnFromAge) DrawScreenDrop(drop, view);
  }
}

}  // namespace tavo::render::core
