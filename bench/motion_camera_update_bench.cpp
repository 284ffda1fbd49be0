// The moving-object update of 200 objects with the sub-stepped collision move (behaviour bits
// 0x20 and 0x1: a requested move each frame) against a fixed contact query that reports the same
// floor contact on every call, against the same algorithm on native-endian host structs: the
// integration pass (the requested move turned by the body and scaled by the step, re-centred on
// the whole part of the previous position, the velocity from the displacement and its clamp),
// the sub-stepped move with the collision steps and the contact classification it runs on that
// contact (the horizontal sweep, the step-up sweep down to the ground probe, the ground choice,
// the placement on the ground), and the write-back (the node's transform, the status, the commit
// and the end-of-frame clearing). The native side takes the branches those objects take on that
// contact (one sub-step, a kind-2 transform without turn, no support, no material flags, the
// ground contact not an edge), so the searches that find nothing there (creases, repeated walls,
// edges) are not run on it. The two are checked to leave every object at the same place with the
// same velocity, state and status before timing and after it.
// Counters: ns per object of each side and their ratio (guest / native).
#if __has_include("motion/camera/moves/moves_api.h")
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/object_contacts_api.h"
#include "guest_pair_bench.h"
#include "motion/camera/update/update_api.h"

namespace {

namespace camera = tavo::motion::camera;
using tavo::bench::Get;
using tavo::bench::GetF;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TableOverrides;
using tavo::bench::TimePair;

constexpr uint32_t kObjects = 200;
constexpr uint32_t kBase = 0x82400000;
constexpr uint32_t kStride = 0x800;  // one object's records
constexpr uint32_t kRecordAt = 0x000, kStatusAt = 0x330, kNodeAt = 0x4A0, kGlobalAt = 0x520;
constexpr uint32_t kLocalAt = 0x580, kObjectAt = 0x5E0, kDescriptorAt = 0x610;
constexpr uint32_t kRoot = kBase + kObjects * kStride;
constexpr uint32_t kRootGlobal = kRoot + 0x80;
constexpr uint32_t kBuffer = kBase + 0x70000;
constexpr uint32_t kSurface = kBase + 0x72000;
constexpr uint32_t kRegion = 0x80000;
constexpr uint32_t kSummary = 0x82C3BB60;
constexpr float kDt = 1.0f / 30.0f;
constexpr float kMove[3] = {1.5f, 0.75f, 0.0f};  // the requested move, in body axes, per second

uint32_t Object(uint32_t i) { return kBase + i * kStride; }

// ---- The fixed contact: one floor contact under the body, the same bytes on every call.
struct FixedContact {
  float fraction = 0.5f;
  float normal[3] = {0, 0, 1};
  float point[3] = {0, 0, 0};
  float direction[3] = {0, 0, -1};
  float base[3] = {0, 0, 0};
  float distance = 0.5f;
};
constexpr FixedContact kContact;

void PutVec(uint32_t at, const float* v) {
  for (uint32_t k = 0; k < 3; ++k) PutF(at + 4 * k, v[k]);
}
int32_t BenchQuery(uint32_t contacts, uint32_t, uint32_t, uint32_t) {
  PutF(contacts + 0, kContact.fraction);
  PutVec(contacts + 4, kContact.normal);
  PutVec(contacts + 16, kContact.point);
  Put(contacts + 28, kSurface);
  Put(contacts + 32, kSurface);
  Put(contacts + 36, 0);
  Put(contacts + 40, 1);
  Put(contacts + 44, 0x00030000);  // kind 3, code 0
  PutVec(contacts + 48, kContact.base);
  PutVec(contacts + 60, kContact.direction);
  PutVec(contacts + 72, kContact.base);
  PutF(contacts + 84, kContact.distance);
  return 1;
}

void PutTransform(uint32_t t, float x, float y, float z) {
  Put(t, 2);
  for (uint32_t k = 0; k < 16; ++k) PutF(t + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
  PutF(t + 52, x);
  PutF(t + 56, y);
  PutF(t + 60, z);
  for (uint32_t k = 0; k < 4; ++k) PutF(t + 68 + 4 * k, 1.0f);
}

float StartX(uint32_t i) { return 3.0f * static_cast<float>(i % 20) + 0.25f; }
float StartY(uint32_t i) { return 3.0f * static_cast<float>(i / 20) - 0.5f; }

// ---- The guest side: the records in guest memory, the update through its entry.
void PlantGuest() {
  std::memset(vdk::guest::HostOf(kBase), 0, kRegion);
  Put(kSurface + 4, 0xFFFFFFFF);
  Put(kRoot + 0x24, kRootGlobal);
  PutTransform(kRootGlobal, 0, 0, 0);
  Put(0x82837EF8, kBuffer);
  Put(0x828748B4, 75);
  for (uint32_t i = 0; i < kObjects; ++i) {
    const uint32_t o = Object(i), r = o + kRecordAt, node = o + kNodeAt;
    Put(r + 8, 0x21);
    Put(r + 12, 0x4 | 0x4000);
    PutF(r + 20, 1.0f);   // slope factor
    PutF(r + 24, 0.7f);   // floor limit
    for (uint32_t k = 0; k < 3; ++k) PutF(r + 72 + 4 * k, 1.0f);
    Put(r + 328, o + kStatusAt);
    for (const uint32_t t : {120u, 204u, 640u, 724u}) PutTransform(r + t, StartX(i), StartY(i), 0.5f);
    PutTransform(o + kGlobalAt, StartX(i), StartY(i), 0.5f);
    PutTransform(o + kLocalAt, StartX(i), StartY(i), 0.5f);
    Put(node + 0x00, 2);
    Put(node + 0x04, o + kObjectAt);
    Put(node + 0x1C, kRoot);
    Put(node + 0x20, o + kLocalAt);
    Put(node + 0x24, o + kGlobalAt);
    Put(o + kObjectAt + 4, o + kDescriptorAt);
  }
}

void GuestFrame() {
  for (uint32_t i = 0; i < kObjects; ++i) {
    const uint32_t r = Object(i) + kRecordAt;
    Put(r + 8, 0x21);
    PutVec(r + 84, kMove);
    camera::kUpdateObjectMotion(r, Object(i) + kNodeAt, 0, 0, kDt);
  }
}

void PlantConstants() {
  PutF(0x82005388, 1.0f);
  PutF(0x82005390, 0.0f);
  PutF(0x8200538C, 2.0f);
  PutF(0x820056A0, 0.5f);
  PutF(0x82005DA0, 0.001f);
  PutF(0x82005DBC, -1.0f);
  PutF(0x820092CC, 3.4028235e38f);
  PutF(0x820092EC, 0.01f);
  PutF(0x820093B0, 0.1f);
  PutF(0x820093C4, 0.5f);
  PutF(0x82009450, 1.0e-4f);
  PutF(0x82009D68, 1.0f);
  PutF(0x8200FF8C, 1.0f);
  PutF(0x8200FFD0, 0.01f);
  PutF(0x82837EE8, 0.01f);
  PutF(0x82837EF0, 1.0f);
  PutF(0x82C062DC, kDt);
  vdk::guest::At<vdk::be_u8>(0x82837EFC) = 0;
}


// ---- The native side: the same algorithm on host structs of native byte order.
struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) {
  return vdk::ppc::MultiplyAddSingle(a.z, b.z, vdk::ppc::MultiplyAddSingle(a.y, b.y, a.x * b.x));
}
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
bool NearZero(V3 a, float eps) {
  return std::fabs(a.x) < eps && std::fabs(a.y) < eps && std::fabs(a.z) < eps;
}

struct HostTransform {
  uint32_t kind;
  float m[16];  // rows; row 3 is the translation and its fourth element
  float extra[4];
  V3 T() const { return {m[12], m[13], m[14]}; }
  void Place(V3 p) {
    if (kind == 1) kind = 2;
    m[12] = p.x, m[13] = p.y, m[14] = p.z, m[15] = 1.0f;
  }
  void Translate(V3 d) { Place(T() + d); }
  V3 RotateDirection(V3 v) const {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
  }
  bool Equals(const HostTransform& o, float tolerance) const {
    for (int k = 0; k < 16; ++k)
      if (std::fabs(m[k] - o.m[k]) > tolerance) return false;
    return true;
  }
};
struct HostMaterial {
  uint16_t flags;
};
struct HostSurface {
  const HostMaterial* material;  // none: nullptr
};
struct HostContact {
  float fraction;
  V3 normal, point;
  const HostSurface* a;
  const HostSurface* b;
  uint32_t owner, flags;
  uint16_t kind, code;
  V3 push, direction, base;
  float distance;
  uint32_t preset[4];
};
struct HostSnapshot {  // the first 40 bytes of a contact
  float fraction;
  V3 normal, point;
  const HostSurface* a;
  const HostSurface* b;
  uint32_t owner;
};
struct HostStatus {
  uint32_t previous, current;
  HostSnapshot first, floor;
  V3 frame_velocity, y_axis, end_position;
  float one, cleared[2];
};
struct HostRecord {
  uint32_t behaviour, state;
  float slope, limit;
  V3 velocity, scale, move, pending_offset, velocity_override, second_override;
  HostTransform previous, current, last_previous, last_current;
  HostStatus* status;
  V3 floor_normal;
  uint8_t updated;
};
struct HostNode {
  HostTransform global, local;
  const HostTransform* parent;
};
struct HostSummary {
  uint32_t flags;
  HostContact first, floor;
};

bool HasFlag(const HostSurface* s, uint16_t flag) {
  return s != nullptr && s->material != nullptr && (s->material->flags & flag) != 0;
}

struct HostWorld {
  std::vector<HostRecord> records;
  std::vector<HostStatus> statuses;
  std::vector<HostNode> nodes;
  HostTransform root{};
  HostSurface surface{nullptr};
  HostContact buffer[75]{};
  HostSummary summary{};
  V3 displacement{};
  int32_t nesting = 0;
  uint8_t active = 0;
  float tick = kDt, eps = 0.001f, tolerance = 1.0e-4f, limit_step = 0.1f, half = 0.5f;

