// The chain update built-in on eight spanning chains of 100 points each (a zigzag between the
// owner's source and target, bends to slide and obstacles to wrap around), one update of every
// chain per run from the same records, against the same algorithm on native-endian host records
// in the same run (ratio: guest time over host time). Both sides run the spanning step in the
// same order: the ends pinned to the source and target nodes, the self-contact scan over every
// pair of segments, the wrap of each segment, the unwrap and bend slide, the rest positions and
// one effect per segment, logging to the event ring alike. The segment trace is a stand-in that
// tests a list of spheres, called out of line on both sides (the guest's through the function
// table as the scene's trace is); the effect spawn is a stand-in too.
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
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

#include "effects/particles/particles_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "guest_pair_bench.h"
#include "image_constants.h"
#include "script/queries/queries_api.h"
#include "script/queries/segment_trace_records.h"
#include "script/vectors/chain_geometry.h"
#include "script/vectors/chain_records.h"
#include "script/vectors/chain_update_internal.h"
#include "script/vectors/vectors_api.h"

namespace {

namespace v = tavo::script::vectors;
namespace q = tavo::script::queries;
using v::Float3;
using Word = vdk::be_u32;
using tavo::bench::Put;
using tavo::bench::PutF;

// Allocate hands out addresses from here upward and never takes any back. The scene needs 16 bytes
// for the result plus 624 per chain (three 128-byte nodes, two transforms rounded up to 96 and
// three 16-byte obstacle nodes), 5008 bytes in all, far inside the committed megabyte.
constexpr uint32_t kArena = 0x60000000;
constexpr uint32_t kArenaSize = 1u << 20;
constexpr uint32_t kChains = v::kChainSlotCount;
constexpr uint32_t kPoints = v::kChainPointCapacity;
constexpr uint32_t kObstaclesPerChain = 3;
// Both flicker stamps start at this value, so the time elapsed since them is zero on either side.
constexpr uint32_t kClock = 5000;

void PutD(uint32_t a, double x) { vdk::guest::At<vdk::be_f64>(a) = x; }

// The image constants the spanning step reads, the same values on both sides.
struct Constants {
  float one = 1.0f, two = 2.0f, zero = 0.0f, half = 0.5f, minus_one = -1.0f;
  float hit_scale = 1.0f;     // kImageFloat9390
  float source_lift = 0.25f;  // kImageFloatF4A8
  float target_lift = 0.25f;  // kImageFloat9394
  float cut_scale = 0.5f;     // kImageFloat9990
  float probe_scale = 0.5f;   // kImageFloatF4FC
  double too_short = 0.01;    // kImageDouble5DB0
  double spacing = 0.05;      // kImageDouble151B0
  float push_limit = 0.5f, pull_limit = -0.5f, smoothing = 0.1f;
  double density = 0.25;
  float segment_scale = 1.0f;
  int32_t segment_id = v::kDefaultSegmentEffectId;
  uint32_t effect_params[3] = {7, 8, 9};
};
const Constants kConstants;

// Copies each value of kConstants to the guest address it is read from, while the host side reads
// kConstants directly through its c pointer. Changing a value in Constants therefore changes both
// sides together; a constant added for one side needs a line here as well.
void PlantConstants() {
  namespace image = tavo::image;
  PutF(image::kOne.address(), kConstants.one);
  PutF(image::kTwo.address(), kConstants.two);
  PutF(image::kZero.address(), kConstants.zero);
  PutF(image::kHalf.address(), kConstants.half);
  PutF(image::kMinusOne.address(), kConstants.minus_one);
  PutF(image::kImageFloat9390.address(), kConstants.hit_scale);
  PutF(image::kImageFloatF4A8.address(), kConstants.source_lift);
  PutF(image::kImageFloat9394.address(), kConstants.target_lift);
  PutF(image::kImageFloat9990.address(), kConstants.cut_scale);
  PutF(image::kImageFloatF4FC.address(), kConstants.probe_scale);
  PutD(image::kImageDouble5DB0.address(), kConstants.too_short);
  PutD(v::kMinimumPointSpacing.address(), kConstants.spacing);
  PutF(v::kChainBendPushLimit.address(), kConstants.push_limit);
  PutF(v::kChainBendPullLimit.address(), kConstants.pull_limit);
  PutF(v::kChainBendSmoothing.address(), kConstants.smoothing);
  PutD(v::kChainSegmentDensity.address(), kConstants.density);
  PutF(v::kSegmentEffectScale.address(), kConstants.segment_scale);
  vdk::guest::At<vdk::be_s32>(v::kSegmentEffectId.address()) = kConstants.segment_id;
  for (uint32_t k = 0; k < 3; ++k) v::kChainEffectParams[k] = kConstants.effect_params[k];
  for (uint32_t k = 0; k < 3; ++k) Put(v::kChainFallbackVector.address() + 4 * k, 0);
  // The host's clock member starts from the same kClock, so the two sides compute equal clock
  // deltas.
  Put(tavo::engine::objects::kEngineClock.address(), kClock);
}

// ---- The stand-ins both sides call -----------------------------------------------------------

struct Sphere {
  Float3 centre;
  float radius;
  // The guest trace reports this address as the node it hit, while the host trace reports the
  // address of the Sphere itself. Neither equals a chain's source or target node, so a sphere hit
  // is handled as an obstacle and not dismissed as one of the chain's own ends.
  uint32_t guest_node;
};
std::vector<Sphere> g_spheres;

struct SphereHit {
  bool hit = false;
  Float3 point{}, normal{};
  uint32_t index = 0;
};
// The nearest sphere the segment passes within; the point of the segment nearest its centre.
[[gnu::always_inline]] inline SphereHit TestSpheres(const Float3& s, const Float3& e) {
  SphereHit best;
  const Float3 d{e.x - s.x, e.y - s.y, e.z - s.z};
  const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
  // A segment of zero length, or one with NaN coordinates, counts as a miss; this also keeps the
  // division by dd below from dividing by zero.
  if (!(dd > 0.0f)) return best;
  // Accepted values of t lie between 0 and 1, so starting at 2 lets the first sphere that passes
  // win.
  float best_t = 2.0f;
  for (uint32_t k = 0; k < g_spheres.size(); ++k) {
    const Sphere& o = g_spheres[k];
    const float t = ((o.centre.x - s.x) * d.x + (o.centre.y - s.y) * d.y +
                     (o.centre.z - s.z) * d.z) / dd;
    // t is where the sphere's centre projects onto the segment. A centre projecting outside the
    // segment is skipped even if an end point lies inside the sphere, and among hits the one
    // nearest the start wins. The negated comparison also rejects NaN.
    if (!(t >= 0.0f && t <= 1.0f) || !(t < best_t)) continue;
    const Float3 at{s.x + t * d.x, s.y + t * d.y, s.z + t * d.z};
    const Float3 off{at.x - o.centre.x, at.y - o.centre.y, at.z - o.centre.z};
    const float off2 = off.x * off.x + off.y * off.y + off.z * off.z;
    if (off2 > o.radius * o.radius) continue;
    best_t = t;
    best.hit = true;
    // The reported point lies on the segment, not on the sphere's surface, so tracing the same
    // segment backwards past one sphere finds the same point apart from rounding.
    best.point = at;
    best.index = k;
    const float n = std::sqrt(off2);
    // A segment running exactly through the centre has no direction away from it, so a fixed +z
    // normal replaces a division by zero.
    best.normal = n > 0.0f ? Float3{off.x / n, off.y / n, off.z / n} : Float3{0.0f, 0.0f, 1.0f};
  }
  return best;
}

double g_effect_sum = 0.0;

// The guest's: the trace at 0x822592A8 on the trace state, and the effect spawn.
void BenchTraceSegment(uint32_t) {
  const vdk::GuestPtr<q::TraceState> t = q::kTraceState;
  const SphereHit h = TestSpheres(v::Load(t->start), v::Load(t->end));
  if (!h.hit) {
    // A miss is signalled by a zero hit point and zero material. The normal is left as it was, so
    // it has meaning only after a hit.
    v::Store(t->hit_point, Float3{0.0f, 0.0f, 0.0f});
    t->hit_material = 0;
    return;
  }
  v::Store(t->hit_point, h.point);
  v::Store(t->hit_normal, h.normal);
  t->hit_node = g_spheres[h.index].guest_node;
  t->hit_material = 1;
}
void BenchSpawnEffect(int32_t id, uint32_t position, uint32_t direction, int32_t extra,
                      float scale) {
  // Reads the x of the position and, at offset 4, the y of the direction, the same terms that
  // HostSpawnEffect adds, so each side does equal work per effect.
  g_effect_sum += static_cast<double>(id + extra) + scale +
                  float{vdk::guest::At<vdk::be_f32>(position)} -
                  float{vdk::guest::At<vdk::be_f32>(direction + 4)};
}

// ---- The host records: the guest's, native-endian, node links as host pointers ---------------

struct HTransform {
  // Puts the translation at byte 52, where Scene::Transform writes it in the guest record.
  uint8_t head[52];
  Float3 translation;
};
struct HNode {
  // The guest keeps its transform address at offset 36. Here the pointer's alignment may move the
  // member further on, which does no harm because host code reaches it only by name.
  uint8_t head[36];
  HTransform* transform;
};
struct HPoint {
  Float3 position, bend_axis, bend_offset, rest;
  // Brings the four vectors, 48 bytes, up to the 52-byte size asserted below.
  uint32_t unused_48;
};
static_assert(sizeof(HPoint) == 52);
struct HChain {
  // The table of these records is saved and restored with memcpy, so the members must stay
  // trivially copyable. The node pointers inside stay valid across a restore because the nodes
  // they point to are not moved or copied.
  uint8_t group;
  uint8_t unused_01[3];
  const void* owner;
  const void* follower;
  HNode* source;
  HNode* target;
  uint32_t linked;
  uint32_t state;
  uint8_t count;
  uint8_t effect_slot;
  uint8_t unused_30[2];
  float speed;
  uint32_t mode;
  float progress;
  float gap_limit;
  float rate;
  HPoint points[kPoints];
  uint8_t replay_pause;
  uint32_t interval, second_interval;
  uint32_t replay_count, update_count, state_stamp, previous_clock, current_clock, clock_delta,
      flicker_stamp, second_stamp, flicker_flag;
};
struct HEvent {
  uint8_t group;
  uint32_t kind, tick;
  uint8_t byte;
  uint32_t words[3];
};
struct HTrace {
  uint32_t hit_material;
  const void* hit_node;
  Float3 hit_normal;
  Float3 hit_point;
  Float3 end;
  Float3 start;
};
using HostTraceFn = void (*)(const void* owner, HTrace& trace);
using HostSpawnFn = void (*)(int32_t id, const Float3* position, const Float3* direction,
                             int32_t extra, float scale);

[[gnu::noinline]] void HostTraceSegment(const void*, HTrace& t) {
  const SphereHit h = TestSpheres(t.start, t.end);
  if (!h.hit) {
    t.hit_point = {0.0f, 0.0f, 0.0f};
    t.hit_material = 0;
    return;
  }
  t.hit_point = h.point;
  t.hit_normal = h.normal;
  t.hit_node = &g_spheres[h.index];
  t.hit_material = 1;
}
[[gnu::noinline]] void HostSpawnEffect(int32_t id, const Float3* position, const Float3* direction,
                                       int32_t extra, float scale) {
  g_effect_sum += static_cast<double>(id + extra) + scale + position->x - direction->y;
}

// The module's globals and the spanning step on them, as the guest's chain files compute it.
struct HostChains {
  HChain table[kChains];
  HEvent events[v::kChainEventCount];
  uint16_t event_index = 0;
  uint32_t log_all = 0, log_active = 0;
  Float3 fallback{};
  // MeasureGap leaves its result here and in gap_midpoint. A value of minus one means the two
  // segments have no usable closest approach, and in that case gap_midpoint still holds an older
  // result.
  float gap_squared = 0.0f;
  Float3 gap_midpoint{};
  Float3 loop_directions[2]{};
  HTrace trace{};
  uint32_t trace_mode = 0, trace_stamp = 0, clock = kClock;
  HostTraceFn trace_fn = nullptr;
  HostSpawnFn spawn_fn = nullptr;
  const Constants* c = nullptr;

