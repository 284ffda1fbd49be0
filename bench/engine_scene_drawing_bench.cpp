// DrawObjectNode over 2,000 game objects (two mesh children each, a bounding sphere, the view
// test passing) with a recording renderer double, against the same algorithm on native-endian
// host records calling the same recorder through function pointers, in the same run.
#if __has_include("engine/scene/scene_drawing_api.h")
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "engine/scene/scene_api.h"
#include "engine/scene/scene_drawing_api.h"
#include "engine/transform/transform_api.h"
#include "guest_pair_bench.h"

namespace {

namespace sc = tavo::engine::scene;
namespace xf = tavo::engine::transform;

// Guest-side layout: the records of the scene are carved from the arena, while kBase and kView are
// separate fixed addresses outside it.
constexpr uint32_t kArena = 0x60000000;
constexpr uint32_t kArenaSize = 16u << 20;
constexpr uint32_t kBase = 0x82A00000;  // the world stack's base transform
constexpr uint32_t kView = 0x82A01000;  // a view, its camera cell and camera
constexpr int kObjects = 2000;
// The category bit the drawing pass asks for. On a node whose mask is all ones it satisfies the
// second alternative in HostScene::Passes, because DrawObject leaves bit 0x2000000 clear.
constexpr uint32_t kShown = 0x1000000;

// ---- The recorder both sides call -------------------------------------------------------------

struct Recorder {
  // Sum of the mesh numbers drawn rather than a count, so a pass that draws the wrong meshes is
  // likely to differ. One pass over meshes 0 to 3999 adds 7,998,000.
  uint64_t meshes = 0;
  // Counts the void, word and byte calls only; the attached, sphere, alpha and mesh routines leave
  // it alone.
  uint32_t calls = 0;
  float alpha = 1.0f;
};
Recorder g_rec;

void RecVoid() { g_rec.calls = g_rec.calls + 1; }
void RecWord(uint32_t) { g_rec.calls = g_rec.calls + 1; }
void RecByte(uint8_t) { g_rec.calls = g_rec.calls + 1; }
// Zero means not attached, which sends DrawObject through its flag checks and makes info_flags bit
// 4 necessary for anything to be drawn.
uint32_t RecAttached(uint32_t, uint32_t, uint32_t) { return 0; }
// Any non-zero result counts as visible, so no object is culled.
uint32_t RecSphere(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float) { return 0x41; }
float RecGetAlpha() { return g_rec.alpha; }
void RecSetAlpha(float a) { g_rec.alpha = a; }
void RecMesh(uint32_t, uint32_t mesh, uint32_t) { g_rec.meshes += mesh; }

// The guest-side doubles at the renderer's, animation's and loader's addresses.
void GuestPushContext(uint32_t v) { vdk::guest::Enter<"BenchPushContext">(); RecWord(v); }
// These doubles forward to the same Rec routines the host side calls, so both sides change g_rec
// in the same way and their totals can be compared.
void GuestPopContext() { vdk::guest::Enter<"BenchPopContext">(); RecVoid(); }
uint32_t GuestAttached(uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter<"BenchAttached">();
  return RecAttached(a, b, c);
}
uint32_t GuestSphere(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, float f) {
  vdk::guest::Enter<"BenchSphere">();
  return RecSphere(a, b, c, d, e, f);
}
void GuestByte(uint8_t b) { vdk::guest::Enter<"BenchByte">(); RecByte(b); }
void GuestWord(uint32_t w) { vdk::guest::Enter<"BenchWord">(); RecWord(w); }
void GuestVoid() { vdk::guest::Enter<"BenchVoid">(); RecVoid(); }
float GuestGetAlpha() { vdk::guest::Enter<"BenchGetAlpha">(); return RecGetAlpha(); }
void GuestSetAlpha(float a) { vdk::guest::Enter<"BenchSetAlpha">(); RecSetAlpha(a); }
void GuestMesh(uint32_t v, uint32_t m, uint32_t k) { vdk::guest::Enter<"BenchMesh">(); RecMesh(v, m, k); }

// Registers Fn at a guest address in both its plain and its typed form.
template <auto Fn>
void Bind(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>(),
                                   vdk::guest::TypedHostFunction<Fn>());
}