  static HostTransform Placed(float x, float y, float z) {
    HostTransform t{};
    t.kind = 2;
    for (int k = 0; k < 16; ++k) t.m[k] = k % 5 == 0 ? 1.0f : 0.0f;
    t.m[12] = x, t.m[13] = y, t.m[14] = z;
    for (float& e : t.extra) e = 1.0f;
    return t;
  }
  void Plant() {
    records.assign(kObjects, HostRecord{});
    statuses.assign(kObjects, HostStatus{});
    nodes.assign(kObjects, HostNode{});
    root = Placed(0, 0, 0);
    for (uint32_t i = 0; i < kObjects; ++i) {
      HostRecord& r = records[i];
      r.behaviour = 0x21;
      r.state = 0x4 | 0x4000;
      r.slope = 1.0f;
      r.limit = 0.7f;
      r.scale = {1, 1, 1};
      r.status = &statuses[i];
      r.previous = r.current = r.last_previous = r.last_current =
          Placed(StartX(i), StartY(i), 0.5f);
      nodes[i] = {r.current, r.current, &root};
    }
  }

  // The query: the fixed contact.
  int32_t Query(HostContact* out) {
    *out = HostContact{kContact.fraction,
                       {kContact.normal[0], kContact.normal[1], kContact.normal[2]},
                       {kContact.point[0], kContact.point[1], kContact.point[2]},
                       &surface, &surface, 0, 1, 3, 0,
                       {kContact.base[0], kContact.base[1], kContact.base[2]},
                       {kContact.direction[0], kContact.direction[1], kContact.direction[2]},
                       {kContact.base[0], kContact.base[1], kContact.base[2]},
                       kContact.distance, {}};
    return 1;
  }
  bool IsFloorNormal(const HostRecord& r, V3 n) const { return n.z > r.limit; }
  bool IsWallNormal(const HostRecord& r, V3 n) const { return !(n.z > r.limit) && n.z > -r.limit; }