  // The stored count is a byte and could exceed the array, so loops over the points use this
  // clamped value.
  static uint32_t Count(const HChain& chain) { return chain.count < kPoints ? chain.count : kPoints; }

  HChain* FindByOwner(const void* owner) {
    for (HChain& chain : table)
      if (chain.owner == owner) return &chain;
    return nullptr;
  }

  // ---- The event ring
  HEvent& Append(const HChain& chain, uint32_t kind, uint8_t byte) {
    // The index wraps at the ring's size, so once the ring is full the oldest entry is
    // overwritten.
    const uint32_t index = event_index % v::kChainEventCount;
    HEvent& entry = events[index];
    entry.group = chain.group;
    entry.kind = kind;
    entry.tick = chain.update_count;
    entry.byte = byte;
    event_index = static_cast<uint16_t>((index + 1) % v::kChainEventCount);
    return entry;
  }
  void AppendVector(const HChain& chain, uint32_t kind, uint8_t byte, const Float3& vector) {
    std::memcpy(Append(chain, kind, byte).words, &vector, 12);
  }
  void Record(const HChain& chain, uint32_t kind, uint32_t byte, const Float3& vector, float value) {
    // Linked chains log nothing. For the others, insertions, removals and chain ends get through
    // even with both flags clear.
    if (chain.linked != 0) return;
    const bool passes = kind == v::kEventPointInserted || kind == v::kEventPointRemoved ||
                        kind == v::kEventChainEnded;
    if (log_active == 0 && log_all == 0 && !passes) return;
    // The flag stays set until the next Update assigns it. This is how the bend offset and axis
    // that Insert records straight after an insertion pass the test above, although their own
    // kinds are not on the list.
    log_active = 1;
    if (kind == v::kEventSnapshot) {
      // A snapshot writes one header with the count and the progress, then three entries for each
      // inner point. The two ends are left out, so a chain of 100 points takes 1 + 98 * 3 = 295
      // entries.
      Append(chain, kind, chain.count).words[0] = std::bit_cast<uint32_t>(chain.progress);
      const uint32_t count = Count(chain);
      for (uint32_t i = 1; i + 1 < count; ++i) {
        const HPoint& point = chain.points[i];
        const uint8_t at = static_cast<uint8_t>(i);
        AppendVector(chain, v::kEventPointPosition, at, point.position);
        AppendVector(chain, v::kEventBendOffset, at, point.bend_offset);
        AppendVector(chain, v::kEventBendAxis, at, point.bend_axis);
      }
    } else if (kind == v::kEventProgress) {
      Append(chain, kind, static_cast<uint8_t>(byte)).words[0] = std::bit_cast<uint32_t>(value);
    } else {
      AppendVector(chain, kind, static_cast<uint8_t>(byte), vector);
    }
    // Marks the slot after the newest entry by overwriting its tick; the next Append reuses that
    // slot. After three entries in slots 0 to 2, slot 3 carries the mark.
    events[event_index % v::kChainEventCount].tick = v::kChainEventEndMark;
  }