// ---- The same algorithm on native-endian host records -------------------------------------------

struct HostTransform {
  // 1 is the identity, which Compose short-cuts as the outer transform; 2 marks the
  // translation-only locals built here; 8 is what a full composition produces.
  uint32_t kind;
  float m[16];
  float extra[4];
};
struct HostObject;
struct HostNode {
  uint32_t kind, mask, flags, lighting_mode;
  int32_t stamp, child_count;
  float opacity;
  uint32_t mesh;
  HostObject* object;
  HostNode *first_child, *next_sibling, *parent;
  HostTransform *local, *global;
  const float* sphere;  // centre and radius
};
struct HostObject {
  // Bit 0x800 is set when the object is not drawn and cleared when it is; info_flags bit 0x20
  // holds the opposite.
  uint32_t state;
  uint8_t info_flags, parent_byte, frame_counter, frame_count;
  uint32_t forced, pairs;
  void* light;
};

struct HostRenderer {
  void (*push_context)(uint32_t);
  void (*pop_context)();
  uint32_t (*attached)(uint32_t, uint32_t, uint32_t);
  uint32_t (*sphere)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float);
  void (*byte)(uint8_t);
  void (*word)(uint32_t);
  void (*none)();
  float (*get_alpha)();
  void (*set_alpha)(float);
  void (*mesh)(uint32_t, uint32_t, uint32_t);
};

using vdk::ppc::Fmadd;

// Applies b first, then a. Vectors are rows, so the translation sits in m[12..14] and only row 3
// adds a's translation: b moving x by 5 under a moving x by 3 gives m[12] = 5 * 1 + 3 = 8. An
// identity a copies b whole, kind included, which is why an object directly under the base keeps
// kind 2 while its children get kind 8.
void Compose(HostTransform& out, const HostTransform& a_t, const HostTransform& b_t) {
  if (a_t.kind == 1) {
    out = b_t;
    return;
  }
  const float* a = a_t.m;
  const float* b = b_t.m;
  float r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      const float s = Fmadd(b[4 * i + 2], a[8 + j], Fmadd(b[4 * i + 1], a[4 + j], b[4 * i] * a[j]));
      r[4 * i + j] = i == 3 ? s + a[12 + j] : s;
    }
    r[4 * i + 3] = i == 3 ? 1.0f : 0.0f;
  }
  std::memcpy(out.m, r, sizeof r);
  out.kind = 8;
  std::memcpy(out.extra, b_t.extra, sizeof out.extra);
}

struct HostScene {
  HostRenderer r;
  // The world stack holds pointers to the nodes' own globals, which persist between passes; the
  // view stack holds matrices by value, because they are composed again on each visit.
  const HostTransform* world[50];
  uint32_t world_depth = 0;
  HostTransform view[50];
  uint32_t view_depth = 0;
  int32_t stamp = 1;
  float fade = 1.0f;
  uint8_t variant_mode = 0, first = 255, second = 255;
  float weight = 0.0f;

