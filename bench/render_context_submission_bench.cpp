// A frame of 2,000 mesh instances under 8 stacked lights submitted with DrawMeshInstance and
// flushed with FlushDrawLists into the graphics layer's device with recording off, against the
// same algorithm on native-endian host records in the same run. Each instance: its world matrix
// pushed, its lights selected (directional, point, spot and ambient lights, some out of reach),
// one shaded part drawn at once and one deferred into draw list 0 under one of 16 sort keys; the
// flush replays the deferred parts in key order and resets the lists. The two sides are checked
// to queue the same items with the same light lists before timing.
// Counters: ns per instance of each side and their ratio (guest / native).
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "render/context/context_api.h"
#include "render/geometry/geometry_api.h"
#include "render/parameters/parameters_api.h"
#include "render_context_host_lights.h"

namespace {

namespace ctx = tavo::render::context;
namespace g = vdk::graphics;
using tavo::bench::Get;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TableOverrides;
using tavo::bench::TimePair;
using tavo::bench::host_lights::HostInstance;
using tavo::bench::host_lights::HostLight;
using tavo::bench::host_lights::HostLightList;
using tavo::bench::host_lights::HostLightStack;
using tavo::bench::host_lights::HostTransform;

constexpr int kInstances = 2000;
constexpr int kLightCount = 8;
constexpr int kSortKeys = 16;
// Bit 0x8 matters twice on the host side: it lets the first material's own 0x8 flag through the
// mask, so that part is drawn at once, and it makes OpenLightList store an alpha of 1.0.
constexpr uint32_t kDrawFlags = 0x408;

// Guest layout.
constexpr uint32_t kArena = 0x60000000, kArenaSize = 8u << 20;
constexpr uint32_t kContext = kArena;           // 0x60000 bytes
constexpr uint32_t kLists = kArena + 0x100000;  // three, 0x40000 apart
constexpr uint32_t kHeap = kArena + 0x200000;   // the allocator stand-in's blocks
constexpr uint32_t kScene = kArena + 0x600000;  // view, camera, mesh, parts, materials
constexpr uint32_t kView = kScene, kCell = kScene + 0x100, kCamera = kScene + 0x200;
constexpr uint32_t kMesh = kScene + 0x400, kKinds = kScene + 0x480, kPartList = kScene + 0x4C0;
constexpr uint32_t kPartNow = kScene + 0x500, kPartLater = kScene + 0x600;  // sub-object +0x80
constexpr uint32_t kPair = kScene + 0x700;
constexpr uint32_t kMaterialNow = kScene + 0x800, kMaterialLater = kScene + 0xA00;
constexpr uint32_t kLights = kScene + 0x1000;      // 0x110 apart
// 2,000 transforms of 84 bytes take 168,000 bytes (0x29040), so they end at kScene + 0x2B040,
// short of kParams at kScene + 0x40000.
constexpr uint32_t kTransforms = kScene + 0x2000;  // 84 bytes apart
constexpr uint32_t kParams = kScene + 0x40000, kOut = kParams + 0x100;
constexpr uint32_t kDevicePointer = 0x829A45D0, kContextPointer = 0x82C42194;
constexpr uint32_t kSceneTransformCell = 0x82C44A70, kSortKey = 0x82CA8000 + 92;
constexpr uint32_t kVertexShaders = 0x829A3ED0, kPixelShaders = 0x829A40D0;

// ---- The stand-ins both sides call ------------------------------------------------------------

uint32_t g_calls = 0;
uint32_t g_next_block = kHeap;
void CountCall() {
  g_calls = g_calls + 1;
}
void CountWord(uint32_t) {
  g_calls = g_calls + 1;
}
void GuestCount() {
  vdk::guest::Enter<"BenchCount">();
  CountCall();
}
void GuestCountWord(uint32_t w) {
  vdk::guest::Enter<"BenchCountWord">();
  CountWord(w);
}
void GuestPhase(uint32_t) {
  vdk::guest::Enter<"BenchPhase">();
}
void GuestPopPhase() {
  vdk::guest::Enter<"BenchPopPhase">();
}
// Hands out blocks by moving g_next_block forward, rounded up to 16 bytes: a request of 20
// advances it by 32, and so does one of 32. Blocks are not given back, and the second argument is
// ignored.
uint32_t GuestAlloc(uint32_t size, uint32_t) {
  vdk::guest::Enter<"BenchAlloc">();
  const uint32_t block = g_next_block;
  g_next_block += (size + 15) & ~15u;
  return block;
}

template <auto Fn>
void Bind(TableOverrides& o, uint32_t address) {
  o.Install(address, vdk::guest::HostFunction<Fn>(), vdk::guest::TypedHostFunction<Fn>());
}

// ---- The scene both sides draw ----------------------------------------------------------------

struct LightPlan {
  uint16_t kind;
  uint8_t mode;
  float outer;
  float position[3];
  float colour[4];
};

// Both sides are built from one Plan, so a value added here has to be written by the HostSide and
// the GuestSide constructor alike, or SameQueue may reject the frame.
struct Plan {
  std::array<LightPlan, kLightCount> lights{};
  std::array<std::array<float, 3>, kInstances> places{};
  float centre[3] = {0.5f, -1.0f, 2.0f};
  float radius = 1.5f;
};

Plan MakePlan() {
  Plan p;
  // The fixed seed repeats the scene from run to run. Positions, colours and places draw from this
  // one generator in turn, so an extra draw shifts the values after it.
  std::mt19937 random(2000);
  std::uniform_real_distribution<float> place(-30.0f, 30.0f), colour(0.0f, 0.5f);
  constexpr uint16_t kLightKinds[kLightCount] = {1, 2, 2, 3, 7, 2, 4, 1};
  for (int i = 0; i < kLightCount; ++i) {
    LightPlan& l = p.lights[static_cast<size_t>(i)];
    l.kind = kLightKinds[i];
    l.mode = static_cast<uint8_t>(i % 3);
    l.outer = 10.0f + 2.0f * static_cast<float>(i);
    for (float& c : l.position)
      c = place(random);
    for (float& c : l.colour)
      c = colour(random);
  }
  for (auto& t : p.places)
    for (float& c : t)
      c = place(random);
  return p;
}

// As 7 and 16 share no factor, 16 instances in a row get 16 different keys from -8 to 7: instances
// 0 to 3 get -8, -1, 6 and -3.
int32_t SortKeyOf(int instance) {
  return (instance * 7) % kSortKeys - kSortKeys / 2;
}

// ---- The host side: the same records in host order and the same steps -------------------------

struct HostMaterial {
  uint32_t render_flags;
  uint16_t option_flags;
  uint32_t stage0_texture;
};
struct HostPair {
  uint32_t vertex_shader, pixel_shader;
};
struct HostSubObject {
  uint32_t value;
};
struct HostPart {
  HostMaterial* material;
  HostSubObject* sub_object;
  HostPair* pair;
};
struct HostMesh {
  uint16_t kinds[2];
  HostPart* parts[2];
  uint32_t align_mode;
  int16_t limit, count;
  float radius, centre[3];
  uint32_t list_flags;
};
// The draw item with every field of the guest's, in its order (the transform and state flags
// serve draw lists 1 and 2, which this frame leaves empty).
struct HostItem {
  uint32_t kind, node, draw_context;
  HostPart* object;
  const HostMesh* mesh;
  // Points into the matrix chain, as lights points into the light-list chain. Both hold good only
  // until Reset rewinds the chains and their slots are handed out again.
  const float* matrix;
  HostTransform transform;
  HostLightList* lights;
  uint32_t object_params[9];
  uint32_t vertex_colours;
  uint32_t state_flags;
  int32_t node_material_frame;
  uint32_t node_material;
  HostItem* next;
  int32_t sort_key;
  uint32_t sub_object_value;
  uint32_t reserved;
  uint8_t pass;
};
struct HostMatrix {
  float m[16];
};

// A block chain: blocks kept for the run, a reset rewinds to the first.
template <typename T, size_t N>
struct HostChain {
  std::vector<std::array<T, N>*> blocks;
  size_t block = 0, used = 0;
  HostChain() { blocks.push_back(new std::array<T, N>()); }
  ~HostChain() {
    for (auto* b : blocks)
      delete b;
  }
  // Returns the current slot without claiming it: the caller raises used once the slot is to be
  // kept, and until then Take gives the same slot again. With N = 1024, 2,000 items fill block 0
  // and 976 slots of block 1. A later frame finds the second block already there and allocates
  // nothing. Reused slots keep their old contents.
  T* Take() {
    if (used == N) {
      if (block + 1 == blocks.size()) blocks.push_back(new std::array<T, N>());
      ++block;
      used = 0;
    }
    return &(*blocks[block])[used];
  }
  void Rewind() { block = used = 0; }
};

struct HostContext {
  uint32_t view, render_mask, draw_flags, render_flags;
  const HostMesh* mesh;
  const HostTransform* object_transform;
  const HostTransform* view_transform;
  uint32_t camera;
  HostMaterial* material;
  uint32_t current_stage, sprite_view, second_colours;
  HostPart* mesh_part;
  uint32_t object_params, object_params_flag, last_object_params;
  HostInstance instance;
  float render_alpha;
  HostTransform draw_transform;
  HostTransform* current_transform;
};

// The parts, the mesh and the light stack hold addresses of sibling members, so a HostSide has to
// stay where it was built; a copy would still point into the first object.
struct HostSide {
  HostContext c{};
  std::array<HostLight, kLightCount> lights{};
  HostLightStack stack;
  // Under the mask 0x408 the first material keeps flag 0x8 and is drawn at once. The second ends
  // with 0, and as render_alpha 0.5 is below opaque_alpha 0.99 its part is deferred.
  HostMaterial now{0x8, 0, 0}, later{0, 0, 0};
  // Neither value matches vertex_shaders or pixel_shader_55, so DefaultPair is false and both
  // parts take the shaded path.
  HostPair pair{0xA5, 0xB5};
  HostSubObject sub_now{0x77}, sub_later{0x77};
  HostPart part_now{&now, &sub_now, &pair}, part_later{&later, &sub_later, &pair};
  HostMesh mesh{};
  std::vector<HostTransform> transforms;
  uint32_t vertex_shaders[2] = {0xA0, 0xA1}, pixel_shader_55 = 0xB7;
  float opaque_alpha = 0.99f, threshold = 0.5f;
  // The scene walk's words the queueing snapshots.
  int32_t sort_key = 0;
  uint8_t pass_select = 0;
  uint32_t node_tag = 0, draw_context = 0, vertex_colours = 0, node_material = 0;
  int32_t node_material_frame = 0;
  std::array<uint32_t, 128> state_cache{};
  std::array<uint32_t, 256> device_states{};
  HostChain<HostItem, 1024> items;
  HostItem* head = nullptr;
  HostChain<HostMatrix, 256> matrices;
  HostMatrix* matrix = nullptr;
  HostChain<HostLightList, 256> light_lists;
  HostLightList* light_list = nullptr;
  // True once a queued item refers to light_list. While it is false, the next OpenLightList may
  // overwrite that slot.
  bool committed = false;
  // The stand-ins, called through pointers as the guest calls through its function table.
  void (*update_animation)(uint32_t) = &CountWord;
  void (*draw_params)() = &CountCall;
  void (*disable_params)() = &CountCall;
  void (*reset_batch)() = &CountCall;

