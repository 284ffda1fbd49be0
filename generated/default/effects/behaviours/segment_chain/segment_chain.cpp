// SegmentChainBehaviour (id 999; also the segmented arc): handle accessors, construction, release,
// the start that lays out the chain of segment quads and records its points, the update and the
// draw along the recorded points.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects/behaviours/segment_chain/segment_chain_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/vectors/vectors_api.h"
#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/sprites/sprite_batch_records.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using Chain = vdk::GuestPtr<SegmentChainBehaviour>;
using engine::transform::Transform;
using vdk::ppc::MultiplyAddSingle;
using vdk::ppc::MultiplySubtractSingle;
using vdk::ppc::NegativeMultiplySubtractSingle;

// The last branch point index the object holds.
inline constexpr uint32_t kLastPointIndex = kSegmentChainPoints - 1;

float Rand() { return static_cast<float>(vdk::crt::Rand()); }
// A double rounded to single precision.
float Single(double value) { return static_cast<float>(value); }

// The handle through which the chain is found again after a call that may move it: the singleton
// word while it names this object, else the object's own block.
uint32_t ChainHandle(uint32_t object) {
  const uint32_t word = *kSegmentChainHandle;
  if (word != 0 && classes::kResolveEffectHandle(word) == object) return word;
  return classes::EffectHandleOfObject(object);
}

// The chain's address after a call that may have moved it (0: it is gone). An object outside the
// heap (handle 0) never moves.
uint32_t FindAgain(uint32_t handle, uint32_t object) {
  return handle == 0 ? object : classes::kResolveEffectHandle(handle);
}

// Creates one segment quad from prev to next with the reuse mode off, so that a start run while
// the factory re-starts an object creates new segments instead of re-starting that object. False
// when no behaviour was added (the heap refused the block).
bool CreateSegment(uint32_t prev, uint32_t next, uint32_t material, float joined) {
  const uint32_t reuse = *kEffectBehaviourReuseFlag;
  const uint32_t live = *kEffectBehaviourCount;
  *kEffectBehaviourReuseFlag = 0;
  kCreateEffectBehaviour(kSegmentChainSegmentId, prev, next, material, 0, 0, 0, 0, joined,
                         *image::kZero);
  *kEffectBehaviourReuseFlag = reuse;
  return *kEffectBehaviourCount != live;
}

// The random branch points around the recorded path P[0..n] (n >= 1).
void RecordBranchPoints(Chain chain, uint32_t n) {
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float k1 = *image::kTwo;
  const float s = *image::kRandomScale;
  const float m1 = *image::kMinusOne;
  const float d = *image::kImageFloat5D9C;
  chain->points[0] = chain->path[0];
  float sign_a = Single(MultiplySubtractSingle(Single(Rand() * k1), s, one)) > zero ? one : m1;
  float amp_a = sign_a;
  float level_a = one;
  float sign_b = Single(MultiplySubtractSingle(Single(Rand() * k1), s, one)) > zero ? one : m1;
  float amp_b = sign_b;
  uint64_t j = 1;
  vdk::guest::StackLocal<Vector3[3]> locals;  // D, o1, o2
  float level_b = one;
  bool reset_level_b = true;
  for (;;) {
    if (reset_level_b) level_b = one;
    const uint32_t count = chain->point_count + 1;
    chain->point_count = count;
    int32_t step = static_cast<int32_t>(static_cast<uint32_t>(
        vdk::ppc::ConvertToInt64TowardZero(MultiplyAddSingle(Rand(), s, k1))));
    if (step < 1) step = 1;  // a step of 0 would keep the walk on one point
    j += static_cast<uint64_t>(step);
    if (j > n || count >= kLastPointIndex) {
      // The walk ends on a copy of P[n-1]; the last point the object holds ends it too.
      if (n == 1) {
        chain->point_count = 0;
      } else {
        chain->points[std::min(count, kLastPointIndex)] = chain->path[n - 1];
        chain->point_count = std::min(count, kLastPointIndex);
      }
      return;
    }
    const GuestVector p = LoadVector(chain->path[j]);
    const GuestVector q = LoadVector(chain->path[j - 1]);
    StoreVector((*locals)[0], {p.x - q.x, p.y - q.y, p.z - q.z});
    particles::kPerpendicularPair(locals.address(), locals.address() + sizeof(Vector3),
                                  locals.address() + 2 * sizeof(Vector3));
    const GuestVector o1 = LoadVector((*locals)[1]);
    const GuestVector o2 = LoadVector((*locals)[2]);
    const float pc[3] = {p.x, p.y, p.z};
    const float o1c[3] = {o1.x, o1.y, o1.z};
    const float o2c[3] = {o2.x, o2.y, o2.z};
    float out[3];
    for (int c = 0; c < 3; ++c) {
      const float r1 = Rand();
      const float r2 = Rand();
      const float along_b = Single(Single(Single(r1 * amp_b) * s) * o2c[c]);
      out[c] = Single(pc[c] +
                      Single(MultiplyAddSingle(Single(Single(r2 * amp_a) * s), o1c[c], along_b)));
    }
    StoreVector(chain->points[count], {out[0], out[1], out[2]});
    level_a = Single(level_a - Single(MultiplyAddSingle(Single(Rand() * d), s, d)));
    amp_a = Single(level_a * sign_a);
    if (level_a < zero) {
      level_a = one;
      sign_a = -sign_a;
    }
    level_b = Single(level_b - Single(MultiplyAddSingle(Single(Rand() * d), s, d)));
    amp_b = Single(level_b * sign_b);
    reset_level_b = level_b < zero;
    if (reset_level_b) sign_b = -sign_b;
  }
}

}  // namespace

