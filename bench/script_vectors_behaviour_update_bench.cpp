// The behaviour update on 200 objects, one update of every object per run from the same records,
// against the same algorithm on native-endian host records in the same run (ratio: guest time
// over host time). The scene's objects stand still in state 0 with no source: each update runs
// the stand-still timer, the source points, aim point, alternate spot and spot (the no-source
// case: the linked node's axes and the position as the spot), the spot search on every update
// (the settle test and the wide line test from the source point, walked over the object's zone
// and its three neighbours: each zone's geometry and its six objects), the two relocation checks,
// the retargeting check, the three distances and the exit clears. A quarter of the objects stand
// in a walled zone, so their line to the lead point is blocked and every update takes the
// candidate search twice (the search from the spot, then the one that would mark a spot): the
// list built over the heading sweep (each entry's spot on a copy of the context, then its score),
// the sort (the console's qsort on both sides), the acceptance tests and the tried spots' line
// tests, none of which finds a free spot. Both sides run these steps in the same order; the host
// covers only this path (it aborts on any other). The distance test, the linked-axes read, the
// zone word read, the group byte, the segment-against-scene test, the angle pair and the context
// build are stand-ins called out of line on both sides (the guest's through the function table).
#if __has_include("script/vectors/vectors_api.h")
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/sort.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_queries_api.h"
#include "guest_pair_bench.h"
#include "image_constants.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/behaviour_internal.h"
#include "script/vectors/spot_records.h"
#include "script/vectors/vectors_api.h"