  explicit HostSide(const Plan& p) {
    for (int i = 0; i < kLightCount; ++i) {
      const LightPlan& l = p.lights[static_cast<size_t>(i)];
      HostLight& h = lights[static_cast<size_t>(i)];
      h.enabled = 1;
      h.subtree_mark = 1;
      h.channel_mode = l.mode;
      h.kind = l.kind;
      h.outer_range = l.outer;
      h.transform.kind = 2;
      for (int k = 0; k < 3; ++k)
        h.transform.m[12 + k] = l.position[k];
      for (int k = 0; k < 4; ++k)
        h.colour[k] = l.colour[k];
      stack.slots[static_cast<size_t>(stack.depth)] = &h;
      stack.reach[static_cast<size_t>(stack.depth++)] = 1;
    }
    // Filled by position, so the order must follow HostMesh. An align_mode of 0 skips the save and
    // restore in Submit, the limit of 100 passes its 5000 test, and list_flags 0 passes the 0x30
    // test in DrawPart.
    mesh = {{1, 1},
            {&part_now, &part_later},
            0,
            100,
            2,
            p.radius,
            {p.centre[0], p.centre[1], p.centre[2]},
            0};
    transforms.resize(kInstances);
    for (int i = 0; i < kInstances; ++i) {
      HostTransform& t = transforms[static_cast<size_t>(i)];
      t = {};
      t.kind = 2;
      t.m[0] = t.m[5] = t.m[10] = t.m[15] = 1.0f;
      for (size_t k = 0; k < 3; ++k)
        t.m[12 + k] = p.places[static_cast<size_t>(i)][k];
    }
    c.render_alpha = 0.5f;
    // Has to run before the first frame: it gives light_list its first slot, and OpenLightList
    // relies on that pointer being set.
    Reset();
  }