uint32_t GetSegmentChain() {
  vdk::guest::Enter(kGetSegmentChain);
  return *kSegmentChainHandle;
}
VDK_GUEST_FUNCTION(kGetSegmentChain, GetSegmentChain);

uint32_t SetSegmentChain(uint32_t handle) {
  vdk::guest::Enter(kSetSegmentChain);
  *kSegmentChainHandle = handle;
  return handle;
}
VDK_GUEST_FUNCTION(kSetSegmentChain, SetSegmentChain);

uint32_t ConstructSegmentChain(uint32_t object) {
  vdk::guest::Enter(kConstructSegmentChain);
  const Chain chain{object};
  chain->base.vptr = kSegmentChainVtable;
  chain->repeat_countdown = *image::kZero;
  return object;
}
VDK_GUEST_FUNCTION(kConstructSegmentChain, ConstructSegmentChain);

uint32_t FinishSegmentChain(uint32_t object) {
  vdk::guest::Enter(kFinishSegmentChain);
  ClearOwnSingletonWord(object, kSegmentChainHandle);
  Chain{object}->base.finished = 1;
  return object;
}
VDK_GUEST_FUNCTION(kFinishSegmentChain, FinishSegmentChain);

void InitSegmentChain(uint32_t object, uint32_t end_point, uint32_t start_point,
                      uint32_t material, float side_selector) {
  vdk::guest::Enter(kInitSegmentChain);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const GuestVector e = ReadVectorOrZero(end_point);
  const GuestVector s = ReadVectorOrZero(start_point);
  Chain chain{object};
  chain->start_mark = 1;
  if (*particles::kSpawnOverrideFlag == 0) {
    chain->repeat_countdown = zero;
    chain->repeating = 0;
    chain->recorded = 0;
  } else {
    chain->material = *particles::kSpawnOverrideMaterial;
    const float v = particles::kSpawnOverrideParams->a.x;
    chain->repeat_period = v;
    chain->repeating = v == zero ? 0 : 1;
    chain->recorded = 1;
  }
  const uint32_t side = zero > side_selector ? 1 : 0;
  if (s.x == zero && s.y == zero && s.z == zero) {
    StoreVector(chain->side_end[side], e);
    return;
  }

  const float dx = e.x - s.x;
  const float dy = e.y - s.y;
  const float dz = e.z - s.z;
  const float q = Single(MultiplyAddSingle(dx, dx, MultiplyAddSingle(dz, dz, Single(dy * dy))));
  const float length = q > zero ? std::sqrt(q) : q;
  const float k1 = *image::kTwo;
  const uint32_t n = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(Single(k1 * length)));
  const GuestVector ep = LoadVector(chain->side_end[side]);
  const GuestVector a{e.x - ep.x, e.y - ep.y, e.z - ep.z};
  const float n_float = static_cast<float>(n);
  const float inv = one / n_float;
  const float h = n_float * *image::kHalf;
  const float h2 = h * h;
  const float w = inv * *image::kImageFloatF3F4;
  chain->segment_count = n;
  const bool record = chain->recorded == 1;
  if (record) StoreVector(chain->path[0], s);

  // The segments. Every creation may move the chain: it is found again before it is touched.
  const uint32_t handle = ChainHandle(object);
  vdk::guest::StackLocal<Vector3[2]> ends;  // prev, next
  StoreVector((*ends)[0], s);
  float cnt = one;
  bool creating = true;
  for (uint64_t k = 1; k <= n; ++k) {
    const float t = inv * cnt;
    const float u = cnt - h;
    const float bulge = Single(Single(NegativeMultiplySubtractSingle(u, u, h2)) * w);
    const float rest = one - t;
    const GuestVector next{
        Single(Single(MultiplyAddSingle(e.x, t, Single(rest * s.x))) + Single(bulge * a.x)),
        Single(Single(MultiplyAddSingle(e.y, t, Single(rest * s.y))) + Single(bulge * a.y)),
        Single(Single(MultiplyAddSingle(e.z, t, Single(rest * s.z))) + Single(bulge * a.z))};
    StoreVector((*ends)[1], next);
    // With the behaviour table full, or once the heap refused a segment, a creation does nothing
    // and nothing frees a slot or a block meanwhile: the rest of the walk only records path
    // points, and ends when none is left to record.
    if (creating && kFindFreeEffectBehaviourSlot() >= 0) {
      creating = CreateSegment(ends.address(), ends.address() + sizeof(Vector3), material,
                               k == 1 ? 0.0f : 1.0f);
      object = FindAgain(handle, object);
      if (object == 0) return;
      chain = Chain{object};
    } else if (!record || k >= kSegmentChainPathPoints) {
      break;
    }
    if (record && k < kSegmentChainPathPoints) StoreVector(chain->path[k], next);
    (*ends)[0] = (*ends)[1];
    cnt = cnt + one;
  }

  chain->point_count = 0;
  // Points recorded beyond the path the object holds are not kept.
  const uint32_t recorded_n = std::min<uint32_t>(n, kSegmentChainPathPoints - 1);
  if (record && recorded_n != 0) RecordBranchPoints(chain, recorded_n);

  const float blend = *image::kImageFloatF40C;
  const float keep = *image::kImageFloat56A4;
  Vector3& end = chain->side_end[side];
  const GuestVector old = LoadVector(end);
  StoreVector(end, {Single(MultiplyAddSingle(old.x, keep, Single(blend * e.x))),
              Single(MultiplyAddSingle(old.y, keep, Single(blend * e.y))),
              Single(MultiplyAddSingle(old.z, keep, Single(blend * e.z)))});
}
VDK_GUEST_FUNCTION(kInitSegmentChain, InitSegmentChain);