namespace {

namespace v = tavo::script::vectors;
namespace b = tavo::script::vectors::behaviour;
namespace objects = tavo::engine::objects;
using b::HostVec3;
using Word = vdk::be_u32;
using tavo::bench::Put;
using tavo::bench::PutF;

// Fixed guest address of the scene's records. Scene commits this range on construction, fills it
// from the bottom up through Allocate and decommits it at the end.
constexpr uint32_t kArena = 0x60000000;
// Everything Allocate hands out has to fit in this, so raising the object or zone counts means
// checking the total again.
constexpr uint32_t kArenaSize = 1u << 20;
// Also the number of operations that one timed run reports, so times come out per object.
constexpr uint32_t kObjects = 200;
constexpr uint32_t kZones = 8;
constexpr uint32_t kNeighbours = 3;
constexpr uint32_t kZoneObjects = 6;
// The settle limit's scale, an image float only the spot search reads.
constexpr uint32_t kSettleLimitScaleAddress = 0x820092F0;
// The candidate sweep's last pitch, an image float only the candidate search reads.
constexpr uint32_t kSweepPitchBAddress = 0x82015164;
// A node's +76: the context of its object (the context stand-in copies it).
constexpr uint32_t kNodeOwnerOffset = 76;
// The walled zone, whose geometry blocks every segment; no zone lists it as a neighbour.
constexpr uint32_t kWalledZone = kZones;

HostVec3 LoadG(uint32_t a) { return b::Load(a); }

// The image constants, tuning and frame values the path reads, the same on both sides.
struct Constants {
  float zero = 0.0f, one = 1.0f, minus_one = -1.0f;
  // Together with frame_tick = 2 this makes a period equal its count, since Period computes count
  // * 0.5 * 2.
  float tick_scale = 0.5f;   // kImageFloat5DA8
  // The reciprocal of tick_scale. SegmentBlocked relies on the pair to round coordinates to
  // multiples of 2.
  float cell = 2.0f;         // kImageFloat5DA0
  float tolerance = 0.001f;  // kTransformTolerance
  // The settle limit is 16 * frame_tick = 32, which falls inside the starting still times of 0 to
  // 39.
  float settle_scale = 16.0f;
  uint32_t frame_count = 1;
  float frame_tick = 2.0f;
  // +16, +20: the candidate sweep's heading steps (12 and 8 headings a turn).
  float tune_a[16] = {0, 0, 0.3f, 0.4f, 30.0f, 45.0f, 0, 0, 1.0f, 0, 0, 0, 0, 0, 0, 0};
  // +64: single-ray line tests; +74: a blocked period the scene's lines never outlast.
  int16_t counts[6] = {1, 1, 0, 0, 30, 30};
  // With no bit set, the near search adds its shortened candidates, MarkReachableSpot uses mode 5
  // and a moving object's arrival does not end a mark.
  uint16_t word_7c = 0;
  // The candidate search's image floats.
  float angle_period = 360.0f, half_angle_period = 180.0f, half = 0.5f;
  float far_share = 0.75f, pitch_a = 30.0f, pitch_b = -30.0f, extension = 0.5f;
  float score_scale = 10.0f, score_fine = 0.5f, score_coarse = 4.0f, score_weight = 1.0f,
        score_half = 0.5f;
};
// The one source for both sides: PlantConstants writes these values into guest memory and
// HostBehaviour reads them through a pointer.
const Constants kConstants;

void PlantConstants() {
  namespace image = tavo::image;
  PutF(image::kZero.address(), kConstants.zero);
  PutF(image::kOne.address(), kConstants.one);
  PutF(image::kMinusOne.address(), kConstants.minus_one);
  PutF(image::kImageFloat5DA8.address(), kConstants.tick_scale);
  PutF(image::kImageFloat5DA0.address(), kConstants.cell);
  PutF(image::kTransformTolerance.address(), kConstants.tolerance);
  PutF(kSettleLimitScaleAddress, kConstants.settle_scale);
  *tavo::engine::game::kFrameTimeCount = kConstants.frame_count;
  *tavo::engine::game::kFrameTickLength = kConstants.frame_tick;
  objects::MotionParameterBlock& t = *objects::kMotionParameters;
  for (uint32_t i = 0; i < 16; ++i) t.floats_a[i] = kConstants.tune_a[i];
  for (uint32_t i = 0; i < 6; ++i) t.counts[i] = static_cast<uint16_t>(kConstants.counts[i]);
  // The second float table is cleared, so values left by an earlier benchmark cannot reach the
  // guest's path.
  for (uint32_t i = 0; i < 12; ++i) t.floats_b[i] = 0.0f;
  t.word_7c = kConstants.word_7c;
  *b::kBehaviourResetFlag = 0;
  PutF(image::kAnglePeriod.address(), kConstants.angle_period);
  PutF(image::kHalfAnglePeriod.address(), kConstants.half_angle_period);
  PutF(image::kHalf.address(), kConstants.half);
  PutF(image::kImageFloat9B88.address(), kConstants.far_share);
  PutF(image::kImageFloat93A8.address(), kConstants.pitch_a);
  PutF(kSweepPitchBAddress, kConstants.pitch_b);
  PutF(image::kImageFloat93B0.address(), kConstants.extension);
  PutF(image::kImageFloatA43C.address(), kConstants.score_scale);
  PutF(image::kImageFloatF4FC.address(), kConstants.score_fine);
  PutF(image::kImageFloat5DC0.address(), kConstants.score_coarse);
  PutF(image::kImageFloat92EC.address(), kConstants.score_weight);
  PutF(image::kImageFloat56A4.address(), kConstants.score_half);
}

// ---- The stand-ins both sides call -----------------------------------------------------------

struct Calls {
  uint32_t within = 0, axes = 0, zone = 0, group = 0, segment = 0, context = 0, angles = 0;
  double sum = 0.0;
  bool operator==(const Calls&) const = default;
};
Calls g_guest_calls, g_host_calls;

[[gnu::always_inline]] inline uint32_t Within(const HostVec3& a, const HostVec3& p, float r) {
  // Compares squares and includes the boundary: at distance 2 and radius 2, 4 > 4 is false and the
  // answer is 1. The negated test also answers 1 for a NaN distance.
  const float dx = a.x - p.x, dy = a.y - p.y, dz = a.z - p.z;
  return !(dx * dx + dy * dy + dz * dz > r * r) ? 1u : 0u;
}
[[gnu::always_inline]] inline uint32_t SegmentHits(Calls& calls, const HostVec3& s,
                                                   const HostVec3& d, float shape) {
  ++calls.segment;
  // Mixes the segment and the shape value into the sum, so a test against the wrong zone or object
  // shows up even when the call counts agree.
  calls.sum += static_cast<double>(s.x * d.x + s.y * d.y + s.z * d.z) * shape;
  // A negative shape value blocks any segment. The second condition stays false for the scene's
  // coordinates but keeps the result dependent on the vectors.
  return shape < 0.0f || s.x * d.x > 1.0e30f ? 1u : 0u;
}
// The angle pair of a direction and an offset (a stand-in for the motion library's measure).
[[gnu::always_inline]] inline void AnglePair(const HostVec3& dir, const HostVec3& e, float& yaw,
                                             float& pitch) {
  // Plain arithmetic on both inputs: direction (-1, 0, 0) and offset (0, 0, 2) give yaw -1 and
  // pitch 4.
  yaw = e.x * 0.5f + e.y + dir.x;
  pitch = e.z * 2.0f - dir.y;
}

// The guest's, at their addresses.
uint32_t BenchIsWithinDistance(uint32_t a, uint32_t p, float r) {
  ++g_guest_calls.within;
  return Within(LoadG(a), LoadG(p), r);
}
// The scene node's axis (its +64) into out, the vertical into out2.
void BenchGetLinkedNodeAxes(uint32_t context, uint32_t out, uint32_t out2) {
  ++g_guest_calls.axes;
  b::Store(out, LoadG(b::Context(context).node + 64));
  // A zero address means that the caller does not want the vertical.
  if (out2 != 0) b::Store(out2, {0.0f, 0.0f, 1.0f});
}
uint32_t BenchReadRecordWord(uint32_t address) {
  ++g_guest_calls.zone;
  return vdk::guest::At<Word>(address);
}
uint8_t BenchGetSecondByte(objects::component::TargetRef record) {
  ++g_guest_calls.group;
  // A zero record address gives group 0, and HostGetSecondByte does the same for a null owner; the
  // two must agree or the object filters would diverge.
  return record.address() == 0 ? 0 : uint8_t{vdk::guest::At<vdk::be_u8>(record.address() + 1)};
}
void BenchComputeAnglePair(uint32_t, uint32_t dir, uint32_t e, uint32_t yaw, uint32_t pitch,
                           uint32_t) {
  ++g_guest_calls.angles;
  // Worked out in host floats first and stored afterwards, because the outputs are big-endian
  // guest words.
  float y = 0.0f, p = 0.0f;
  AnglePair(LoadG(dir), LoadG(e), y, p);
  PutF(yaw, y);
  PutF(pitch, p);
}
// The context of the node's object: its records, blocks, node and position.
void BenchBuildObjectMotionContext(uint32_t node, uint32_t context) {
  ++g_guest_calls.context;
  // The destination may hold old data, so it is cleared before the few copied fields are set; the
  // host's HContext{} does the same.
  std::memset(vdk::memory::GuestMemory::Active()->base() + context, 0,
              sizeof(b::ObjectMotionContext));
  b::ObjectMotionContext& c = b::Context(context);
  const b::ObjectMotionContext& owner = b::Context(vdk::guest::At<Word>(node + kNodeOwnerOffset));
  const b::ObjectStateRecord& record = b::StateOf(owner);
  c.state_record = uint32_t{owner.state_record};
  // The blocks are taken from the state record and not from the owner's context, so the record's
  // own links have to be planted too.
  c.saved_block = uint32_t{record.saved_block};
  c.current_block = uint32_t{record.current_block};
  c.default_block = uint32_t{record.default_block};
  c.initial_block = uint32_t{record.initial_block};
  c.node = node;
  b::Store(b::Address(c.position[0]), LoadG(b::Address(owner.position[0])));
}
uint32_t BenchSegmentHitsScene(tavo::engine::scene::Vec3Ptr start,
                               tavo::engine::scene::Vec3Ptr direction,
                               tavo::engine::scene::NodePtr node) {
  // Zones and object entries both keep their shape value at +8, which lets one function serve both
  // kinds of node.
  return SegmentHits(g_guest_calls, LoadG(start.address()), LoadG(direction.address()),
                     vdk::guest::At<vdk::be_f32>(node.address() + 8));
}

// ---- The host records: the guest's, native-endian, links as host pointers ---------------------

struct HKind {
  uint32_t flags;
};
struct HOwner {
  uint8_t kind, group;
};
struct HItem {
  HKind* kind;
  HOwner* owner;
};
struct HObjectEntry {
  HItem* item;
  float shape_value;  // +8
  uint32_t shape;     // +16
};
// The value's type depends on the list: HObjectEntry in a zone's object list, HZone in its
// neighbour list. The casts in the walks rely on that.
struct HListEntry {
  void* value;
  HListEntry* next;
};
struct HZoneData {
  HListEntry* objects;
  HListEntry* neighbours;
  // Limits the neighbour walk only; the object list is followed until its null link or the walk
  // limit.
  int32_t count;
};
struct HZone {
  HZoneData* data;
  float shape_value;  // +8
};
// A record of one field, kept so that the host makes the same extra load as the guest on its way
// to the zone.
struct HZoneWord {
  HZone* zone;
};
struct HPlace {
  HOwner* owner;
  HZoneWord* zone_word;
};
struct HContext;
struct HNode {
  HPlace* place;
  HostVec3 axis;  // +64
  // Set after the node is built, once the address of the object's context is known.
  HContext* owner;
};
struct HBlock {
  float parameters[objects::kStateBlockFloats];
  // Entry 8 is the near radius used by NearLimit and RelocateIfBlocked; the other entries are read
  // through named indices.
  HNode* target_node;
  void* word_6c;
  uint16_t half_70, half_72;
  int32_t word_74;
  uint8_t byte_78, flag_79, byte_7a;
};
struct HRecord {
  HBlock *default_block, *current_block, *initial_block, *saved_block;
  HostVec3 move_start, move_goal, vector_28, fixed_position, vector_40, vector_4c;
  float blend, idle_yaw_difference;
  uint32_t state;
  // float_68 counts the time since the last spot search and float_6c how long the line has been
  // blocked. still_time grows while the object stands still.
  float float_64, float_68, float_6c, still_time;
  uint8_t flags_74, flags_75, byte_76;
  // Kept in the record so that restoring the host objects before a run copies these bytes as well.
  uint8_t unused_77[481];  // the histories, fades and bytes the path does not touch
};
struct HContext {
  const void* motion_word;
  const void* motion_record;
  HRecord* state_record;
  HBlock* saved_block;
  HBlock* current_block;
  HBlock* default_block;
  HBlock* initial_block;
  HNode* node;
  HostVec3 position, spot, alternate_spot, source_point, reference, second_point, second_reference;
  uint8_t retarget_allowed;
  float orbit_angle, orbit_direction;
  uint8_t own_moving;
  HostVec3 own_motion;
  uint8_t linked_moving;
  HostVec3 linked_motion;
  HostVec3 aim, displacement, up;
  float value_c4, value_c8, value_cc;
};
// One object's records, kept together so a run restores them in one copy.
struct HObject {
  // The links in the context point at the other members of the same entry in the working array, so
  // the records can be restored by plain copying.
  HContext context;
  HRecord record;
  HBlock saved, current;
};

using HostWithinFn = uint32_t (*)(const HostVec3* a, const HostVec3* b, float radius);
using HostAxesFn = void (*)(const HContext* context, HostVec3* out, HostVec3* out2);
using HostZoneFn = HZone* (*)(const HZoneWord* word);
using HostGroupFn = uint8_t (*)(const HOwner* owner);
using HostSegmentFn = uint32_t (*)(const HostVec3* start, const HostVec3* direction,
                                   const void* node, float shape);
using HostAnglesFn = void (*)(const HostVec3* dir, const HostVec3* e, float* yaw, float* pitch);
using HostContextFn = void (*)(HNode* node, HContext* out);

// Kept out of line and called through a pointer, so the host pays for a real call where the guest
// does.
[[gnu::noinline]] uint32_t HostIsWithinDistance(const HostVec3* a, const HostVec3* p, float r) {
  ++g_host_calls.within;
  return Within(*a, *p, r);
}
[[gnu::noinline]] void HostGetLinkedNodeAxes(const HContext* c, HostVec3* out, HostVec3* out2) {
  ++g_host_calls.axes;
  *out = c->node->axis;
  if (out2 != nullptr) *out2 = {0.0f, 0.0f, 1.0f};
}
[[gnu::noinline]] HZone* HostReadRecordWord(const HZoneWord* word) {
  ++g_host_calls.zone;
  return word->zone;
}
[[gnu::noinline]] uint8_t HostGetSecondByte(const HOwner* owner) {
  ++g_host_calls.group;
  // A null owner belongs to group 0, as on the guest side.
  return owner == nullptr ? 0 : owner->group;
}
[[gnu::noinline]] uint32_t HostSegmentHitsScene(const HostVec3* start, const HostVec3* direction,
                                                const void*, float shape) {
  return SegmentHits(g_host_calls, *start, *direction, shape);
}
[[gnu::noinline]] void HostComputeAnglePair(const HostVec3* dir, const HostVec3* e, float* yaw,
                                            float* pitch) {
  ++g_host_calls.angles;
  AnglePair(*dir, *e, *yaw, *pitch);
}
[[gnu::noinline]] void HostBuildObjectMotionContext(HNode* node, HContext* out) {
  ++g_host_calls.context;
  *out = HContext{};
  const HContext& owner = *node->owner;
  const HRecord& record = *owner.state_record;
  out->state_record = owner.state_record;
  out->saved_block = record.saved_block;
  out->current_block = record.current_block;
  // Neither of these two links is set in the scene's records, so both come out null here.
  out->default_block = record.default_block;
  out->initial_block = record.initial_block;
  out->node = node;
  out->position = owner.position;
}

// A candidate entry: the displacement from the lead point and its score (the sort key).
struct HCandidate {
  HostVec3 displacement;
  float score;
};
int CompareCandidates(const void* a, const void* b) {
  const float ka = static_cast<const HCandidate*>(a)->score;
  const float kb = static_cast<const HCandidate*>(b)->score;
  // Sorts ascending, so the lowest score, the closest to the alternate spot's measures, comes
  // first. Ties return 0, and both sides must leave them in the same order because Same compares
  // the lists entry by entry.
  if (kb > ka) return -1;
  return ka == kb ? 0 : 1;
}

// The module's globals and the update on them, as the guest's behaviour files compute it.
struct HostBehaviour {
  // Written by AlternateSpot and read later by Score and BuildCandidates, so it has to be
  // refreshed for an object before its spot search.
  HBlock alternate{};
  // Update sets spot_hold, cone_lock and geometry_test for the object in hand; the steps after
  // that read them as shared state.
  uint8_t spot_hold = 0, cone_lock = 0, geometry_test = 0, recheck_moved = 0, reset_flag = 0;
  const Constants* k = nullptr;
  HostWithinFn within_fn = nullptr;
  HostAxesFn axes_fn = nullptr;
  HostZoneFn zone_fn = nullptr;
  HostGroupFn group_fn = nullptr;
  HostSegmentFn segment_fn = nullptr;
  HostAnglesFn angles_fn = nullptr;
  HostContextFn context_fn = nullptr;
  // Filled again by every search, so after a run it holds the last search's list, which Same
  // compares with the guest's.
  HCandidate candidates[v::spots::kCandidateCapacity] = {};
  uint16_t candidate_count = 0;

