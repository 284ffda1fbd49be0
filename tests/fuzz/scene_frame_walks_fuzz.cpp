// The volume scene drawing's walks over level data: volumes whose seam chains, seam counts,
// light lists and member lists come from the input (chains that end early, loop, point to
// themselves or run past their count; counts of any size; links, members and nodes that name
// nothing). The drawing, the surface collection
// and the light pushing must end, read only the records the data names and write nothing past
// them; the services they call are stand-ins that count their calls.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_drawing_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_target.h"
#include "render/context/context_api.h"
#include "render/parameters/parameters_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/spatial/spatial_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace sd = tavo::render::scene_driver;

constexpr uint32_t kRegion = 0x40000000;
constexpr uint32_t kRegionSize = 0x40000;
constexpr uint32_t kNodes = 8;            // volume nodes of 128 bytes from kRegion
constexpr uint32_t kVolumes = kRegion + 0x1000;   // their volumes, 416 bytes each
constexpr uint32_t kCells = kRegion + 0x2000;  // 8-byte list cells: item, next
constexpr uint32_t kLinks = kRegion + 0x2400;  // 12-byte seam links: kind, target, next
constexpr uint32_t kPoolCount = 48;
constexpr uint32_t kTable = kRegion + 0x3000;     // the surface table
constexpr uint32_t kView = kRegion + 0x3100;
uint32_t calls = 0;
uint8_t loading = 0;

// The services, each counting its call.
void Count0() { ++calls; }
void CountFloat(float) { ++calls; }
void Push(uint32_t, uint32_t) { ++calls; }
void Pop(uint32_t, int32_t) { ++calls; }
void FillSlots(uint8_t) { ++calls; }
uint8_t Loading() { return loading; }
uint16_t Kind(uint32_t light) { return static_cast<uint16_t>(light & 7); }
uint8_t LightFlags(uint32_t light) { return static_cast<uint8_t>(light); }
uint32_t ResetViewStack(uint32_t) { ++calls; return 1; }
uint32_t Classify(vdk::GuestPtr<tavo::render::core::RenderView>, vdk::GuestPtr<tavo::engine::transform::Vector3> min,
                  vdk::GuestPtr<tavo::engine::transform::Vector3>, uint32_t) {
  ++calls;
  return min.address() & 1;
}
void DrawWalk(uint32_t, tavo::engine::scene::NodePtr, uint32_t, uint32_t) { ++calls; }
uint32_t ObjectFlags(tavo::engine::objects::component::NodeRef node) { return node.address(); }
void Collect(uint32_t, tavo::engine::scene::NodePtr, vdk::GuestPtr<vdk::be_u32>,
             vdk::GuestPtr<vdk::be_u32>, vdk::GuestPtr<vdk::be_u16>, int16_t) {
  ++calls;
}

template <auto Fn>
void Stub(uint32_t address) {
  vdk::runtime::WriteFunctionTable(vdk::guest::Base(), address, vdk::guest::HostFunction<Fn>());
}

class SceneWalkWorld {
 public:
  SceneWalkWorld() {
    FuzzCheck(guest_.memory().Commit(kRegion, kRegionSize), "the record region");
    namespace ctx = tavo::render::context;
    Stub<&Loading>(tavo::engine::game::kIsLoadingScreenActive.kAddress);
    Stub<&Kind>(ctx::kGetLightKind.kAddress);
    Stub<&LightFlags>(ctx::kGetLightFlagByte.kAddress);
    Stub<&Push>(ctx::kPushActiveLight.kAddress);
    Stub<&Pop>(ctx::kPopActiveLights.kAddress);
    Stub<&Count0>(ctx::kClearActiveLights.kAddress);
    Stub<&FillSlots>(ctx::kFillLightSlotBytes.kAddress);
    Stub<&Count0>(tavo::render::parameters::kEnableObjectShaderParams.kAddress);
    Stub<&Count0>(tavo::render::parameters::kDisableObjectShaderParams.kAddress);
    Stub<&Classify>(tavo::render::spatial::kClassifyAgainstViewVolume.kAddress);
    Stub<&CountFloat>(tavo::render::spatial::kSetViewCullFloat.kAddress);
    Stub<&CountFloat>(tavo::render::spatial::kSetDistanceScale.kAddress);
    Stub<&ResetViewStack>(tavo::engine::scene::kResetViewTransformStack.kAddress);
    Stub<&DrawWalk>(tavo::engine::scene::kDrawSubtreeCulled.kAddress);
    Stub<&DrawWalk>(tavo::engine::scene::kDrawObjectNode.kAddress);
    Stub<&ObjectFlags>(tavo::engine::objects::kGetNodeBehaviourFlags.kAddress);
    Stub<&Collect>(tavo::engine::scene::kCollectVisibleModelNodes.kAddress);
  }

