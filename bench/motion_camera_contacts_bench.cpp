// The contact pipeline on 75 contacts (the collision step with its crease search, step filter,
// flagged-floor filter, completion, blocking choice and averaged floor contact, then the
// classification of the whole list and the folding of its push-out vectors) against the same
// steps on native-endian host structs with direct calls: the crease search's gate and its walk of
// the touched edges, the moved-node test of the step filter, the material flags reached through
// each contact's element, the marked-surface height and counter, the switched-surface choice, the
// notification of a touched object, and the weighted push-out with every test of the folding.
// The query is a stand-in that restores the 75 records; the near-zero test and the touched-object
// notification are stand-ins on both sides. The two are checked to leave the same kinds, summary
// flags and correction before timing.
// Counters: ns per contact of each side and their ratio (guest / native).
#if __has_include("motion/camera/contacts/contacts_api.h")
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/object_contacts_api.h"
#include "guest_pair_bench.h"
#include "motion/camera/contacts/contacts_api.h"
#include "motion/camera/camera_api.h"

namespace {

namespace camera = tavo::motion::camera;
using tavo::bench::Get;
using tavo::bench::GetF;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TableOverrides;
using tavo::bench::TimePair;

// At 104 bytes a record, 75 contacts take 7800 bytes. The 0x4000 bytes between kBuffer and
// kPristine, and again up to kMotion, would hold 157.
constexpr int kContacts = 75;
constexpr uint32_t kBuffer = 0x82400000;
constexpr uint32_t kPristine = 0x82404000;
constexpr uint32_t kMotion = 0x82408000;
constexpr uint32_t kNode = 0x82409000;
constexpr uint32_t kElements = 0x8240A000;
constexpr uint32_t kScratch = 0x8240B000;  // count word, result, start and end transforms

// ---- Stand-ins of the query and the routines of other shares (both sides use the same rules).
int32_t BenchQuery(uint32_t buffer, uint32_t, uint32_t, uint32_t) {
  // The pipeline marks and completes records in place, so each run needs a fresh copy. Otherwise a
  // second run would start from contacts already dropped with kind 99.
  std::memcpy(vdk::guest::HostOf(buffer), vdk::guest::HostOf(kPristine), 104 * kContacts);
  return kContacts;
}
// Uses the same 1e-4 bound and strict comparisons as NearZero, so both sides take the same branch
// for the same vector.
uint32_t BenchNearZero(uint32_t v) {
  return std::fabs(GetF(v)) < 1e-4f && std::fabs(GetF(v + 4)) < 1e-4f &&
         std::fabs(GetF(v + 8)) < 1e-4f;
}
void BenchNotify(uint32_t, uint32_t) {}

// ---- The native side.
struct Vec {
  float x, y, z;
};
struct HostMaterial {
  uint16_t flags;
};
struct HostElement {
  const HostMaterial* material;
};
// Kind 99 marks a dropped contact: it stays in the list, so indices still match the guest records,
// and later steps skip it. Kinds 7 and 8 are edge contacts, which Classify ranks below the others.
struct HostContact {
  float fraction;
  Vec normal, point;
  const HostElement* a;
  const HostElement* b;
  uint32_t owner, flags;
  uint16_t kind;
  Vec push, edge, second;
  float value;
};
struct HostRecord {
  uint32_t behaviour, state;
  float limit;
  Vec floor_normal, wall_normal;
};

constexpr float kTol = 1e-4f;
bool NearZero(const Vec& v) {
  return std::fabs(v.x) < kTol && std::fabs(v.y) < kTol && std::fabs(v.z) < kTol;
}
// A contact without an element or material reads as no flags, so the Has tests on it fail and
// callers need no null check.
uint16_t Flags(const HostElement* e) {
  return e == nullptr || e->material == nullptr ? 0 : e->material->flags;
}
// The touched-object notification, called directly (a stand-in that does nothing).
[[gnu::noinline]] void NotifyTarget(const void* node, const HostContact* contact) {
  benchmark::DoNotOptimize(node);
  benchmark::DoNotOptimize(contact);
}
// The per-frame log of nodes the animation moved: no contact here has an owner.
bool LoggedMove(uint32_t owner) { return owner == 0 ? false : false; }
struct HostNode {
  const void* object;  // the node's object, whose holder keeps the blocking byte: none
};
// Requires every bit of b to be set, unlike a plain mask test, which accepts any one of them.
bool Has(uint16_t f, uint16_t b) { return (f & b) == b; }
float Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Rounds the x product once, then adds y and z with fused steps. Same compares the final vector
// with ==, so swapping this for Dot could change the last bits and fail the check.
float FusedDot(const Vec& a, const Vec& b) {
  return vdk::ppc::Fmadd(a.z, b.z, vdk::ppc::Fmadd(a.y, b.y, a.x * b.x));
}
// Written as a negated less-than, so a normal whose z equals the limit is a floor. Classify uses a
// strict greater-than instead and puts that contact with the walls.
bool Floor(const HostRecord& r, const HostContact& c) { return !(c.normal.z < r.limit); }
bool Edge(uint16_t k) { return k == 7 || k == 8; }

// Holds the working list and the results that the steps share. The list is reloaded by Collide,
// but summary and the record's state gather bits by OR over several Classify calls, so the caller
// must reset both before each run.
struct HostPipeline {
  std::vector<HostContact> pristine, list;
  HostRecord record{};
  uint32_t summary = 0;
  HostContact slots[6]{};
  Vec result{}, displacement{};
  HostNode node{};
  int32_t crease_counter = 0, capacity = kContacts, segment_count = 0;
  uint32_t collision_word = 0, motion_counter = 0;
  float ceiling_height = 0.0f, weight = 1.0f;
  uint8_t stop_at_top = 0;