  // Pushes the node on both stacks, or on neither when it returns false, so a caller must call
  // Unplace only after true. Both stacks need their base entry first, since the parent is read at
  // depth - 1.
  bool Place(HostNode& n) {
    if (world_depth >= 50) return false;
    // A stamp of -1 exempts a node from recomputation. The host stamp stays 1 and nodes start at
    // 0, so globals are composed in the first pass and found current afterwards.
    if (n.stamp != stamp && n.stamp != -1) {
      Compose(*n.global, *world[world_depth - 1], *n.local);
      n.stamp = stamp;
    }
    world[world_depth++] = n.global;
    if (view_depth == 0 || view_depth >= 50) {
      // The world entry was already pushed, so it has to come off again before failure is
      // reported.
      --world_depth;
      return false;
    }
    Compose(view[view_depth], view[view_depth - 1], *n.local);
    ++view_depth;
    return true;
  }
  void Unplace() {
    --world_depth;
    --view_depth;
  }
  // Bit 0x2000000 chooses which of the two other bits must be set: 0x1000000 and 0x2800000 pass,
  // 0x3000000 does not.
  static bool Passes(uint32_t m) {
    const bool c = (m & 0x2000000) != 0;
    return ((m & 0x800000) && c) || ((m & 0x1000000) && !c);
  }
  // The subtree current on the world stack alone (a recursion over a two-level tree).
  void Update(HostNode& n) {
    // Returning before the push keeps the depth balanced; the subtree below is then left as it
    // was.
    if (world_depth >= 50) return;
    if (n.stamp != stamp && n.stamp != -1) {
      Compose(*n.global, *world[world_depth - 1], *n.local);
      n.stamp = stamp;
    }
    world[world_depth++] = n.global;
    for (HostNode* c = n.first_child; c; c = c->next_sibling) Update(*c);
    --world_depth;
  }
  static float MaxScale(const HostTransform& t) {  // the kinds the scene holds: 1.0
    // DrawObject passes the object's global, which is of kind 2 here, so the result is 1 and the
    // world radius stays 2.
    return t.kind == 8 ? std::sqrt(t.m[0] * t.m[0] + t.m[1] * t.m[1] + t.m[2] * t.m[2]) : 1.0f;
  }
  static void* Light(const HostNode& n) { return n.object ? n.object->light : nullptr; }
  void Visual(HostNode& n, uint32_t m) {
    r.word(0);
    // The alpha is shared renderer state, so it is saved here and put back after the draw, whether
    // or not a mesh was drawn.
    const float a0 = r.get_alpha();
    r.set_alpha(n.opacity * fade);
    // Bit 8 in the mask draws the node even when it is almost transparent. That bit survives
    // DrawObject's masking here, so the opacity test never decides.
    if ((m & 8) || !(n.opacity < 0.01f)) {
      if (n.kind & 0x480) r.mesh(0, n.mesh, m);
    }
    r.set_alpha(a0);
  }
  // Flag 0x20 cuts off the whole subtree, while flag 2 hides only this node and its children are
  // still visited. The children receive the narrowed mask m, so a category bit missing from a
  // parent cannot come back further down. Children of kind 2 are skipped.
  void Lit(HostNode& n, uint32_t mask) {
    if (n.flags & 0x20) return;
    const bool placed = Place(n);
    benchmark::DoNotOptimize(Light(n));  // no node here carries a light
    const uint32_t m = n.mask & mask;
    if (placed && Passes(m) && !(n.flags & 2)) Visual(n, m);
    for (HostNode* c = n.first_child; c; c = c->next_sibling)
      if (c->kind != 2) Lit(*c, m);
    if (placed) Unplace();
  }
  void DrawObject(HostNode& n, uint32_t mask, uint32_t cull) {
    const bool attached = r.attached(0, 0, mask) != 0;
    r.push_context(0);
    // Runs before any early return, so the globals of the subtree are current even for an object
    // that is not drawn.
    Update(n);
    r.pop_context();
    HostObject& o = *n.object;
    uint32_t state = o.state;
    if (!attached) {
      if (n.flags & 0x20) return;
      if (!(o.info_flags & 4)) return;
      // These exits come before Place, so there is nothing to take off the stacks.
      if ((n.flags & 2) || n.lighting_mode == 4) {
        o.state = state | 0x800;
        o.info_flags &= ~0x20;
        return;
      }
    }
    const bool placed = Place(n);
    const bool forced = o.forced != 0;
    for (uint32_t i = 0; i < o.pairs && i < 4; ++i) r.word(i);  // no material pairs here
    // Stays 127 when no sphere test runs; being non-zero, it counts as visible.
    uint32_t result = 127;
    if (cull != 127 && n.sphere) result = r.sphere(0, 0, 0, 0, cull, n.sphere[3]);
    // Bits in 0x03980804, the complement of the constant, need both the caller's mask and the
    // node's; the others depend on the node alone. With kShown and a full node mask the result is
    // 0xFD67F7FB.
    mask = n.mask & (mask | 0xFC67F7FB);
    // forced overrides only the sphere result, not the mask or flag 2.
    const bool drawn = Passes(mask) && !(n.flags & 2) && (result != 0 || forced);
    if (drawn) {
      state &= ~0x800u;
      o.info_flags |= 0x20;
    } else {
      state |= 0x800;
      o.info_flags &= ~0x20;
    }
    o.state = state;
    // The state above is recorded even when Place failed; only the drawing needs a place on the
    // stacks.
    if (drawn && placed && n.child_count > 0) {
      variant_mode = 0, first = 255, second = 255, weight = 0.0f;  // no light component
      // Wraps at frame_count, so a count of 3 gives 1, 2, 0. The count is 0 in this scene, so the
      // byte simply runs on to 255 and wraps to 0.
      if (++o.frame_counter == o.frame_count) o.frame_counter = 0;
      benchmark::DoNotOptimize(Light(n));  // the object carries no light
      r.byte(1);
      float c[3];  // the sphere's centre in the world (the light loop finds no light)
      const HostTransform& g = *n.global;
      for (int j = 0; j < 3; ++j)
        c[j] = Fmadd(n.sphere[2], g.m[8 + j], Fmadd(n.sphere[1], g.m[4 + j], n.sphere[0] * g.m[j])) +
               g.m[12 + j];
      const float radius = MaxScale(g) * n.sphere[3];
      benchmark::DoNotOptimize(c);
      benchmark::DoNotOptimize(radius);
      r.push_context(0);
      r.word(0);
      r.pop_context();
      r.byte(1);
      r.push_context(0);
      for (HostNode* ch = n.first_child; ch; ch = ch->next_sibling)
        if (ch->kind != 2) Lit(*ch, mask);
      r.pop_context();
      r.byte(0);
      variant_mode = 0, first = 255, second = 255, weight = 0.0f;
      r.none();
    }
    if (placed) Unplace();
  }
};