  // Deferred items point to this copy, not to the transform it came from, so the slot is claimed
  // at once and kept until Reset. An instance pushes one matrix for both its parts; 2,000 pushes
  // take eight blocks of 256.
  void PushMatrix(const float* m) {
    matrix = matrices.Take();
    for (int k = 0; k < 16; ++k)
      matrix->m[k] = m[k];
    ++matrices.used;
  }
  void OpenLightList() {
    // A committed list belongs to queued items, so a new slot is taken; an uncommitted one is
    // reused. The previous_ values come from whatever the chosen slot held, which after a rewind
    // can be data from an earlier frame.
    if (committed) light_list = light_lists.Take();
    HostLightList& l = *light_list;
    l.previous_count = l.count;
    l.previous_ambient = l.ambient;
    l.count = 0;
    l.ambient = 0;
    committed = false;
    l.alpha = (c.render_mask & 0x8u) != 0 ? 1.0f : c.render_alpha;
    l.draw_flags = c.render_mask;
  }
  // Claims the slot at most once per list, so further parts queued for the same instance share it
  // and use up no slot.
  void Commit() {
    if (committed) return;
    ++light_lists.used;
    committed = true;
  }
  // The list is opened first because the selection writes into the slot that OpenLightList
  // chooses. Submit must already have set object_transform and render_mask, which these steps
  // read.
  void SelectLights() {
    c.draw_flags = 0;
    OpenLightList();
    tavo::bench::host_lights::SelectLights(stack, stack.depth, mesh.centre, mesh.radius,
                                           *c.object_transform, c.instance, *light_list);
  }