  // ---- Point editing
  void Insert(HChain& chain, const Float3& position, const Float3& bend_offset,
              const Float3& bend_axis, uint32_t index) {
    const uint32_t count = chain.count;
    if (index > count) return;
    // When the chain is full nothing is stored, yet the three events below are still logged. A
    // wrap on a chain of 100 points therefore shows up in the ring without adding a point.
    if (count < kPoints) {
      if (index != count) {
        const auto clear = [&](const HPoint& p) {
          // A point placed between others must be more than 0.05 away from both neighbours,
          // otherwise Insert returns without storing or logging. A point appended at index ==
          // count skips this test.
          const Float3 d = v::Difference(position, p.position);
          return static_cast<double>(std::sqrt(v::Dot(d, d))) > c->spacing;
        };
        if (index >= 1 && !clear(chain.points[index - 1])) return;
        if (!clear(chain.points[index])) return;
        // Works from the end downwards so that each point is copied up before its slot is
        // overwritten.
        for (uint32_t k = count; k > index; --k) chain.points[k] = chain.points[k - 1];
      }
      HPoint& point = chain.points[index];
      point.position = position;
      point.bend_offset = bend_offset;
      point.bend_axis = bend_axis;
      chain.count = static_cast<uint8_t>(count + 1);
    }
    Record(chain, v::kEventPointInserted, index, position, c->zero);
    Record(chain, v::kEventBendOffset, index, bend_offset, c->zero);
    Record(chain, v::kEventBendAxis, index, bend_axis, c->zero);
  }
  void Remove(HChain& chain, uint8_t first, uint8_t last) {
    const uint32_t count = Count(chain);
    if (first > last || count == 0 || first >= count) return;
    // A range reaching past the end is cut back to the last point. Removing 12 to 20 from 100
    // points gives removed = 9 and remaining = 91, and slots 12 to 90 are then filled from slots
    // 21 to 99.
    const uint32_t end = last < count ? last : count - 1;
    const uint32_t removed = end - first + 1;
    const uint32_t remaining = count - removed;
    chain.count = static_cast<uint8_t>(remaining);
    for (uint32_t i = first; i <= end; ++i) Record(chain, v::kEventPointRemoved, i, fallback, c->zero);
    // The removed range was the tail, so there is nothing to move down and the old slots keep
    // their contents.
    if (first == remaining) return;
    for (uint32_t i = first; i < remaining; ++i) chain.points[i] = chain.points[i + removed];
    // Only the position of the first slot past the new end is cleared. Same compares slots beyond
    // the count too, so this store has to match the guest's.
    chain.points[remaining].position = {c->zero, c->zero, c->zero};
  }