  // The guard at the head of most steps. Helpers without it, such as NearLimit and MayRelocate,
  // count on their caller having checked.
  static bool HasRecords(const HContext& c) {
    return c.state_record != nullptr && c.saved_block != nullptr;
  }
  HostVec3 Zeros() const { return {k->zero, k->zero, k->zero}; }
  HostVec3 Up() const { return {k->zero, k->zero, k->one}; }
  float Period(uint32_t index) const {
    // For count 30 this is 30 * 0.5 * 2 = 30, and for count 0 it is 0, which makes the spot search
    // due on every update.
    return static_cast<float>(k->counts[index]) * k->tick_scale * k->frame_tick;
  }
  float FrameTime() const { return static_cast<float>(k->frame_count); }

  void StandStill(const HContext& c, HRecord& record) {
    if (c.motion_word != nullptr) std::abort();  // the scene's objects have no motion part
    const float speed = 0.0f;
    if (speed < k->tune_a[b::kTuneStandStillSpeed]) {
      record.flags_74 = record.flags_74 | b::kFlags116StandingStill;
      const float limit = Period(b::kTuneStandStillLimit);
      // Grows only while below the limit, so the timer settles at or just past it instead of
      // climbing without end.
      if (record.still_time < limit) record.still_time = record.still_time + FrameTime();
    } else {
      record.still_time = k->zero;
    }
  }
  void SourcePoints(const HContext& c, const HNode* source, HostVec3& lead, HostVec3& point) {
    if (source != nullptr || !HasRecords(c)) std::abort();  // the scene's objects have no source
    // With no source both points are the origin, so the vectors measured from them later are
    // simply positions.
    lead = Zeros();
    point = Zeros();
  }
  void Blend(HContext& c) {
    if (!HasRecords(c)) return;
    HBlock& saved = *c.saved_block;
    if (saved.word_6c != nullptr) saved.half_72 = saved.half_72 | b::kFlagsBSecondSource;
    // Argument order matters: the lead point goes to reference and the other one to source_point.
    // AlternateSpot, Spot and the searches all use what is set here.
    SourcePoints(c, saved.target_node, c.reference, c.source_point);
    if (saved.word_6c == nullptr) return;
    std::abort();
  }
  void Aim(HContext& c) {
    if (!HasRecords(c)) return;
    const HBlock& saved = *c.saved_block;
    if ((saved.half_72 & b::kFlagsBFixedAim) != 0) std::abort();
    if (saved.target_node == nullptr) {
      c.aim = Zeros();
      return;
    }
    std::abort();
  }
  void FixedUp(HContext& c, const HRecord& record) {
    if (cone_lock != 0 && !b::IsZero(record.vector_4c)) std::abort();
    c.up = Up();
  }
  void LookDirection(HContext& c, HostVec3& out) {
    if (cone_lock != 0 && c.state_record != nullptr) std::abort();
    if (c.saved_block == nullptr || c.saved_block->word_6c == nullptr) {
      out = Zeros();
      axes_fn(&c, &out, &c.up);
      // Negates by flipping the sign bit, which turns 0.0 into -0.0. Subtracting from zero would
      // give +0.0 instead, and Same compares bits.
      out = {std::bit_cast<float>(std::bit_cast<uint32_t>(out.x) ^ 0x80000000u),
             std::bit_cast<float>(std::bit_cast<uint32_t>(out.y) ^ 0x80000000u),
             std::bit_cast<float>(std::bit_cast<uint32_t>(out.z) ^ 0x80000000u)};
    } else {
      std::abort();
    }
    c.up = Up();
  }
  void Spot(HContext& c) {
    if (!HasRecords(c)) return;
    const HBlock& saved = *c.saved_block;
    if ((saved.half_72 & b::kFlagsBFixed) != 0) std::abort();
    if (saved.target_node != nullptr) std::abort();
    FixedUp(c, *c.state_record);
    HostVec3 scratch;
    // The direction is not used in this case, but the call must stay: it sets up and counts one
    // axes call, which the guest makes as well.
    LookDirection(c, scratch);
    c.displacement = Zeros();
    // Without a source the spot is the object's own position, whatever the block's angles say. The
    // candidates built later inherit this.
    c.spot = c.position;
  }
  void UpdateSpot(HContext& c) {
    if (!HasRecords(c)) return;
    Spot(c);
    // Spot has already stored its result, so returning here keeps it. The scene's null target node
    // takes this exit.
    if ((c.state_record->flags_74 & b::kFlags116Held) != 0 || c.saved_block->target_node == nullptr ||
        spot_hold != 0)
      return;
    std::abort();
  }
  void AlternateSpot(HContext& c) {
    if (!HasRecords(c)) return;
    // Works on a copy, so the trial leaves the object's own spot, displacement and up untouched;
    // only alternate_spot is carried back.
    HContext local = c;
    if ((c.state_record->flags_75 & v::spots::kFlags117AlternateFromInitial) != 0 &&
        c.initial_block != nullptr)
      std::abort();
    alternate = *c.saved_block;
    // The trial flag goes on the copy of the block, and local is then pointed at that copy, so the
    // object's saved block keeps its flags.
    alternate.half_72 = alternate.half_72 | v::spots::kFlagsBTrial;
    local.saved_block = &alternate;
    UpdateSpot(local);
    c.alternate_spot = local.spot;
  }
  bool NearZero(const HostVec3& vector) {
    const HostVec3 point = vector;
    const HostVec3 zero = Zeros();
    return within_fn(&point, &zero, k->tolerance) != 0;
  }
  void Settle(const HContext& c, const HRecord& record) {
    // The limit is 16 * 2 = 32. Past it the geometry tests are off for the rest of this object's
    // update, until Update turns them on again.
    if (record.still_time > k->settle_scale * k->frame_tick) {
      geometry_test = 0;
      return;
    }
    const HostVec3 a{0.0f, 0.0f, 0.0f};
    const HostVec3 d = b::Sub(c.source_point, c.position);
    // The first vector is zero, so the first NearZero already answers yes and the step makes
    // exactly one distance call.
    if (NearZero(a) || NearZero(d) || b::IsZero(a) || b::IsZero(d)) return;
    std::abort();
  }