  // Classification of the records into the summary's first and floor slots.
  void Classify(HostRecord& r, int32_t count, HostContact* first, int32_t limit) {
    bool first_filled = false, floor_filled = false;
    float previous = 2.0f;
    for (int32_t i = 0; i < count && i < 75; ++i) {
      HostContact& e = first[i];
      if (e.code == 99) continue;
      if (i > limit && e.fraction != previous) break;
      previous = e.fraction;
      if (!first_filled) summary.first = e, first_filled = true;
      if (HasFlag(e.b, 0x4000) && HasFlag(e.a, 0x4000)) continue;
      const float up = vdk::ppc::MultiplyAddSingle(e.normal.x, 0.0f, e.normal.y * 0.0f) + e.normal.z;
      if (up > r.limit) {
        if (HasFlag(e.b, 0x0001)) r.state |= 0x08000000;
        if (!floor_filled) summary.floor = e, floor_filled = true;
      }
    }
    if (floor_filled) {
      summary.flags |= 0x1;
      r.floor_normal = summary.floor.normal;
    }
  }
  // The collision step on the query's records: completion of the records, the blocking choice.
  bool Collide(HostRecord& r, int32_t& count, HostContact* out, const HostTransform& from,
               const HostTransform& to) {
    count = Query(out);
    displacement = r.current.T() - r.previous.T();
    for (int32_t i = 0; i < count; ++i)  // floor contacts of flagged first elements
      if (out[i].code != 99 && IsFloorNormal(r, out[i].normal) && HasFlag(out[i].a, 0x0010))
        out[i].code = 99;
    if (count <= 0) return false;
    const V3 back = from.T() - to.T();
    bool kept = false;
    for (int32_t i = 0; i < count; ++i) {
      HostContact& e = out[i];
      if (e.code == 99) continue;
      if (e.fraction > 1.0f) {
        e.fraction = 1.0f;
        e.point = e.base + e.direction * (1.0f / Length(e.direction)) * e.distance;
      } else if (!(e.fraction < 0.0f)) {
        e.push = back * (1.0f - e.fraction);
      }
      bool keep = true;
      if (HasFlag(e.a, 0x0008) || HasFlag(e.b, 0x4000) || HasFlag(e.b, 0x8000)) keep = false;
      if (!keep) e.code = 99;
      kept = kept || keep;
    }
    return kept;
  }