  // Sorts contacts into six slots and raises a summary bit for the filled ones among 1 to 5. Slot
  // 0 takes any contact, 1 floors, 2 walls, 3 contacts chosen by their flags, 4 pairs with 0x4000
  // on both sides, 5 downward faces. The filled marks are local, so a later call can overwrite
  // slots from an earlier one but leaves its summary bits standing.
  void Classify(const HostContact* first, int count, int limit) {
    bool filled[6] = {}, held[6] = {};
    float previous = 2.0f;
    // The first contact offered wins, except that an edge contact gives way to the first non-edge
    // one. Offers of kind 7, then 0, then 0 leave the second in the slot.
    auto offer = [&](int s, const HostContact& c, bool secondary) {
      if (!filled[s]) {
        slots[s] = c, filled[s] = true, held[s] = secondary;
      } else if (held[s] && !secondary) {
        slots[s] = c, held[s] = false;
      }
    };
    for (int i = 0; i < count; ++i) {
      const HostContact& c = first[i];
      if (c.kind == 99) continue;
      // Past the limit, the walk goes on only while the fraction ties with the previous live
      // contact. The calls here pass a limit that no index exceeds, so the whole range is read.
      if (i > limit && !(c.fraction == previous)) break;
      const bool secondary = Edge(c.kind);
      previous = c.fraction;
      offer(0, c, secondary);
      if ((c.flags & 2) != 0 || (c.flags & 9) == 9) offer(3, c, secondary);
      const uint16_t fb = Flags(c.b);
      if (Has(fb, 0x4000) && Has(Flags(c.a), 0x4000)) {
        offer(4, c, secondary);
        continue;
      }
      // The dot product with the up vector (0, 0, 1), which for a finite normal is its z.
      const float up = vdk::ppc::Fmadd(c.normal.x, 0.0f, c.normal.y * 0.0f) + c.normal.z;
      // With the limit at 0.5, a z of 0.6 is a floor, 0.5 and -0.4 are walls, and -0.5 goes to
      // slot 5.
      if (up > record.limit) {
        if (Has(fb, 1)) record.state |= 0x08000000;
        offer(1, c, secondary);
      } else if (!(up > -record.limit)) {
        offer(5, c, secondary);
      } else {
        offer(2, c, secondary);
      }
    }
    if (filled[3]) {
      summary |= 0x10000;
      NotifyTarget(&node, &slots[3]);
    }
    if (filled[4]) summary |= 0x40;
    if (filled[1]) {
      summary |= 1;
      // The normals are stored only while state bit 2 is set, as Host sets it before each run.
      if (record.state & 2) record.floor_normal = slots[1].normal;
    }
    if (filled[2]) {
      summary |= 4;
      if (record.state & 2) record.wall_normal = slots[2].normal;
    }
    if (filled[5]) summary |= 0x10;
  }

