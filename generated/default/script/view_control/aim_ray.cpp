// The aim ray and reticle of dispatcher A. A ray from above the subject finds what it hits (level
// geometry, a game object, or in the free mode one of the candidate targets); the aim point and
// the unit aim direction are stored, the locked target reported, and a reticle quad and effect 50
// queued where the aim point projects into the view. The free mode aims along the driven object's
// look direction and smooths the reticle on the screen; the subject mode aims along the subject's
// facing.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "effects/particles/particles_api.h"
#include "engine/scene/scene_records.h"
#include "render/collision/collision_api.h"
#include "script/queries/segment_trace_records.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {

namespace {

using vdk::guest::StackLocal;

inline constexpr int32_t kReticleEffect = 50;
inline constexpr uint32_t kGameObjectKind = 2;
inline constexpr uint32_t kQueryGeometry = 0;
inline constexpr uint32_t kQueryBoth = 2;

struct Vec {
  float x;
  float y;
  float z;
};

Vec Load(const Vector3& v) {
  return {v.x, v.y, v.z};
}
void Store(vdk::GuestPtr<Vector3> to, const Vec& v) {
  to->x = v.x;
  to->y = v.y;
  to->z = v.z;
}
Vec Add(const Vec& a, const Vec& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec Subtract(const Vec& a, const Vec& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Scale(const Vec& v, float s) {
  return {v.x * s, v.y * s, v.z * s};
}
// The length, the squares summed x, then y, then z by multiply-adds.
float Length(const Vec& v) {
  return std::sqrt(
      vdk::ppc::MultiplyAddSingle(v.z, v.z, vdk::ppc::MultiplyAddSingle(v.y, v.y, v.x * v.x)));
}

// The three floats at a guest address; zeros for an address of 0.
Vec LoadAt(uint32_t address) {
  if (address == 0) return {0.0f, 0.0f, 0.0f};
  return Load(*vdk::GuestPtr<Vector3>(address));
}

bool Readable(uint32_t address, uint32_t size) {
  return vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, size);
}

// The translation row of the node's global transform; zeros without one. Candidate nodes come
// from scripts: a node or transform outside guest memory reads as zeros too.
Vec NodePosition(uint32_t node) {
  if (node == 0 || !Readable(node, sizeof(engine::scene::SceneNode))) return {0.0f, 0.0f, 0.0f};
  const uint32_t global = vdk::guest::At<engine::scene::SceneNode>(node).global.get().address();
  if (global == 0 || !Readable(global, sizeof(engine::transform::Transform))) {
    return {0.0f, 0.0f, 0.0f};
  }
  const auto& row = engine::transform::TranslationRowOf(
      engine::transform::MatrixOf(vdk::GuestPtr<engine::transform::Transform>(global)));
  return {row->x, row->y, row->z};
}

// The ray vector scaled to the aim ray's length.
Vec ToRayLength(const Vec& v) {
  return Scale(v, *image::kImageFloat913C / Length(v));
}

// The ray's start: the subject position raised by the reference axis.
Vec RayStart(MotionRecordRef record) {
  return Add(LoadAt(record->subject_position), Load(*kReferenceAxis));
}

void RunQuery(MotionRecordRef record, const Vec& start, const Vec& ray, uint32_t mode) {
  StackLocal<Vector3> s;
  StackLocal<Vector3> v;
  Store(s.ptr(), start);
  Store(v.ptr(), ray);
  RunMotionSegmentQuery(record->driven_node, s.address(), v.address(), mode);
}

// A game object other than the record's second object (which counts as geometry).
bool IsLockableObject(MotionRecordRef record, uint32_t hit) {
  return vdk::guest::At<vdk::be_u32>(hit) == kGameObjectKind && hit != record->second_node;
}

// The aim point on a game object: its position one unit up.
Vec ObjectAimPoint(uint32_t hit) {
  Vec a = NodePosition(hit);
  a.z = a.z + *image::kOne;
  return a;
}

void StoreTargetWord(MotionRecordRef record, uint32_t target) {
  const uint32_t address = record->variable_slots[kSlotLockedTarget];
  if (address != 0) vdk::guest::At<vdk::be_u32>(address) = target;
}

Vec Project(MotionRecordRef record, const Vec& point) {
  StackLocal<Vector3> in;
  StackLocal<Vector3> out;
  Store(in.ptr(), point);
  kProjectPointToView(out.address(), in.address(), record->render_view);
  return Load(*out);
}

// The unit aim direction from the ray's start to the aim point, through the direction slot.
void StoreAimDirection(MotionRecordRef record, const Vec& start, const Vec& aim) {
  const Vec w = Subtract(aim, start);
  const Vec unit = Scale(w, *image::kOne / Length(w));
  const uint32_t address = record->variable_slots[kSlotAimDirection];
  if (address != 0) Store(vdk::GuestPtr<Vector3>(address), unit);
}

// Effect 50 with the locked or the free pair of vectors, and the reticle quad between the two
// corners with the locked or the free sprite.
void QueueReticle(MotionRecordRef record, bool locked, const Vec& first, const Vec& second) {
  const MotionParamBlock& params = *kMotionParamBlock;
  const uint32_t a = kMotionParamBlock
                         .Field(locked ? &MotionParamBlock::locked_effect_a
                                       : &MotionParamBlock::free_effect_a)
                         .address();
  const uint32_t b = kMotionParamBlock
                         .Field(locked ? &MotionParamBlock::locked_effect_b
                                       : &MotionParamBlock::free_effect_b)
                         .address();
  effects::particles::kSpawnEffect(kReticleEffect, a, b,
                                   static_cast<int32_t>(uint32_t{params.reticle_sprite_a}),
                                   *image::kZero);
  StackLocal<Vector3> corner_a;
  StackLocal<Vector3> corner_b;
  Store(corner_a.ptr(), first);
  Store(corner_b.ptr(), second);
  const uint32_t sprite = locked ? params.reticle_sprite_b : params.reticle_sprite_a;
  effects::particles::kWriteOverlayQuad(static_cast<int32_t>(uint32_t{record->view_number}),
                                        static_cast<int32_t>(uint32_t{record->quad_slot}),
                                        corner_a.address(), corner_b.address(),
                                        *image::kColourByteScale, static_cast<int32_t>(sprite));
}

Vec LowerCorner(MotionRecordRef record, const Vec& p) {
  return {p.x - record->reticle_half_width, p.y - record->reticle_half_height, p.z};
}
Vec UpperCorner(MotionRecordRef record, const Vec& p) {
  return {p.x + record->reticle_half_width, p.y + record->reticle_half_height, p.z};
}

// The nearest candidate sphere the ray meets closer than best: the aim point and target taken.
void ScanCandidates(MotionRecordRef record, const Vec& start, const Vec& ray, Vec& aim,
                    bool& locked) {
  const int32_t count = record->candidate_count;
  if (count <= 0) return;
  const uint32_t n = count < static_cast<int32_t>(kMotionCandidates)
                         ? static_cast<uint32_t>(count)
                         : kMotionCandidates;
  float best = Length(Subtract(start, aim));
  StackLocal<Vector3> s;
  StackLocal<Vector3> v;
  StackLocal<Vector3> centre;
  StackLocal<vdk::be_u32> inside;
  StackLocal<vdk::be_f32> t;
  StackLocal<Vector3> q;
  StackLocal<Vector3> normal;
  Store(s.ptr(), start);
  Store(v.ptr(), ray);
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t node = record->candidates[k];
    Store(centre.ptr(), Add(NodePosition(node), Load(*kReferenceAxis)));
    if (render::collision::kIntersectRaySphere(s.address(), v.address(), centre.address(),
                                               *image::kTwo, inside.address(), t.address(),
                                               q.address(), normal.address()) == 0) {
      continue;
    }
    const Vec hit = Load(*q);
    const float d = Length(Subtract(start, hit));
    if (d < best) {
      best = d;
      aim = hit;
      StoreTargetWord(record, node);
      locked = true;
    }
  }
}

}  // namespace