  void Run(const uint8_t* data, size_t size) {
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
      return w;
    };
    std::memset(vdk::guest::HostOf(kRegion), 0, 0x4000);
    // An index byte: 0 names no record, n names record n - 1 of its pool.
    auto cell = [](uint8_t n) { return n == 0 ? 0u : kCells + 8u * ((n - 1u) % kPoolCount); };
    auto link = [](uint8_t n) { return n == 0 ? 0u : kLinks + 12u * ((n - 1u) % kPoolCount); };
    auto node = [](uint32_t i) { return kRegion + 128u * (i % kNodes); };
    // A node byte with its top bit set names no node.
    auto node_or_none = [&](uint8_t n) { return (n & 0x80) != 0 ? 0u : node(n); };
    for (uint32_t r = 0; r < kPoolCount; ++r) {
      vdk::guest::At<vdk::be_u32>(kCells + 8 * r) = node_or_none(byte());
      vdk::guest::At<vdk::be_u32>(kCells + 8 * r + 4) = cell(byte());
      vdk::guest::At<vdk::be_u8>(kLinks + 12 * r + 2) = byte() & 3;
      vdk::guest::At<vdk::be_u32>(kLinks + 12 * r + 4) = node_or_none(byte());
      vdk::guest::At<vdk::be_u32>(kLinks + 12 * r + 8) = link(byte());
    }
    for (uint32_t i = 0; i < kNodes; ++i) {
      const uint32_t n = node(i);
      const uint32_t v = kVolumes + 416 * i;
      vdk::guest::At<vdk::be_u32>(n + 44) = word();
      const uint8_t marks = byte();
      vdk::guest::At<vdk::be_u8>(n + 126) = marks & 0x7F;
      vdk::guest::At<vdk::be_u32>(n + 4) = (marks & 0x80) != 0 ? 0u : v;  // a node without a volume
      for (uint32_t list : {0u, 12u, 24u}) vdk::guest::At<vdk::be_u32>(v + list) = cell(byte());
      vdk::guest::At<vdk::be_u32>(v + 36) = link(byte());
      vdk::guest::At<vdk::be_u32>(v + 44) = word();
    }
    loading = byte() & 1;
    vdk::guest::At<vdk::be_u8>(sd::kSceneFrameWords.address() + 11) = byte() & 1;
    const uint32_t start = node(byte());
    const uint32_t flags = word();
    calls = 0;
    sd::DrawVolumeScene(sd::Vec3Ptr(0), sd::ViewPtr(kView), sd::SceneNodePtr(start), flags);
    sd::CollectViewSurfaces(sd::ViewPtr(kView), sd::SceneNodePtr(start),
                            vdk::GuestPtr<sd::SurfaceTable>(kTable));
    sd::PushVisibleVolumeLights(sd::ViewPtr(kView), sd::SceneNodePtr(start));
    FuzzCheck(calls < 8u * sd::kMaxListWalk * kNodes, "the walks are bounded");
    FuzzCheck(vdk::guest::At<vdk::be_u16>(kTable + 12) <= 1, "the surface table holds one");
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SceneWalkWorld world;
  world.Run(data, size);
  return 0;
}