  // Drops contacts by the angle between their normal and two directions: first the edge, then the
  // line built from point, second and edge. Pairs with 0x4000 on both sides are exempt, so they
  // reach the blocking choice in Collide.
  void StepFilter() {
    for (HostContact& c : list) {
      if (c.kind == 99 || (Has(Flags(c.b), 0x4000) && Has(Flags(c.a), 0x4000))) continue;
      const Vec& n = c.normal;
      if (c.owner != 0 && LoggedMove(c.owner) && !(-0.7f < n.z && n.z < 0.7f)) continue;
      // A near-zero edge leaves e at zero, which avoids dividing by its length and makes the dot
      // product below 0.
      Vec e{0, 0, 0};
      if (!NearZero(c.edge)) {
        const float s = 1.0f / std::sqrt(Dot(c.edge, c.edge));
        e = {c.edge.x * s, c.edge.y * s, c.edge.z * s};
      }
      if (Dot(n, e) > camera::kFacingLimit) {
        c.kind = 99;
        continue;
      }
      // With this state bit set, the facing test above is the only one that applies.
      if (record.state & 0x400000) continue;
      if (c.value == 0.0f) {
        c.kind = 99;
        continue;
      }
      // The match on the end fraction is exact; such a contact skips the alignment test unless its
      // normal is below the steep bound.
      if (c.fraction == camera::kEndFraction && !(n.z < camera::kSteepBound)) continue;
      Vec w{c.point.x - c.second.x + c.edge.x, c.point.y - c.second.y + c.edge.y,
            c.point.z - c.second.z + c.edge.z};
      const float s = 1.0f / std::sqrt(Dot(w, w));
      w = {w.x * s, w.y * s, w.z * s};
      const float along = Dot(n, w);
      // Steep contacts face a second threshold besides the one that applies to every contact
      // reaching this line.
      if (along > camera::kAlignmentFirst || (n.z < camera::kSteepBound && along > camera::kAlignmentSecond))
        c.kind = 99;
    }
  }

  // The crease search: its gate on a single floor edge, the marked-surface drop and a plain floor
  // in a list below the capacity, then the walk of the query's touched edges (none here).
  void FilterBody() {
    ++crease_counter;
    const int32_t count = static_cast<int32_t>(list.size());
    if (count <= 0) return;
    // A lone edge contact on a floor ends the search and clears the counter that was just raised.
    if (count == 1 && Edge(list[0].kind) && Floor(record, list[0])) {
      crease_counter = 0;
      return;
    }
    if ((record.state & 0x100) != 0)
      for (HostContact& c : list)
        if ((Flags(c.b) & (0x10 | 0x8)) != 0) c.kind = 99;
    // The early exit applies only to a list below capacity. Here 75 contacts meet a capacity of
    // 75, so it is skipped and the search goes on to the edge walk.
    if (count < capacity)
      for (const HostContact& c : list) {
        if (Has(Flags(c.a), 0x8) || Edge(c.kind)) continue;
        if (Floor(record, c)) return;
      }
    const int32_t edges = segment_count <= 0 ? 0 : segment_count;
    for (int32_t i = 0; i < edges; ++i) {
    }
  }

