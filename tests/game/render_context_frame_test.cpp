// A frame of 200 mesh instances under nested lights: parts drawn at once, parts deferred into
// draw list 0 (some under the deferred pass select), parts of list-flagged meshes queued in draw
// lists 1 and 2, and facing parts whose records are partly deferred; then the deferred lists and
// the flush. Checked: each list's items before the flush, their sort order, the light list and
// matrix each item recorded, the drawing order of the passes (seen through the callees the
// passes call around every draw), the log of the graphics device, and empty lists afterwards.
#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/context/context_api.h"
#include "render/geometry/geometry_api.h"
#include "render/parameters/parameters_api.h"
#include "resource/mesh/mesh_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace context = tavo::render::context;
namespace geometry = tavo::render::geometry;
namespace mesh_api = tavo::resource::mesh;

// Image words and renderer globals.
constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kSceneTransformCell = 0x82C44A70;
constexpr uint32_t kVertexShaders = 0x829A3ED0, kPixelShaders = 0x829A40D0;
constexpr uint32_t kZeroConstant = 0x82005390, kOneConstant = 0x82005388;
constexpr uint32_t kColourByteScale = 0x82005DB8;
constexpr uint32_t kOpaqueAlpha = 0x82009C4C;
constexpr uint32_t kSortKey = 0x82CA8000 + 92;
constexpr uint32_t kList1Active = 0x82CA8000 + 85, kList2Active = 0x82CA8000 + 86;
constexpr uint32_t kEnableThreshold = 0x82CA9004;

// The render context and its fields.
constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kCtxLists = 0x5A664, kCtxAlpha = 0x5A6CC;
// Draw lists and their words: items in block, matrices used, the light-list cursor and flags,
// the head. An item: draw context +8, object +0xC, matrix +0x14, lights +0x6C, next +0xA4,
// sort key +0xA8, pass +0xB4.
constexpr uint32_t kList0 = 0x30100000, kListStride = 0x40000;
constexpr uint32_t kItemsInBlock = 188436, kMatricesUsed = 204844;
constexpr uint32_t kLightCursor = 219192, kLightFlags = 219208, kHead = 219216;
constexpr uint32_t kHeap = 0x30200000;
constexpr uint32_t kWork = 0x30600000;

// The scene: a view and its camera, four meshes with their parts and materials, the lights and
// one transform per instance.
constexpr uint32_t kView = kWork, kCameraCell = kWork + 0x100, kCamera = kWork + 0x200;
constexpr uint32_t kMeshes = kWork + 0x1000;     // 0x100 apart: record, kinds +0x80, parts +0xC0
constexpr uint32_t kParts = kWork + 0x2000;      // 0x100 apart: part, sub-object +0x80
constexpr uint32_t kMaterials = kWork + 0x3000;  // 0x200 apart
constexpr uint32_t kFacing = kWork + 0x5000;     // the facing part; its records +0x100
constexpr uint32_t kRecordObjects = kWork + 0x5400;  // 0x40 apart, holder word +0x20
constexpr uint32_t kShaderPair = kWork + 0x5800;
constexpr uint32_t kLights = kWork + 0x6000;      // 0x110 apart
constexpr uint32_t kTransforms = kWork + 0xC000;  // 84 bytes apart

constexpr int kInstances = 200;
constexpr uint32_t kDrawFlags = 0x408;         // culling, and the light lists' alpha at one
constexpr uint32_t kAmbientWord = 0xFF7F3FFF;  // (0.5, 0.25, 1.5) as bytes, blue clamped

// Meshes by instance: 0 a lit mesh (a part drawn at once, a deferred part, a facing part of three
// records of which the last two defer), 1 and 2 a part for draw list 1 or 2, 3 a plain part.
enum MeshKind { kLitMesh, kList1Mesh, kList2Mesh, kPlainMesh };
// Materials: drawn at once (opaque flag), or deferred (no opaque flag under the render alpha).
enum Material {
  kOpaquePart,
  kDeferredPart,
  kFacingOpaque,
  kFacingDeferredA,
  kFacingDeferredB,
  kList1Part,
  kList2Part,
  kPlainPart
};