  // ---- The zone walk
  HZone* NodeZone(const HNode* node) {
    // Null links are caught before zone_fn is called, so an object without a zone adds nothing to
    // the call count.
    if (node == nullptr || node->place == nullptr || node->place->zone_word == nullptr)
      return nullptr;
    return zone_fn(node->place->zone_word);
  }
  template <typename Visit>
  static bool WalkNeighbours(const HZone* zone, Visit&& visit) {
    const HZoneData* data = zone == nullptr ? nullptr : zone->data;
    if (data == nullptr) return false;
    const int32_t count = data->count;
    const HListEntry* entry = data->neighbours;
    // Three things end the walk: the zone's own count, the fixed walk limit and a null link. The
    // limit also bounds a list that loops back on itself.
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(v::kMaxZoneWalk) && entry != nullptr;
         ++i) {
      // A visitor that returns true stops the walk, so neighbours after the first blocking one are
      // not tested.
      if (visit(static_cast<HZone*>(entry->value))) return true;
      entry = entry->next;
    }
    return false;
  }
  static bool ZoneListContains(const HZone* zone, const HZone* item) {
    return WalkNeighbours(zone, [item](const HZone* n) { return n == item; });
  }
  uint32_t ZoneObjects(const HostVec3& p, const HostVec3& q, const HZone* zone, const HNode* node) {
    const HZoneData* data = zone == nullptr ? nullptr : zone->data;
    if (data == nullptr || node == nullptr) return 0;
    const HOwner* owner = node->place == nullptr ? nullptr : node->place->owner;
    // Looked up once before the walk, even if the zone turns out to have no objects; moving it
    // into the loop would change the call count.
    const uint8_t group = group_fn(owner);
    const HostVec3 d = b::Sub(q, p);
    const HListEntry* entry = data->objects;
    for (uint32_t n = 0; entry != nullptr && n < v::kMaxZoneWalk; ++n) {
      const auto* object_entry = static_cast<const HObjectEntry*>(entry->value);
      // Advanced before the tests, so the continue statements below cannot leave the loop on the
      // same entry.
      entry = entry->next;
      if (object_entry == nullptr) continue;
      const HItem* item = object_entry->item;
      if (item == nullptr) continue;
      bool candidate = false;
      // Of the six planted objects, 0, 2 and 4 pass by group and 1 by its kind's flag, while 3 and
      // 5 are passed over. That makes four segment tests per zone when nothing blocks.
      if (item->owner != nullptr && group_fn(item->owner) == group) {
        candidate = true;
      } else {
        candidate = item->kind != nullptr && (item->kind->flags & v::kEveryGroupBit) != 0;
      }
      if (!candidate || object_entry->shape == 0) continue;
      if (segment_fn(&p, &d, object_entry, object_entry->shape_value) != 0) return 1;
    }
    return 0;
  }
  uint32_t SegmentBlocked(const HContext& c, const HostVec3& from, const HostVec3& to) {
    if (c.saved_block == nullptr) return 0;
    // A segment without length is never blocked. The test uses the exact points, before rounding
    // can make two different ones equal.
    if (from.x == to.x && from.y == to.y && from.z == to.z) return 0;
    const float scale = k->tick_scale, cell = k->cell;
    const auto snap = [scale, cell](float x) {
      // Rounds toward zero to a multiple of 2: 10.37 gives 5.185, then 5, then 10; -5.0 gives
      // -2.5, then -2, then -4.
      return static_cast<float>(vdk::ppc::ConvertToInt32TowardZero(x * scale)) * cell;
    };
    const HostVec3 a{snap(from.x), snap(from.y), snap(from.z)};
    const HostVec3 e{snap(to.x), snap(to.y), snap(to.z)};
    // Taken between the rounded ends, so the direction and the start point passed to the tests
    // belong together.
    const HostVec3 dir = b::Sub(e, a);
    const HBlock& saved = *c.saved_block;
    const bool test_objects = (saved.half_72 & v::spots::kFlagsBNoZoneObjects) == 0;
    const HNode* node = c.node;
    HZone* zone_n = NodeZone(node);
    // Without a target node both names stand for the object's own zone, found with a single
    // zone_fn call.
    HZone* zone_a = saved.target_node != nullptr ? NodeZone(saved.target_node) : zone_n;
    const auto hits = [&](const HZone* zone) {
      if (zone == nullptr) return false;
      // The zone's geometry is tested before its objects. With it on, a clear zone costs 1 + 4
      // segment tests, so a zone and its three neighbours cost 20.
      if (geometry_test != 0 && segment_fn(&a, &dir, zone, zone->shape_value) != 0) return true;
      return test_objects && ZoneObjects(a, e, zone, node) != 0;
    };
    if (hits(zone_a)) return 1;
    if (zone_n != zone_a && hits(zone_n)) return 1;
    if (WalkNeighbours(zone_a, [&](const HZone* z) { return z != zone_n && hits(z); })) return 1;
    // Nothing is left to test when both ends share a zone, which is how the scene's lines leave
    // this function when clear.
    if (zone_a == zone_n) return 0;
    const bool blocked = WalkNeighbours(zone_n, [&](const HZone* z) {
      // Skips zones that the first walk has already covered, so no zone is tested twice.
      if (z == zone_a || ZoneListContains(zone_a, z)) return false;
      return hits(z);
    });
    return blocked ? 1 : 0;
  }
  uint32_t SweepBlocked(const HContext& c, const HostVec3& from, const HostVec3& to, int32_t rays) {
    if (rays == 1) return SegmentBlocked(c, from, to);
    std::abort();  // the scene's sweeps are single rays
  }
  uint32_t LineBlockedWide(const HContext& c, const HostVec3& from, const HostVec3& to) {
    // Uses the second ray count and Sweep the first. Both are 1 here, but they are separate tuning
    // values.
    return SweepBlocked(c, from, to, k->counts[1]);
  }
  uint32_t Sweep(const HContext& c, const HostVec3& from, const HostVec3& to) {
    return SweepBlocked(c, from, to, k->counts[0]);
  }
  uint32_t LineBlockedExtended(const HContext& c, const HostVec3& from, const HostVec3& to) {
    const HostVec3 d = b::Sub(to, from);
    const float length = b::Length(d);
    // Avoids dividing by zero below; the points coincide, so there is no direction to extend
    // along.
    if (length == 0.0f) return Sweep(c, from, to);
    // Tests half a unit past the point: a line of length 4 is tried out to 4.5.
    const float reach = length + k->extension;
    // The fused multiply-add rounds once, so writing it as a product and a sum could change the
    // last bit.
    const HostVec3 end{vdk::ppc::Fmadd(d.x / length, reach, from.x),
                       vdk::ppc::Fmadd(d.y / length, reach, from.y),
                       vdk::ppc::Fmadd(d.z / length, reach, from.z)};
    return Sweep(c, from, end);
  }