  // ---- The self-contact scan
  void MeasureGap(const HChain& chain, uint16_t first, uint16_t second) {
    using vdk::ppc::MultiplyAddSingle;
    using vdk::ppc::MultiplySubtractSingle;
    using vdk::ppc::NegativeMultiplySubtractSingle;
    // Each segment runs from its index to the next one, so both end points must lie inside the
    // array.
    if (first + 1u >= kPoints || second + 1u >= kPoints) {
      gap_squared = c->minus_one;
      return;
    }
    const Float3 a0 = chain.points[first].position;
    const Float3 b0 = chain.points[second].position;
    const Float3 d1 = v::Difference(chain.points[first + 1].position, a0);
    const Float3 d2 = v::Difference(chain.points[second + 1].position, b0);
    const Float3 r = v::Difference(a0, b0);
    const float a = v::Dot(d1, d1), e = v::Dot(d2, d2), b = v::Dot(d1, d2);
    const float cc = v::Dot(d1, r), f = v::Dot(d2, r);
    const float zero = c->zero, one = c->one;
    // Finds the closest approach of the two infinite lines. The fused PowerPC forms round once
    // where a separate multiply and subtract would round twice; replacing them with plain
    // arithmetic could change the last bits, and Same compares bits.
    const float denominator = static_cast<float>(MultiplySubtractSingle(a, e, b * b));
    // Parallel lines, segments of zero length and NaN all end here, since none of them gives a
    // single closest pair of points.
    if (!(denominator > zero)) {
      gap_squared = c->minus_one;
      return;
    }
    const float inverse = one / denominator;
    const float s = inverse * static_cast<float>(MultiplySubtractSingle(b, f, cc * e));
    const float t = inverse * static_cast<float>(MultiplySubtractSingle(a, f, b * cc));
    // The closest points must lie within both segments. They are not clamped to the ends, so two
    // segments that are near each other only at their end points do not count as touching.
    if (s < zero || s > one || t < zero || t > one) {
      gap_squared = c->minus_one;
      return;
    }
    // Expands the squared length of r + s*d1 - t*d2. For segments (0,0,0)-(1,0,0) and
    // (0.5,-0.5,0.1)-(0.5,0.5,0.1), s and t are 0.5, cross is -0.5 and r.r is 0.51, giving 0.51 +
    // 0.25 + 0.25 - 1 = 0.01, the square of the 0.1 gap.
    float cross = static_cast<float>(MultiplySubtractSingle(s, cc, t * f));
    cross = static_cast<float>(NegativeMultiplySubtractSingle(s * t, b, cross));
    float squared = static_cast<float>(MultiplyAddSingle(s * s, a, v::Dot(r, r)));
    squared = static_cast<float>(MultiplyAddSingle(t * t, e, squared));
    squared = static_cast<float>(MultiplyAddSingle(c->two, cross, squared));
    gap_squared = squared;
    const float half = c->half;
    const auto mid = [&](float p0, float dp, float q0, float dq) {
      const float p = static_cast<float>(MultiplyAddSingle(s, dp, p0));
      const float q = static_cast<float>(MultiplyAddSingle(t, dq, q0));
      return (p + q) * half;
    };
    gap_midpoint = {mid(a0.x, d1.x, b0.x, d2.x), mid(a0.y, d1.y, b0.y, d2.y),
                    mid(a0.z, d1.z, b0.z, d2.z)};
  }
  void CutSelfContacts(HChain& chain) {
    const uint32_t count = Count(chain);
    if (count < 4) return;
    bool found = false;
    uint16_t i = 0, j = 0;
    for (i = 0; i + 1u < count && !found; ++i) {
      // j stops one segment short of the end, but pairs with the last segment are still met when i
      // reaches it. Other pairs are measured in both orders. With 100 points and no contact this
      // makes 9409 calls to MeasureGap.
      for (j = 0; j + 2u < count; ++j) {
        // A segment always meets itself and its direct neighbours at shared points, so those pairs
        // are not contacts.
        if (j + 1u == i || j == i || j == i + 1u) continue;
        MeasureGap(chain, i, j);
        const float d = gap_squared;
        // The squared distance is compared with gap_limit as it stands, so a limit of 0.05 accepts
        // gaps of up to about 0.22 units. The first test drops the minus one of a failed
        // measurement.
        if (!(d < c->zero) && d < chain.gap_limit) {
          found = true;
          break;
        }
      }
      // Leaves before ++i runs; the loop's own condition would be checked only after the
      // increment, and i would then name the wrong segment.
      if (found) break;
    }
    if (!found) return;
    // The loop between the two segments is cut out. For a contact of segments 10 and 20, point 11
    // moves to the midpoint of the gap and points 12 to 20 are removed, so that the old point 21
    // follows point 11.
    const uint32_t lo = i < j ? i : j, hi = i < j ? j : i;
    HPoint& kept = chain.points[lo + 1];
    // Both directions are taken from the old positions, so this must come before kept.position is
    // overwritten; the averaging of the bend offsets likewise has to read the far point before
    // Remove shifts the array.
    loop_directions[0] = v::Difference(chain.points[hi].position, chain.points[hi + 1].position);
    loop_directions[1] = v::Difference(kept.position, chain.points[lo].position);
    kept.position = gap_midpoint;
    const HPoint& far = chain.points[hi];
    kept.bend_offset.x = (kept.bend_offset.x + far.bend_offset.x) * c->half;
    kept.bend_offset.y = (kept.bend_offset.y + far.bend_offset.y) * c->half;
    kept.bend_offset.z = (kept.bend_offset.z + far.bend_offset.z) * c->half;
    kept.bend_axis = v::Scaled(kept.bend_offset, c->cut_scale);
    Remove(chain, static_cast<uint8_t>(lo + 2), static_cast<uint8_t>(hi));
    const uint32_t slot = chain.effect_slot;
    spawn_fn(v::kChainEffectId, &gap_midpoint, &gap_midpoint,
             slot < 3 ? static_cast<int32_t>(c->effect_params[slot]) : 0, c->hit_scale);
  }