  void ResolveMoveStep(HostRecord& r, float dt) {
    HostTransform probe = r.current;
    HostTransform step_up = r.previous;
    HostTransform& start = r.previous;
    const V3 d = r.current.T() - start.T();
    ++nesting;
    V3 n{0, 0, 1};
    if (r.status != nullptr) {
      const V3 f = r.status->floor.normal;
      if (f.x != 0 || f.y != 0 || f.z != 0) n = f;
    }
    const V3 p = n * Dot(n, d);
    const V3 h = d - p;
    const float h_len = Length(h);
    if (nesting == 1) {
      active = (h_len > half || (r.state & 0x02000000) != 0) ? 1 : 0;
      r.state &= ~0x02000000u;
    }
    // The sweeps.
    float depth = -r.slope * h_len;
    if (!(depth < -limit_step)) depth = -limit_step;
    probe.Place(start.T() + h);
    probe.Translate(n * depth);
    step_up.Place(start.T() + h);
    int32_t sweep_count = 0;
    if (Collide(r, sweep_count, buffer, start, step_up)) {
      for (int32_t i = 0; i < sweep_count; ++i)
        if (buffer[i].code != 99 && !IsWallNormal(r, buffer[i].normal)) buffer[i].code = 99;
      Classify(r, sweep_count, buffer, sweep_count);
    }
    float height = h_len * r.slope;
    if (!(height > limit_step)) height = limit_step;
    step_up.Place(start.T() + h);
    step_up.Translate(n * height);
    int32_t second = 0;
    HostContact* c2 = buffer + sweep_count;
    Collide(r, second, c2, step_up, probe);
    const int32_t total = sweep_count + second;
    // The ground: the first live floor contact of the downward sweep.
    HostContact* ground = nullptr;
    for (int32_t i = 0; i < second && ground == nullptr; ++i)
      if (c2[i].code != 99 && IsFloorNormal(r, c2[i].normal)) ground = &c2[i];
    if (nesting == 1) r.state &= ~0x40u;
    // Walls the move does not push into and ceilings below the ground take no part.
    for (int32_t i = 0; i < total; ++i) {
      HostContact& c = buffer[i];
      if (c.code == 99) continue;
      if (IsWallNormal(r, c.normal)) {
        const V3 w = (c.point - r.previous.T()) - r.floor_normal * c.distance;
        if (Dot(h, c.normal) > 0.0f || Dot(c.normal, w) > 0.0f) c.code = 99;
      } else if (!IsFloorNormal(r, c.normal) && ground != nullptr &&
                 half > Dot(ground->normal, c.point - ground->point)) {
        c.code = 99;
      }
    }
    int32_t last = 0;
    for (int32_t i = 0; i < total; ++i)
      if (buffer[i].code != 99 && IsFloorNormal(r, buffer[i].normal) && &buffer[i] == ground)
        last = i;
    Classify(r, second, c2, last);
    if (ground == nullptr) return;
    r.state |= 0x8000;  // a ground factor of zero
    const V3 point = probe.T() + ground->push;
    r.current.Place(point);
    start.Place(point - h);
    if (nesting == 1 && r.status != nullptr && (r.status->previous & 0x4) == 0) r.state |= 0x800000;
    r.velocity = (r.current.T() - r.previous.T()) * (1.0f / dt);
  }