  void Queue(HostPart* part) {
    HostItem& item = *items.Take();
    item.sub_object_value = part->sub_object != nullptr ? part->sub_object->value : 0;
    item.object = part;
    item.node = node_tag;
    item.draw_context = draw_context;
    item.mesh = c.mesh;
    item.kind = 1;
    item.vertex_colours = vertex_colours;
    item.matrix = matrix->m;
    // Without this the next OpenLightList would take the same slot and overwrite the lights this
    // item refers to.
    Commit();
    item.lights = light_list;
    if (c.object_params != 0) {
      for (uint32_t& w : item.object_params)
        w = 0;
    } else {
      // Read back as a float by Pass: -1.0 is below the threshold of 0.5, so the replay turns the
      // object parameters off. The other eight words keep what the slot held.
      item.object_params[5] = 0xBF800000u;  // -1.0f
    }
    item.node_material = node_material;
    item.node_material_frame = node_material_frame;
    item.sort_key = sort_key;
    item.pass = pass_select != 0 ? 1 : 0;
    ++items.used;
    // Only a strictly smaller key goes in front of the head, and the walk below passes equal keys,
    // so items with one key keep their submission order. Keys -8, -1, 6, -3 queue as -8, -3, -1,
    // 6. The walk is linear in the items ahead of the insertion point.
    if (head == nullptr || head->sort_key > item.sort_key) {
      item.next = head;
      head = &item;
      return;
    }
    HostItem* p = head;
    while (p->next != nullptr && p->next->sort_key <= item.sort_key)
      p = p->next;
    item.next = p->next;
    p->next = &item;
  }

  bool DefaultPair(const HostPair* y) const {
    return y->vertex_shader == vertex_shaders[0] && y->pixel_shader == pixel_shader_55;
  }

