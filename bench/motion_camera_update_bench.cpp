// The moving-object update of 200 objects with the sub-stepped collision move (behaviour bits
// 0x20 and 0x1: a requested move each frame) against a fixed contact query that reports the same
// floor contact on every call, against the same steps on native-endian host structs with direct
// calls: the activity gate, the frame's working transforms, the integration pass (the requested
// move turned by the body and scaled by the step, re-centred on the whole part of the previous
// position, the velocity from the displacement and its clamp), the sub-step count and the first
// and last sub-step, one resolved step with both collision queries and every pass the guest runs
// over their contacts (the crease search's gate, the flagged-floor drop, the completion, the
// blocking choice by material, the wall-normal pass, the six-slot classification, the ground
// choice, the ground-edge and slide-off tests, the repeated-wall, ground-plane and move culls,
// the blocker and pusher search, the second classification), the placement on the ground, and
// the write-back (the status, the node's transform, the commit, the five-row contact snapshot
// and the end-of-frame clearing). Branches the guest does not take for these objects (a reset
// from the node, an edge ground, a blocker, a pusher) are not taken on either side. The two are
// checked to leave every object at the same place with the same velocity, state and status before
// timing and after it.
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

// Two hundred strides of 0x800 bytes take 0x64000, so the root node lands right behind the last
// object, with the contact buffer at 0x70000 and the shared surface at 0x72000. A larger object
// count or stride moves the root towards the buffer, and all of it has to stay below kRegion.
constexpr uint32_t kObjects = 200;
constexpr uint32_t kBase = 0x82400000;
constexpr uint32_t kStride = 0x800;  // one object's records
// Offsets inside one object's stride. The last transform planted in the record starts at byte 724
// and is 84 bytes long, so it ends at 0x328, just below the status at 0x330. The transforms at
// 0x520 and 0x580 also need 0x54 bytes each before the next block begins.
constexpr uint32_t kRecordAt = 0x000, kStatusAt = 0x330, kNodeAt = 0x4A0, kGlobalAt = 0x520;
constexpr uint32_t kLocalAt = 0x580, kObjectAt = 0x5E0, kDescriptorAt = 0x610;
constexpr uint32_t kRoot = kBase + kObjects * kStride;
constexpr uint32_t kRootGlobal = kRoot + 0x80;
constexpr uint32_t kBuffer = kBase + 0x70000;
constexpr uint32_t kSurface = kBase + 0x72000;
constexpr uint32_t kRegion = 0x80000;
constexpr uint32_t kSummary = 0x82C3BB60;
constexpr float kDt = 1.0f / 30.0f;
// At one thirtieth of a second this gives a step of (0.05, 0.025, 0), about 0.056 long. That is
// below the 0.1 minimum sweep height and depth and above the 0.001 threshold under which a
// displacement counts as zero.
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
// Writes one contact in big-endian guest layout and returns the count. The move writes push
// vectors and discard marks into the contact records, so a full rewrite on each call is what makes
// both sweeps and each frame start from the same contact. HostWorld::Query must fill the same
// fields with the same values.
int32_t BenchQuery(uint32_t contacts, uint32_t, uint32_t, uint32_t) {
  PutF(contacts + 0, kContact.fraction);
  PutVec(contacts + 4, kContact.normal);
  PutVec(contacts + 16, kContact.point);
  Put(contacts + 28, kSurface);
  Put(contacts + 32, kSurface);
  Put(contacts + 36, 0);
  Put(contacts + 40, 1);
  // Kind and code share one big-endian word, kind in the upper half. Kind 3 is neither of the edge
  // kinds 7 and 8 nor the discard mark 99, so the contact passes as a plain face.
  Put(contacts + 44, 0x00030000);  // kind 3, code 0
  PutVec(contacts + 48, kContact.base);
  PutVec(contacts + 60, kContact.direction);
  PutVec(contacts + 72, kContact.base);
  PutF(contacts + 84, kContact.distance);
  return 1;
}

// A guest transform is 84 bytes: the kind, sixteen matrix floats from byte 4, and four more floats
// from byte 68. Indices 0, 5, 10 and 15 form the diagonal, and elements 12 to 14, at bytes 52 to
// 60, are the translation.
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
  // Clearing the whole region first matters because the writes below set just the fields that must
  // differ from zero. It also leaves the status blocks empty, matching the value-initialised
  // HostStatus records.
  std::memset(vdk::guest::HostOf(kBase), 0, kRegion);
  Put(kSurface + 4, 0xFFFFFFFF);
  Put(kRoot + 0x24, kRootGlobal);
  PutTransform(kRootGlobal, 0, 0, 0);
  Put(0x82837EF8, kBuffer);
  // The same capacity as kCapacity on the native side; the two have to change together.
  Put(0x828748B4, 75);
  for (uint32_t i = 0; i < kObjects; ++i) {
    const uint32_t o = Object(i), r = o + kRecordAt, node = o + kNodeAt;
    // Behaviour 0x21 and state 0x4004 must match the values in HostWorld::Plant. State is compared
    // bit for bit later, so a difference here fails the check before timing starts.
    Put(r + 8, 0x21);
    Put(r + 12, 0x4 | 0x4000);
    PutF(r + 20, 1.0f);   // slope factor
    PutF(r + 24, 0.7f);   // floor limit
    for (uint32_t k = 0; k < 3; ++k) PutF(r + 72 + 4 * k, 1.0f);
    Put(r + 328, o + kStatusAt);
    // The four transforms of the record start out equal, so the first frame sees no earlier
    // displacement. The one at 204 is the current transform: its translation begins at 204 + 52 =
    // 256, where SameAsGuest reads the position.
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
    // The requested move has to be written each frame because the update consumes it; the native
    // update ends by zeroing its own copy. Without this line the objects would stop after one
    // frame.
    PutVec(r + 84, kMove);
    camera::kUpdateObjectMotion(r, Object(i) + kNodeAt, 0, 0, kDt);
  }
}