void UpdateSegmentChain(uint32_t object) {
  vdk::guest::Enter(kUpdateSegmentChain);
  const Chain chain{object};
  chain->previous_start_mark = chain->start_mark;
  if (chain->repeating == 0) {
    chain->start_mark = 0;
    return;
  }
  const float t = chain->repeat_countdown - *particles::kEffectFrameDelta;
  chain->repeat_countdown = t;
  chain->start_mark = 0;
  if (t < *image::kZero) chain->repeat_countdown = chain->repeat_period + t;
}
VDK_GUEST_FUNCTION(kUpdateSegmentChain, UpdateSegmentChain);

void DrawSegmentChain(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawSegmentChain);
  const Chain chain{object};
  if (chain->previous_start_mark == 0 && chain->start_mark == 0) return;
  if (chain->point_count == 0 || chain->segment_count == 0) return;
  const vdk::GuestPtr<render::core::Camera> camera{ViewCameraOf(view)};
  if (camera.address() == 0) return;

  struct Locals {
    Transform inverse;
    Vector3 direction;
    Vector3 joint[2];    // the previous segment's far corners
    Vector3 corners[4];  // this segment's quad, or the joint's last two
  };
  vdk::guest::StackLocal<Locals> locals;
  const uint32_t inverse = vdk::guest::AddressOf(&locals->inverse);
  engine::transform::kInvertTransform(vdk::GuestPtr<Transform>{inverse},
                                      camera.Field(&render::core::Camera::transform));
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float width = *image::kImageFloat9990;
  const uint32_t material = chain->material;
  // Point i is read up to i = n (one segment) or n - 1: bounded by the points the object holds.
  const uint32_t n = std::min<uint32_t>(chain->point_count, kSegmentChainPoints);
  if (n == 1) {
    render::passes::kDrawMaterialBeam(vdk::guest::AddressOf(&chain->points[0]),
                                      vdk::guest::AddressOf(&chain->points[1]), material, width,
                                      view, zero, zero, one, one);
    return;
  }
  const auto address = [](const Vector3& v) { return vdk::guest::AddressOf(&v); };
  const auto quad = [&](const Vector3& c0, const Vector3& c1, const Vector3& c2,
                        const Vector3& c3) {
    render::passes::kAddMaterialQuadCornerAlpha(view, address(c0), address(c1), address(c2),
                                                address(c3), zero, zero, one, one, one, one, one,
                                                one, material);
  };
  const float half = *image::kHalf;
  GuestVector prev = LoadVector(chain->points[0]);
  bool drawn = false;
  for (uint32_t i = 1; i < n; ++i) {
    const GuestVector cur = LoadVector(chain->points[i]);
    const GuestVector d{cur.x - prev.x, cur.y - prev.y, cur.z - prev.z};
    if (!(d.x == zero && d.y == zero && d.z == zero)) {
      const GuestVector m{prev.x + d.x * half, prev.y + d.y * half, prev.z + d.z * half};
      StoreVector(locals->direction, d);
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      render::geometry::kComputeNormalizedAxes(inverse, address(locals->direction), width,
                                               length * half);
      // The scaled side and length axes the call leaves.
      const GuestVector a = LoadVector(*render::geometry::kSpriteAxisRight);
      const GuestVector b = LoadVector(*render::geometry::kSpriteAxisUp);
      const GuestVector lo_lo{(m.x - a.x) - b.x, (m.y - a.y) - b.y, (m.z - a.z) - b.z};
      const GuestVector hi_lo{(m.x + a.x) - b.x, (m.y + a.y) - b.y, (m.z + a.z) - b.z};
      const GuestVector hi_hi{(m.x + a.x) + b.x, (m.y + a.y) + b.y, (m.z + a.z) + b.z};
      const GuestVector lo_hi{(m.x - a.x) + b.x, (m.y - a.y) + b.y, (m.z - a.z) + b.z};
      if ((i & 1) != 0 && drawn) {
        StoreVector(locals->corners[2], hi_lo);
        StoreVector(locals->corners[3], lo_lo);
        quad(locals->joint[0], locals->joint[1], locals->corners[2], locals->corners[3]);
      }
      StoreVector(locals->corners[0], lo_lo);
      StoreVector(locals->corners[1], hi_lo);
      StoreVector(locals->corners[2], hi_hi);
      StoreVector(locals->corners[3], lo_hi);
      quad(locals->corners[0], locals->corners[1], locals->corners[2], locals->corners[3]);
      StoreVector(locals->joint[0], lo_hi);
      StoreVector(locals->joint[1], hi_hi);
      drawn = true;
    }
    prev = cur;
  }
}
VDK_GUEST_FUNCTION(kDrawSegmentChain, DrawSegmentChain);

}  // namespace tavo::effects::behaviours