  void DrawPart(HostPart* part) {
    HostMaterial* m = part->material;
    c.material = m;
    c.current_stage = 104;
    if ((m->option_flags & 0x4) != 0) return;
    if ((mesh.list_flags & 0x30) != 0) return;
    const HostPair* y = part->pair;
    if (y == nullptr || y->pixel_shader == 0 || DefaultPair(y)) return;
    // The shaded set-up: the effective flags, the animation step, then deferral or parameters.
    c.render_flags = m->render_flags & c.render_mask;
    update_animation(0);
    const bool texture = m->stage0_texture != 0;
    (void)texture;
    // Deferral needs both conditions: at render_alpha 0.5 a part without flag 0x8 is deferred,
    // while one with it computes its parameters now. At an alpha of 0.99 or more this test defers
    // nothing.
    if ((c.render_flags & 0x8u) == 0 && c.render_alpha < opaque_alpha)
      c.draw_flags = c.draw_flags | 0x8000u;
    else
      draw_params();
    if ((c.draw_flags & 0x8000u) != 0)
      Queue(part);
    else
      c.mesh_part = part;
  }

  void Submit(int instance, uint32_t view) {
    if (mesh.limit > 5000) return;
    c.view = view;
    c.render_mask = kDrawFlags;
    c.draw_flags = 0;
    c.mesh = &mesh;
    c.object_transform = c.current_transform;
    c.view_transform = nullptr;
    c.camera = 1;
    const bool deformed = (mesh.align_mode & 0xFF) != 0;
    HostTransform saved;
    if (deformed) saved = *c.current_transform;
    PushMatrix(c.current_transform->m);
    if (c.object_params_flag != 0 && c.object_params != c.last_object_params)
      c.last_object_params = c.object_params;
    SelectLights();
    (void)instance;
    for (int16_t i = 0; i < mesh.count; ++i) {
      if (mesh.kinds[i] == 1) {
        c.sprite_view = view;
        DrawPart(mesh.parts[i]);
      }
      // Clears the 0x8000 that a deferred part leaves behind; otherwise the next part would be
      // queued too, whatever its own flags.
      c.draw_flags = 0;
    }
    if (deformed) *c.current_transform = saved;
  }

  void SetState(uint32_t index, uint32_t value) { device_states[index] = value; }

  // Walks the whole list but handles only items of the given pass, and leaves the links alone so
  // that Flush can walk it again. As pass_select stays 0 in this frame, pass 0 takes all items and
  // pass 1 none.
  void Pass(uint8_t pass) {
    c.render_flags = 0xFFFFFFFFu;
    c.object_transform = &c.draw_transform;
    state_cache[14] = (c.render_flags & 0x08000000u) == 0 ? 1 : 0;
    SetState(1, state_cache[14]);
    for (HostItem* p = head; p != nullptr;) {
      HostItem& item = *p;
      HostItem* next = item.next;
      if (item.pass == pass) {
        c.object_transform = &c.draw_transform;
        if (item.lights != light_list) {
          committed = false;
          light_list = item.lights;
        }
        c.mesh = item.mesh;
        node_tag = item.node;
        if (threshold <= std::bit_cast<float>(item.object_params[5])) {
          c.object_params = 1;
        } else {
          disable_params();
          c.object_params = 0;
        }
        light_list = item.lights;
        HostPart* part = item.object;
        if (part != nullptr) {
          c.material = part->material;
          c.second_colours = 0;
          const HostPair* y = part->pair;
          if ((part->material->option_flags & 0x4) == 0 && y != nullptr && !DefaultPair(y) &&
              y->vertex_shader != vertex_shaders[1] && part->sub_object != nullptr) {
            // The sub-object is shared by all items of the part, so the value it had at queueing
            // time is put back before each replay.
            part->sub_object->value = item.sub_object_value;
            for (int k = 0; k < 16; ++k)
              c.draw_transform.m[k] = item.matrix[k];
            c.mesh_part = part;
          }
        }
      }
      p = next;
    }
  }

  // The rewinds make the slots available again, so item, matrix and light-list pointers from the
  // frame are stale from here on. The light list is taken after its chain is rewound; the other
  // way round it would keep a slot from where the last frame stopped.
  void Reset() {
    items.Rewind();
    head = nullptr;
    matrices.Rewind();
    matrices.used = 0;
    matrix = nullptr;
    light_lists.Rewind();
    light_list = light_lists.Take();
    committed = false;
    reset_batch();
  }