  // ---- The candidate search
  static constexpr uint32_t kFromSource = 1, kFromPosition = 2, kNear = 4, kBetter = 8;
  float WrapAngle(float angle) const {
    // Corrects by one turn at most: -30 becomes 330, 360 becomes 0 and 390 becomes 30.
    if (angle < k->zero) return angle + k->angle_period;
    if (angle < k->angle_period) return angle;
    return angle - k->angle_period;
  }
  // Gives the shorter way round for an angle from 0 to 360: 350 becomes 10, while 180 stays as it
  // is.
  float Fold(float x) const { return x > k->half_angle_period ? k->angle_period - x : x; }
  float ScoreTerm(float x) const {
    // The two parts are truncated separately and then subtracted: x = 1.5 gives 15 - 3 = 12.
    // Folding this into one factor of 8 would lose the steps.
    const int32_t a = vdk::ppc::ConvertToInt32TowardZero(k->score_scale * x);
    const int32_t d = vdk::ppc::ConvertToInt32TowardZero(k->score_fine * (k->score_coarse * x));
    // Subtracted as unsigned, so extreme inputs wrap instead of overflowing a signed value.
    return static_cast<float>(
        static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(d)));
  }
  float NearLimit(const HContext& c) const {
    // 1.0 + 0 for the scene's objects, so candidates closer than one unit to the source point are
    // refused.
    return c.saved_block->parameters[8] + k->tune_a[14];
  }
  void MeasureDirection(HContext& c, const HostVec3& point) {
    if (!HasRecords(c)) return;
    HostVec3 dir;
    LookDirection(c, dir);
    const HostVec3 offset = b::Sub(point, c.reference);
    const float distance = b::Length(offset);
    HBlock& block = *c.saved_block;
    // Start from the block's own angles, which stay in force when the offset is zero and has no
    // direction.
    float yaw = block.parameters[b::kBaseYaw];
    float pitch = block.parameters[b::kBasePitch];
    if (!b::IsZero(offset)) angles_fn(&dir, &offset, &yaw, &pitch);
    // Writes the measures into whichever block saved_block points at; Score puts a temporary one
    // there first.
    block.parameters[b::kDistanceMin] = distance;
    block.parameters[b::kDistanceMax] = distance;
    block.parameters[b::kBaseYaw] = yaw;
    block.parameters[b::kBasePitch] = pitch;
  }
  float Score(HContext& c, const HostVec3& displacement) {
    if (!HasRecords(c)) return k->zero;
    const HostVec3 point = b::Add(c.reference, displacement);
    // Starts zeroed and takes over only the links and the byte that select the source, so the
    // measured angles do not depend on the object's own parameters.
    HBlock temp{};
    const HBlock& block = *c.saved_block;
    temp.target_node = block.target_node;
    temp.word_6c = block.word_6c;
    temp.byte_78 = block.byte_78;
    HBlock* saved = c.saved_block;
    // Swapped in for the length of one call and put back right after; otherwise measuring a
    // candidate would overwrite the object's distances and angles.
    c.saved_block = &temp;
    MeasureDirection(c, point);
    c.saved_block = saved;
    const HBlock& a = alternate;
    const HBlock& t = temp;
    const float d_heading =
        std::fabs(Fold(a.parameters[b::kBaseYaw]) - Fold(t.parameters[b::kBaseYaw]));
    float t_pitch = t.parameters[b::kBasePitch];
    // The candidate's pitch becomes signed: 350 counts as -10.
    if (t_pitch > k->half_angle_period) t_pitch = t_pitch - k->angle_period;
    const float d_pitch = std::fabs(Fold(a.parameters[b::kBasePitch]) - t_pitch);
    const float d_range = std::fabs(a.parameters[b::kDistanceMin] - t.parameters[b::kDistanceMin]);
    const float heading_part = k->score_weight * ScoreTerm(d_heading);
    const float range_part = k->score_weight * ScoreTerm(d_range);
    // Heading counts in full, pitch and range by half. Differences of 10, 5 and 1 give terms of
    // 80, 40 and 8, and a score of 80 + 20 + 4 = 104.
    return vdk::ppc::Fmadd(k->score_half, range_part,
                           vdk::ppc::Fmadd(k->score_half, ScoreTerm(d_pitch), heading_part));
  }
  void Append(HContext& c, const HostVec3& d) {
    // A full list drops further entries without scoring them, which also saves their axes and
    // angle calls.
    if (candidate_count >= v::spots::kCandidateCapacity) return;
    HCandidate& entry = candidates[candidate_count++];
    // Scored against c, the object's context, while the displacement came from the trial context
    // in BuildCandidates.
    entry.displacement = d;
    entry.score = Score(c, d);
  }
  void BuildCandidates(HContext& c, uint32_t mode) {
    // Reset before the record check, so a search that gives up at once leaves an empty list and
    // not the previous object's.
    candidate_count = 0;
    if (!HasRecords(c)) return;
    HContext local;
    context_fn(c.node, &local);
    // A private copy: the sweep changes yaw and pitch in it, while Score still compares against
    // the unchanged alternate block.
    HBlock block = alternate;
    local.saved_block = &block;
    // The fresh context has zeroed points, so its reference has to be computed before
    // displacements can be taken from it.
    Blend(local);
    const float reach = b::Length(b::Sub(c.alternate_spot, c.reference));
    const float step = k->tune_a[(mode & kNear) != 0 ? 5 : 4];
    // 360 / 30 gives 12 headings for the search from the spot, and 360 / 45 gives 8 for the near
    // one.
    const auto steps = static_cast<uint32_t>(static_cast<uint64_t>(
        vdk::ppc::ConvertToInt64TowardZero(k->angle_period / step)));
    HRecord& record = *c.state_record;
    const uint32_t saved_state = record.state;
    // The trial context shares the object's state record, so the sweep runs as if idle; the true
    // state is put back at the end.
    record.state = b::kStateIdle;
    float heading = block.parameters[b::kBaseYaw];
    const float pitch_value = block.parameters[b::kBasePitch];
    const bool extras = (k->word_7c & 0x0040) == 0;
    const auto spot_displacement = [&]() {
      // Each call recomputes the spot from the yaw and pitch now in block, so both must be set
      // before it.
      block.half_72 = block.half_72 | v::spots::kFlagsBTrial;
      UpdateSpot(local);
      return b::Sub(local.spot, local.reference);
    };
    const auto full = [&] { return candidate_count >= v::spots::kCandidateCapacity; };
    // The first search adds four entries per heading, 48 in all, and the near one five, 40 in all,
    // unless the capacity cuts the list short.
    for (uint32_t i = 0; i < steps && !full(); ++i) {
      block.parameters[b::kBaseYaw] = WrapAngle(heading);
      // The pitch loop below leaves its last pitch in the block, so the starting one is set again
      // for every heading.
      block.parameters[b::kBasePitch] = pitch_value;
      const HostVec3 d = spot_displacement();
      Append(c, d);
      const float length = b::Length(d);
      // A zero displacement has no direction to shorten along, and the test keeps the division
      // below from dividing by zero.
      if (extras && (mode & kNear) != 0 && length != 0.0f) {
        const HostVec3 unit = b::Scale(d, k->one / length);
        Append(c, b::Scale(unit, reach * k->half));
        if ((mode & kBetter) != 0) Append(c, b::Scale(unit, reach * k->far_share));
      }
      for (const float pitch : {k->zero, k->pitch_a, k->pitch_b}) {
        block.parameters[b::kBasePitch] = pitch;
        Append(c, spot_displacement());
      }
      // Left unwrapped here; WrapAngle brings it back into range when it is stored at the top of
      // the loop.
      heading = heading + step;
    }
    record.state = saved_state;
  }
  uint32_t Acceptable(const HContext& c, const HostVec3& d, uint32_t mode) {
    if ((mode & kBetter) != 0) std::abort();  // the scene searches without a reference score
    HostVec3 point = b::Add(c.source_point, d);
    if (b::Length(d) < NearLimit(c)) return 0;
    const float clearance = k->tune_a[13];
    // The clearance is 0, so only the very same point is refused. The scene's candidates all equal
    // the object's position, which is also its spot, so the first search refuses its whole list
    // here without a line test.
    if ((mode & kNear) == 0 && within_fn(&point, &c.spot, clearance) != 0) return 0;
    if ((mode & kNear) == 0 && within_fn(&point, &c.position, clearance) != 0) return 0;
    return 1;
  }
  uint32_t PointRejected(const HContext& c, const HostVec3& point, uint32_t mode) {
    if (!HasRecords(c)) return 1;
    if (b::Length(b::Sub(point, c.source_point)) < NearLimit(c)) return 1;
    if ((mode & kFromSource) != 0) {
      // The near search tries a line that runs past the point, the other a line that ends at it.
      // In the walled zone both hit the geometry.
      const uint32_t blocked = (mode & kNear) != 0 ? LineBlockedExtended(c, c.source_point, point)
                                                   : LineBlockedWide(c, c.source_point, point);
      if (blocked != 0) return 1;
    }
    if ((mode & kFromPosition) != 0 && Sweep(c, c.position, point) == 1) return 1;
    return 0;
  }
  uint32_t FindCandidate(HContext& c, HostVec3& out, uint32_t mode) {
    // Cleared before anything can return, so a failed search still leaves a defined point.
    out = Zeros();
    if (!HasRecords(c)) return 0;
    if ((mode & kBetter) != 0) std::abort();
    BuildCandidates(c, mode);
    const uint32_t count = candidate_count;
    // Must run before the loop below, which takes the first entry that passes and therefore needs
    // the best score in front.
    vdk::crt::QsortNative(candidates, count, sizeof(HCandidate), &CompareCandidates);
    for (uint32_t i = 0; i < count; ++i) {
      if (Acceptable(c, candidates[i].displacement, mode) == 0) continue;
      const HostVec3 point = b::Add(c.reference, candidates[i].displacement);
      if ((PointRejected(c, point, mode) & 0xFF) != 0) continue;
      out = point;
      // 1 means that the best-scored entry was taken and 2 that a later one was.
      return i == 0 ? 1 : 2;
    }
    return 0;
  }
  void MarkReachableSpot(HContext& c) {
    if (!HasRecords(c)) return;
    // Mode 5 is kFromSource plus kNear, and 13 adds kBetter. The scene's word is 0, so 5 is used.
    const uint32_t mode = (k->word_7c & 0x0004) != 0 ? 13 : 5;
    HostVec3 point;
    if (FindCandidate(c, point, mode) == 0) return;
    std::abort();  // the scene's blocked objects find no free spot
  }

  // ---- The states' steps
  void SpotSearch(HContext& c) {
    if (!HasRecords(c)) return;
    HRecord& record = *c.state_record;
    const auto stops = [&](uint16_t flags_b) {
      return (c.saved_block->half_72 & flags_b) != 0 || (record.flags_74 & b::kFlags116Held) != 0;
    };
    if (record.state != b::kStateIdle && record.state != b::kStateMoving) return;
    if (stops(b::kFlagsBBothSources)) return;
    // Starts at 0.25 and becomes 1.25, which is not below Period(2) = 0, so the search goes on and
    // the timer restarts.
    record.float_68 = record.float_68 + FrameTime();
    if (record.float_68 < Period(2)) return;
    record.float_68 = k->zero;
    // The settle test is skipped while a line is already counted as blocked. The walled objects
    // start at 0.5, so their geometry tests stay on however long they have stood still.
    if (record.float_6c == 0.0f) Settle(c, record);
    if ((LineBlockedWide(c, c.source_point, c.position) & 0xFF) == 0) {
      // A clear line ends the blocked period; three quarters of the objects leave the search here.
      record.float_6c = k->zero;
      return;
    }
    // A walled object goes from 0.5 to 1.5, far below the limit of 30.
    record.float_6c = record.float_6c + FrameTime();
    if (record.float_6c > Period(5)) std::abort();  // the scene's objects are not blocked so long
    if (stops(b::kFlagsBBothSources | b::kFlagsBFixed)) return;
    // Nothing is searched for while the current spot still works. In the walled zone the line to
    // it is blocked, so it is rejected and the search starts.
    if ((PointRejected(c, c.spot, kFromSource | kFromPosition) & 0xFF) == 0) return;
    record.float_64 = k->zero;
    record.float_6c = k->zero;
    HostVec3 point;
    // The first search must come up empty before the near one is tried, which gives two candidate
    // lists per walled object.
    if (FindCandidate(c, point, kFromSource | kFromPosition) == 0) {
      MarkReachableSpot(c);
      return;
    }
    std::abort();  // the scene's blocked objects find no free spot
  }
  static bool MayRelocate(const HContext& c) {
    // Reads the record and the block without a null check, so callers test HasRecords first.
    const HRecord& record = *c.state_record;
    return (record.state == b::kStateIdle || record.state == b::kStateMoving) &&
           (c.saved_block->half_72 & (b::kFlagsBFixedAim | b::kFlagsBFixed)) == 0 &&
           (record.flags_74 & b::kFlags116Held) == 0;
  }
  static uint8_t OwnerFlags(const HContext& c) {
    if (c.motion_word != nullptr) std::abort();
    return 0;
  }
  void RelocateOnRequest(const HContext& c) {
    if (!HasRecords(c) || !MayRelocate(c)) return;
    // Both low bits have to be set; with no motion part the flags are 0 and the request is absent.
    if ((OwnerFlags(c) & 3) != 3) return;
    std::abort();
  }
  void RelocateIfBlocked(const HContext& c) {
    if (!HasRecords(c) || !MayRelocate(c)) return;
    // The source point is the origin and x starts at 10, so the distance is above the radius of 1
    // for all objects; object 0 at (10, -5, 2) is about 11.4 away.
    if (b::Length(b::Sub(c.position, c.source_point)) > c.saved_block->parameters[8]) return;
    std::abort();  // the scene's objects stand outside the near radius
  }
  void Retarget(const HContext& c) {
    if (!HasRecords(c)) return;
    const HBlock& saved = *c.saved_block;
    if ((c.state_record->flags_74 & b::kFlags116Held) != 0 ||
        (saved.half_72 & b::kFlagsBFixed) != 0 || saved.target_node == nullptr)
      return;
    std::abort();
  }
  void Distances(HContext& c) {
    if (!HasRecords(c)) return;
    const HBlock& saved = *c.saved_block;
    const uint16_t flags_b = saved.half_72;
    if ((flags_b & b::kFlagsBFixedDistances) != 0) {
      c.value_c4 = saved.parameters[b::kDefaultSpotDistance];
      c.value_c8 = saved.parameters[b::kDefaultLeadDistance];
      c.value_cc = saved.parameters[b::kDefaultAimDistance];
      return;
    }
    if ((flags_b & b::kFlagsBFixed) == 0 && saved.target_node != nullptr) std::abort();
    c.value_c4 = saved.parameters[b::kDefaultSpotDistance];
    c.value_c8 = saved.parameters[b::kDefaultLeadDistance];
    c.value_cc = saved.parameters[b::kDefaultAimDistance];
  }

  void Update(HContext& c) {
    // The later steps read these links freely, so an incomplete context is left untouched.
    if (!HasRecords(c) || c.current_block == nullptr) return;
    HRecord& record = *c.state_record;
    HBlock& saved = *c.saved_block;
    for (uint32_t pass = 0; pass < 2; ++pass) {
      // Turned on again for every object, because Settle may have turned it off during the one
      // before.
      geometry_test = 1;
      StandStill(c, record);
      if (reset_flag != 0) std::abort();
      if (saved.target_node != nullptr && saved.word_6c != nullptr) std::abort();
      // Both flags come from the saved block and must be set before the steps below, which read
      // them from the shared state.
      cone_lock = (saved.half_72 & b::kFlagsBFixedOrientation) != 0 ? 1 : 0;
      spot_hold = (saved.half_72 & b::kFlagsBHoldAim) != 0 ? 1 : 0;
      // Order matters: Blend supplies the points, AlternateSpot prepares the block that the
      // searches compare with, and Spot stores the position that they start from.
      Blend(c);
      Aim(c);
      AlternateSpot(c);
      Spot(c);
      if ((record.flags_74 & b::kFlags116Held) == 0 && saved.target_node != nullptr) std::abort();
      if ((record.flags_75 & b::kFlags117SpotRequested) != 0 ||
          (saved.half_72 & b::kFlagsBGoToSpot) != 0)
        std::abort();
      if ((k->word_7c & b::kTuneArrivalEndsMark) != 0 && record.state == b::kStateMoving)
        std::abort();
      // The scene's path needs one pass only; cases that would need another have aborted before
      // this.
      break;
    }
    // Runs after the points and spots are final for this update, since the search and both
    // relocation checks measure from them.
    if (record.state == b::kStateIdle || record.state == b::kStateMoving) {
      SpotSearch(c);
      RelocateOnRequest(c);
      RelocateIfBlocked(c);
    }
    if (record.state != b::kStateIdle) std::abort();
    Retarget(c);
    Distances(c);
    if ((saved.half_72 & (b::kFlagsBFixedAim | b::kFlagsBFixed)) == 0 &&
        (record.flags_74 & b::kFlags116Held) == 0 && record.state != b::kStateIdle) {
      recheck_moved = 0;
      return;
    }
    // Idle objects end here with their movement cleared. The scene plants stale values in these
    // fields, so a skipped clear would show in Same.
    record.move_start = Zeros();
    record.move_goal = Zeros();
    record.float_64 = k->zero;
    record.float_6c = k->zero;
    record.flags_75 = record.flags_75 & ~b::kFlags117MarkPending;
    recheck_moved = 0;
  }
};