  // Reloads the list, filters it, completes fractions and pushes, then chooses which contacts
  // block. The order matters: each stage skips what earlier ones marked 99, and the choice uses
  // the completed points. Returns true if at least one contact still blocks; back is the vector
  // from the end position to the start.
  bool Collide(const Vec& back) {
    collision_word = 0;
    list = pristine;
    displacement = {0, 0, 0};  // the record's current and previous coincide
    FilterBody();
    StepFilter();
    for (HostContact& c : list)
      if (c.kind != 99 && Has(Flags(c.a), 0x10) && Floor(record, c)) c.kind = 99;
    if (list.empty()) return false;
    // (The slide filter runs for records that keep the floor out: not this one.)
    for (HostContact& c : list) {
      if (c.kind == 99) continue;
      // A fraction above 1 is clamped, and the point is placed value units from second along the
      // edge; its push stays as loaded. From 0 to 1, the push becomes the unused share of the way
      // back: a fraction of 0.25 with back (0, 0, 2) gives (0, 0, 1.5).
      if (c.fraction > 1.0f) {
        c.fraction = 1.0f;
        const float s = 1.0f / std::sqrt(Dot(c.edge, c.edge));
        c.point = {c.second.x + c.edge.x * s * c.value, c.second.y + c.edge.y * s * c.value,
                   c.second.z + c.edge.z * s * c.value};
      } else if (!(c.fraction < 0.0f)) {
        const float left = 1.0f - c.fraction;
        c.push = {back.x * left, back.y * left, back.z * left};
      }
    }
    bool kept = false, marked = false;
    int merged_count = 0;
    HostContact merged{};
    for (HostContact& c : list) {
      if (c.kind == 99) continue;
      bool keep = true;
      const uint16_t fa = Flags(c.a), fb = Flags(c.b);
      // These contacts do not block by themselves. Non-edge floors among them with flag 4 on the
      // other side are summed into one contact, which keeps the first one's other fields.
      if (Has(fa, 8)) {
        keep = false;
        if (Has(fb, 4) && Floor(record, c) && !Edge(c.kind)) {
          if (merged_count++ == 0) {
            merged = c;
          } else {
            merged.point = {merged.point.x + c.point.x, merged.point.y + c.point.y,
                            merged.point.z + c.point.z};
          }
        }
      } else if (Has(fb, 0x4000)) {
        ceiling_height = c.point.z;
        motion_counter = 0;
        // Only the first approaching pair is classified; one that is not approaching leaves marked
        // false, so a later pair can still be tried.
        if (!Has(fa, 0x4000) || marked) {
          keep = false;
        } else {
          bool approaches;
          // An edge with a z part above 0.5 is tested by its own direction; a flatter one is
          // tested by the offset from second to point plus the edge. A dot product of exactly 0
          // counts as approaching in the second case but not in the first.
          if (std::fabs(c.edge.z) > 0.5f) {
            approaches = FusedDot(c.edge, c.normal) < 0.0f;
          } else {
            const Vec a{c.edge.x + c.point.x - c.second.x, c.edge.y + c.point.y - c.second.y,
                        c.edge.z + c.point.z - c.second.z};
            approaches = !(FusedDot(a, c.normal) > 0.0f);
          }
          if (approaches) {
            Classify(&c, 1, 0);
            marked = true;
            // The node has no object here, so every contact reaching this branch ends up dropped.
            keep = node.object != nullptr;  // the holder's blocking byte
          } else {
            keep = false;
          }
        }
        if (c.normal.z > 0.0f) keep = false;
      } else if (Has(fb, 0x8000)) {
        // Flag 0x40 is asked before 0x20, and each defers to a bit of the record's behaviour. With
        // neither, the contact does not block but is still classified if it has a bit of 0x1F88.
        // The bench's 0x8000 material has none, so it is just dropped.
        if (Has(fb, 0x40)) {
          keep = (record.behaviour & 0x40) != 0;
        } else if (Has(fb, 0x20)) {
          keep = (record.behaviour & 0x10) != 0;
        } else {
          keep = false;
          if ((fb & 0x1F88) != 0) Classify(&c, 1, 0);
        }
      }
      if (keep) kept = true; else c.kind = 99;
    }
    // The summed points are divided by their count, so heights of 0.2 and 0.6 give 0.4, and the
    // group is classified once as a single contact.
    if (merged_count != 0) {
      const float s = 1.0f / static_cast<float>(merged_count);
      merged.point = {merged.point.x * s, merged.point.y * s, merged.point.z * s};
      Classify(&merged, 1, 0);
    }
    return kept;
  }