// ---- The two scenes ---------------------------------------------------------------------------

class DrawingBench {
 public:
  DrawingBench() {
    vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
    std::memset(vdk::guest::Base() + kArena, 0, 1u << 20);
    host_.r = {RecWord, RecVoid, RecAttached, RecSphere, RecByte,
               RecWord, RecVoid, RecGetAlpha, RecSetAlpha, RecMesh};
    uint32_t next = kArena;
    // Bump allocator that rounds sizes up to 16 bytes (100 takes 112, 436 takes 448) and zeroes
    // the block. An object with its two children takes 1,584 bytes, so 2,000 of them need
    // 3,168,000 bytes of the 16 MiB.
    auto take = [&next](uint32_t size) {
      const uint32_t at = next;
      next += (size + 15u) & ~15u;
      std::memset(vdk::guest::Base() + at, 0, size);
      return at;
    };
    // Sized once before the loop, because nodes keep pointers into these vectors and a later
    // reallocation would leave them dangling. Each object has three nodes, and each node a global
    // and a local transform.
    host_nodes_.resize(3 * kObjects);
    host_objects_.resize(kObjects);
    host_transforms_.resize(6 * kObjects);
    const float sphere[4] = {0, 0, 0, 2};
    for (int i = 0; i < kObjects; ++i) {
      const sc::NodePtr node(take(128));
      const uint32_t object = take(44), info = take(100), core = take(436), ball = take(16);
      vdk::guest::At<vdk::be_u32>(object) = core;
      vdk::guest::At<vdk::be_u32>(object + 4) = info;
      vdk::guest::At<vdk::be_u8>(info + 41) = 4;
      vdk::guest::At<vdk::be_f32>(ball + 12) = 2.0f;
      // The two take calls may run in either order; the blocks have equal size, so it does not
      // matter which becomes the global.
      Init(node, 2, object, take(96), take(96), i);
      node->visual_volume = ball;
      objects_.push_back(node);
      HostNode& h = HostInit(3 * i, 2, i);
      h.object = &host_objects_[static_cast<size_t>(i)];
      h.object->info_flags = 4;
      h.sphere = sphere_;
      // Host child k is node 3 * i + 1 + k. The first is hung on the parent and the second on the
      // first one's next_sibling, the same order as the guest links. The mesh number 2 * i + k is
      // given to both sides.
      for (int k = 0; k < 2; ++k) {
        const sc::NodePtr child(take(128));
        Init(child, 0x80, static_cast<uint32_t>(i * 2 + k), take(96), take(96), i);
        sc::kLinkNodeAsLastChild(node, child);
        HostNode& hc = HostInit(3 * i + 1 + k, 0x80, i);
        hc.mesh = static_cast<uint32_t>(i * 2 + k);
        hc.parent = &h;
        (k == 0 ? h.first_child : host_nodes_[static_cast<size_t>(3 * i + 1)].next_sibling) = &hc;
        h.child_count = k + 1;
      }
    }
    std::memcpy(sphere_, sphere, sizeof sphere);
    // The view: camera cell at +104, camera's transform at +4 (identity).
    vdk::guest::At<vdk::be_u32>(kView + 104) = kView + 0x200;
    vdk::guest::At<vdk::be_u32>(kView + 0x200) = kView + 0x300;
    xf::SetTransformIdentity(xf::TransformPtr(kView + 0x304));
    sc::kTransformStack[0] = xf::TransformPtr(kBase);
    *sc::kGlobalUpdateStamp = 1;
  }
  ~DrawingBench() { vdk::memory::GuestMemory::Active()->Decommit(kArena, kArenaSize); }
  // Not copyable: host nodes point into this object, at sphere_ for example, and the destructor
  // gives back the arena.
  DrawingBench(const DrawingBench&) = delete;
  DrawingBench& operator=(const DrawingBench&) = delete;