  void Flush() {
    state_cache.fill(0xFFFFFFFFu);
    Pass(0);
    Pass(1);
    Reset();
  }

  void Frame(uint32_t view) {
    for (int i = 0; i < kInstances; ++i) {
      c.current_transform = &transforms[static_cast<size_t>(i)];
      sort_key = SortKeyOf(i);
      Submit(i, view);
    }
  }
};

// ---- The guest side ---------------------------------------------------------------------------

class GuestSide {
 public:
  explicit GuestSide(const Plan& p) {
    // The arena has to be committed before the first write into it, and the overrides installed
    // before the context functions are called at the end of this constructor.
    vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
    Bind<&GuestAlloc>(overrides_, tavo::engine::memory::kEngineAlloc.kAddress);
    Bind<&GuestPhase>(overrides_, tavo::engine::game::kPushPhaseForResource.kAddress);
    Bind<&GuestPhase>(overrides_, tavo::engine::game::kPushMemoryPhase.kAddress);
    Bind<&GuestPopPhase>(overrides_, tavo::engine::game::kPopMemoryPhase.kAddress);
    Bind<&GuestCountWord>(overrides_, tavo::render::geometry::kUpdateMaterialAnimation.kAddress);
    Bind<&GuestCount>(overrides_, tavo::render::geometry::kComputeMaterialDrawParams.kAddress);
    Bind<&GuestCount>(overrides_, tavo::render::parameters::kDisableObjectShaderParams.kAddress);
    Bind<&GuestCount>(overrides_, ctx::kResetImmediateBatchCount.kAddress);
    PutF(0x82005390, 0.0f);
    PutF(0x82005388, 1.0f);
    PutF(0x82005DB8, 255.0f);
    PutF(0x82009C4C, 0.99f);  // the opaque alpha
    PutF(0x82CA9004, 0.5f);   // the object-parameter threshold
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
    Put(kDevicePointer, device_);
    Put(kContextPointer, kContext);
    PutF(kContext + 0x5A6CC, 0.5f);
    for (uint32_t i = 0; i < 3; ++i)
      Put(kContext + 0x5A664 + 4 * i, kLists + 0x40000 * i);
    Put(kVertexShaders, 0xA0);
    Put(kVertexShaders + 4, 0xA1);
    Put(kPixelShaders + 4 * 55, 0xB7);
    Put(kView + 104, kCell);
    Put(kCell, kCamera);
    // The mesh: two mesh parts with their own shader pair, one opaque, one translucent.
    Put(kMesh + 16, kKinds);
    Put(kMesh + 20, kPartList);
    vdk::guest::At<vdk::be_u16>(kMesh + 36) = 100;
    vdk::guest::At<vdk::be_u16>(kMesh + 38) = 2;
    PutF(kMesh + 44, p.radius);
    for (uint32_t c = 0; c < 3; ++c)
      PutF(kMesh + 48 + 4 * c, p.centre[c]);
    vdk::guest::At<vdk::be_u16>(kKinds) = 1;
    vdk::guest::At<vdk::be_u16>(kKinds + 2) = 1;
    Put(kPartList, kPartNow);
    Put(kPartList + 4, kPartLater);
    Put(kPair, 0xA5);
    Put(kPair + 4, 0xB5);
    Put(kMaterialNow, 0x8);
    for (uint32_t part : {kPartNow, kPartLater}) {
      Put(part, part == kPartNow ? kMaterialNow : kMaterialLater);
      Put(part + 44, part + 0x80);
      Put(part + 0x80 + 4, 0x77);
      Put(part + 72, kPair);
    }
    for (int i = 0; i < kInstances; ++i) {
      const uint32_t t = kTransforms + 84 * static_cast<uint32_t>(i);
      Put(t, 2);
      // The matrix starts at byte 4, and a step of 20 bytes is one row and one column, so this
      // writes elements 0, 5, 10 and 15. Byte 52 below is element 12, the start of the
      // translation.
      for (uint32_t r = 0; r < 4; ++r)
        PutF(t + 4 + 20 * r, 1.0f);
      for (uint32_t c = 0; c < 3; ++c)
        PutF(t + 52 + 4 * c, p.places[static_cast<size_t>(i)][c]);
    }
    ctx::kClearActiveLights();
    ctx::kFillLightSlotBytes(1);
    for (int i = 0; i < kLightCount; ++i) {
      const LightPlan& h = p.lights[static_cast<size_t>(i)];
      const uint32_t l = kLights + 0x110 * static_cast<uint32_t>(i);
      vdk::guest::At<vdk::be_u8>(l) = 1;
      vdk::guest::At<vdk::be_u16>(l + 8) = h.kind;
      PutF(l + 12, h.outer);
      Put(l + 48, 2);
      for (uint32_t c = 0; c < 3; ++c)
        PutF(l + 100 + 4 * c, h.position[c]);
      for (uint32_t c = 0; c < 4; ++c)
        PutF(l + 156 + 4 * c, h.colour[c]);
      vdk::guest::At<vdk::be_u8>(l + 176) = 1;
      vdk::guest::At<vdk::be_u8>(l + 179) = h.mode;
      ctx::kPushActiveLight(0, l);
    }
    ctx::kResetDrawLists();
  }
  ~GuestSide() {
    while (ok_ && g::ReleaseDevice(device_) != 0) {
    }
  }