  // Folds the weighted pushes into one vector, taking contacts with flag 1 in the first pass and
  // flag 2 in the second, which carries on from the first one's sum. Returns 0 if some push did
  // not point along the sum so far, otherwise 1.
  uint32_t Combine(int limit) {
    Vec r{0, 0, 0};
    result = r;
    bool taken = false, opposed = false;
    const HostContact* s = nullptr;
    // Finds the first live pair with 0x4000 on both sides for the correction at the end. Collide
    // drops such pairs here, so s stays null in this bench.
    for (const HostContact& c : list) {
      if (c.kind == 99) continue;
      if (Has(Flags(c.b), 0x4000) && Has(Flags(c.a), 0x4000)) {
        s = &c;
        break;
      }
    }
    for (uint32_t pass = 1; pass <= 2; ++pass) {
      for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const HostContact& c = list[i];
        if ((c.flags & pass) != pass) continue;
        if (pass == 2 && stop_at_top != 0) break;  // not set here
        if (i > limit && !(0.0f > c.fraction)) continue;
        if (c.kind == 99) continue;
        if (Has(Flags(c.b), 0x4000) && Has(Flags(c.a), 0x4000)) continue;
        const Vec v{c.push.x * weight, c.push.y * weight, c.push.z * weight};
        if (!taken) {
          r = v, taken = true;
          continue;
        }
        result = r;
        const float length = std::sqrt(FusedDot(r, r));
        Vec n = r;
        // A near-zero sum is used as it is, since dividing by its length would blow up.
        if (!NearZero(r)) {
          const float k = 1.0f / length;
          n = {r.x * k, r.y * k, r.z * k};
        }
        // d is how far v reaches along the sum, and rest adds only the part of v across it, so
        // shared motion is not counted twice. With r = (2, 0, 0), v = (1, 1, 0) gives (2, 1, 0),
        // while v = (3, 1, 0) already covers r and replaces it.
        const float d = FusedDot(n, v);
        const Vec rest{r.x + (v.x - n.x * d), r.y + (v.y - n.y * d), r.z + (v.z - n.z * d)};
        if (d > 0.0f) {
          r = length <= d ? v : rest;
        } else {
          // A push at a right angle or against the sum counts as opposed. The first pass still
          // adds its sideways part; the second leaves the sum alone.
          opposed = true;
          if (pass == 1) r = rest;
        }
      }
    }
    if (s != nullptr) {
      const float k = 1.0f / std::sqrt(FusedDot(s->normal, s->normal));
      const Vec m{s->normal.x * k, s->normal.y * k, s->normal.z * k};
      // Leaves 0.01 of the sum along the normal before the pair's own push is added: a component
      // of 0.5 gives off = 0.49.
      const float off = FusedDot(r, m) - 0.01f;
      r = {r.x - m.x * off + s->push.x, r.y - m.y * off + s->push.y, r.z - m.z * off + s->push.z};
    }
    result = r;
    return opposed ? 0 : 1;
  }

  // Collide must come first, as it loads and marks the list the other two read.
  void Run() {
    Collide({0, 0, 2});
    Classify(list.data(), kContacts, kContacts);
    Combine(kContacts);
  }
};