// ---- The scene ----------------------------------------------------------------------------------

HostVec3 PositionOf(uint32_t k) {
  // Spreads the objects along a line: object 100 stands at (47, 6, 3). Both sides get the same
  // computed floats.
  const float f = static_cast<float>(k);
  return {10.0f + 0.37f * f, -5.0f + 0.11f * f, 2.0f + 0.01f * f};
}
HostVec3 AxisOf(uint32_t k) {
  // A unit vector in the horizontal plane, turned by 0.05 radians from one object to the next.
  const float a = 0.05f * static_cast<float>(k);
  return {std::cos(a), std::sin(a), 0.0f};
}

// Owns both copies of the scene and the replaced function table entries. It works on the active
// guest memory, so the benchmark environment has to exist before it and outlive it.
class Scene {
 public:
  Scene() {
    // Has to come first, as everything planted in the arena is written directly to this memory.
    vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
    Install(tavo::script::typed_values::kIsWithinDistance.kAddress,
            vdk::guest::HostFunction<&BenchIsWithinDistance>(),
            vdk::guest::TypedHostFunction<&BenchIsWithinDistance>());
    Install(tavo::script::typed_values::kGetLinkedNodeAxes.kAddress,
            vdk::guest::HostFunction<&BenchGetLinkedNodeAxes>(),
            vdk::guest::TypedHostFunction<&BenchGetLinkedNodeAxes>());
    Install(objects::kReadRecordWord.kAddress, vdk::guest::HostFunction<&BenchReadRecordWord>(),
            vdk::guest::TypedHostFunction<&BenchReadRecordWord>());
    Install(objects::kGetSecondByte.kAddress, vdk::guest::HostFunction<&BenchGetSecondByte>(),
            vdk::guest::TypedHostFunction<&BenchGetSecondByte>());
    Install(tavo::engine::scene::kSegmentHitsScene.kAddress,
            vdk::guest::HostFunction<&BenchSegmentHitsScene>(),
            vdk::guest::TypedHostFunction<&BenchSegmentHitsScene>());
    Install(tavo::script::typed_values::kComputeAnglePair.kAddress,
            vdk::guest::HostFunction<&BenchComputeAnglePair>(),
            vdk::guest::TypedHostFunction<&BenchComputeAnglePair>());
    Install(tavo::script::typed_values::kBuildObjectMotionContext.kAddress,
            vdk::guest::HostFunction<&BenchBuildObjectMotionContext>(),
            vdk::guest::TypedHostFunction<&BenchBuildObjectMotionContext>());
    PlantConstants();
    host_ = std::make_unique<HostBehaviour>();
    HostBehaviour& h = *host_;
    h.k = &kConstants;
    h.within_fn = &HostIsWithinDistance;
    h.axes_fn = &HostGetLinkedNodeAxes;
    h.zone_fn = &HostReadRecordWord;
    h.group_fn = &HostGetSecondByte;
    h.segment_fn = &HostSegmentHitsScene;
    h.angles_fn = &HostComputeAnglePair;
    h.context_fn = &HostBuildObjectMotionContext;
    // Zones come before objects, which store zone addresses and the shared owner record.
    BuildZones();
    BuildObjects();
  }
  ~Scene() {
    vdk::memory::GuestMemory::Active()->Decommit(kArena, kArenaSize);
  }