  // Both stacks are reset before each pass, as Host does for its own.
  void Guest() {
    sc::kResetTransformStack();
    sc::kResetViewTransformStack(kView);
    for (const sc::NodePtr node : objects_) sc::kDrawObjectNode(kView, node, kShown, 0);
  }
  void Host() {
    // Seeds both stacks with the identity at depth 1; with an empty view stack Place would refuse
    // every node.
    host_.world_depth = 0;
    host_.world[host_.world_depth++] = &host_base_;
    host_.view[0] = host_base_;
    host_.view_depth = 1;
    for (int i = 0; i < kObjects; ++i)
      host_.DrawObject(host_nodes_[static_cast<size_t>(3 * i)], kShown, 0);
  }

 private:
  static void Init(sc::NodePtr node, uint32_t kind, uint32_t owner, uint32_t global,
                   uint32_t local, int i) {
    node->owner_kind = kind;
    node->owner = owner;
    node->category_mask = 0xFFFFFFFFu;
    node->opacity = 1.0f;
    node->global = xf::TransformPtr(global);
    node->local = xf::TransformPtr(local);
    xf::SetTransformIdentity(node->global);
    const xf::TransformPtr l(local);
    xf::SetTransformIdentity(l);
    l->kind = 2;
    l->matrix.m[12] = static_cast<float>(i);
  }
  // Node index owns transforms 2 * index and 2 * index + 1, so node 4 has 8 and 9. The local must
  // be copied from the base before its kind and x translation are set, or the copy would erase
  // them.
  HostNode& HostInit(int index, uint32_t kind, int i) {
    HostNode& h = host_nodes_[static_cast<size_t>(index)];
    h.kind = kind;
    h.mask = 0xFFFFFFFFu;
    h.opacity = 1.0f;
    h.global = &host_transforms_[static_cast<size_t>(2 * index)];
    h.local = &host_transforms_[static_cast<size_t>(2 * index + 1)];
    *h.global = host_base_;
    *h.local = host_base_;
    h.local->kind = 2;
    h.local->m[12] = static_cast<float>(i);
    return h;
  }

