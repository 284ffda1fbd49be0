// 5,000 material applications of a mixed scene against the same rules on native-endian host
// records with a null device, in one run (the final states of both checked to agree first).
// The mix, over 16 materials: submitted draws (the immediate states with translucent deferral),
// immediate geometry (sprite and effect batches), and items replayed from the draw lists with
// their further passes (the full cache reset, then the pass iterator until it ends). The guest
// side draws on the graphics layer's device, whose setters store into its state record; the host
// side's null device stores into arrays.
// Counters: ns per application of each side and their ratio (guest / native).
#include <array>
#include <cstdint>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "guest_pair_bench.h"
#include "render/geometry/geometry_api.h"

namespace {

namespace g = vdk::graphics;
namespace geo = tavo::render::geometry;
using tavo::bench::Get;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;

constexpr int kApplications = 5000;
constexpr uint32_t kMaterials = 16;
// The last record, kOut at +0x7D000, must stay inside the 0x80000 bytes that the MaterialMix
// constructor commits; a new record needs a free offset below that size.
constexpr uint32_t kArea = 0x39000000, kAreaSize = 0x80000;  // apart from the guest heap
constexpr uint32_t kContext = kArea;
// The context below reaches at least +0x5A6CC, so the materials start clear of it. Sixteen
// materials take 0x2000 bytes, and the four 72-byte stages of one end at 104 + 288 = 392, inside
// its 512 bytes.
constexpr uint32_t kMaterialBase = kArea + 0x60000;  // 512 bytes apart
constexpr uint32_t kTextures = kArea + 0x70000;      // texture records, 0x200 apart
constexpr uint32_t kBuffers = kArea + 0x78000;
constexpr uint32_t kGpuTextures = kArea + 0x7A000;
constexpr uint32_t kHostConstants = kArea + 0x7B000;  // the host side's two constant vectors
constexpr uint32_t kParams = kArea + 0x7C000, kOut = kArea + 0x7D000;
constexpr uint32_t kStateCache = 0x82AABCD8, kSamplerCache = 0x82AABB70;

// A material's stages as the mix plants them.
struct StagePlan {
  // Index into the eight planted texture records. Any negative value becomes a zero texture word
  // on the guest side and a null pointer on the host side.
  int texture;  // -1: none
  uint8_t mode, param, motion;
  uint32_t flags;
};
// Stages past the planned count are still planted, without a texture, with mode 255 and motion 0,
// so both sides find four complete stages in each material.
struct MaterialPlan {
  int op;  // 0 submitted draw, 1 immediate geometry, 2 replayed item with its passes
  uint32_t render_flags;
  int stages;
  StagePlan stage[3];
};
// Motion 0x40 on a stage lets the pass iterator go on to the next one, so the materials at index
// 10, 11 and 15 give one further pass each, while 9 and 12 give none. Index 1 clears render flag
// 0x400, which turns its cull mode to 0.
constexpr MaterialPlan kPlans[kMaterials] = {
    {0, 0xFFFFFFFF, 1, {{0, 2, 0, 0, 3}}},
    {0, 0xFFFFFBFF, 1, {{1, 8, 0, 0, 1}}},
    {0, 0xFFFFFFFF, 1, {{2, 11, 0, 0, 0}}},
    {0, 0xFFFFFFFF, 1, {{3, 3, 2, 0, 3}}},  // deferred
    {0, 0xFFFFFFF7, 1, {{-1, 2, 0, 0, 0}}},
    {1, 0xFFFFFFFF, 1, {{4, 1, 0, 0, 3}}},
    {1, 0xFFFFFFFF, 1, {{5, 3, 0, 0, 0}}},
    {1, 0xFFFFFFFF, 1, {{6, 8, 0, 0, 3}}},
    {1, 0xFFFFFFFF, 1, {{-1, 2, 0, 0, 0}}},
    {2, 0xFFFFFFFF, 1, {{7, 3, 2, 0, 3}}},
    {2, 0xFFFFFFFF, 2, {{0, 8, 0, 0x40, 3}, {1, 3, 1, 0, 3}}},
    {2, 0xFFFFFFFF, 3, {{2, 2, 0, 0x40, 3}, {3, 255, 0, 0x40, 0}, {4, 0, 0, 0, 0}}},
    {2, 0xFFFFFFFF, 1, {{5, 1, 0, 0, 1}}},
    {0, 0xFFFFFFFF, 1, {{6, 2, 0, 0, 2}}},
    {1, 0xFFFFFFFF, 1, {{7, 0, 0, 0, 3}}},
    {2, 0xFFFFFFFF, 2, {{0, 2, 0, 0x40, 3}, {1, 5, 0, 0, 3}}},
};
constexpr uint32_t kTextureCount = 8;

uint32_t MaterialAt(uint32_t m) {
  return kMaterialBase + 0x200 * m;
}
// Since 5 and 16 share no factor, each run of 16 values of k picks every material once, and k / 16
// shifts the start by one per run: k = 0, 1, 2, 3 give 0, 5, 10, 15 and k = 16 gives 1.
// Neighbouring applications therefore rarely share states, which keeps the cache comparisons from
// always succeeding.
uint32_t PickMaterial(int k) {
  return static_cast<uint32_t>(k * 5 + k / 16) % kMaterials;
}

// ---- The host side: the same records in host order and the same rules on a null device.

struct HostNullDevice {
  // Indexed by state code divided by 4, because the codes are byte offsets; 101 words hold codes
  // up to 400.
  std::array<uint32_t, 101> render{};
  std::array<std::array<uint32_t, 20>, 8> sampler{};
  std::array<uint32_t, 8> textures{};
  uint32_t pixel_shader = 0;
  std::array<std::array<float, 4>, 16> vertex_constants{};
  std::array<std::array<float, 4>, 16> pixel_constants{};
};

struct HostTexture {
  uint8_t loaded;
  uint32_t gpu;
  uint32_t flags;
};
struct HostStage {
  const HostTexture* texture;
  uint8_t mode, param, motion;
  uint32_t flags;
};
struct HostMaterial {
  uint32_t render_flags;
  std::array<HostStage, 4> stages;
};
// The values last sent to the device, one word per state. A slot must change together with the
// device, or a later comparison skips a write that is needed.
struct HostCache {
  uint32_t source, destination, alpha_test, blend;
  std::array<uint32_t, 9> further;
  uint32_t cull, depth_write, depth_enable, vertex_shader, pixel_shader;
  struct Sampler {
    std::array<uint32_t, 6> further;
    uint32_t address_u, address_v, texture;
  };
  std::array<Sampler, 8> samplers;
};
// A mesh's per-pass override table and its disable byte.
struct HostMesh {
  const uint32_t* pass_table;
  uint8_t overrides_disabled;
};
struct HostContext {
  uint32_t render_mask, render_flags, draw_flags;
  const HostMesh* mesh;
  const HostMaterial* material;
  const void* second_colours;
  const HostTexture* final_texture;
  uint32_t final_done, translucent_texture, draw_mode;
  float render_alpha;
  uint32_t object_params_flag;
};

// RenderStates, ImmediateGeometry and SubmittedDraw are the three ways in, and each begins at
// stage zero. NextPass continues from the stage RenderStates left behind and must be called until
// it returns 0. Device access goes through a few small setters, so the choice between the null
// device and the real one is made there alone.
class HostRules {
 public:
  HostNullDevice device;
  HostCache cache{};
  HostContext context{};
  const HostStage* stage = nullptr;
  uint16_t uploaded = 0;
  float scene_y = 0.0f, scene_z = 0.0f;
  // 1 while the depth function is 2 because of a mode 8 stage; NextPass puts the function back to
  // 3 and clears this when it runs out of passes.
  uint8_t depth_equal = 0;
  std::array<uint32_t, 128> pixel_shaders{};
  // The constructor plants the same 0.75 in guest memory at 0x82009C4C; the two must change
  // together.
  float opaque_alpha = 0.75f;