// Plants the numbers the update reads from fixed guest addresses. Several of them appear again on
// the native side, such as 0.001 in eps, 0.1 in limit_step and kDt in tick, so a value changed on
// one side alone can make the two results drift apart.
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
// Starts from x times x, then folds in y and z with the single-precision multiply-add of the
// guest's processor. Another order or plain additions could round differently in the last bits,
// which then feed the comparisons against limits further on.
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
  // Moves the transform without touching its rotation rows. A kind of 1 becomes 2 when a
  // translation is written, and other kinds stay as they are; ExactlyEqual compares the kind too,
  // so this promotion can by itself make two transforms differ.
  void Place(V3 p) {
    if (kind == 1) kind = 2;
    m[12] = p.x, m[13] = p.y, m[14] = p.z, m[15] = 1.0f;
  }
  void Translate(V3 d) { Place(T() + d); }
  // Treats the vector as a row multiplied by the three rotation rows and leaves the translation
  // out, as a direction needs. With the identity rows used here the requested move comes back
  // unchanged.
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
// A contact is dropped by overwriting its kind with 99, not by removing it from the array. Counts,
// indices and pointers such as the chosen ground therefore stay valid while the culls run, and
// each later pass has to test Live first.
constexpr uint16_t kDiscarded = 99, kEdgeLow = 7, kEdgeHigh = 8;
constexpr int32_t kCapacity = 75;
constexpr uint16_t kMatFloorTag = 0x1, kMatMergedFloor = 0x4, kMatPassable = 0x8, kMatDropFloor = 0x10,
                   kMatOneSided = 0x20, kMatWallCling = 0x40, kMatClassify = 0x1F88,
                   kMatMarked = 0x4000, kMatSwitched = 0x8000;
enum Slot { kFirst, kObjectSlot, kMarkedSlot, kFloorSlot, kWallSlot, kCeilingSlot, kSlots };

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
// Copies the leading part of a contact into the status. Push, direction and the kind stay behind,
// so a later frame can read the normal and point of an old contact but cannot tell whether it was
// an edge.
struct HostSnapshot {  // the first 40 bytes of a contact
  float fraction;
  V3 normal, point;
  const HostSurface* a;
  const HostSurface* b;
  uint32_t owner;
  static HostSnapshot Of(const HostContact& c) {
    return {c.fraction, c.normal, c.point, c.a, c.b, c.owner};
  }
};
struct HostStatus {
  uint32_t previous, current;
  HostSnapshot first, object, surface, floor, wall, ceiling;
  V3 frame_velocity, y_axis, end_position;
  float one, cleared[2];
};
struct HostRecord {
  uint32_t behaviour, state;
  float slope, limit;
  V3 velocity, scale, move, pending_offset, velocity_override, second_override;
  HostTransform previous, current, last_previous, last_current;
  HostStatus* status;
  const void* support;  // the carrier: none here
  V3 floor_normal, wall_normal, saved_position, barrier, edge_push;
  float ground_factor, last_ground_factor, pending_turn;
  int8_t countdown;
  uint8_t updated;
};
struct HostNode {
  HostTransform global, local;
  const HostTransform* parent;
  uint32_t type_flags;  // the object's type flags: none of them here
  uint8_t mode, target_flag, attaches_first;
};
struct HostSummary {
  uint32_t flags;
  HostContact slot[kSlots];
};
// The frame's working transforms, as the update keeps them on its stack.
struct HostFrameLocals {
  HostTransform kept_previous, kept_last_previous, start;
  V3 start_position, recentre;
};

// A missing surface or material yields zero flags, so every material test on it is false. The
// planted surface has no material, which is why its contact passes the material filters untouched.
uint16_t MaterialOf(const HostSurface* s) {
  return s != nullptr && s->material != nullptr ? s->material->flags : 0;
}
bool Has(uint16_t flags, uint16_t bits) { return (flags & bits) != 0; }
bool HasFlag(const HostSurface* s, uint16_t flag) { return Has(MaterialOf(s), flag); }
bool Live(const HostContact& c) { return c.kind != kDiscarded; }
bool IsEdge(const HostContact& c) { return c.kind == kEdgeLow || c.kind == kEdgeHigh; }
// Bit 0x4 satisfies both this test and Full, while bit 0x2 satisfies this one alone. These objects
// carry 0x4 without 0x2, so Classify leaves their stored floor and wall normals at zero.
bool Extended(const HostRecord& r) { return (r.state & 0x6) != 0; }
bool Full(const HostRecord& r) { return (r.state & 0x4) != 0; }
// Clamps a contact count into the range from zero to the limit: -1 gives 0, 12 stays 12, and 80
// against 75 gives 75. The loops over contacts rely on it to stay inside the buffer.
int32_t Bound(int32_t count, int32_t limit) { return count < 0 ? 0 : count < limit ? count : limit; }
HostTransform Identity() {
  HostTransform t{};
  t.kind = 0;
  for (int k = 0; k < 16; ++k) t.m[k] = k % 5 == 0 ? 1.0f : 0.0f;
  for (float& e : t.extra) e = 1.0f;
  return t;
}
// Compares bit-for-bit meaningful values with no tolerance, plus the kind, and ignores the four
// extra floats. Update uses it to decide whether an object moved at all and whether its node needs
// writing.
bool ExactlyEqual(const HostTransform& a, const HostTransform& b) {
  if (a.kind != b.kind) return false;
  for (int k = 0; k < 16; ++k)
    if (a.m[k] != b.m[k]) return false;
  return true;
}

// Holds the records of all objects and the scratch state of the move: the contact buffer, the
// summary, the nesting counters and the working transforms. The scratch part is shared, so objects
// must be updated one after another, and Update has to reset the summary flags, nesting and active
// before each one.
struct HostWorld {
  std::vector<HostRecord> records;
  std::vector<HostStatus> statuses;
  std::vector<HostNode> nodes;
  HostTransform root{};
  HostSurface surface{nullptr};
  HostContact buffer[kCapacity]{};
  HostSummary summary{};
  HostFrameLocals locals{};
  V3 displacement{};
  int32_t nesting = 0, host_nesting = 0, crease_counter = 0, capacity = kCapacity;
  int32_t segment_count = 0;  // touched edges the query leaves: the fixed contact touches none
  uint32_t collision_word = 0, motion_counter = 0;
  float ceiling_height = 0;
  uint8_t active = 0, stop_at_top = 0;
  float tick = kDt, eps = 0.001f, tolerance = 1.0e-4f, limit_step = 0.1f, half = 0.5f;
  float vertical_only = 0.01f, substep_factor = 1.0f, substep_scale = 1.0f, shared = 0.01f;