  void Update(uint32_t i, float dt) {
    HostRecord& r = records[i];
    HostNode& node = nodes[i];
    HostStatus* status = r.status;
    status->current = (status->current & 0x80) << 9;
    r.state = (r.state & 0xF6FFFFFF) | 0x2000;
    r.state |= 0x800;
    summary.flags = 0;
    nesting = 0;
    active = 0;

    // The integration pass, re-centred on the previous position's whole part.
    const V3 start_position = r.previous.T();
    const HostTransform kept_previous = r.previous;
    const HostTransform kept_last_previous = r.last_previous;
    r.state &= ~0x60u;
    r.move = r.current.RotateDirection(r.move * tick);
    const V3 prev = r.previous.T();
    const V3 offset{std::trunc(prev.x), std::trunc(prev.y), std::trunc(prev.z)};
    r.current.Place(r.current.T() - offset);
    r.previous.Place(r.previous.T() - offset);
    r.move = r.move * (dt / tick);
    r.current.Translate(r.move);
    r.velocity = (r.current.T() - r.previous.T()) * (1.0f / dt);
    r.last_previous = kept_last_previous;
    r.previous = kept_previous;
    r.current.Translate(offset);
    {
      const V3 disp = r.current.T() - r.previous.T();
      const V3 u = NearZero(disp, eps) ? V3{0, 0, 0} : disp * (1.0f / Length(disp));
      r.current.Place(r.previous.T() + u * (Dot(r.velocity, u) * dt));
    }
    const bool moved = !r.current.Equals(r.previous, tolerance);
    r.state &= ~0x8000u;
    (void)start_position;

    // The sub-stepped move (one sub-step at this speed).
    if (moved) {
      ResolveMoveStep(r, dt);
      const V3 disp = r.current.T() - r.previous.T();
      r.previous.Place(r.current.T() - disp);
    }

    // The write-back.
    status->frame_velocity = (r.current.T() - r.last_current.T()) * (1.0f / dt);
    status->one = 1.0f;
    status->y_axis = {r.last_current.m[4], r.last_current.m[5], r.last_current.m[6]};
    if (!node.global.Equals(r.current, tolerance)) {
      node.global = r.current;
      node.local = node.global;
      node.local.Place(node.global.T() - node.parent->T());
      r.state |= 0x1000000;
    }
    r.last_previous = r.previous;
    r.last_current = r.current;
    r.previous = r.current;
    status->end_position = r.current.T();
    status->cleared[0] = status->cleared[1] = 0.0f;
    if (summary.flags != 0) {
      const HostContact& f = summary.first;
      status->first = {f.fraction, f.normal, f.point, f.a, f.b, f.owner};
      if ((summary.flags & 0x1) != 0) {
        status->current |= 0x1;
        const HostContact& g = summary.floor;
        status->floor = {g.fraction, g.normal, g.point, g.a, g.b, g.owner};
      }
    }
    status->previous = status->current;
    r.state &= ~0x1010u;
    r.velocity_override = r.second_override = r.move = r.pending_offset = V3{0, 0, 0};
    r.updated = 1;
    r.behaviour &= 0x5C003FFF;
    r.state &= ~0x20000u;  // the floor contact's ground factor is zero
  }
  void Frame() {
    for (uint32_t i = 0; i < kObjects; ++i) {
      records[i].behaviour = 0x21;
      records[i].move = {kMove[0], kMove[1], kMove[2]};
      Update(i, kDt);
    }
  }
  // Every object where the guest has it, with the same velocity and state.
  bool SameAsGuest() const {
    for (uint32_t i = 0; i < kObjects; ++i) {
      const uint32_t g = Object(i) + kRecordAt;
      const HostRecord& r = records[i];
      const V3 p = r.current.T();
      if (std::fabs(GetF(g + 256) - p.x) > 1e-4f || std::fabs(GetF(g + 260) - p.y) > 1e-4f ||
          std::fabs(GetF(g + 264) - p.z) > 1e-4f)
        return false;
      if (std::fabs(GetF(g + 60) - r.velocity.x) > 1e-3f ||
          std::fabs(GetF(g + 64) - r.velocity.y) > 1e-3f ||
          std::fabs(GetF(g + 68) - r.velocity.z) > 1e-3f)
        return false;
      if (Get(g + 12) != r.state) return false;
      if (Get(Object(i) + kStatusAt + 4) != r.status->current) return false;
    }
    return Get(kSummary) == summary.flags;
  }
};

void BM_MotionUpdateGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  vdk::memory::GuestMemory::Active()->Commit(kBase, kRegion);
  PlantConstants();
  TableOverrides overrides;
  overrides.Install(tavo::engine::helpers::kCollectObjectContacts.kAddress,
                    vdk::guest::HostFunction<&BenchQuery>(),
                    vdk::guest::TypedHostFunction<&BenchQuery>());
  PlantGuest();
  HostWorld host;
  host.Plant();
  for (int f = 0; f < 3; ++f) {
    GuestFrame();
    host.Frame();
  }
  if (!host.SameAsGuest()) {
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t r = Object(i) + kRecordAt;
      const HostRecord& h = host.records[i];
      std::printf("guest %g %g %g v %g %g %g state %x status %x | host %g %g %g v %g %g %g state %x status %x\n",
                  GetF(r + 256), GetF(r + 260), GetF(r + 264), GetF(r + 60), GetF(r + 64), GetF(r + 68),
                  Get(r + 12), Get(Object(i) + kStatusAt + 4), h.current.m[12], h.current.m[13], h.current.m[14],
                  h.velocity.x, h.velocity.y, h.velocity.z, h.state, h.status->current);
    }
    state.SkipWithError("the native baseline computed something else");
    return;
  }
  TimePair(
      state, kObjects,
      [&] {
        host.Frame();
        benchmark::ClobberMemory();
      },
      [&] {
        GuestFrame();
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  if (!host.SameAsGuest()) state.SkipWithError("the native baseline drifted from the guest");
}
BENCHMARK(BM_MotionUpdateGuestVsNative);

}  // namespace
#endif