  // Not 0: the rules drive this graphics-layer device instead of the null one (the same device
  // calls as the guest side), so that the ratio measures the rules and their records alone.
  uint32_t real_device = 0;

  void Render(uint32_t code, uint32_t value) {
    if (real_device != 0)
      g::SetRenderState(real_device, code, value);
    else
      device.render[code / 4] = value;
  }
  // Skips the device when the slot already holds the value. This only works while the slot mirrors
  // the device, which is why Invalidate fills slots with values that the rules never pass as a
  // state.
  void Cached(uint32_t& slot, uint32_t code, uint32_t value) {
    if (slot == value) return;
    Render(code, value);
    slot = value;
  }
  // Writes even when the value is unchanged, and still updates the slot so that a later Cached
  // call compares against what the device really holds.
  void Forced(uint32_t& slot, uint32_t code, uint32_t value) {
    Render(code, value);
    slot = value;
  }
  void Blend(uint32_t at, uint32_t blend, uint32_t source, uint32_t destination) {
    Cached(cache.alpha_test, g::rs::kAlphaTestEnable, at);
    Cached(cache.blend, g::rs::kAlphaBlendEnable, blend);
    Cached(cache.source, g::rs::kSourceBlend, source);
    Cached(cache.destination, g::rs::kDestinationBlend, destination);
  }
  // Reads context.render_flags, so DrawParams has to run first. Flag 0x400 clear gives 0; with it
  // set, 0x80000 chooses 6 over 2. The flags 0xFDFFFFFF give 6 and 0xFDFFFBFF give 0.
  void Cull() {
    uint32_t mode = 0;
    if ((context.render_flags & 0x400) != 0) mode = (context.render_flags & 0x80000) != 0 ? 6 : 2;
    Cached(cache.cull, g::rs::kCullMode, mode);
  }
  void Address(uint32_t s, uint32_t u, uint32_t v) {
    HostCache::Sampler& block = cache.samplers[s];
    if (block.address_u != u) {
      if (real_device != 0)
        g::SetSamplerState(real_device, s, g::ss::kAddressU, u);
      else
        device.sampler[s][g::ss::kAddressU / 4] = u;
      block.address_u = u;
    }
    if (block.address_v != v) {
      if (real_device != 0)
        g::SetSamplerState(real_device, s, g::ss::kAddressV, v);
      else
        device.sampler[s][g::ss::kAddressV / 4] = v;
      block.address_v = v;
    }
  }
  // A set flag bit gives address mode 0, a clear one 2, with bit 1 for U and bit 2 for V. Flags 1
  // thus give U = 0 and V = 2.
  void StageAddress(const HostStage& st) {
    Address(0, (st.flags & 1) != 0 ? 0 : 2, (st.flags & 2) != 0 ? 0 : 2);
  }
  void Bind(uint32_t s, uint32_t texture) {
    if (cache.samplers[s].texture == texture) return;
    // The last argument has one bit per sampler counted from the top: 0x80000000 for sampler 0,
    // 0x40000000 for sampler 1.
    if (real_device != 0)
      g::SetTexture(real_device, s, texture, 0x80000000u >> s);
    else
      device.textures[s] = texture;
    cache.samplers[s].texture = texture;
  }
  void BindStage(const HostStage& st) { Bind(0, st.texture != nullptr ? st.texture->gpu : 0); }
  // Sets the shader without comparing with the cached one, so RenderStates sends slot 41 twice for
  // a textured stage. Slots that the constructor did not fill hold 0.
  void PixelShader(uint32_t slot) {
    const uint32_t shader = pixel_shaders[slot];
    if (real_device != 0)
      g::SetPixelShader(real_device, shader);
    else
      device.pixel_shader = shader;
    cache.pixel_shader = shader;
  }
  void SceneConstants() {
    if (real_device != 0) {
      g::SetVertexShaderConstantF(real_device, 4, kHostConstants, 1);
      g::SetPixelShaderConstantF(real_device, 10, kHostConstants + 16, 1);
    } else {
      device.vertex_constants[4] = {0.0f, scene_y, scene_z, 0.0f};
      device.pixel_constants[10] = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    uploaded = 0;
  }
  void UpdateSceneConstants() {
    if (context.object_params_flag == 0) uploaded = 0;
    SceneConstants();
  }
  // Makes the next Cached, Address or Bind call on the slots filled here reach the device. Depth
  // write, depth enable and the two shader slots keep their values. The texture slot cannot be
  // reset to 0, because 0 is what Bind stores for no texture.
  void Invalidate() {
    cache.source = cache.destination = 0xFFFFFFFF;
    cache.alpha_test = cache.blend = cache.cull = 0xF0F0;
    cache.further.fill(0xF0F0);
    for (HostCache::Sampler& s : cache.samplers) {
      s.further.fill(0xFFFFFFFF);
      s.address_u = s.address_v = s.texture = 0xFFFFFFFF;
    }
  }
  const HostStage& BeginStageZero() {
    stage = &context.material->stages[0];
    return *stage;
  }
  // A null mesh or a null table gives false before the table is read. The mix sets no mesh, so
  // overrides do not affect its results.
  bool MeshOverrides(uint32_t pass) const {
    const HostMesh* mesh = context.mesh;
    return mesh != nullptr && mesh->pass_table != nullptr && mesh->overrides_disabled == 0 &&
           mesh->pass_table[pass] != 0;
  }
  void DrawParams() { context.render_flags = context.material->render_flags & context.render_mask; }

  void RenderStates() {
    const HostStage& st = BeginStageZero();
    context.final_done = 0;
    DrawParams();
    // Cull comes before Invalidate, so it is still compared with the mode of the preceding
    // application and may be skipped. Invalidate then spoils the slot, and the next cull setting
    // is sent whatever it is.
    Cull();
    Invalidate();
    if (st.mode == 255) {
      UpdateSceneConstants();
      Blend(0, 1, 6, 7);
      return;
    }
    PixelShader(41);
    // A texture that is not loaded is treated like a missing one: sampler 0 is cleared, the plain
    // 6 / 7 blend is set, and the address modes are left alone.
    if (st.texture == nullptr || st.texture->loaded == 0) {
      Bind(0, 0);
      UpdateSceneConstants();
      Blend(0, 1, 6, 7);
      return;
    }
    if (st.mode == 1) {
      Blend(0, 1, 6, 1);
      UpdateSceneConstants();
    } else if (st.mode == 3) {
      UpdateSceneConstants();
      // Both factors are set even when param leaves blending off. An override afterwards changes
      // only the blend enable, as the other three slots already match and are skipped.
      Blend(0, st.param == 2 ? 1 : 0, 6, 7);
      if (MeshOverrides(0)) Blend(0, 1, 6, 7);
    } else {
      UpdateSceneConstants();
      Blend(0, 1, 6, 7);
    }
    StageAddress(st);
    PixelShader(41);
    BindStage(st);
  }

  // Takes no deferral and does not recompute the render flags. The blend and depth states are
  // forced, while cull, address modes and texture still go through the cache.
  void ImmediateGeometry() {
    const HostStage& st = BeginStageZero();
    Cached(cache.cull, g::rs::kCullMode, 0);
    auto force = [&](uint32_t s, uint32_t d, uint32_t dw, uint32_t at, uint32_t b) {
      Forced(cache.source, g::rs::kSourceBlend, s);
      Forced(cache.destination, g::rs::kDestinationBlend, d);
      Forced(cache.depth_write, g::rs::kDepthWriteEnable, dw);
      Forced(cache.alpha_test, g::rs::kAlphaTestEnable, at);
      Forced(cache.blend, g::rs::kAlphaBlendEnable, b);
    };
    if (st.texture == nullptr) {
      force(6, 7, 1, 0, 1);
      PixelShader(43);
      Bind(0, 0);
    } else {
      StageAddress(st);
      bool applied = true;
      switch (st.mode) {
        case 0:
          force(8, 0, 0, 0, 1);
          break;
        case 1:
        case 11:
          force(6, 1, 0, 0, 1);
          break;
        case 2:
        case 3:
        case 255:
          force(6, 7, 0, 0, 1);
          break;
        case 8:
          force(1, 0, 1, 1, 0);
          break;
        // Modes without a case, such as 5, keep the blend, depth and shader states of whatever was
        // applied before; only the address modes and the texture follow the stage.
        default:
          applied = false;
          break;
      }
      if (applied) PixelShader(41);
      BindStage(st);
    }
    if (uploaded != 0) SceneConstants();
  }

  void SubmittedDraw() {
    const HostStage& st = BeginStageZero();
    context.final_done = 0;
    const bool has = st.texture != nullptr && st.texture->loaded != 0;
    context.translucent_texture = 0;
    if (context.draw_mode != 0) context.draw_mode = 3;
    const uint8_t m = st.mode;
    // Tested before DrawParams, so it sees the flags that HostRun stored. With alpha 1.0 and no
    // mesh, only the textured modes 0, 1, 3 and 5 can defer here, which in the mix is the material
    // at index 3 alone.
    const bool defer = (has && (m == 0 || m == 1 || m == 3 || m == 5)) ||
                       ((context.render_flags & 8) == 0 && context.render_alpha < opaque_alpha) ||
                       MeshOverrides(0);
    if (defer) {
      // A deferred draw leaves before any device state or cache slot changes; it leaves only marks
      // in the context. Texture 3 has flag 8 clear, so the deferred material of the mix also sets
      // translucent_texture.
      context.draw_flags |= 0x8000;
      if (has && (st.texture->flags & 8) == 0) context.translucent_texture = 1;
      return;
    }
    DrawParams();
    context.draw_flags &= ~0x8000u;
    Cull();
    if (!has) {
      Blend(0, 0, 1, 0);
      Bind(0, 0);
      UpdateSceneConstants();
      return;
    }
    switch (m) {
      case 2:
        Forced(cache.depth_write, g::rs::kDepthWriteEnable, 1);
        Blend(0, 0, 1, 0);
        break;
      case 8:
        Forced(cache.depth_write, g::rs::kDepthWriteEnable, 1);
        Blend(1, 0, 1, 0);
        // Overrides the mode that Cull chose a few lines earlier, so for mode 8 the render flags
        // have no say in the final cull state.
        Cached(cache.cull, g::rs::kCullMode, 0);
        break;
      case 11:
        Blend(0, 1, 6, 1);
        // Mode 11 uploads its constants here, before the depth write; the test at the end of the
        // method keeps them from being sent a second time.
        UpdateSceneConstants();
        Cached(cache.depth_write, g::rs::kDepthWriteEnable, 0);
        break;
      case 9:
      case 255:
        break;
      // Modes 0, 1, 3 and 5 cannot get here, because with a loaded texture they were deferred
      // above. The remaining modes force depth writes on and keep the blend states of the previous
      // draw.
      default:
        Forced(cache.depth_write, g::rs::kDepthWriteEnable, 1);
        break;
    }
    StageAddress(st);
    Bind(0, st.texture->gpu);
    if (m != 11) UpdateSceneConstants();
  }

  // Returns 1 once the states of a further pass are set and 0 when there is none. For the material
  // at index 11, stage 0 leads to stage 1, whose mode 255 is skipped, and its own 0x40 leads to
  // stage 2, which is applied. The next call finds motion 0 there and returns 0.
  int NextPass(uint32_t pass) {
    const HostStage* first = &context.material->stages[0];
    size_t index = static_cast<size_t>(stage - first);
    while ((stage->motion & 0x40) != 0 && index + 1 < 4) {
      // Leaving a mode 8 stage switches the depth function once for all later passes. Stopping the
      // iteration early would carry function 2 into the next application.
      if (stage->mode == 8 && depth_equal == 0) {
        Render(g::rs::kDepthFunction, 2);
        depth_equal = 1;
      }
      stage = &first[++index];
      // The loop condition then looks at the motion of the skipped stage, so a skipped stage
      // without 0x40 ends the chain even if more stages follow.
      if (stage->mode == 255 || stage->mode == 9) continue;
      bool check = true;
      switch (stage->mode) {
        case 0:
          Blend(0, 1, 8, 0);
          break;
        case 1:
          Blend(0, 1, 6, 1);
          UpdateSceneConstants();
          check = false;
          break;
        case 2:
          Blend(0, 0, 1, 0);
          if (MeshOverrides(pass)) Blend(0, 1, 6, 7);
          break;
        case 3:
          Blend(0, stage->param == 2 ? 1 : 0, 6, 7);
          Forced(cache.depth_write, g::rs::kDepthWriteEnable, 0);
          break;
        case 5:
          Blend(0, 1, 8, 4);
          break;
        case 8:
          Blend(1, 0, 1, 0);
          break;
        default:
          break;
      }
      if (check && uploaded == 0 && context.object_params_flag != 0) {
        uploaded = 1;
        SceneConstants();
      }
      BindStage(*stage);
      return 1;
    }
    // One closing pass after the stages, taken at most once per application because final_done is
    // cleared only by the entry methods. The mix sets neither second_colours nor final_texture, so
    // it does not occur here.
    if (context.second_colours != nullptr && context.final_done == 0 && stage->texture != nullptr &&
        context.final_texture != nullptr) {
      if (stage->mode == 8 && depth_equal == 0) {
        Render(g::rs::kDepthFunction, 2);
        depth_equal = 1;
      }
      Blend(0, 1, 8, 4);
      Bind(0, context.final_texture->gpu);
      Address(0, 2, 2);
      context.final_done = 1;
      return 1;
    }
    if (depth_equal != 0) {
      Render(g::rs::kDepthFunction, 3);
      depth_equal = 0;
    }
    return 0;
  }
};

// Put in place of the guest's draw parameter routine. GuestRun therefore stores the masked render
// flags in the context itself, with the same mask as the host side.
void NoDrawParams() {}

class MaterialMix {
 public:
  // Order matters: the memory is committed before anything is planted, the device exists before
  // its address is stored or shared, and both caches are invalidated last so that the two sides
  // start alike. Every value planted for the guest has its twin in host_, and a change to one
  // needs the other.
  explicit MaterialMix(bool host_on_device) {
    vdk::memory::GuestMemory::Active()->Commit(kArea, kAreaSize);
    overrides_.Install(geo::kComputeMaterialDrawParams.kAddress,
                       vdk::guest::HostFunction<&NoDrawParams>(),
                       vdk::guest::TypedHostFunction<&NoDrawParams>());
    PutF(0x82005388, 1.0f);
    PutF(0x82005390, 0.0f);
    PutF(0x82009C4C, 0.75f);
    for (uint32_t offset = 0; offset < 124; offset += 4)
      Put(kParams + offset, 0);
    Put(kParams + 0, 1280);
    Put(kParams + 4, 720);
    Put(kParams + 8, 0x18280186);
    Put(kParams + 36, 1);
    Put(kParams + 40, 0x2D200196);
    ok_ = g::CreateDevice(0, 1, 0, 1, kParams, kOut) == 0;
    device_ = Get(kOut);
    g::SetRecording(device_, false);
    Put(0x829A45D0, device_);
    if (host_on_device) host_.real_device = device_;
    // Each slot gets its own number, the same on both sides: slot 41 holds 0x5F000029.
    for (uint32_t slot : {41u, 43u, 45u}) {
      Put(0x829A40D0 + 4 * slot, 0x5F000000 + slot);
      host_.pixel_shaders[slot] = 0x5F000000 + slot;
    }
    Put(0x82C42194, kContext);
    Put(kContext + 8, 0xFDFFFFFF);
    PutF(kContext + 0x5A6CC, 1.0f);
    Put(kBuffers + 8, 0xFFFFFFFF);
    host_.context.render_mask = 0xFDFFFFFF;
    host_.context.render_alpha = 1.0f;
    for (uint32_t t = 0; t < kTextureCount; ++t) {
      const uint32_t record = kTextures + 0x200 * t;
      vdk::guest::At<vdk::be_u8>(record + 4) = 1;
      Put(record + 16, kGpuTextures + 0x40 * t);  // zero-filled texture headers
      Put(record + 20, t % 2 == 0 ? 0x8 : 0);
      // The host record keeps the guest address of the texture header, so the texture words of
      // both sides can be compared directly and the host side can bind it on the real device. Even
      // textures carry flag 8, odd ones none.
      host_textures_[t] = {1, kGpuTextures + 0x40 * t, t % 2 == 0 ? 0x8u : 0u};
    }
    for (uint32_t m = 0; m < kMaterials; ++m) {
      const MaterialPlan& p = kPlans[m];
      const uint32_t at = MaterialAt(m);
      Put(at, p.render_flags);
      host_materials_[m].render_flags = p.render_flags;
      for (uint32_t s = 0; s < 4; ++s) {
        const StagePlan st =
            static_cast<int>(s) < p.stages ? p.stage[s] : StagePlan{-1, 255, 0, 0, 0};
        // Stage s lies at 104 + 72 * s, so stage 2 starts at 248. Within it the texture word is at
        // 0, mode at 4, param at 5, motion at 7 and flags at 8.
        const uint32_t stage = at + 104 + 72 * s;
        Put(stage, st.texture < 0 ? 0 : kTextures + 0x200 * static_cast<uint32_t>(st.texture));
        vdk::guest::At<vdk::be_u8>(stage + 4) = st.mode;
        vdk::guest::At<vdk::be_u8>(stage + 5) = st.param;
        vdk::guest::At<vdk::be_u8>(stage + 7) = st.motion;
        Put(stage + 8, st.flags);
        host_materials_[m].stages[s] = {st.texture < 0 ? nullptr : &host_textures_[st.texture],
                                        st.mode, st.param, st.motion, st.flags};
      }
    }
    geo::InvalidateRenderStateCache();
    host_.Invalidate();
  }
  ~MaterialMix() {
    // Releases until the call returns 0; when creation failed there is no device and the loop is
    // not entered.
    while (ok_ && g::ReleaseDevice(device_) != 0) {
    }
  }
  bool ok() const { return ok_; }