  static HostTransform Placed(float x, float y, float z) {
    HostTransform t = Identity();
    t.kind = 2;
    t.m[12] = x, t.m[13] = y, t.m[14] = z;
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
      // Current, previous and the two transforms of the last frame start out identical, as in
      // PlantGuest, and the node takes the same placement. The node keeps a pointer to root, which
      // therefore must not move while the world is in use.
      r.previous = r.current = r.last_previous = r.last_current =
          Placed(StartX(i), StartY(i), 0.5f);
      nodes[i] = {r.current, r.current, &root, 0, 0, 0, 0};
    }
  }

  // The three normal tests divide the range of z without gaps. With a limit of 0.7, a z above 0.7
  // is floor, from 0.7 down to just above -0.7 is wall, and -0.7 or less is ceiling. The negated
  // comparisons also decide where a NaN goes: it fails the floor and wall tests and counts as
  // ceiling.
  bool IsFloorNormal(const HostRecord& r, V3 n) const { return n.z > r.limit; }
  bool IsWallNormal(const HostRecord& r, V3 n) const { return !(n.z > r.limit) && n.z > -r.limit; }
  bool IsCeiling(const HostRecord& r, const HostContact& c) const { return !(c.normal.z > -r.limit); }
  // Gives zero for a missing contact or when behaviour bit 0x80 is clear. Behaviour 0x21 lacks
  // that bit, so the factor is zero here, which sets state bit 0x8000 on landing and keeps 0x20000
  // clear.
  float ContactFactor(const HostRecord& r, const HostContact* c) const {
    return c != nullptr && (r.behaviour & 0x80) != 0 ? r.ground_factor : 0.0f;
  }
  // A contact of a pushing object: no contact here has an owner.
  bool IsPushing(const HostContact& c) const {
    if ((c.flags & 0x2) == 0 || c.owner == 0) return false;
    return false;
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
    // The assignment above replaces the whole first element, including a kind of 99 and a push
    // left by an earlier step, so no mark survives into the next sweep.
    return 1;
  }

  // The crease search's gate: a single floor edge, the marked-surface drop, a plain floor among
  // the contacts (which ends the search), then the touched edges.
  void FilterBody(const HostRecord& r, int32_t count, HostContact* first) {
    // The counter rises on each call and falls back to zero just when a single floor edge is the
    // whole result.
    ++crease_counter;
    if (count <= 0) return;
    if (count == 1 && IsEdge(first[0]) && IsFloorNormal(r, first[0].normal)) {
      crease_counter = 0;
      return;
    }
    const int32_t n = Bound(count, kCapacity);
    if ((r.state & 0x100) != 0)
      for (int32_t i = 0; i < n; ++i)
        if (HasFlag(first[i].b, kMatDropFloor | kMatPassable)) first[i].kind = kDiscarded;
    // Compares against the room currently left, not the full buffer: ResolveMoveStepBody lowers
    // capacity before the second sweep. A list that fills its room skips the search for a plain
    // floor.
    if (count < capacity)
      for (int32_t i = 0; i < n; ++i) {
        const HostContact& c = first[i];
        if (HasFlag(c.a, kMatPassable) || IsEdge(c)) continue;
        // The fixed contact has an upward normal, is no edge and has no passable material, so the
        // function leaves here at the first element.
        if (IsFloorNormal(r, c.normal)) return;
      }
    // Touched edges: the fixed query reports none.
    for (int32_t i = 0; i < segment_count; ++i) {
    }
  }

  // The first contact offered keeps the slot, except that an edge contact gives way to the first
  // one that is not an edge. Offering edge A, face B, face C leaves B in the slot; offering face
  // B, edge A also leaves B.
  void Offer(bool* filled, bool* held, Slot s, const HostContact& c, bool secondary) {
    if (!filled[s]) {
      summary.slot[s] = c, filled[s] = true, held[s] = secondary;
    } else if (held[s] && !secondary) {
      summary.slot[s] = c, held[s] = false;
    }
  }
  // The classification into the summary's six slots.
  void Classify(HostRecord& r, int32_t count, HostContact* first, int32_t limit) {
    // These marks live for one call, while summary.flags accumulates over several. A later call in
    // the same update can therefore replace a slot that an earlier one filled, but it does not
    // clear the earlier flag.
    bool filled[kSlots] = {}, held[kSlots] = {};
    float previous = 2.0f;
    const int32_t n = Bound(count, kCapacity);
    for (int32_t i = 0; i < n; ++i) {
      const HostContact& e = first[i];
      if (!Live(e)) continue;
      // Contacts beyond the index limit are still taken while they tie with the last fraction.
      // With limit 0 and fractions 0.5, 0.5, 0.7, the first two are classified and the third ends
      // the loop. The starting value 2.0 lies above the fractions Collide leaves, since it clamps
      // them to 1.
      if (i > limit && !(e.fraction == previous)) break;
      const bool secondary = IsEdge(e);
      previous = e.fraction;
      Offer(filled, held, kFirst, e, secondary);
      // An object contact needs flag 0x2, or both 0x8 and 0x1. The fixed contact has flags 1, so
      // it does not fill this slot.
      if ((e.flags & 0x2) != 0 || (e.flags & 0x9) == 0x9) Offer(filled, held, kObjectSlot, e, secondary);
      const uint16_t fb = MaterialOf(e.b);
      if (Has(fb, kMatMarked) && HasFlag(e.a, kMatMarked)) {
        Offer(filled, held, kMarkedSlot, e, secondary);
        continue;
      }
      // For finite normals this equals z, the dot product with the up axis. Written out in full,
      // an infinite or NaN x or y would still spread into the result, as it would not if z were
      // read directly.
      const float up = vdk::ppc::MultiplyAddSingle(e.normal.x, 0.0f, e.normal.y * 0.0f) + e.normal.z;
      if (up > r.limit) {
        if (Has(fb, kMatFloorTag)) r.state |= 0x08000000;
        Offer(filled, held, kFloorSlot, e, secondary);
      } else if (!(up > -r.limit)) {
        Offer(filled, held, kCeilingSlot, e, secondary);
      } else {
        Offer(filled, held, kWallSlot, e, secondary);
      }
    }
    if (filled[kObjectSlot]) summary.flags |= 0x10000;
    if (filled[kMarkedSlot]) summary.flags |= 0x40;
    if (filled[kFloorSlot]) {
      summary.flags |= 0x1;
      if ((r.state & 0x2) != 0) r.floor_normal = summary.slot[kFloorSlot].normal;
    }
    if (filled[kWallSlot]) {
      summary.flags |= 0x4;
      if ((r.state & 0x2) != 0) r.wall_normal = summary.slot[kWallSlot].normal;
    }
    if (filled[kCeilingSlot]) summary.flags |= 0x10;
  }

  // A steep direction, with z beyond 0.5 either way, is judged by its sign against the normal. A
  // flatter one is judged by the end of the cast relative to the contact's base: the contact
  // approaches unless that end lies on the positive side of the surface.
  bool MarkedApproaches(const HostContact& c) const {
    if (std::fabs(c.direction.z) > 0.5f) return Dot(c.direction, c.normal) < 0.0f;
    return !(Dot(c.direction + c.point - c.base, c.normal) > 0.0f);
  }
  // The collision step: the query, its filters, the completion of the records, the blocking
  // choice and the averaged contact of the merged floor class. Every query of the move skips
  // the step filter.
  bool Collide(HostRecord& r, int32_t& count, HostContact* out, const HostTransform& from,
               const HostTransform& to, int32_t limit) {
    // Runs one sweep from one transform to another and filters its contacts in place. It returns
    // whether a contact survived, while count still includes the discarded ones. The caller needs
    // that full count, because the second sweep's contacts are stored right behind the first's.
    count = 0;
    collision_word = 0;
    count = Query(out);
    displacement = r.current.T() - r.previous.T();
    FilterBody(r, count, out);
    const int32_t n = Bound(count, kCapacity);
    for (int32_t i = 0; i < n; ++i)  // floor contacts of flagged first elements
      if (Live(out[i]) && HasFlag(out[i].a, kMatDropFloor) && IsFloorNormal(r, out[i].normal))
        out[i].kind = kDiscarded;
    if (count <= 0) return false;
    const V3 back = from.T() - to.T();
    for (int32_t i = 0; i < n; ++i) {
      HostContact& e = out[i];
      if (!Live(e)) continue;
      // A fraction above 1 is pulled back to 1, and the point is recomputed by walking the given
      // distance from the base along the normalised direction. Such a contact gets no push here.
      if (e.fraction > 1.0f) {
        e.fraction = 1.0f;
        e.point = e.base + e.direction * (1.0f / Length(e.direction)) * e.distance;
      } else if (!(e.fraction < 0.0f)) {
        // The push leads back from the end of the sweep to the contact. The second sweep runs from
        // 0.1 above to 0.1 below the target, so back is (0, 0, 0.2), and a fraction of 0.5 gives a
        // push of 0.1 upward. A negative fraction keeps the push the query supplied.
        e.push = back * (1.0f - e.fraction);
      }
    }
    HostContact merged{};
    int32_t merged_count = 0;
    bool kept = false, marked_classified = false;
    for (int32_t i = 0; i < n; ++i) {
      HostContact& e = out[i];
      if (!Live(e)) continue;
      bool keep = true;
      const uint16_t fa = MaterialOf(e.a), fb = MaterialOf(e.b);
      if (Has(fa, kMatPassable)) {
        keep = false;
        // Floor contacts of this class do not block by themselves. Their points are summed while
        // the first contact supplies the remaining fields, and the average is classified after the
        // loop: heights 0 and 0.2 give 0.1. The floor can then appear in the summary although each
        // single contact is discarded.
        if (Has(fb, kMatMergedFloor) && IsFloorNormal(r, e.normal) && !IsEdge(e)) {
          if (merged_count == 0) merged = e;
          else merged.point = merged.point + e.point;
          ++merged_count;
        }
      } else if (Has(fb, kMatMarked)) {
        ceiling_height = e.point.z;
        motion_counter = 0;
        if (!Has(fa, kMatMarked) || marked_classified) {
          keep = false;
        } else if (MarkedApproaches(e)) {
          Classify(r, 1, &e, 0);
          marked_classified = true;
          keep = false;  // no holder byte on these objects
        } else {
          keep = false;
        }
        if (e.normal.z > 0.0f) keep = false;
      } else if (Has(fb, kMatSwitched)) {
        // These materials block just those objects whose behaviour asks for it: bit 0x40 for one
        // class, bit 0x10 for the other. Any remaining switched material lets the object through
        // but is still classified when it carries one of the class bits.
        if (Has(fb, kMatWallCling)) keep = (r.behaviour & 0x40) != 0;
        else if (Has(fb, kMatOneSided)) keep = (r.behaviour & 0x10) != 0;
        else {
          keep = false;
          if ((fb & kMatClassify) != 0) Classify(r, 1, &e, 0);
        }
      }
      if (keep) kept = true;
      else e.kind = kDiscarded;
    }
    if (merged_count != 0) {
      merged.point = merged.point * (1.0f / static_cast<float>(merged_count));
      Classify(r, 1, &merged, 0);
    }
    // The caller adds this count to an offset into the shared buffer, so it must not exceed the
    // room passed in.
    count = Bound(count, limit);
    return kept;
  }

  HostContact* PickGround(const HostRecord& r, int32_t count, HostContact* first, V3 d,
                          uint8_t& first_kept) {
    // Set to 1 even if no floor is found; it turns 0 just when a later contact replaces the first
    // choice. The caller runs the repeated-wall cull when it is still 1.
    first_kept = 1;
    HostContact* best = nullptr;
    float score = 0.0f;
    for (int32_t i = 0; i < Bound(count, kCapacity); ++i) {
      HostContact& c = first[i];
      if (!Live(c) || !IsFloorNormal(r, c.normal)) continue;
      if (best == nullptr) {
        best = &c;
        // With state bit 0x10 the first live floor is accepted at once, unless its fraction is
        // negative. Otherwise contacts are ranked by how close their fraction is to 0.5, the
        // middle of the downward sweep.
        if ((r.state & 0x10) != 0 && !(c.fraction < 0.0f)) return &c;
        score = std::fabs(c.fraction - 0.5f);
        continue;
      }
      const float h = best->point.z - c.point.z;
      // A rival must lie more than 0.05 below the current choice, and its normal must not point
      // noticeably along the move.
      if (!(h > 0.05f) || !(Dot(c.normal, d) < eps)) continue;
      const float length = Length(d);
      const float hypotenuse = std::sqrt(length * length + h * h);
      // The ratio is the cosine of the slope from one contact to the other. With a move of 0.3 and
      // a drop of 0.4 the hypotenuse is 0.5 and the ratio 0.6, so the two normals must have a dot
      // product above 0.6. The zero case avoids dividing by zero.
      const float q = hypotenuse == 0.0f ? 1.0f : length / hypotenuse;
      if (!(q < Dot(best->normal, c.normal))) continue;
      const float s = std::fabs(c.fraction - 0.5f);
      if (s < score) score = s, best = &c, first_kept = 0;
    }
    return best;
  }
  bool IsGroundEdge(const HostRecord& r, int32_t count, HostContact* first,
                    const HostContact* g, V3 v) const {
    // The result depends on the order of the contacts. A wall at the very point of the ground edge
    // and facing the move must come first, and the ground edge itself must have been passed. Then
    // a floor at another point, less than 0.05 below the edge or higher, makes the test true.
    if (g == nullptr || !IsEdge(*g) || count < 1) return false;
    bool seen = false, facing = false, result = false;
    for (int32_t i = 0; i < Bound(count, kCapacity); ++i) {
      const HostContact& c = first[i];
      if (!Live(c)) continue;
      const V3 offset = c.point - g->point;
      const bool zero = offset.x == 0 && offset.y == 0 && offset.z == 0;
      if (&c == g) {
        seen = true;
      } else if (IsWallNormal(r, c.normal)) {
        if (zero && Dot(c.normal, v) < 0.0f) facing = true;
      } else if (IsFloorNormal(r, c.normal)) {
        if (g->point.z - c.point.z < 0.05f && !zero && facing && seen) result = true, facing = false;
      }
    }
    return result;
  }
  // The edge slide-off: only an edge contact carrying the object slides it off.
  void ApplyGroundContact(HostRecord& r, int32_t count, HostContact* first, HostContact* ground) {
    // The bit has to go before the outcome is chosen, because ResolveMoveStepBody tests it
    // together with 0x200000 to accept the unprojected target without ground.
    r.state &= ~0x40u;
    const HostContact* edge = nullptr;
    if (ground != nullptr) {
      edge = IsEdge(*ground) ? ground : nullptr;
    } else {
      for (int32_t i = 0; i < Bound(count, kCapacity); ++i) {
        const HostContact& c = first[i];
        if (!Live(c) || !IsFloorNormal(r, c.normal)) continue;
        edge = IsEdge(c) ? &c : nullptr;
        break;
      }
    }
    if (edge == nullptr) return;
  }
  void CullRepeatedWalls(const HostRecord& r, int32_t count, HostContact* first) {
    const int32_t n = Bound(count, kCapacity);
    bool keep = true;
    for (int32_t i = 0; i < n; ++i) {
      HostContact& a = first[i];
      if (!Live(a) || !IsWallNormal(r, a.normal) || a.kind != kEdgeHigh || (a.flags & 0x4) != 0)
        continue;
      for (int32_t j = 0; j < n; ++j) {
        const HostContact& b = first[j];
        // A contact discarded earlier has kind 99, so IsEdge rejects it here without a separate
        // Live test.
        if (j == i || !IsEdge(b) || !IsWallNormal(r, b.normal)) continue;
        if (NearZero(a.point - b.point, eps)) keep = false;
      }
      if (keep) a.kind = kDiscarded;
    }
  }
  void CullByGround(const HostRecord& r, int32_t count, HostContact* first, const HostContact* g) {
    if (g == nullptr) return;
    const int32_t n = Bound(count, kCapacity);
    // The reference point is the ground contact, or the first live floor edge no higher than it.
    // Walls whose point is on or below the plane through it, along the ground normal, are dropped:
    // with a level floor at height 0, a wall point at 0 goes and one at 0.02 stays. Without this,
    // the side of the floor itself could count as a blocker.
    V3 p = g->point;
    for (int32_t i = 0; i < n; ++i) {
      const HostContact& c = first[i];
      if (Live(c) && IsFloorNormal(r, c.normal) && IsEdge(c) && !(c.point.z > g->point.z)) {
        p = c.point;
        break;
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      HostContact& c = first[i];
      if (!Live(c) || !IsWallNormal(r, c.normal)) continue;
      if (!(Dot(c.point - p, g->normal) > 0.0f)) c.kind = kDiscarded;
    }
  }
  void CullForMove(const HostRecord& r, int32_t count, HostContact* first, V3 target,
                   const HostContact* ground) {
    for (int32_t i = 0; i < Bound(count, kCapacity); ++i) {
      HostContact& c = first[i];
      if (!Live(c)) continue;
      if (IsWallNormal(r, c.normal)) {
        // A wall that the move leaves behind cannot stop it, so a positive dot product of move and
        // normal discards it.
        if (Dot(target, c.normal) > 0.0f) {
          c.kind = kDiscarded;
          continue;
        }
        // These objects are Extended but lack state bit 0x2, so the stored floor normal is the
        // zero vector and the distance term drops out for them.
        const V3 floor = Extended(r) ? r.floor_normal : V3{0, 0, 0};
        const V3 w = (c.point - r.previous.T()) - floor * c.distance;
        if (Dot(c.normal, w) > 0.0f) c.kind = kDiscarded;
      } else if (IsFloorNormal(r, c.normal)) {
        // Floors are kept here. The branch below is for ceilings, which are dropped when their
        // point is less than 0.5 above the ground point along its normal; with no ground they
        // stay.
        continue;
      } else if (ground != nullptr && half > Dot(ground->normal, c.point - ground->point)) {
        c.kind = kDiscarded;
      }
    }
  }
  // The velocity follows from the two positions, so whoever moves current must also have put
  // previous where the displacement should begin. The step dt must not be zero.
  void Finish(HostRecord& r, float dt) { r.velocity = (r.current.T() - r.previous.T()) * (1.0f / dt); }

  void ResolveMoveStep(HostRecord& r, const HostNode& node, float dt) {
    // The wrapper keeps host_nesting balanced over the many early returns of the body. The other
    // counter, nesting, is not lowered there; Update and MoveInSubsteps set it back to zero.
    ++host_nesting;
    ResolveMoveStepBody(r, node, dt);
    --host_nesting;
  }
  void ResolveMoveStepBody(HostRecord& r, const HostNode& node, float dt) {
    HostTransform probe = r.current;
    HostTransform step_up = r.previous;
    HostTransform start_copy;
    // Start normally points at the record's own previous transform, so placing it near the end of
    // the step changes the record. In the mode branch it points at a local copy with the saved
    // position, and previous then stays as it was.
    HostTransform* start = &r.previous;
    if (node.mode >= 2 && Extended(r)) {
      start_copy = r.previous;
      start_copy.Place(r.saved_position);
      start = &start_copy;
    }
    const V3 d = r.current.T() - start->T();
    // (The push-out before the first sub-step runs for the ground probe only.)
    ++nesting;
    if (nesting > 3 || host_nesting > 8) return;  // not reached: one level on a floor
    // Up is the default because the status is still zero on the first frame. Afterwards the normal
    // of the last recorded floor splits the move into a part along the floor, h, and a part along
    // the normal, p. For a level floor and a move of (0.05, 0.025, 0), p is zero and h is the
    // whole move.
    V3 n{0, 0, 1};
    if (r.status != nullptr && (r.state & 0x10) == 0) {
      const V3 f = r.status->floor.normal;
      if (f.x != 0 || f.y != 0 || f.z != 0) n = f;
    }
    const V3 p = n * Dot(n, d);
    const V3 h = d - p;
    const float h_len = Length(h);
    if (nesting == 1) {
      active = (h_len > half || (r.state & 0x02000000) != 0 || (r.state & 0x10) != 0) ? 1 : 0;
      r.state &= ~0x02000000u;
    } else if (active == 0 && (r.state & 0x02000000) != 0) {
      active = 1;
    }
    const bool from_support = (r.state & 0x4) != 0 && Full(r) && r.support != nullptr;
    V3 target = h;
    if (from_support) {
      const V3 diff = r.current.T() - r.last_current.T();
      target = diff - n * Dot(n, diff);
    }
    if (vertical_only > h_len && Length(p) > vertical_only && !from_support && (r.state & 0x10) == 0)
      return;  // the vertical-only move: not reached at this speed

    // The sweeps.
    float depth = -r.slope * h_len;
    // The probe reaches down by the slope factor times the length of the move, but at least 0.1. A
    // move of 0.056 gives 0.056, so 0.1 is used; a move of 0.3 gives 0.3. With state bit 0x10 the
    // next line deepens it to the distance covered by the falling speed.
    if (!(depth < -limit_step)) depth = -limit_step;
    if ((r.state & 0x10) != 0 && depth > r.velocity.z * dt) depth = r.velocity.z * dt;
    probe.Place(start->T() + h);
    probe.Translate(n * depth);
    step_up.Place(start->T() + h);
    int32_t sweep_count = 0;
    if (Collide(r, sweep_count, buffer, *start, step_up, kCapacity)) {
      // The first sweep goes straight to the target at the present height and is there to find
      // walls. Its floors and ceilings are discarded before classification, because the raised
      // second sweep decides those.
      for (int32_t i = 0; i < sweep_count; ++i)
        if (Live(buffer[i]) && !IsWallNormal(r, buffer[i].normal)) buffer[i].kind = kDiscarded;
      Classify(r, sweep_count, buffer, sweep_count);
    }
    float height = h_len * r.slope;
    if (!(height > limit_step)) height = limit_step;
    step_up.Place(start->T() + h);
    step_up.Translate(n * height);
    const int32_t room = kCapacity - sweep_count;
    // Lowered for the second sweep, since FilterBody compares its count against this member, and
    // restored right after. With one contact from the first sweep the second has 74 places,
    // starting at buffer[1], so both lists form one array for the culls.
    capacity = room;
    int32_t second = 0;
    HostContact* c2 = buffer + sweep_count;
    Collide(r, second, c2, step_up, probe, room);
    capacity = kCapacity;
    const int32_t total = sweep_count + second;
    if (total == 0) return;  // unsupported: not reached on the floor

    // The choice of ground, the culls, the blocker and pusher search.
    uint8_t height_flag = 0;
    HostContact* ground = PickGround(r, second, c2, h, height_flag);
    const bool edge = ground != nullptr && IsGroundEdge(r, second, c2, ground, target);
    if (!edge && nesting == 1) ApplyGroundContact(r, second, c2, ground);
    if (height_flag != 0) CullRepeatedWalls(r, total, buffer);
    CullByGround(r, total, buffer, ground);
    CullForMove(r, total, buffer, target, ground);
    // (The crush test runs for objects of the top type class only.)
    HostContact* blocker = nullptr;
    HostContact* pusher = nullptr;
    int32_t last = 0;
    float best = 3.4028235e38f;
    const V3 from = start->T();
    for (int32_t i = 0; i < total; ++i) {
      HostContact& c = buffer[i];
      if (!Live(c)) continue;
      if (IsFloorNormal(r, c.normal)) {
        if (&c == ground) last = i;
        continue;
      }
      if (pusher == nullptr && IsPushing(c)) {
        pusher = &c;
        if (IsCeiling(r, c) && nesting == 1) c.kind = kDiscarded;
      }
      if (IsWallNormal(r, c.normal)) {
        // Walls compete by squared horizontal distance from the start, and the nearest becomes the
        // blocker. A ceiling is taken just while there is no blocker, and since it leaves best
        // untouched, the next wall still replaces it.
        const float dx = c.point.x - from.x, dy = c.point.y - from.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 < best) best = d2, blocker = &c, last = i;
      } else if (blocker == nullptr) {
        blocker = &c, last = i;
      }
    }
    // Runs after the culls, so discarded contacts do not reach the summary or, through it, the
    // status that supplies the floor normal of the next frame.
    Classify(r, second, c2, last);

    // The outcome: set on the ground (the only outcome the floor contact gives).
    if ((r.state & 0x40) != 0 && (r.state & 0x200000) != 0 && blocker == nullptr) {
      r.current.Place(start->T() + h);
      Finish(r, dt);
      return;
    }
    if (ground == nullptr || blocker != nullptr) return;  // not reached on the floor
    if (ContactFactor(r, ground) == 0.0f) r.state |= 0x8000;
    // The probe ends 0.1 below the target and the push is 0.1 upward, so the object keeps its
    // height of 0.5 while taking the full horizontal step.
    const V3 point = probe.T() + ground->push;
    r.current.Place(point);
    // Previous is shifted by the same vertical correction as current. Finish then sees the
    // horizontal move alone, here (1.5, 0.75, 0) per second, and the snap to the ground does not
    // show up as vertical speed.
    start->Place(point - h);
    if (nesting == 1 && r.status != nullptr && (r.status->previous & 0x4) == 0) r.state |= 0x800000;
    Finish(r, dt);
  }

  // The sub-stepped move: the count, the first sub-step, the next ones and the restore.
  void MoveInSubsteps(HostRecord& r, const HostNode& node, float dt) {
    const V3 d = r.current.T() - r.previous.T();
    const float length = Length(d);
    int32_t n;
    if ((node.type_flags & 0x80000000u) != 0) {
      n = static_cast<int32_t>(vdk::ppc::MultiplyAddSingle(length * substep_scale, substep_factor, 1.0f));
    } else {
      // With dt equal to tick the quotient is 1, so these objects take a single sub-step. Two are
      // used when the frame spans at least five ticks and the move is longer than 0.5. In the
      // branch above, with both factors at 1, a length of 2.5 gives 3.5 and is cut to 3.
      const int32_t m = static_cast<int32_t>(std::ceil(dt / tick));
      n = (m >= 5 && length > half) ? 2 : 1;
    }
    if (n < 1) n = 1;
    if (n > 8) n = 8;
    const float s = 1.0f / static_cast<float>(n);
    const V3 start = r.previous.T();
    r.current.Place(start + (r.current.T() - start) * s);
    r.velocity = r.velocity * s;
    ResolveMoveStep(r, node, dt);
    for (int32_t i = 1; i < n; ++i) {
      // Each further sub-step counts as a first-level move again. Without the reset the level
      // tests would skip its activity gate, and the fourth would stop at the nesting limit.
      nesting = 0;
      // The next sub-step repeats the displacement that the last one actually achieved, not the
      // one first requested, so a correction made by the collision carries over.
      const V3 current = r.current.T(), delta = current - r.previous.T();
      r.previous.Place(current);
      r.current.Translate(delta);
      ResolveMoveStep(r, node, dt);
    }
    const float k = static_cast<float>(n);
    const V3 current = r.current.T();
    // Previous is moved back to n times the last displacement, so the record again describes a
    // whole frame. The velocity gets the same factor, because Finish divided the displacement of
    // one sub-step by the full dt: two sub-steps of 0.05 count as 0.1.
    r.previous.Place(current - (current - r.previous.T()) * k);
    r.velocity = r.velocity * k;
  }

  void Update(uint32_t i, float dt) {
    HostRecord& r = records[i];
    HostNode& node = nodes[i];
    HostStatus* status = r.status;
    // Clears the contact bits of the last frame but carries 0x80 over as 0x10000, the bit that the
    // object row also uses. The status keeps last frame's value in its previous field.
    if (status != nullptr) status->current = (status->current & 0x80) << 9;
    // Clears 0x08000000 and 0x01000000, which Classify and the node write may set again in this
    // frame, so they describe the current frame alone.
    r.state = (r.state & 0xF6FFFFFF) | 0x2000;
    if (node.target_flag == 0) {
      // An object leaves early when it has no speed, no behaviour bit that asks for work and no
      // support. Behaviour bit 0x1 is in the mask, so the objects here run the full update even
      // when standing still.
      const bool at_rest =
          r.velocity.x == 0 && r.velocity.y == 0 && r.velocity.z == 0 &&
          (r.behaviour & (0x4 | 0x1 | 0xE0000 | 0x20000000 | 0x700000)) == 0 &&
          !(Extended(r) && (r.behaviour & (0x400 | 0x800 | 0x3800000)) != 0) &&
          !(Full(r) && r.support != nullptr);
      if (at_rest && (r.state & 0x80) == 0 && (r.state & 0x1000) == 0) return;
    }
    locals.kept_previous = Identity();
    locals.kept_last_previous = Identity();
    locals.start = Identity();
    r.state |= 0x800;
    summary.flags = 0;
    nesting = 0;
    active = 0;
    if (motion_counter <= 9) ++motion_counter;
    // (The reset from the node, the pending turn and the countdown are not requested here.)
    locals.start = r.previous;

    // The integration pass, re-centred on the previous position's whole part.
    locals.start_position = r.previous.T();
    locals.kept_previous = r.previous;
    if (Full(r)) locals.kept_last_previous = r.last_previous;
    r.state &= ~0x60u;
    // The move is turned by the current rotation and scaled in two steps, first by tick and then
    // by dt / tick, which gives the move times dt. At equal values the second factor is 1.
    r.move = r.current.RotateDirection(r.move * tick);
    const V3 prev = r.previous.T();
    // Rounds toward zero, so 57.25 becomes 57 and -0.5 becomes 0. Taking this off both positions
    // keeps the numbers small while the step is added and subtracted, which loses fewer low bits
    // of the displacement far from the origin.
    locals.recentre = {std::trunc(prev.x), std::trunc(prev.y), std::trunc(prev.z)};
    r.current.Place(r.current.T() - locals.recentre);
    r.previous.Place(r.previous.T() - locals.recentre);
    r.move = r.move * (dt / tick);
    r.current.Translate(r.move);
    // The rate steps: the second blend waits for its state bit, the first is not requested.
    if (Extended(r) && (r.behaviour & 0x20) != 0 && (r.state & 0x20000) != 0) {
    }
    // Must be computed before previous is restored below, while both positions are still relative
    // to the same whole part.
    r.velocity = (r.current.T() - r.previous.T()) * (1.0f / dt);
    if (Full(r)) r.last_previous = locals.kept_last_previous;
    // Restored from the copy instead of adding the whole part back, so previous keeps its exact
    // bits; current gets the addition.
    r.previous = locals.kept_previous;
    r.current.Translate(locals.recentre);
    {
      const V3 disp = r.current.T() - r.previous.T();
      // If all three components are below 0.001 the direction is zero, and the next line puts
      // current back on previous. The planted step of 0.05 in x is well above that. The test also
      // avoids dividing by a zero length.
      const V3 u = NearZero(disp, eps) ? V3{0, 0, 0} : disp * (1.0f / Length(disp));
      r.current.Place(r.previous.T() + u * (Dot(r.velocity, u) * dt));
    }
    const bool moved = !ExactlyEqual(r.current, r.previous);
    r.state &= ~0x8000u;

    // The movement: the sub-stepped collision move.
    if (moved || node.target_flag != 0) {
      if ((r.behaviour & 0x10) == 0 && (r.behaviour & 0x40) == 0 && (r.behaviour & 0x20) != 0)
        MoveInSubsteps(r, node, dt);
    }

    // The write-back.
    if (Extended(r)) {  // the barrier planes: none requested
      for (int axis = 0; axis < 3; ++axis)
        if ((r.behaviour & (0x4000u << axis)) != 0) {
        }
    }
    // The support node: none to attach (no descriptor of a moving object).
    bool support_changed = false;
    // The normalisation: a kind-2 transform with a scale of one keeps its rows.
    const bool unit_scale = r.scale.x == r.scale.y && r.scale.y == r.scale.z && r.scale.x == 1.0f;
    if (!unit_scale) r.current.kind = 2;  // not reached: every object has a scale of one
    if (Full(r) && status != nullptr) {
      // Measured from where the last frame ended, so it has to run before last_current is
      // overwritten below.
      status->frame_velocity = (r.current.T() - r.last_current.T()) * (1.0f / dt);
      status->one = 1.0f;
      status->y_axis = {r.last_current.m[4], r.last_current.m[5], r.last_current.m[6]};
    }
    if (!ExactlyEqual(node.global, r.current) || support_changed) {
      node.global = r.current;
      node.local = node.global;
      // Subtracts the parent's translation alone and keeps the rotation rows. The root is an
      // identity at the origin, so local equals global here.
      node.local.Place(node.global.T() - node.parent->T());
      r.state |= 0x1000000;
    }
    if (node.attaches_first == 0 && (node.type_flags & 0x2) != 0 && !ExactlyEqual(r.previous, r.current)) {
    }
    if (Full(r)) {
      // Saved first, because previous is overwritten with current right after this block.
      r.last_previous = r.previous;
      r.last_current = r.current;
    }
    r.previous = r.current;
    if (Full(r) && status != nullptr) {
      status->end_position = r.current.T();
      status->cleared[0] = status->cleared[1] = 0.0f;
    }
    // With no flags set the slots may still hold contacts of another object, since the summary is
    // shared, so nothing is copied.
    if (status != nullptr && summary.flags != 0) {
      status->first = HostSnapshot::Of(summary.slot[kFirst]);
      const struct {
        uint32_t bit;
        Slot slot;
        HostSnapshot HostStatus::*field;
      } rows[] = {{0x10000, kObjectSlot, &HostStatus::object},
                  {0x40, kMarkedSlot, &HostStatus::surface},
                  {0x1, kFloorSlot, &HostStatus::floor},
                  {0x4, kWallSlot, &HostStatus::wall},
                  {0x10, kCeilingSlot, &HostStatus::ceiling}};
      for (const auto& row : rows) {
        // A row whose bit is clear keeps its snapshot from an earlier frame. The floor normal used
        // by the next move can therefore be older than one frame.
        if ((summary.flags & row.bit) == 0) continue;
        status->current |= row.bit;
        (*status).*row.field = HostSnapshot::Of(summary.slot[row.slot]);
      }
    }
    // The next frame's landing step reads bit 0x4 of this copy to decide on state bit 0x800000, as
    // current is reset at the start of the update.
    if (status != nullptr) status->previous = status->current;
    r.state &= ~0x1010u;
    r.velocity_override = r.second_override = r.move = r.pending_offset = V3{0, 0, 0};
    r.updated = 1;
    // Drops the one-frame request bits. The value 0x21 lies inside the mask and survives.
    r.behaviour &= 0x5C003FFF;
    if ((r.state & 0x2) != 0)
      r.last_ground_factor = summary.flags != 0 ? ContactFactor(r, &summary.slot[kFirst]) : 0.0f;
    if ((summary.flags & 0x1) != 0 && ContactFactor(r, &summary.slot[kFloorSlot]) != 0.0f)
      r.state |= 0x20000;
    else
      r.state &= ~0x20000u;
  }
  void Frame() {
    for (uint32_t i = 0; i < kObjects; ++i) {
      // Same inputs in the same order as GuestFrame, object by object.
      records[i].behaviour = 0x21;
      records[i].move = {kMove[0], kMove[1], kMove[2]};
      Update(i, kDt);
    }
  }
  // Every object where the guest has it, with the same velocity and state.
  bool SameAsGuest() const {
    // Positions may differ by 1e-4 and velocities by 1e-3 per component, while state and status
    // must match exactly, since a differing bit means that another branch was taken. The summary
    // is shared, so its flags are compared once, as the last object left them.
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
  // The contact query has to be replaced before the first frame, so that both sides see the same
  // floor from the start.
  overrides.Install(tavo::engine::helpers::kCollectObjectContacts.kAddress,
                    vdk::guest::HostFunction<&BenchQuery>(),
                    vdk::guest::TypedHostFunction<&BenchQuery>());
  PlantGuest();
  HostWorld host;
  host.Plant();
  // Three frames get past the first-frame case, where the status is empty and the floor normal
  // falls back to up, before the results are compared and timed.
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
    // Differing results mean the two sides did different work, so their ratio would say nothing.
    // The first two objects are printed to show which field went apart.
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
  // The objects move about 0.05 in x each frame, so this comparison depends on both sides having
  // run the same number of frames during timing.
  if (!host.SameAsGuest()) state.SkipWithError("the native baseline drifted from the guest");
}
BENCHMARK(BM_MotionUpdateGuestVsNative);

}  // namespace
#endif