  bool ok() const { return ok_; }

  void Frame() {
    for (int i = 0; i < kInstances; ++i) {
      Put(kSceneTransformCell, kTransforms + 84 * static_cast<uint32_t>(i));
      Put(kSortKey, static_cast<uint32_t>(SortKeyOf(i)));
      ctx::kDrawMeshInstance(kView, kMesh, kDrawFlags);
    }
  }
  void Flush() { ctx::kFlushDrawLists(); }

 private:
  TableOverrides overrides_;
  uint32_t device_ = 0;
  bool ok_ = false;
};

// The two sides' list 0 in drawing order: the same instances' light lists, item by item.
bool SameQueue(const HostSide& host, const std::vector<HostTransform>& transforms) {
  const HostItem* h = host.head;
  size_t n = 0;
  for (uint32_t p = Get(kLists + 219216); p != 0; p = Get(p + 0xA4), h = h->next, ++n) {
    if (h == nullptr || static_cast<int32_t>(Get(p + 0xA8)) != h->sort_key) return false;
    const uint32_t matrix = Get(p + 0x14);
    for (uint32_t k = 0; k < 3; ++k)
      if (tavo::bench::GetF(matrix + 48 + 4 * k) != h->matrix[12 + k]) return false;
    const uint32_t lights = Get(p + 0x6C);
    if (vdk::guest::At<vdk::be_u8>(lights) != h->lights->count ||
        Get(lights + 36) != h->lights->ambient)
      return false;
    for (uint32_t k = 0; k < h->lights->count; ++k) {
      // Turns the host pointer into an index so that it can be matched with a guest address: the
      // light at index 2 must appear as kLights + 0x220.
      const auto index = static_cast<uint32_t>(h->lights->lights[k] - &host.lights[0]);
      if (Get(lights + 4 + 4 * k) != kLights + 0x110 * index) return false;
    }
  }
  (void)transforms;
  return h == nullptr && n == static_cast<size_t>(kInstances);
}

void BM_SubmitAndFlushGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  const Plan plan = MakePlan();
  GuestSide guest(plan);
  HostSide host(plan);
  if (!guest.ok()) {
    state.SkipWithError("no graphics device");
    return;
  }
  guest.Frame();
  host.Frame(kView);
  if (!SameQueue(host, host.transforms)) {
    state.SkipWithError("the native baseline queued something else");
    return;
  }
  // Counted before the flush, as Reset empties the list.
  uint32_t lit = 0;
  for (const HostItem* h = host.head; h != nullptr; h = h->next)
    lit += h->lights->count;
  guest.Flush();
  host.Flush();
  // Each timed round submits and flushes, so the next one starts from empty lists.
  TimePair(
      state, kInstances,
      [&] {
        host.Frame(kView);
        host.Flush();
        benchmark::ClobberMemory();
      },
      [&] {
        guest.Frame();
        guest.Flush();
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  state.counters["lights_per_instance"] = static_cast<double>(lit) / kInstances;
}
BENCHMARK(BM_SubmitAndFlushGuestVsNative);

}  // namespace