  uint32_t GuestRun() {
    uint32_t passes = 0;
    for (int k = 0; k < kApplications; ++k) {
      const uint32_t m = PickMaterial(k);
      Put(kContext + 0x5A644, MaterialAt(m));
      Put(kContext + 12, kPlans[m].render_flags & 0xFDFFFFFF);
      // Clears the draw flags, as HostRun does, so that the 0x8000 mark of a deferred draw does
      // not reach the next application.
      Put(kContext + 0x14, 0);
      switch (kPlans[m].op) {
        case 0:
          geo::ApplyMaterialImmediateStates();
          break;
        case 1:
          geo::ApplyImmediateMaterialStates();
          break;
        default:
          geo::ApplyMaterialRenderStates();
          // Passes count from 1, because ApplyMaterialRenderStates has already set up pass 0.
          for (int pass = 1; geo::ApplyNextMaterialPass(pass, kBuffers) != 0; ++pass)
            ++passes;
          break;
      }
    }
    return passes;
  }
  // Must make the same picks and resets as GuestRun, as the returned counts are compared. The 312
  // full rounds of 16 give 3 passes each and the last 8 picks include index 11 but not 10 or 15,
  // so the result is 937.
  uint32_t HostRun() {
    uint32_t passes = 0;
    for (int k = 0; k < kApplications; ++k) {
      const uint32_t m = PickMaterial(k);
      host_.context.material = &host_materials_[m];
      host_.context.render_flags = kPlans[m].render_flags & 0xFDFFFFFF;
      host_.context.draw_flags = 0;
      switch (kPlans[m].op) {
        case 0:
          host_.SubmittedDraw();
          break;
        case 1:
          host_.ImmediateGeometry();
          break;
        default:
          host_.RenderStates();
          for (uint32_t pass = 1; host_.NextPass(pass) != 0; ++pass)
            ++passes;
          break;
      }
    }
    return passes;
  }
  // The blend, depth and cull states, sampler 0's texture and the cached source factor and
  // texture: of the guest side (its device and cache) and of the host side.
  static constexpr uint32_t kCodes[] = {g::rs::kSourceBlend,      g::rs::kDestinationBlend,
                                        g::rs::kAlphaBlendEnable, g::rs::kAlphaTestEnable,
                                        g::rs::kDepthWriteEnable, g::rs::kCullMode};
  // HostStates fills the same nine positions in the same order; the comparison is by position, so
  // both change together.
  std::array<uint32_t, 9> GuestStates() const {
    std::array<uint32_t, 9> out{};
    for (size_t i = 0; i < 6; ++i)
      out[i] = g::GetRenderState(device_, kCodes[i]);
    out[6] = g::GetTexture(device_, 0);
    out[7] = Get(kStateCache);
    out[8] = Get(kSamplerCache + 32);
    return out;
  }
  // (On the shared device: read from it after the host side's run.)
  std::array<uint32_t, 9> HostStates() const {
    std::array<uint32_t, 9> out{};
    const bool real = host_.real_device != 0;
    for (size_t i = 0; i < 6; ++i)
      out[i] = real ? g::GetRenderState(device_, kCodes[i]) : host_.device.render[kCodes[i] / 4];
    out[6] = real ? g::GetTexture(device_, 0) : host_.device.textures[0];
    out[7] = host_.cache.source;
    out[8] = host_.cache.samplers[0].texture;
    return out;
  }

