// The level screen filter: at the end of the frame the finished frame is copied and drawn back
// over the back buffer through the filter shader, with a strength chosen by the current level's
// name from three lists.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/core/frame/frame_records.h"
#include "render/core/frame/renderer_globals.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::core {
namespace {

namespace gfx = vdk::graphics;

// Shader slots are indexed by word, so each byte offset is divided by four: 88 gives slot 22 and
// 264 gives slot 66.
constexpr uint32_t kFullScreenVertexShader = 88 / 4;  // block A
constexpr uint32_t kFilterPixelShader = 264 / 4;      // block B
constexpr uint64_t kFirstConstantsPending = 1ull << 63;

// The level name copy, lowered in place from the first listed slot on.
struct LevelNameCopy {
  // The extra byte is never filled by the copy loop, so it stays zero even when the name uses the
  // full length.
  char bytes[kLevelNameBytes + 1] = {};
  bool lowered = false;

  // The same copy is passed to all three list searches, and the flag keeps the lowering to one
  // pass.
  void Lower() {
    if (lowered) return;
    for (char& c : bytes) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    lowered = true;
  }
};

// True when a slot of the list names the level (the list's names compared as stored).
bool ListNames(const vdk::be_u32* slots, uint32_t count, LevelNameCopy& name) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t slot = slots[i];
    // An empty level name or an empty slot never matches; without this test an empty name would
    // equal an empty listed one.
    if (name.bytes[0] == 0 || slot == 0) continue;
    name.Lower();
    bool equal = true;
    for (uint32_t k = 0; k < kLevelNameBytes; ++k) {
      // Only the level's name is lowered, so a listed name holding a capital cannot match: listed
      // "Ab" against level "AB" fails at 'A' and 'a'.
      const char listed = static_cast<char>(vdk::guest::At<vdk::be_u8>(slot + k).get());
      if (listed != name.bytes[k]) {
        equal = false;
        break;
      }
      // The bytes are already known to be equal here, so a zero ends both names, and whatever
      // follows the terminator is not compared.
      if (listed == 0) break;
    }
    if (equal) return true;
  }
  return false;
}

}  // namespace

// The lists are searched in the order a, b, c and the first match decides the strength, so a level
// named in two lists gets the earlier one. A level in none leaves the frame as it is.
void ApplyLevelScreenFilter() {
  vdk::guest::Enter<"ApplyLevelScreenFilter">();
  LevelNameCopy name;
  for (uint32_t k = 0; k < kLevelNameBytes; ++k) {
    name.bytes[k] =
        static_cast<char>(vdk::guest::At<vdk::be_u8>(engine::game::kCurrentLevelName + k).get());
  }
  const auto lists = kScreenFilterLists;
  if (ListNames(lists->list_a, kFilterListASize, name)) return DrawLevelScreenFilter(lists->strength_a);
  if (ListNames(lists->list_b, kFilterListBSize, name)) return DrawLevelScreenFilter(lists->strength_b);
  if (ListNames(lists->list_c, kFilterListCSize, name)) return DrawLevelScreenFilter(lists->strength_c);
}

void DrawLevelScreenFilter(float strength) {
  vdk::guest::Enter<"DrawLevelScreenFilter">();
  const auto words = kFrameSurfaceGlobals;
  const uint32_t device = *kRenderDevice;
  const float depth_min = *image::kZero;
  const uint32_t copy = words->screen_copy_source_texture;
  // The copy must come before the draw, which samples this texture while writing over the frame.
  gfx::Resolve(device, 0, 0, copy, 0, 0, 0, 0, depth_min, 0, 0);
  const auto cache = kRenderStateCache;
  const uint32_t vertex_shader = parameters::kRenderParameterBlocks->vertex_shaders.slot[kFullScreenVertexShader];
  gfx::SetVertexShader(device, vertex_shader);
  cache->vertex_shader = vertex_shader;
  const uint32_t pixel_shader = parameters::kRenderParameterBlocks->pixel_shaders.slot[kFilterPixelShader];
  gfx::SetPixelShader(device, pixel_shader);
  cache->pixel_shader = pixel_shader;
  gfx::SetRenderTarget(device, 0, kRenderDeviceGlobals->frame_render_target_surface);
  // The bind is skipped when the cache says the stage already holds the copy texture.
  if (kTextureStageCache->texture != copy) {
    gfx::SetTexture(device, 0, copy, 0x80000000u);
    kTextureStageCache->texture = copy;
  }
  gfx::SetVertexDeclaration(device, words->full_screen_quad_declaration);
  gfx::SetRenderState(device, gfx::rs::kAlphaTestEnable, 0);
  gfx::SetRenderState(device, gfx::rs::kAlphaBlendEnable, 0);
  gfx::SetRenderState(device, gfx::rs::kStencilEnable, 0);
  gfx::SetRenderState(device, gfx::rs::kDepthEnable, 0);
  gfx::SetSamplerState(device, 0, gfx::ss::kMinFilter, 0);
  gfx::SetSamplerState(device, 0, gfx::ss::kMagFilter, 0);
  const vdk::GuestPtr<gfx::DeviceRecord> record(device);
  if (record.address() != 0) {
    auto& constant = record->pixel_constants[0];
    constant.v[0] = strength;
    // The second component falls as the strength rises: if the base held 1, a strength of 0.25
    // would give 0.75.
    constant.v[1] = static_cast<float>(kScreenFilterLists->complement_base - static_cast<double>(strength));
    constant.v[2] = depth_min;
    constant.v[3] = depth_min;
    // The bit is merged in so that constants already pending elsewhere stay marked.
    record->pixel_constant_pending = record->pixel_constant_pending | kFirstConstantsPending;
  }
  const auto quad = kFrameSurfaceGlobals;
  // Four vertices and six indices make the two triangles of the quad.
  gfx::DrawIndexedFromMemory(device, gfx::primitive::kTriangleList, 0, 4, 6,
                             vdk::guest::AddressOf(&quad->full_screen_quad_indices[0]), gfx::index_format::k16Bit,
                             vdk::guest::AddressOf(&quad->full_screen_quad[0]), sizeof(FullScreenQuadVertex));
}

}  // namespace tavo::render::core