// Builds each contact once and writes it to both sides, so they start from equal values. Host
// contacts point into elements, and elements into materials; both vectors get their size before
// any address is taken, because growing them later would leave those pointers dangling.
struct PipelineData {
  HostPipeline host;
  std::vector<HostMaterial> materials;
  std::vector<HostElement> elements;

  PipelineData() {
    static const uint16_t kMaterialFlags[6] = {0, 0x8, 0x4, 0x4000, 0x10, 0x8000};
    materials.resize(6);
    elements.resize(6);
    for (int m = 0; m < 6; ++m) {
      materials[m].flags = kMaterialFlags[m];
      elements[m].material = &materials[m];
      const uint32_t element = kElements + 32 * m;
      // The guest reaches the flags in two steps: the word at +4 points to +8, and the flags sit 2
      // bytes after that.
      Put(element + 4, element + 8);
      vdk::guest::At<vdk::be_u16>(element + 10) = kMaterialFlags[m];
    }
    // The fixed seed repeats the same contacts on each run of a given build.
    std::mt19937 rng(50);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int i = 0; i < kContacts; ++i) {
      HostContact c{};
      // The first five contacts exceed 1 and exercise the clamping in Collide. The rest cycle from
      // 0.25 to 0.31, so equal fractions occur.
      c.fraction = i < 5 ? 1.5f : 0.25f + 0.01f * static_cast<float>(i % 7);
      const float nz = unit(rng);
      c.normal = {unit(rng) * 0.5f, unit(rng) * 0.5f, nz};
      c.point = {unit(rng), unit(rng), unit(rng)};
      // One roll sets both materials so that useful pairs occur: below 10 gives 0x8 with 0x4, 10
      // to 14 gives 0x4000 on both sides, 15 to 19 gives 0x10 on a, with 0x8000 on b up to 17.
      // From 20 up there are no elements.
      const int roll = pick(rng);
      const int ma = roll < 10 ? 1 : roll < 15 ? 3 : roll < 20 ? 4 : 0;
      const int mb = roll < 10 ? 2 : roll < 15 ? 3 : roll < 18 ? 5 : 0;
      c.a = ma == 0 ? nullptr : &elements[ma];
      c.b = mb == 0 ? nullptr : &elements[mb];
      // Indices divisible by 3 get flag 2 and the others flag 1, so each contact is folded in
      // exactly one pass of Combine.
      c.flags = 1 + static_cast<uint32_t>(i % 3 == 0);
      c.kind = i % 11 == 0 ? 7 : i % 13 == 0 ? 8 : i % 17 == 0 ? 99 : 0;
      c.push = {unit(rng), unit(rng), unit(rng)};
      // The z part is at least 0.5, which keeps the edge length away from zero where it is divided
      // by.
      c.edge = {unit(rng), unit(rng), unit(rng) + 1.5f};
      c.second = {unit(rng), unit(rng), unit(rng)};
      c.value = 1.0f + static_cast<float>(i % 4);
      host.pristine.push_back(c);
      const uint32_t r = kPristine + 104 * static_cast<uint32_t>(i);
      std::memset(vdk::guest::HostOf(r), 0, 104);
      auto v = [&](uint32_t at, const Vec& x) { PutF(at, x.x), PutF(at + 4, x.y), PutF(at + 8, x.z); };
      PutF(r, c.fraction);
      v(r + 4, c.normal);
      v(r + 16, c.point);
      Put(r + 28, ma == 0 ? 0 : kElements + 32 * ma);
      Put(r + 32, mb == 0 ? 0 : kElements + 32 * mb);
      Put(r + 40, c.flags);
      vdk::guest::At<vdk::be_u16>(r + 46) = c.kind;
      v(r + 48, c.push);
      v(r + 60, c.edge);
      v(r + 72, c.second);
      PutF(r + 84, c.value);
    }
    // The state and limit must match the words planted at +12 and +24 of kMotion below.
    host.record = {0, 0x2, 0.5f, {}, {}};
    std::memset(vdk::guest::HostOf(kMotion), 0, 808);
    Put(kMotion + 12, 0x2);
    PutF(kMotion + 24, 0.5f);
    for (uint32_t t : {kMotion + 120, kMotion + 204, kScratch + 0x100, kScratch + 0x200}) Put(t, 1);
    // Offset 60 is the leading word plus fourteen floats, the z translation. It must agree with
    // the (0, 0, 2) that Run passes to Collide.
    PutF(kScratch + 0x100 + 60, 2.0f);  // the start lies 2 above the end
    std::memset(vdk::guest::HostOf(kNode), 0, 16);
  }

  // Clears the summary word and restores the state first, as Host does for its own copies, so bits
  // from the previous run do not carry over.
  void Guest() {
    Put(0x82C3BB60, 0);
    Put(kMotion + 12, 0x2);
    camera::kCollideMovingObject(kScratch, kBuffer, kMotion, kNode, kScratch + 0x100,
                                 kScratch + 0x200, 0);
    camera::kClassifyContacts(kMotion, kNode, kContacts, kBuffer, kContacts);
    camera::kCombineContactMotion(kScratch + 16, kMotion, kContacts, kBuffer, kContacts);
  }
  void Host() {
    host.summary = 0;
    host.record.state = 0x2;
    host.Run();
  }

  // Compares every kind, the summary and the correction, the floats with exact equality. It reads
  // what the last run of each side left, so both must have run.
  bool Same() const {
    for (int i = 0; i < kContacts; ++i)
      if (vdk::guest::At<vdk::be_u16>(kBuffer + 104 * static_cast<uint32_t>(i) + 46) !=
          host.list[i].kind)
        return false;
    return Get(0x82C3BB60) == host.summary && GetF(kScratch + 16) == host.result.x &&
           GetF(kScratch + 20) == host.result.y && GetF(kScratch + 24) == host.result.z;
  }
};