  // ---- Traces, wrapping, unwrapping, sliding
  bool TraceAlong(const HChain& chain, const Float3& start, const Float3& difference, uint32_t mode) {
    const Float3 to = v::Sum(start, difference);
    trace.start = start;
    trace.end = to;
    trace_mode = mode;
    trace_stamp = clock;
    // The trace does not touch the node on a miss, so clearing it here prevents the node of an
    // earlier hit from being read as this one's.
    trace.hit_node = nullptr;
    trace_fn(chain.owner, trace);
    // The result stays in the shared trace record until the next call, so a caller that traces
    // twice must copy the first hit out in between.
    return !v::IsZero(trace.hit_point);
  }
  static Float3 Normalised(const Float3& x, float one) {
    // A zero vector is returned as it is, because its length cannot be divided by.
    if (v::IsZero(x)) return x;
    return v::Scaled(x, one / v::Length(x));
  }
  void InsertBend(HChain& chain, uint16_t segment, const Float3& base, const Float3& out,
                  const Float3& axis) {
    // The offset serves twice: it lifts the new point off the surface and is stored as its bend
    // offset. With a unit normal and a gap limit of 0.05 the bend sits 0.05 away from the base
    // point.
    const Float3 offset = v::Scaled(out, chain.gap_limit);
    Insert(chain, v::Sum(base, offset), offset, axis, segment + 1u);
  }
  void WrapSegment(HChain& chain, uint16_t segment) {
    if (segment + 1u >= kPoints) return;
    HPoint& pa = chain.points[segment];
    HPoint& pb = chain.points[segment + 1];
    const Float3 a = pa.position, b = pb.position;
    if (!TraceAlong(chain, a, v::Difference(b, a), v::kTraceGeometryAndObjects)) return;
    const void* node = trace.hit_node;
    // Touching the node the chain is attached to is expected and must not create a bend.
    if (node == chain.target || node == chain.source) return;
    if (chain.mode != 0) std::abort();  // the benchmark's chains all wrap
    const Float3 hit_a = trace.hit_point, normal_a = trace.hit_normal;
    // Traces the segment backwards to find the obstacle's other side. If that misses, the bend is
    // made from the first hit alone, with the zero fallback vector as its axis.
    if (!TraceAlong(chain, b, v::Difference(a, b), v::kTraceGeometryAndObjects)) {
      InsertBend(chain, segment, hit_a, normal_a, fallback);
      return;
    }
    const Float3 hit_b = trace.hit_point, normal_b = trace.hit_normal;
    const float half = c->half;
    const Float3 cross{normal_a.y * normal_b.z - normal_a.z * normal_b.y,
                       normal_a.z * normal_b.x - normal_a.x * normal_b.z,
                       normal_a.x * normal_b.y - normal_a.y * normal_b.x};
    Float3 axis = Normalised(cross, c->one);
    const Float3 outward = v::Scaled(v::Sum(normal_a, normal_b), half);
    const Float3 middle = v::Scaled(v::Sum(hit_a, hit_b), half);
    // Normals that cancel leave no side to move the bend towards, so it goes on the midpoint of
    // the two hits with a zero offset. This is the only branch that uses the axis computed from
    // the cross product.
    if (v::IsZero(outward)) {
      InsertBend(chain, segment, middle, outward, axis);
      return;
    }
    const Float3 moved = v::Difference(v::Sum(v::Difference(pb.rest, a), pa.rest), a);
    const Float3 start = v::Sum(middle, moved);
    const Float3 probe = v::Scaled(moved, c->probe_scale);
    Float3 base = start, out;
    if (TraceAlong(chain, start, probe, v::kTraceGeometryAndObjects)) {
      base = trace.hit_point;
      out = trace.hit_normal;
    } else {
      out = Normalised(Float3{-probe.x, -probe.y, -probe.z}, c->one);
    }
    // Puts both ends back where the previous step left them. This has to precede InsertBend:
    // Insert measures its spacing against these positions, and once it has shifted the array pb
    // refers to the new bend.
    pa.position = pa.rest;
    pb.position = pb.rest;
    axis = {c->zero, c->zero, c->zero};
    InsertBend(chain, segment, base, out, axis);
  }
  bool TooShort(float length) const { return c->too_short > static_cast<double>(length); }
  // Folds the point after segment into the one at segment, and returns 1, when it no longer holds
  // the chain around anything: either it is almost on top of a neighbour, or its bend offset does
  // not point away from the two neighbours.
  uint32_t UnwrapPoint(HChain& chain, uint16_t segment) {
    if (segment + 2u >= kPoints) return 0;
    HPoint& a = chain.points[segment];
    const HPoint& b = chain.points[segment + 1];
    const Float3 at = b.position;
    bool merge = false;
    const Float3 e1 = v::Difference(a.position, at);
    const float l1 = v::Length(e1);
    if (TooShort(l1)) {
      merge = true;
    } else {
      const Float3 r = b.bend_offset;
      const float p1 = v::Dot(r, v::Scaled(e1, c->one / l1));
      const Float3 e2 = v::Difference(chain.points[segment + 2].position, at);
      const float l2 = v::Length(e2);
      // For a bend at (1,1) with neighbours (0,0) and (2,0), an offset of (0,0.3) gives about
      // -0.21 per side, -0.42 in sum, and the bend stays; an offset of (0,-0.3) gives +0.42 and it
      // is merged. The negated test also merges on zero, so a bend without an offset goes.
      merge = TooShort(l2) || !(p1 + v::Dot(r, v::Scaled(e2, c->one / l2)) < c->zero);
    }
    if (!merge) return 0;
    // For segment 0 this moves the pinned source point as well, until the next Span pins it again.
    a.position = v::Scaled(v::Sum(a.position, at), c->half);
    a.bend_offset = v::Scaled(v::Sum(a.bend_offset, b.bend_offset), c->half);
    const uint8_t removed = static_cast<uint8_t>(segment + 1);
    Remove(chain, removed, removed);
    return 1;
  }
  void Unwrap(HChain& chain) {
    if (Count(chain) <= 2) return;
    uint16_t i = 0;
    do {
      // After a merge the index stays, because the following point has moved into the slot just
      // emptied and needs its own test. The count is read again on each pass for the same reason.
      if (UnwrapPoint(chain, i) == 0) ++i;
    } while (i + 2u < Count(chain));
  }
  void SlideBend(HChain& chain, uint16_t segment) {
    if (segment + 2u >= kPoints) return;
    const Float3 a = chain.points[segment].position;
    const Float3 cc = chain.points[segment + 2].position;
    HPoint& bend = chain.points[segment + 1];
    const auto unit = [&](const Float3& x) { return v::Scaled(x, c->one / v::Length(x)); };
    const Float3 axis = bend.bend_axis;
    if (!v::IsZero(axis)) {
      const Float3 b = bend.position;
      // Adds up how far the directions to both neighbours run along the bend axis. With axis
      // (0,0.4,0), the bend at (3,1) and neighbours at (2,0) and (4,0), s is about -0.57, below
      // the pull limit of -0.5, so the bend tries to move by half the axis to (3,0.8).
      const float s = v::Dot(axis, unit(v::Difference(cc, b))) + v::Dot(axis, unit(v::Difference(a, b)));
      const Float3 push = v::Scaled(axis, c->half);
      bool slide = true;
      Float3 to{};
      if (s > c->push_limit) {
        to = v::Sum(b, push);
      } else if (s < c->pull_limit) {
        to = v::Difference(b, push);
      } else {
        slide = false;
      }
      // The move happens only if the way to the new place is free of geometry.
      if (slide && !TraceAlong(chain, b, v::Difference(to, b), q::kTraceGeometryOnly)) bend.position = to;
    }
    // While geometry blocks the straight line between the two neighbours the bend is still needed
    // there, so the smoothing below is skipped.
    if (TraceAlong(chain, cc, v::Difference(a, cc), q::kTraceGeometryOnly)) return;
    // The position is read again because the slide above may have just changed it.
    const Float3 b = bend.position, r = bend.bend_offset;
    const Float3 outside = v::Sum(b, r);
    const Float3 probe = v::Difference(v::Difference(b, r), outside);
    const Float3 towards = v::Difference(v::Sum(cc, v::Difference(a, b)), b);
    // Moves the bend a tenth of the way along a + cc - 2b, which flattens the corner. With
    // neighbours (0,0) and (2,0), a bend at (1,1) goes to (1,0.8). The trace across the bend, from
    // one side of its offset to the other, must be clear first.
    const Float3 to = v::Sum(b, v::Scaled(towards, c->smoothing));
    if (!TraceAlong(chain, outside, probe, q::kTraceGeometryOnly)) bend.position = to;
  }
  void SlideBends(HChain& chain) {
    const uint32_t count = Count(chain);
    if (count < 3) return;
    // The order matters: each bend is slid against the position its predecessor has just been
    // given. Sliding changes no count, so one reading of it is enough.
    for (uint32_t i = 0; i + 2 < count; ++i) SlideBend(chain, static_cast<uint16_t>(i));
    if (log_all != 0) Record(chain, v::kEventSnapshot, 0, fallback, c->zero);
  }