  // One update of every object from the starting records.
  void Guest() {
    // Restores contexts, records and blocks in one copy inside the timed run; the host side pays
    // for the same kind of copy.
    std::memcpy(Bytes(objects_begin_), guest_start_.data(), guest_start_.size());
    for (uint32_t context : contexts_) v::kUpdateObjectBehaviour(context);
  }
  void Host() {
    std::memcpy(host_objects_.get(), host_start_.get(), sizeof(HObject) * kObjects);
    for (uint32_t k = 0; k < kObjects; ++k) host_->Update(host_objects_[k].context);
  }

  // Whether both sides left the same context, record and block values, globals and stand-in calls.
  bool Same() const {
    const auto same3 = [](uint32_t guest, const HostVec3& h) {
      // Compares bits, not values: 0.0 and -0.0 differ, while equal NaN patterns match. At<Word>
      // turns the guest's big-endian word into a native one first.
      return vdk::guest::At<Word>(guest) == std::bit_cast<uint32_t>(h.x) &&
             vdk::guest::At<Word>(guest + 4) == std::bit_cast<uint32_t>(h.y) &&
             vdk::guest::At<Word>(guest + 8) == std::bit_cast<uint32_t>(h.z);
    };
    const auto same1 = [](uint32_t guest, float h) {
      return vdk::guest::At<Word>(guest) == std::bit_cast<uint32_t>(h);
    };
    for (uint32_t k = 0; k < kObjects; ++k) {
      const uint32_t ca = contexts_[k];
      const b::ObjectMotionContext& g = b::Context(ca);
      const b::ObjectStateRecord& gr = b::StateOf(g);
      const b::ObjectStateBlock& gs = b::BlockAt(g.saved_block);
      const HObject& ho = host_objects_[k];
      const HContext& h = ho.context;
      const HRecord& hr = ho.record;
      using b::Address;
      if (!same3(Address(g.position[0]), h.position) || !same3(Address(g.spot), h.spot) ||
          !same3(Address(g.alternate_spot), h.alternate_spot) ||
          !same3(Address(g.source_point), h.source_point) ||
          !same3(Address(g.reference[0]), h.reference) || !same3(Address(g.words_a0[0]), h.aim) ||
          !same3(Address(g.words_a0[3]), h.displacement) || !same3(Address(g.words_b8[0]), h.up) ||
          !same1(Address(g.value_c4), h.value_c4) || !same1(Address(g.value_c8), h.value_c8) ||
          !same1(Address(g.value_cc), h.value_cc))
        return false;
      if (gr.state != hr.state || gr.flags_74 != hr.flags_74 || gr.flags_75 != hr.flags_75 ||
          !same1(Address(gr.float_64), hr.float_64) || !same1(Address(gr.float_68), hr.float_68) ||
          !same1(Address(gr.float_6c), hr.float_6c) ||
          !same1(Address(gr.still_time), hr.still_time) ||
          !same3(Address(gr.move_start), hr.move_start) ||
          !same3(Address(gr.move_goal), hr.move_goal) || gs.half_72 != ho.saved.half_72)
        return false;
    }
    // The list and its count belong to the last search of the run, the near one of object 199,
    // since 199 % 4 is 3.
    if (*v::spots::kCandidateCount != host_->candidate_count) return false;
    for (uint32_t i = 0; i < host_->candidate_count; ++i) {
      // Entries are 16 bytes apart: three displacement floats, then the score at +12.
      const uint32_t entry = v::spots::kCandidateList.address() + i * 16;
      if (!same3(entry, host_->candidates[i].displacement) ||
          !same1(entry + 12, host_->candidates[i].score))
        return false;
    }
    const b::ObjectStateBlock& ga = *v::spots::kAlternateStateBlock;
    const HBlock& ha = host_->alternate;
    for (uint32_t i = 0; i < objects::kStateBlockFloats; ++i)
      if (!same1(b::ParamAddress(ga, i), ha.parameters[i])) return false;
    if (ga.half_70 != ha.half_70 || ga.half_72 != ha.half_72) return false;
    if (*b::kSpotHoldFlag != host_->spot_hold || *b::kConeLockFlag != host_->cone_lock ||
        *b::kSegmentGeometryTestEnabled != host_->geometry_test ||
        *b::kRecheckMovedFlag != host_->recheck_moved)
      return false;
    // Equal records alone could hide a skipped or repeated test, so the call counts and the sums
    // have to agree too.
    return g_guest_calls == g_host_calls;
  }

 private:
  static uint8_t* Bytes(uint32_t address) {
    return vdk::memory::GuestMemory::Active()->base() + address;
  }
  void Install(uint32_t address, vdk::GuestFunction fn, vdk::runtime::TypedFunction typed) {
    overrides_.Install(address, fn, typed);
  }
  uint32_t Allocate(uint32_t size) {
    const uint32_t a = next_;
    // Rounds the size up to 16, so a request for 4 bytes takes 16 and one for 80 takes 80, and
    // addresses stay aligned.
    next_ += (size + 15u) & ~15u;
    std::memset(Bytes(a), 0, size);
    return a;
  }
  template <typename T>
  T* Keep(T value) {
    auto owned = std::make_unique<T>(value);
    T* raw = owned.get();
    // Holds records of different types in one list, each with its proper deleter. The raw pointers
    // stay valid when the vector grows, since only the handles move.
    host_keep_.push_back(std::shared_ptr<void>(std::move(owned)));
    return raw;
  }

  // Eight zones, each with three neighbours and six objects: the even ones of the objects' group,
  // the first odd one of every group, the others of another group; and the walled zone, built
  // alike, whose geometry's negative shape value blocks every segment tested against it.
  void BuildZones() {
    owner_group0_ = Allocate(16);
    vdk::guest::At<vdk::be_u8>(owner_group0_ + 1) = 0;
    const uint32_t owner_group1 = Allocate(16);
    vdk::guest::At<vdk::be_u8>(owner_group1 + 1) = 1;
    const uint32_t kind_every = Allocate(48);
    // The flag word sits at +32 of a kind record; the other kind keeps the zero from Allocate.
    Put(kind_every + 32, v::kEveryGroupBit);
    const uint32_t kind_none = Allocate(48);
    host_owner0_ = Keep(HOwner{0, 0});
    HOwner* host_owner1 = Keep(HOwner{0, 1});
    HKind* host_every = Keep(HKind{v::kEveryGroupBit});
    HKind* host_none = Keep(HKind{0});

    // Allocates all zones before any lists are built, because a zone's neighbours may come after
    // it.
    for (uint32_t z = 0; z <= kZones; ++z) {
      // The values run from 0.5 to 1.375 in steps of 0.125, so a test against the wrong zone
      // changes the call sums.
      const float shape = z == kWalledZone ? -1.0f : 0.5f + 0.125f * static_cast<float>(z);
      zones_[z] = Allocate(16);
      PutF(zones_[z] + 8, shape);
      host_zones_[z] = Keep(HZone{nullptr, shape});
    }
    for (uint32_t z = 0; z <= kZones; ++z) {
      const uint32_t data = Allocate(64);
      Put(zones_[z] + 4, data);
      HZoneData* hd = Keep(HZoneData{nullptr, nullptr, static_cast<int32_t>(kNeighbours)});
      host_zones_[z]->data = hd;
      uint32_t previous = 0;
      HListEntry* host_previous = nullptr;
      for (uint32_t i = 0; i < kZoneObjects; ++i) {
        const bool even = i % 2 == 0;
        const uint32_t item = Allocate(32);
        Put(item + 4, i == 1 ? kind_every : kind_none);
        Put(item + 20, even ? owner_group0_ : owner_group1);
        const uint32_t object_entry = Allocate(32);
        Put(object_entry + 4, item);
        const float shape = 1.0f + 0.25f * static_cast<float>(i);
        PutF(object_entry + 8, shape);
        Put(object_entry + 16, 1);
        const uint32_t entry = Allocate(8);
        Put(entry, object_entry);
        HItem* hi = Keep(HItem{i == 1 ? host_every : host_none, even ? host_owner0_ : host_owner1});
        HObjectEntry* he = Keep(HObjectEntry{hi, shape, 1});
        HListEntry* hl = Keep(HListEntry{he, nullptr});
        // The first entry is linked from the zone's data and the later ones from the entry before,
        // so both sides are walked in order of creation.
        if (previous == 0) {
          Put(data + 0, entry);
          hd->objects = hl;
        } else {
          Put(previous + 4, entry);
          host_previous->next = hl;
        }
        previous = entry;
        host_previous = hl;
      }
      previous = 0;
      host_previous = nullptr;
      for (uint32_t n = 1; n <= kNeighbours; ++n) {
        const uint32_t entry = Allocate(8);
        // Wraps among the eight ordinary zones: zone 6 gets 7, 0 and 1. The walled zone, number 8,
        // gets 1, 2 and 3 and is never produced by the remainder.
        Put(entry, zones_[(z + n) % kZones]);
        HListEntry* hl = Keep(HListEntry{host_zones_[(z + n) % kZones], nullptr});
        if (previous == 0) {
          Put(data + 48, entry);
          hd->neighbours = hl;
        } else {
          Put(previous + 4, entry);
          host_previous->next = hl;
        }
        previous = entry;
        host_previous = hl;
      }
      Put(data + 56, kNeighbours);
    }
  }