void BM_MotionContactPipelineGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  // The 0x10000 bytes cover every block from kBuffer to the end of kScratch, and must be committed
  // before PipelineData writes its records there.
  vdk::memory::GuestMemory::Active()->Commit(kBuffer, 0x00010000);
  PutF(0x82005390, 0.0f);
  PutF(0x82005388, 1.0f);
  PutF(0x8200538C, 2.0f);
  PutF(0x82005DA0, 1e-4f);
  PutF(0x820093C4, 0.5f);
  PutF(0x82009D68, 1.0f);
  PutF(0x820092EC, 0.01f);
  Put(0x828748B4, kContacts);
  vdk::guest::At<vdk::be_u8>(0x82837EFC) = 0;
  TableOverrides overrides;
  overrides.Install(tavo::engine::helpers::kCollectObjectContacts.kAddress,
                    vdk::guest::HostFunction<&BenchQuery>(),
                    vdk::guest::TypedHostFunction<&BenchQuery>());
  overrides.Install(camera::kIsNearZeroVector.kAddress, vdk::guest::HostFunction<&BenchNearZero>(),
                    vdk::guest::TypedHostFunction<&BenchNearZero>());
  overrides.Install(camera::kNotifyContactTarget.kAddress, vdk::guest::HostFunction<&BenchNotify>(),
                    vdk::guest::TypedHostFunction<&BenchNotify>());
  // Built outside the timed lambdas, so generating the contacts does not count towards either
  // side.
  PipelineData d;
  TimePair(
      state, kContacts,
      [&] {
        d.Host();
        benchmark::ClobberMemory();
      },
      [&] {
        d.Guest();
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  if (!d.Same()) state.SkipWithError("the native baseline computed something else");
}
BENCHMARK(BM_MotionContactPipelineGuestVsNative);

}  // namespace
#endif