void UpdateReticleFreeMode(uint32_t record_address) {
  vdk::guest::Enter<"UpdateReticleFreeMode">();
  const MotionRecordRef record(record_address);

  // The look direction's horizontal part, its elevation added to the base pitch as height.
  const Vec look = Load(record->look_direction);
  StackLocal<Vector3> horizontal;
  Store(horizontal.ptr(), {look.x, look.y, *image::kZero});
  const float elevation =
      SignedElevationAngle(record.Field(&ViewMotionRecord::look_direction).address(),
                           horizontal.address());
  const Vec ray = ToRayLength({look.x, look.y, record->base_pitch + elevation});
  const Vec start = RayStart(record);

  StoreTargetWord(record, 0);
  bool locked = false;
  const bool query_objects = record->no_candidate_scan != 0;
  RunQuery(record, start, ray, query_objects ? kQueryBoth : kQueryGeometry);

  const uint32_t hit = queries::kTraceState->hit_node;
  Vec aim;
  if (hit == 0) {
    aim = Add(start, ray);
  } else if (IsLockableObject(record, hit)) {
    aim = ObjectAimPoint(hit);
    StoreTargetWord(record, FindCandidateNode(record_address, hit));
    locked = true;
  } else {
    aim = Load(queries::kTraceState->hit_point);
    if (!query_objects) ScanCandidates(record, start, ray, aim, locked);
  }
  Store(record.Field(&ViewMotionRecord::aim_point), aim);

  // The reticle moves toward the projection: at once from far away or for a short remainder,
  // else by one smoothing step.
  const Vec p = Project(record, aim);
  const Vec m = Load(record->reticle);
  const Vec d = Subtract(p, m);
  Vec smoothed = p;
  if (!(Length(d) > *image::kImageFloat9398)) {
    const double follow = *image::kImageDouble9278;
    const Vec step = {static_cast<float>(static_cast<double>(d.x) * follow),
                      static_cast<float>(static_cast<double>(d.y) * follow),
                      static_cast<float>(static_cast<double>(d.z) * follow)};
    if (Length(step) >= *image::kHalf) smoothed = Add(m, step);
  }
  Store(record.Field(&ViewMotionRecord::reticle), smoothed);

  StoreAimDirection(record, start, aim);
  QueueReticle(record, locked, LowerCorner(record, p), UpperCorner(record, smoothed));
}