  // ---- Drawing and the step
  void DrawSegment(const HChain& chain, uint16_t first, uint16_t second) {
    if (first >= kPoints || second >= kPoints) return;
    const HPoint& a = chain.points[first];
    const HPoint& b = chain.points[second];
    const int32_t id = c->segment_id;
    float scale = c->segment_scale;
    if (id == v::kScaledSegmentEffect) {
      const double length = v::Length(v::Difference(b.position, a.position));
      // Length times density, plus the small constant, rounded down: a segment of length 10 gives
      // 2.51 and so a scale of 2. This applies only to the one effect id tested above.
      scale = static_cast<float>(std::floor(vdk::ppc::MultiplyAdd(length, c->density, c->too_short)));
    }
    if (chain.linked == 0 && chain.follower != nullptr) {
      spawn_fn(v::kFollowedChainEffect, &a.position, &b.position,
               static_cast<int32_t>(c->effect_params[1]), scale);
      return;
    }
    spawn_fn(id, &a.position, &b.position,
             static_cast<int32_t>(c->effect_params[chain.linked != 0 ? 0 : 1]), scale);
  }
  void Pin(HChain& chain, uint32_t index, const HNode* node, float lift) {
    // A missing node or transform leaves the point where the last step put it.
    if (node == nullptr || index >= kPoints || node->transform == nullptr) return;
    Float3 at = node->transform->translation;
    at.z = at.z + lift;
    chain.points[index].position = at;
  }
  void Span(HChain& chain) {
    Pin(chain, 0, chain.source, c->source_lift);
    const uint32_t count = Count(chain);
    // An empty chain has no last point, and count - 1 would wrap around to a huge index.
    if (count != 0) Pin(chain, count - 1, chain.target, c->target_lift);
    if (chain.linked != 0 || chain.mode != 0) std::abort();  // the benchmark's chains all wrap
    CutSelfContacts(chain);
    // The count is fixed before the loop although wrapping can insert points. Starting with 10
    // points, segments 0 to 8 are visited even if an insertion makes it 11, and a segment starting
    // at a fresh bend can be visited in the same pass.
    const uint32_t wrap_count = Count(chain);
    if (wrap_count > 1)
      for (uint32_t i = 0; i + 1 < wrap_count; ++i) WrapSegment(chain, static_cast<uint16_t>(i));
    Unwrap(chain);
    SlideBends(chain);
    const uint32_t rest_count = Count(chain);
    // Saves the positions that WrapSegment goes back to in the next step. The last point is left
    // out, so its rest position keeps its earlier value.
    for (uint32_t k = 0; k + 1 < rest_count; ++k) chain.points[k].rest = chain.points[k].position;
    for (uint32_t i = 0; i + 1 < Count(chain); ++i)
      DrawSegment(chain, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1));
  }
  // The flicker draws: the benchmark's intervals never pass, so no draw is made.
  static uint32_t Flicker(uint32_t now, uint32_t& stamp, uint32_t interval) {
    // The unsigned difference cannot exceed an interval of 0xFFFFFFFF, which is what the scene
    // sets.
    if (!(now - stamp > interval)) return 0;
    std::abort();
  }
  uint32_t Update(const void* owner) {
    HChain* chain = FindByOwner(owner);
    if (chain == nullptr) return 0;
    chain->current_clock = clock;
    uint32_t second = 0;
    if (chain->linked == 0) {
      chain->flicker_flag = Flicker(clock, chain->flicker_stamp, chain->interval);
      second = Flicker(clock, chain->second_stamp, chain->second_interval);
    } else {
      chain->flicker_flag = 0;
    }
    // The log flags are set afresh for each update, before Span can record anything. With both at
    // zero, logging begins with the first insertion or removal.
    log_all = second;
    log_active = chain->flicker_flag;
    // Must precede Span, since events take this count as their tick; from the starting records the
    // events carry tick 1.
    chain->update_count = chain->update_count + 1;
    if (chain->state != 1) std::abort();  // the benchmark's chains all span
    Span(*chain);
    chain->clock_delta = chain->current_clock - chain->previous_clock;
    chain->previous_clock = chain->current_clock;
    return chain->mode == 0 ? 1u : 0u;
  }
};