 private:
  tavo::bench::TableOverrides overrides_;
  bool ok_ = false;
  uint32_t device_ = 0;
  // Holds pointers into the two arrays below, so a MaterialMix must stay where it was constructed
  // and not be copied or moved.
  HostRules host_;
  std::array<HostTexture, kTextureCount> host_textures_{};
  std::array<HostMaterial, kMaterials> host_materials_{};
};

// state.range(0): 0 the host side on its null device, 1 the host side driving the same
// graphics-layer device as the guest side.
void BM_MaterialApplications(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  // Constructed after the environment, as it writes guest memory at once, and therefore also
  // destroyed before it.
  MaterialMix mix(state.range(0) != 0);
  if (!mix.ok()) {
    state.SkipWithError("no device");
    return;
  }
  const uint32_t guest_passes = mix.GuestRun();
  // Taken before the host run: with a shared device, that run overwrites the states being read
  // here.
  const auto guest_states = mix.GuestStates();
  const uint32_t host_passes = mix.HostRun();
  if (guest_passes != host_passes || guest_states != mix.HostStates()) {
    state.SkipWithError("the guest and host rules disagree");
    return;
  }
  // Adding up the pass counts gives both timed lambdas a result that is used, so the host loop
  // cannot be optimised away.
  uint32_t sink = 0;
  TimePair(
      state, kApplications, [&] { sink += mix.HostRun(); }, [&] { sink += mix.GuestRun(); },
      "native_ns", "guest_ns");
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_MaterialApplications)
    ->ArgName("host_on_device")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

}  // namespace