  std::vector<sc::NodePtr> objects_;
  std::vector<HostNode> host_nodes_;
  std::vector<HostObject> host_objects_;
  std::vector<HostTransform> host_transforms_;
  HostTransform host_base_{1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}};
  float sphere_[4] = {0, 0, 0, 2};
  HostScene host_;
};

struct Environment {
  Environment() {
    *vdk::GuestPtr<vdk::be_f32>(0x82005388) = 1.0f;
    *vdk::GuestPtr<vdk::be_f32>(0x82005390) = 0.0f;
    *vdk::GuestPtr<vdk::be_f32>(0x82005DCC) = 0.01f;
    *vdk::GuestPtr<vdk::be_f32>(0x820092EC) = 1.0f;
    *vdk::GuestPtr<vdk::be_f32>(0x8283DDA0) = 1.0f;  // the distance fade
    // The guest member is initialized before this body runs, so its memory is there for the
    // constants and the table.
    uint8_t* base = guest.base();
    Bind<&GuestAttached>(base, 0x822FAC68);
    Bind<&GuestPushContext>(base, 0x8220F318);
    Bind<&GuestPopContext>(base, 0x8220F338);
    Bind<&GuestSphere>(base, 0x822A0038);
    Bind<&GuestByte>(base, 0x821E0178);   // the active lights' object byte
    Bind<&GuestByte>(base, 0x821E0000);   // the light slots filled
    Bind<&GuestWord>(base, 0x8211B1F8);   // pose begin
    Bind<&GuestVoid>(base, 0x82118668);   // pose end
    Bind<&GuestByte>(base, 0x821DA578);   // the draw-owner class
    Bind<&GuestWord>(base, 0x821E1978);   // the empty node hook
    Bind<&GuestGetAlpha>(base, 0x821ECA50);
    Bind<&GuestSetAlpha>(base, 0x821EC988);
    Bind<&GuestMesh>(base, 0x821DDAB8);
  }
  ~Environment() { vdk::guest::Registry::Global().Install(guest.base()); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  tavo::bench::GuestBenchEnvironment guest;
};

void BM_DrawObjectNode(benchmark::State& state) {
  // Must be declared before bench: destruction runs in reverse, so the arena is given back while
  // the guest environment still exists.
  Environment environment;
  DrawingBench bench;
  // The meshes each side's last pass handed the recorder, and its other calls.
  Recorder host_pass, guest_pass;
  // g_rec is never reset, so a pass is measured as the difference across its body; unsigned
  // subtraction stays right even if calls wraps.
  const auto pass = [](Recorder& out, auto&& body) {
    const Recorder before = g_rec;
    body();
    out.meshes = g_rec.meshes - before.meshes;
    out.calls = g_rec.calls - before.calls;
  };
  tavo::bench::TimeComparedPair(
      state, kObjects, [&] { pass(host_pass, [&] { bench.Host(); }); },
      [&] { pass(guest_pass, [&] { bench.Guest(); }); },
      [&] {
        // The non-zero test keeps two sides that both drew nothing from passing as equal. A host
        // pass makes 13 counted calls per object, 26,000 in total.
        return host_pass.meshes != 0 && host_pass.meshes == guest_pass.meshes &&
               host_pass.calls == guest_pass.calls;
      },
      "host_ns", "guest_ns");
  benchmark::DoNotOptimize(g_rec.meshes);
}
BENCHMARK(BM_DrawObjectNode);

}  // namespace
#endif