// ---- The scene ----------------------------------------------------------------------------------

// Point i of chain k: a zigzag along x (odd points one unit up in y), in the chain's own plane;
// its bend offset points away from its neighbours, every third carries a bend axis.
Float3 PointAt(uint32_t k, uint32_t i) {
  // Chains lie 4 units apart in z and waver by at most 0.1, so an obstacle of radius 0.2 beside
  // one chain cannot reach another. Point 3 of chain 1 is at about (3, 1, 4.08).
  const float z = 4.0f * static_cast<float>(k) + 0.1f * std::sin(0.3f * static_cast<float>(i));
  return {static_cast<float>(i), (i % 2) != 0 ? 1.0f : 0.0f, z};
}
Float3 BendOffsetAt(uint32_t i) { return {0.0f, (i % 2) != 0 ? 0.3f : -0.3f, 0.0f}; }
Float3 BendAxisAt(uint32_t i) {
  return i % 3 == 0 ? Float3{0.0f, (i % 2) != 0 ? 0.4f : -0.4f, 0.0f} : Float3{0.0f, 0.0f, 0.0f};
}

class Scene {
 public:
  Scene() {
    // Comes first because Allocate writes zeros into the arena as it hands out addresses.
    vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
    Install(q::kTraceSegment.kAddress, vdk::guest::HostFunction<&BenchTraceSegment>(),
            vdk::guest::TypedHostFunction<&BenchTraceSegment>());
    Install(tavo::effects::particles::kSpawnEffect.kAddress,
            vdk::guest::HostFunction<&BenchSpawnEffect>(),
            vdk::guest::TypedHostFunction<&BenchSpawnEffect>());
    PlantConstants();
    *v::kChainEventIndex = 0;
    for (uint32_t k = 0; k < v::kChainEventCount; ++k) v::kChainEvents[k].tick = v::kChainEventEndMark;
    host_ = std::make_unique<HostChains>();
    HostChains& h = *host_;
    h.c = &kConstants;
    h.trace_fn = &HostTraceSegment;
    h.spawn_fn = &HostSpawnEffect;
    for (HEvent& e : h.events) e = HEvent{0, 0, v::kChainEventEndMark, 0, {0, 0, 0}};
    result_ = Allocate(16);

    // Obstacles beside three segments of every chain, off the segment's middle.
    g_spheres.clear();
    for (uint32_t k = 0; k < kChains; ++k) {
      for (uint32_t n = 0; n < kObstaclesPerChain; ++n) {
        // Gives segments 20, 45 and 70.
        const uint32_t i = 20 + 25 * n;
        const Float3 a = PointAt(k, i), b = PointAt(k, i + 1);
        const Float3 middle{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
        // The sphere's centre stays close enough for each chosen segment to pass through it. On
        // segments 20 and 70 the shift is across the segment, about 0.12 away; on segment 45 the x
        // and y shift runs along it, leaving about 0.05. Both are below the radius of 0.2.
        g_spheres.push_back({{middle.x + 0.08f, middle.y - 0.08f, middle.z + 0.05f}, 0.2f,
                             Allocate(16)});
      }
    }
    // Sized once before the loop, because the chain records keep raw pointers into both vectors
    // and growing them would leave those pointers dangling.
    host_nodes_.resize(3 * kChains);
    host_transforms_.resize(2 * kChains);
    for (uint32_t k = 0; k < kChains; ++k) {
      const v::ChainRef chain = v::kChainTable + static_cast<int32_t>(k);
      HChain& hc = h.table[k];
      const Float3 first = PointAt(k, 0), last = PointAt(k, kPoints - 1);
      // The lifts are taken off here and added back by the pinning, so the ends land on the
      // zigzag's own first and last points. For chain 0 the source transform sits at z = -0.25 and
      // the pinned point at 0.
      const uint32_t owner = Node(0), source = Node(Transform({first.x, first.y, first.z - kConstants.source_lift})),
                     target = Node(Transform({last.x, last.y, last.z - kConstants.target_lift}));
      HNode* host_owner = &host_nodes_[3 * k];
      HNode* host_source = &host_nodes_[3 * k + 1];
      HNode* host_target = &host_nodes_[3 * k + 2];
      host_transforms_[2 * k].translation = {first.x, first.y, first.z - kConstants.source_lift};
      host_transforms_[2 * k + 1].translation = {last.x, last.y, last.z - kConstants.target_lift};
      host_source->transform = &host_transforms_[2 * k];
      host_target->transform = &host_transforms_[2 * k + 1];
      owners_.push_back(owner);
      host_owners_.push_back(host_owner);

      chain->group = static_cast<uint8_t>(k);
      chain->owner = owner;
      chain->follower = 0;
      chain->source = source;
      chain->target = target;
      chain->linked = 0;
      chain->state = 1;
      chain->count = static_cast<uint8_t>(kPoints);
      chain->effect_slot = 0;
      chain->speed = 1.0f;
      chain->mode = 0;
      chain->progress = 30.0f;
      chain->gap_limit = 0.05f;
      chain->rate = 1.0f;
      chain->interval = 0xFFFFFFFFu;
      chain->second_interval = 0xFFFFFFFFu;
      chain->update_count = 0;
      chain->flicker_stamp = kClock;
      chain->second_stamp = kClock;
      chain->previous_clock = kClock - 16;
      // Clears every host field first; linked, mode and the follower rely on this for their zero
      // values.
      hc = HChain{};
      hc.group = static_cast<uint8_t>(k);
      hc.owner = host_owner;
      hc.source = host_source;
      hc.target = host_target;
      hc.state = 1;
      hc.count = static_cast<uint8_t>(kPoints);
      hc.speed = 1.0f;
      hc.progress = 30.0f;
      hc.gap_limit = 0.05f;
      hc.rate = 1.0f;
      hc.interval = hc.second_interval = 0xFFFFFFFFu;
      hc.flicker_stamp = hc.second_stamp = kClock;
      hc.previous_clock = kClock - 16;
      for (uint32_t i = 0; i < kPoints; ++i) {
        v::ChainPoint& p = chain->points[i];
        const Float3 at = PointAt(k, i);
        v::Store(p.position, at);
        v::Store(p.rest, at);
        v::Store(p.bend_offset, BendOffsetAt(i));
        v::Store(p.bend_axis, BendAxisAt(i));
        // HPoint lists the axis before the offset, the reverse of the two stores above.
        hc.points[i] = HPoint{at, BendAxisAt(i), BendOffsetAt(i), at, 0};
      }
    }
    uint8_t* table = TableBytes();
    // Taken after all chains are filled in, as each run restores its table from these copies.
    guest_start_.assign(table, table + sizeof(v::ChainRecord) * kChains);
    std::memcpy(host_start_, h.table, sizeof(h.table));
  }
  ~Scene() {
    // The live records name nodes inside the arena, so they are removed before its memory is given
    // up.
    for (const uint32_t node : live_nodes_)
      tavo::engine::objects::RemoveLiveRecord(tavo::engine::objects::LiveKind::kHandle, node);
    vdk::memory::GuestMemory::Active()->Decommit(kArena, kArenaSize);
  }

  // One update of every chain from the starting records.
  void Guest() {
    // Without the restore each run would start from the chain the last one had already smoothed.
    // The event ring and its index are not restored and carry on from run to run.
    std::memcpy(TableBytes(), guest_start_.data(), guest_start_.size());
    for (uint32_t owner : owners_) v::kFnUpdateChain(owner, 0, result_);
  }
  void Host() {
    std::memcpy(host_->table, host_start_, sizeof(host_start_));
    for (const HNode* owner : host_owners_) host_status_ += host_->Update(owner);
  }

  // Whether both sides left the same points, counts, ring entries and ring index.
  bool Same() const {
    // Meaningful only after both sides have made the same number of runs, because the ring goes on
    // filling between them.
    for (uint32_t k = 0; k < kChains; ++k) {
      const v::ChainRecord& g = *(v::kChainTable + static_cast<int32_t>(k));
      const HChain& h = host_->table[k];
      if (g.count != h.count || g.update_count != h.update_count) return false;
      // Covers all slots, including those past the count, so leftovers of removed points must
      // agree too.
      for (uint32_t i = 0; i < kPoints; ++i) {
        const auto same = [](const tavo::engine::transform::Vector3& a, const Float3& b) {
          // Compares bit patterns, so 0.0 and -0.0 count as different and equal NaN patterns as
          // the same.
          return std::bit_cast<uint32_t>(float{a.x}) == std::bit_cast<uint32_t>(b.x) &&
                 std::bit_cast<uint32_t>(float{a.y}) == std::bit_cast<uint32_t>(b.y) &&
                 std::bit_cast<uint32_t>(float{a.z}) == std::bit_cast<uint32_t>(b.z);
        };
        const v::ChainPoint& p = g.points[i];
        const HPoint& hp = h.points[i];
        if (!same(p.position, hp.position) || !same(p.bend_axis, hp.bend_axis) ||
            !same(p.bend_offset, hp.bend_offset) || !same(p.rest, hp.rest))
          return false;
      }
    }
    if (*v::kChainEventIndex != host_->event_index) return false;
    for (uint32_t k = 0; k < v::kChainEventCount; ++k) {
      const v::ChainEvent& g = v::kChainEvents[k];
      const HEvent& h = host_->events[k];
      if (g.tick != h.tick) return false;
      // The end mark replaces only the tick; the other fields of such a slot are leftovers and are
      // not compared.
      if (h.tick == v::kChainEventEndMark) continue;
      if (g.group != h.group || g.kind != h.kind || g.byte != h.byte) return false;
      for (uint32_t w = 0; w < 3; ++w)
        if (g.words[w] != h.words[w]) return false;
    }
    return true;
  }
  uint32_t EventIndex() const { return host_->event_index; }

 private:
  uint8_t* TableBytes() const {
    return vdk::memory::GuestMemory::Active()->base() + v::kChainTable.address();
  }
  void Install(uint32_t address, vdk::GuestFunction fn, vdk::runtime::TypedFunction typed) {
    overrides_.Install(address, fn, typed);
  }
  uint32_t Allocate(uint32_t size) {
    const uint32_t a = next_;
    // Rounds up to 16 bytes, so that a transform of 84 bytes takes 96 and the next address stays
    // aligned.
    next_ += (size + 15u) & ~15u;
    for (uint32_t k = 0; k < size; k += 4) Put(a + k, 0);
    return a;
  }
  uint32_t Transform(Float3 t) {
    const uint32_t a = Allocate(84);
    PutF(a + 52, t.x);
    PutF(a + 56, t.y);
    PutF(a + 60, t.z);
    return a;
  }
  // A live scene node with its global transform.
  uint32_t Node(uint32_t transform) {
    const uint32_t a = Allocate(128);
    Put(a + 36, transform);
    tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kHandle, a, 128);
    // Remembered so that the destructor can unregister each node.
    live_nodes_.push_back(a);
    return a;
  }