uint32_t MaterialAt(Material m) {
  return kMaterials + 0x200 * m;
}
uint32_t MeshAt(MeshKind k) {
  return kMeshes + 0x100 * k;
}
uint32_t DrawContextOf(int instance) {
  return 0x100 + static_cast<uint32_t>(instance);
}
int32_t SortKeyOf(int instance) {
  return (instance * 7) % 9 - 4;
}
bool UnderPassSelect(int instance) {
  return instance % 3 == 1;
}
float PositionOf(int instance, int axis) {
  return static_cast<float>(instance) * (axis == 0 ? 1.0f : axis == 1 ? 2.0f : -0.5f);
}

// What the callees of the passes saw, in order: an item's state put back (the current light
// list), a draw context pushed around a shaded draw (with the current material), the draw
// parameters of a draw set up at once and the material states applied before a draw.
enum class Seen { kItem, kShaded, kImmediate, kApplied };
struct Event {
  Seen what;
  uint32_t value;     // the light list, the draw context or the material
  uint32_t material;  // kShaded: the current material
  size_t draws;       // draws in the device's log when it was seen
  bool operator==(const Event& o) const {
    return what == o.what && value == o.value && material == o.material;
  }
};
void PrintTo(const Event& e, std::ostream* out) {
  *out << "{" << static_cast<int>(e.what) << ", 0x" << std::hex << e.value << ", 0x" << e.material
       << std::dec << ", draws " << e.draws << "}";
}

// A queued item as the frame's own bookkeeping expects it.
struct Expected {
  int instance;
  uint32_t kind;
  uint32_t object;
};

class RenderFrameTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, 0x60000);
    Commit(kList0, 3 * kListStride);
    Commit(kHeap, 0x100000);
    Commit(kWork, 0x20000);
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    PlantU32(kContextCell, kContext);
    for (uint32_t i = 0; i < 3; ++i)
      PlantU32(kContext + kCtxLists + 4 * i, kList0 + kListStride * i);
    PlantFloat(kZeroConstant, 0.0f);
    PlantFloat(kOneConstant, 1.0f);
    PlantFloat(kColourByteScale, 255.0f);
    PlantFloat(kOpaqueAlpha, 0.99f);
    PlantFloat(kEnableThreshold, 0.5f);
    PlantFloat(kContext + kCtxAlpha, 0.5f);
    PlantU32(kVertexShaders, 0xA0);
    PlantU32(kVertexShaders + 4, 0xA1);
    PlantU32(kPixelShaders + 4 * 55, 0xB7);
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      ++allocations_;
      const uint32_t block = next_block_;
      next_block_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble(tavo::engine::game::kPushPhaseForResource, [](uint32_t) {});
    RegisterDouble(tavo::engine::game::kPushMemoryPhase, [](uint32_t) {});
    RegisterDouble(tavo::engine::game::kPopMemoryPhase, [] {});
    RegisterDouble(context::kResetImmediateBatchCount, [] {});
    RegisterDouble(geometry::kUpdateMaterialAnimation, [](uint32_t) {});
    RegisterDouble(geometry::kComputeMaterialDrawParams,
                   [this] { See(Seen::kImmediate, Current(), 0); });
    RegisterDouble(geometry::kApplyMaterialRenderStates,
                   [this] { See(Seen::kApplied, Current(), 0); });
    // The list whose item is being set up: draw list 1 while its pass draws an item, draw list 2
    // during its pass, else draw list 0; the set-up made the item's light list its current one.
    const auto item = [this] {
      const int list = ReadU8(kList1Active) != 0 ? 1 : ReadU8(kList2Active) != 0 ? 2 : 0;
      See(Seen::kItem, ReadU32(List(list) + kLightCursor), 0);
    };
    RegisterDouble(tavo::render::parameters::kEnableObjectShaderParams, item);
    RegisterDouble(tavo::render::parameters::kDisableObjectShaderParams, item);
    PlantScene();
    context::kResetDrawLists();
  }

  uint32_t Current() const { return ReadU32(kContext + 0x5A644); }
  size_t Draws() const { return vdk::graphics::DeviceLog(device_)->draws.size(); }

  // Events inside a draw made between a pushed draw context and its pop belong to that draw.
  void See(Seen what, uint32_t value, uint32_t material) {
    if (depth_ == 0 || what == Seen::kShaded) events_.push_back({what, value, material, Draws()});
  }

  // From here on the passes' draw-context pushes are seen (the queueing pushes real ones).
  void WatchDrawContexts() {
    RegisterDouble(mesh_api::kPushDrawContext, [this](uint32_t value) {
      See(Seen::kShaded, value, Current());
      ++depth_;
    });
    RegisterDouble(mesh_api::kPopDrawContext, [this] { --depth_; });
  }

  void PlantMaterial(Material m, bool opaque) {
    const uint32_t at = MaterialAt(m);
    for (uint32_t b = 0; b < 392; b += 4)
      PlantU32(at + b, 0);
    PlantU32(at, opaque ? 0x8 : 0);  // render flags
  }

  // A mesh part: material, sub-object (+44) and shader pair (+72).
  uint32_t PlantPart(uint32_t index, Material m, uint32_t pair) {
    const uint32_t part = kParts + 0x100 * index;
    for (uint32_t b = 0; b < 0x100; b += 4)
      PlantU32(part + b, 0);
    PlantU32(part, MaterialAt(m));
    PlantU32(part + 44, part + 0x80);
    PlantU32(part + 0x80 + 4, 0x77);  // the sub-object's value word
    PlantU32(part + 72, pair);
    return part;
  }

  void PlantMesh(MeshKind k, uint32_t list_flags, const std::vector<uint16_t>& kinds,
                 const std::vector<uint32_t>& parts) {
    const uint32_t mesh = MeshAt(k);
    for (uint32_t b = 0; b < 0x100; b += 4)
      PlantU32(mesh + b, 0);
    PlantU32(mesh + 16, mesh + 0x80);
    PlantU32(mesh + 20, mesh + 0xC0);
    PlantU16(mesh + 36, 100);  // the draw limit
    PlantU16(mesh + 38, static_cast<uint16_t>(kinds.size()));
    PlantFloat(mesh + 44, 1.0f);  // the bounding radius
    PlantU32(mesh + 88, list_flags);
    for (uint32_t i = 0; i < kinds.size(); ++i) {
      PlantU16(mesh + 0x80 + 2 * i, kinds[i]);
      PlantU32(mesh + 0xC0 + 4 * i, parts[i]);
    }
  }

  void PlantScene() {
    PlantU32(kView + 104, kCameraCell);
    PlantU32(kCameraCell, kCamera);
    PlantU32(kCamera + 4, 1);
    for (uint32_t k = 0; k < 16; ++k)
      PlantFloat(kCamera + 8 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    for (Material m : {kOpaquePart, kFacingOpaque, kList1Part, kList2Part, kPlainPart})
      PlantMaterial(m, true);
    for (Material m : {kDeferredPart, kFacingDeferredA, kFacingDeferredB})
      PlantMaterial(m, false);
    PlantU32(kShaderPair, 0xA5);  // a vertex and a pixel shader of the part's own
    PlantU32(kShaderPair + 4, 0xB5);
    opaque_part_ = PlantPart(0, kOpaquePart, kShaderPair);
    deferred_part_ = PlantPart(1, kDeferredPart, kShaderPair);
    list1_part_ = PlantPart(2, kList1Part, kShaderPair);
    list2_part_ = PlantPart(3, kList2Part, kShaderPair);
    plain_part_ = PlantPart(4, kPlainPart, 0);
    // The facing part: three 44-byte records whose objects lead to their material words.
    PlantU32(kFacing, kFacing + 0x100);
    PlantU16(kFacing + 4, 3);
    const Material records[] = {kFacingOpaque, kFacingDeferredA, kFacingDeferredB};
    for (uint32_t r = 0; r < 3; ++r) {
      const uint32_t object = kRecordObjects + 0x40 * r;
      PlantU32(kFacing + 0x100 + 44 * r, object);
      PlantU32(object + 20, object + 0x20);
      PlantU32(object + 0x20, MaterialAt(records[r]));
    }
    PlantMesh(kLitMesh, 0, {1, 1, 3}, {opaque_part_, deferred_part_, kFacing});
    PlantMesh(kList1Mesh, 0x10, {1}, {list1_part_});
    PlantMesh(kList2Mesh, 0x20, {1}, {list2_part_});
    PlantMesh(kPlainMesh, 0, {1}, {plain_part_});
    for (int i = 0; i < kInstances; ++i) {
      const uint32_t t = kTransforms + 84 * static_cast<uint32_t>(i);
      for (uint32_t b = 0; b < 84; b += 4)
        PlantU32(t + b, 0);
      PlantU32(t, 2);  // a translation
      for (uint32_t r = 0; r < 4; ++r)
        PlantFloat(t + 4 + 20 * r, 1.0f);
      for (int axis = 0; axis < 3; ++axis)
        PlantFloat(t + 52 + 4 * static_cast<uint32_t>(axis), PositionOf(i, axis));
    }
  }

  // A light: enabled +0, kind +8, colour +156, subtree mark +176, channel mode +179.
  uint32_t NewLight(uint16_t kind, bool enabled = true) {
    const uint32_t light = kLights + 0x110 * light_count_++;
    for (uint32_t b = 0; b < 0x110; b += 4)
      PlantU32(light + b, 0);
    PlantU8(light, enabled ? 1 : 0);
    PlantU16(light + 8, kind);
    PlantU8(light + 176, 1);
    if (kind == 4) {
      const float colour[] = {0.5f, 0.25f, 1.5f, 0.0f};
      for (uint32_t c = 0; c < 4; ++c)
        PlantFloat(light + 156 + 4 * c, colour[c]);
      PlantU8(light + 179, 2);
    }
    directional_[light] = kind == 1 && enabled;
    return light;
  }

  void Push(uint32_t light) {
    context::kPushActiveLight(0, light);
    stack_.push_back(light);
  }
  void Pop(int n) {
    context::kPopActiveLights(0, n);
    stack_.resize(stack_.size() - static_cast<size_t>(n));
  }

  // The lights an instance under the stack gets: the first eight distinct directional ones.
  std::vector<uint32_t> InScope() const {
    std::vector<uint32_t> lights;
    for (uint32_t l : stack_) {
      if (!directional_.at(l) || std::find(lights.begin(), lights.end(), l) != lights.end())
        continue;
      if (lights.size() < 8) lights.push_back(l);
    }
    return lights;
  }

  void Submit(int i) {
    const auto kind = static_cast<MeshKind>(i % 4);
    scope_[i] = InScope();
    PlantU32(kSceneTransformCell, kTransforms + 84 * static_cast<uint32_t>(i));
    PlantU32(kSortKey, static_cast<uint32_t>(SortKeyOf(i)));
    if (UnderPassSelect(i)) context::SetDeferredPassSelect(1);
    mesh_api::kPushDrawContext(DrawContextOf(i));
    const size_t draws = Draws();
    context::kDrawMeshInstance(kView, MeshAt(kind), kDrawFlags);
    if (kind == kList1Mesh || kind == kList2Mesh) {
      EXPECT_EQ(Draws(), draws) << i << ": parts queued for later record no draw";
    }
    mesh_api::kPopDrawContext();
    context::SetDeferredPassSelect(0);
    switch (kind) {
      case kLitMesh:
        list0_.push_back({i, 1, deferred_part_});
        list0_.push_back({i, 3, kFacing});
        break;
      case kList1Mesh:
        list1_.push_back({i, 1, list1_part_});
        break;
      case kList2Mesh:
        list2_.push_back({i, 1, list2_part_});
        break;
      case kPlainMesh:
        break;
    }
  }

  // The scene walk: an ambient and a root light, a light per group of 20 instances and per
  // subgroup of 5; group 2 holds a disabled light, group 5 the root light a second time, and the
  // last subgroup eight lights more than an instance list takes.
  void WalkScene() {
    context::kClearActiveLights();
    context::kFillLightSlotBytes(1);
    const uint32_t root = NewLight(1);
    Push(NewLight(4));
    Push(root);
    int i = 0;
    for (int g = 0; g < 10; ++g) {
      Push(NewLight(1));
      int extra = 0;
      if (g == 2) {
        Push(NewLight(1, false));
        ++extra;
      }
      if (g == 5) {
        Push(root);
        ++extra;
      }
      for (int s = 0; s < 4; ++s) {
        Push(NewLight(1));
        int pushed = 1;
        for (int k = 0; g == 9 && s == 3 && k < 8; ++k, ++pushed)
          Push(NewLight(1));
        for (int k = 0; k < 5; ++k)
          Submit(i++);
        Pop(pushed);
      }
      Pop(1 + extra);
    }
    Pop(2);
    EXPECT_EQ(int32_t{*context::kActiveLightDepth}, 0);
  }

  uint32_t List(int n) const { return kList0 + kListStride * static_cast<uint32_t>(n); }
  std::vector<uint32_t> Chain(int n) const {
    std::vector<uint32_t> items;
    for (uint32_t p = ReadU32(List(n) + kHead); p != 0 && items.size() <= 2048;
         p = ReadU32(p + 0xA4))
      items.push_back(p);
    return items;
  }
  // The queue order sorted by key, equal keys keeping their order.
  static std::vector<Expected> Sorted(std::vector<Expected> queued) {
    std::stable_sort(queued.begin(), queued.end(), [](const Expected& a, const Expected& b) {
      return SortKeyOf(a.instance) < SortKeyOf(b.instance);
    });
    return queued;
  }

  // Checks a list's chain against the queue order and notes each instance's light list.
  void CheckChain(int n, const std::vector<Expected>& queued) {
    const std::vector<uint32_t> chain = Chain(n);
    EXPECT_EQ(ReadU32(List(n) + kItemsInBlock), queued.size()) << "list " << n;
    const std::vector<Expected> sorted = Sorted(queued);
    ASSERT_EQ(chain.size(), sorted.size()) << "list " << n;
    for (size_t k = 0; k < chain.size(); ++k) {
      const uint32_t item = chain[k];
      const Expected& e = sorted[k];
      ASSERT_EQ(ReadU32(item + 8), DrawContextOf(e.instance)) << "list " << n << " position " << k;
      EXPECT_EQ(ReadU32(item), e.kind);
      EXPECT_EQ(ReadU32(item + 0xC), e.object);
      EXPECT_EQ(static_cast<int32_t>(ReadU32(item + 0xA8)), SortKeyOf(e.instance));
      if (n == 0) {
        EXPECT_EQ(ReadU8(item + 0xB4), UnderPassSelect(e.instance) ? 1 : 0);
      }
      const uint32_t matrix = ReadU32(item + 0x14);
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(ReadFloat(matrix + 48 + 4 * static_cast<uint32_t>(axis)),
                  PositionOf(e.instance, axis))
            << "the instance's world matrix, item " << k << " of list " << n;
      const uint32_t lights = ReadU32(item + 0x6C);
      const std::vector<uint32_t>& scope = scope_.at(e.instance);
      ASSERT_EQ(ReadU8(lights), scope.size()) << "instance " << e.instance;
      for (uint32_t l = 0; l < scope.size(); ++l)
        EXPECT_EQ(ReadU32(lights + 4 + 4 * l), scope[l]) << "instance " << e.instance;
      EXPECT_EQ(ReadU32(lights + 36), kAmbientWord);
      EXPECT_EQ(ReadFloat(lights + 40), 1.0f);
      EXPECT_EQ(ReadU32(lights + 44), kDrawFlags);
      const auto [it, fresh] = light_lists_.emplace(e.instance, lights);
      EXPECT_EQ(it->second, lights) << "one light list per instance";
    }
  }

  uint32_t device_ = 0;
  uint32_t next_block_ = kHeap;
  int allocations_ = 0;
  int depth_ = 0;
  uint32_t light_count_ = 0;
  uint32_t opaque_part_ = 0, deferred_part_ = 0, list1_part_ = 0, list2_part_ = 0, plain_part_ = 0;
  std::map<uint32_t, bool> directional_;
  std::vector<uint32_t> stack_;
  std::map<int, std::vector<uint32_t>> scope_;
  std::map<int, uint32_t> light_lists_;
  std::vector<Expected> list0_, list1_, list2_;
  std::vector<Event> events_;
};