void UpdateReticleSubjectMode(uint32_t record_address) {
  vdk::guest::Enter<"UpdateReticleSubjectMode">();
  const MotionRecordRef record(record_address);

  StackLocal<Vector3> facing;
  NegatedNodeAxisY(facing.address(), record->subject_node);
  const Vec f = Load(*facing);
  const Vec ray = ToRayLength({f.x, f.y, record->base_pitch - record->pitch});
  const Vec start = RayStart(record);
  RunQuery(record, start, ray, kQueryBoth);

  const uint32_t hit = queries::kTraceState->hit_node;
  Vec aim;
  uint32_t target = 0;
  bool locked = false;
  if (hit == 0) {
    aim = Add(start, ray);
  } else if (IsLockableObject(record, hit)) {
    aim = ObjectAimPoint(hit);
    target = FindCandidateNode(record_address, hit);
    locked = true;
  } else {
    aim = Load(queries::kTraceState->hit_point);
  }
  StoreTargetWord(record, target);
  Store(record.Field(&ViewMotionRecord::aim_point), aim);

  const Vec p = Project(record, aim);
  StoreAimDirection(record, start, aim);
  QueueReticle(record, locked, LowerCorner(record, p), UpperCorner(record, p));
}

}  // namespace tavo::script::view_control