  uint32_t next_ = kArena;
  uint32_t result_ = 0;
  std::unique_ptr<HostChains> host_;
  std::vector<HNode> host_nodes_;
  std::vector<HTransform> host_transforms_;
  std::vector<uint32_t> owners_;
  std::vector<uint32_t> live_nodes_;
  std::vector<const HNode*> host_owners_;
  std::vector<uint8_t> guest_start_;
  HChain host_start_[kChains];
  uint32_t host_status_ = 0;
  tavo::bench::TableOverrides overrides_;
};

void BM_FnUpdateChain(benchmark::State& state) {
  // Declared before the scene and so destroyed after it; the scene's destructor still uses the
  // active guest memory.
  tavo::bench::GuestBenchEnvironment guest;
  Scene scene;
  scene.Guest();
  scene.Host();
  // One run on each side is compared before any timing, so a mismatch ends the benchmark with an
  // error instead of a ratio between two different computations.
  if (!scene.Same()) {
    state.SkipWithError("the guest and host chain updates left different points or ring entries");
    return;
  }
  state.counters["ring_entries"] = scene.EventIndex();
  tavo::bench::TimePair(
      state, kChains, [&] { scene.Host(); }, [&] { scene.Guest(); }, "host_ns", "guest_ns");
  benchmark::DoNotOptimize(g_effect_sum);
}
BENCHMARK(BM_FnUpdateChain)->Name("Chains/FnUpdateChain/8x100")->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