TEST_F(RenderFrameTest, TwoHundredInstancesUnderNestedLightsDrawnDeferredAndFlushed) {
  WalkScene();

  // Drawn at once while queued: the lit meshes' first part and first facing record, the plain
  // meshes' part; the deferred and the list-flagged parts are not set up for drawing.
  std::map<uint32_t, int> immediate;
  for (const Event& e : events_)
    if (e.what == Seen::kImmediate) ++immediate[e.value];
  for (Material m : {kOpaquePart, kFacingOpaque, kPlainPart})
    EXPECT_GE(immediate[MaterialAt(m)], kInstances / 4) << m;
  for (Material m : {kDeferredPart, kFacingDeferredA, kFacingDeferredB, kList1Part, kList2Part})
    EXPECT_EQ(immediate.count(MaterialAt(m)), 0u) << m;

  // Before the flush: 100 items in list 0 (a deferred part and a facing part per lit instance),
  // 50 in each of lists 1 and 2, in key order, with their instance's lights and matrix.
  ASSERT_EQ(list0_.size(), 100u);
  ASSERT_EQ(list1_.size(), 50u);
  ASSERT_EQ(list2_.size(), 50u);
  CheckChain(0, list0_);
  CheckChain(1, list1_);
  CheckChain(2, list2_);
  EXPECT_EQ(ReadU32(List(0) + kMatricesUsed), 200u + 50u) << "a second push per facing part";
  EXPECT_EQ(allocations_, 0);
  // The deepest subgroup's instances keep eight of their eleven lights, the root light once.
  EXPECT_EQ(scope_.at(199).size(), 8u);
  EXPECT_EQ(scope_.at(100).size(), 3u);
  EXPECT_EQ(scope_.at(40).size(), 3u);

  // Lists 1 and 2 drawn in chain order, each item's state put back before its shaded draw.
  events_.clear();
  WatchDrawContexts();
  std::vector<Event> expected;
  for (const std::vector<Expected>* list : {&list1_, &list2_}) {
    for (const Expected& e : Sorted(*list)) {
      expected.push_back({Seen::kItem, light_lists_.at(e.instance), 0, 0});
      expected.push_back({Seen::kShaded, DrawContextOf(e.instance),
                          MaterialAt(list == &list1_ ? kList1Part : kList2Part), 0});
    }
  }
  context::DrawDeferredLists(0);
  EXPECT_EQ(events_, expected);
  EXPECT_EQ(depth_, 0) << "every pushed draw context popped";
  EXPECT_EQ(Chain(1).size(), 50u) << "the deferred lists are emptied by the flush only";

  // The flush: pass 0 in key order, then the items queued under the pass select. A facing item
  // sets its three records up again: the first no longer defers and is not drawn, the other two
  // get the material states before their draw.
  events_.clear();
  expected.clear();
  const std::vector<Expected> sorted = Sorted(list0_);
  for (int pass = 0; pass < 2; ++pass) {
    for (const Expected& e : sorted) {
      if (UnderPassSelect(e.instance) != (pass == 1)) continue;
      expected.push_back({Seen::kItem, light_lists_.at(e.instance), 0, 0});
      if (e.kind == 1) {
        expected.push_back(
            {Seen::kShaded, DrawContextOf(e.instance), MaterialAt(kDeferredPart), 0});
        continue;
      }
      expected.push_back({Seen::kImmediate, MaterialAt(kFacingOpaque), 0, 0});
      expected.push_back({Seen::kApplied, MaterialAt(kFacingDeferredA), 0, 0});
      expected.push_back({Seen::kApplied, MaterialAt(kFacingDeferredB), 0, 0});
    }
  }
  context::kFlushDrawLists();
  // A draw's own set-ups (the shaded part's material) are not the passes' steps.
  std::vector<Event> steps;
  for (const Event& e : events_)
    if (e.what != Seen::kImmediate || e.value == MaterialAt(kFacingOpaque)) steps.push_back(e);
  ASSERT_EQ(steps, expected);
  EXPECT_EQ(depth_, 0);
  // The device's log: nothing drawn between an item's set-up and its first draw step, so the
  // record that no longer defers draws nothing.
  for (size_t k = 0; k + 1 < steps.size(); ++k) {
    if (steps[k].what == Seen::kItem || steps[k].what == Seen::kImmediate) {
      EXPECT_EQ(steps[k + 1].draws, steps[k].draws) << "step " << k;
    }
  }

  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(ReadU32(List(n) + kHead), 0u) << "list " << n;
    EXPECT_EQ(ReadU32(List(n) + kItemsInBlock), 0u) << "list " << n;
  }
  EXPECT_EQ(ReadU32(List(0) + kMatricesUsed), 0u);
  EXPECT_EQ(ReadU32(List(0) + kLightFlags), 0x80u) << "the light lists rewound";
  EXPECT_EQ(allocations_, 0);
}

}  // namespace