  // A quarter of the objects stand in the walled zone: their line to the lead point is blocked,
  // and they take the candidate search every update (neither search finds a free spot).
  static bool Blocked(uint32_t k) { return k % 4 == 3; }
  // Object 3 goes to the walled zone and object 5 to zone 5. As every fourth object is walled,
  // zones 3 and 7 hold none themselves and are reached only as neighbours.
  static uint32_t ZoneOf(uint32_t k) { return Blocked(k) ? kWalledZone : k % kZones; }

  void BuildObjects() {
    constexpr uint32_t kContextSize = sizeof(b::ObjectMotionContext);
    constexpr uint32_t kRecordSize = sizeof(b::ObjectStateRecord);
    constexpr uint32_t kBlockSize = sizeof(b::ObjectStateBlock);
    // Nodes, places and zone words first: they are not rewritten by the update.
    std::vector<uint32_t> nodes(kObjects);
    std::vector<HNode*> host_nodes(kObjects);
    for (uint32_t k = 0; k < kObjects; ++k) {
      const uint32_t zone = ZoneOf(k);
      const uint32_t zone_word = Allocate(4);
      Put(zone_word, zones_[zone]);
      const uint32_t place = Allocate(48);
      Put(place + 20, owner_group0_);
      Put(place + 32, zone_word);
      nodes[k] = Allocate(80);
      Put(nodes[k] + 4, place);
      b::Store(nodes[k] + 64, AxisOf(k));
      HZoneWord* hw = Keep(HZoneWord{host_zones_[zone]});
      HPlace* hp = Keep(HPlace{host_owner0_, hw});
      host_nodes[k] = Keep(HNode{hp, AxisOf(k), nullptr});
    }
    // Marks where the restored range starts. Only contexts, records and blocks may be allocated
    // after this point, or they would be copied on every run.
    objects_begin_ = next_;
    host_objects_ = std::make_unique<HObject[]>(kObjects);
    host_start_ = std::make_unique<HObject[]>(kObjects);
    for (uint32_t k = 0; k < kObjects; ++k) {
      const uint32_t ca = Allocate(kContextSize);
      const uint32_t ra = Allocate(kRecordSize);
      const uint32_t sa = Allocate(kBlockSize);
      const uint32_t cb = Allocate(kBlockSize);
      contexts_.push_back(ca);
      b::ObjectMotionContext& c = b::Context(ca);
      b::ObjectStateRecord& r = vdk::guest::At<b::ObjectStateRecord>(ra);
      HObject& ho = host_start_[k];
      ho = HObject{};
      HContext& hc = ho.context;
      HRecord& hr = ho.record;
      c.state_record = ra;
      c.saved_block = sa;
      c.current_block = cb;
      c.node = nodes[k];
      Put(nodes[k] + kNodeOwnerOffset, ca);
      // Links lead into the working array and not the starting copy, so they are still right after
      // Host copies the starting records over it.
      host_nodes[k]->owner = &host_objects_[k].context;
      hc.state_record = &host_objects_[k].record;
      hc.saved_block = &host_objects_[k].saved;
      hc.current_block = &host_objects_[k].current;
      hc.node = host_nodes[k];
      const HostVec3 p = PositionOf(k);
      b::Store(b::Address(c.position[0]), p);
      hc.position = p;
      // Values the update rewrites, so a wrong write shows.
      const HostVec3 stale{7.0f, 8.0f, 9.0f};
      for (uint32_t field : {b::Address(c.spot), b::Address(c.alternate_spot),
                             b::Address(c.source_point), b::Address(c.reference[0]),
                             b::Address(c.words_a0[0]), b::Address(c.words_a0[3]),
                             b::Address(c.words_b8[0])})
        b::Store(field, stale);
      hc.spot = hc.alternate_spot = hc.source_point = hc.reference = hc.aim = hc.displacement =
          hc.up = stale;
      r.saved_block = sa;
      r.current_block = cb;
      hr.saved_block = hc.saved_block;
      hr.current_block = hc.current_block;
      r.state = b::kStateIdle;
      // Covers both sides of the settle limit of 32: objects 34, 36 and 38 go past it and drop
      // their geometry tests, while lower even ones keep them.
      r.still_time = static_cast<float>(k % 40);
      r.float_64 = 1.5f;
      r.float_68 = 0.25f;
      // Odd objects start as already blocked and so skip the settle test. The walled ones are all
      // odd, which keeps the wall in force for those that have stood longest.
      r.float_6c = k % 2 == 0 ? 0.0f : 0.5f;
      r.flags_75 = b::kFlags117MarkPending;
      b::Store(b::Address(r.move_start), stale);
      b::Store(b::Address(r.move_goal), stale);
      hr.state = b::kStateIdle;
      hr.still_time = static_cast<float>(k % 40);
      hr.float_64 = 1.5f;
      hr.float_68 = 0.25f;
      hr.float_6c = k % 2 == 0 ? 0.0f : 0.5f;
      hr.flags_75 = b::kFlags117MarkPending;
      hr.move_start = hr.move_goal = stale;
      b::ObjectStateBlock& s = b::BlockAt(sa);
      HBlock& hs = ho.saved;
      for (uint32_t i = 0; i < objects::kStateBlockFloats; ++i) {
        // Differs by entry and by object, so a mixed-up index shows: entry 4 of object 10 is 2.1.
        const float value = 0.5f * static_cast<float>(i) + 0.01f * static_cast<float>(k);
        s.parameters[i] = value;
        hs.parameters[i] = value;
      }
      // Set after the loop to replace its value: a radius of 1 keeps the objects outside it and
      // the relocation check quiet.
      s.parameters[8] = 1.0f;
      hs.parameters[8] = 1.0f;
      s.word_74 = -1;
      hs.word_74 = -1;
      s.byte_78 = b::kNoAttachment;
      hs.byte_78 = b::kNoAttachment;
      // Copied only after the saved block is complete, so both blocks start out equal on both
      // sides.
      ho.current = hs;
      std::memcpy(Bytes(cb), Bytes(sa), kBlockSize);
    }
    // Taken once all objects are planted; a record changed after this would be lost at the next
    // run.
    guest_start_.assign(Bytes(objects_begin_), Bytes(next_));
    std::memcpy(host_objects_.get(), host_start_.get(), sizeof(HObject) * kObjects);
  }

  uint32_t next_ = kArena;
  uint32_t objects_begin_ = 0;
  uint32_t zones_[kZones + 1] = {};
  HZone* host_zones_[kZones + 1] = {};
  uint32_t owner_group0_ = 0;
  HOwner* host_owner0_ = nullptr;
  std::unique_ptr<HostBehaviour> host_;
  std::unique_ptr<HObject[]> host_objects_, host_start_;
  std::vector<std::shared_ptr<void>> host_keep_;
  std::vector<uint32_t> contexts_;
  std::vector<uint8_t> guest_start_;
  tavo::bench::TableOverrides overrides_;
};

void BM_UpdateObjectBehaviour(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment guest;
  Scene scene;
  // Counts must start level, since Same compares the totals of both sides.
  g_guest_calls = g_host_calls = Calls{};
  scene.Guest();
  scene.Host();
  // One untimed update on each side proves that they do the same work before their times are
  // compared.
  if (!scene.Same()) {
    state.SkipWithError("the guest and host behaviour updates left different records or calls");
    return;
  }
  state.counters["segment_tests"] = g_host_calls.segment / kObjects;
  // One context is built per candidate list, so 50 walled objects with two searches each give 100.
  state.counters["candidate_lists"] = g_host_calls.context;
  tavo::bench::TimePair(
      state, kObjects, [&] { scene.Host(); }, [&] { scene.Guest(); }, "host_ns", "guest_ns");
  benchmark::DoNotOptimize(g_guest_calls.sum);
  benchmark::DoNotOptimize(g_host_calls.sum);
}
BENCHMARK(BM_UpdateObjectBehaviour)
    ->Name("Behaviour/UpdateObjectBehaviour/200")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
