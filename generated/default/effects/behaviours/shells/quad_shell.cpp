// The quad shell (id 25): up to 25 quads turning and flickering around the centre, rebuilt every
// frame from three directions the sine table gives for the clock, their texture scroll eased from
// a start to an end value over the lifetime. Ten live at most, one per entry of kQuadShellSlots.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/behaviours/shells/shells_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::GuestPtr;
using vdk::ppc::MultiplyAddSingle;
using vdk::ppc::NegativeMultiplySubtractSingle;
using Shell = GuestPtr<QuadShellBehaviour>;

int32_t Int(float x) {
  return vdk::ppc::ConvertToInt32TowardZero(x);
}
float Fraction(float x) {
  return x - static_cast<float>(Int(x));
}
float Fma(float a, float b, float c) {
  return static_cast<float>(MultiplyAddSingle(a, b, c));
}
// c - a * b, fused.
float Fms(float a, float b, float c) {
  return static_cast<float>(NegativeMultiplySubtractSingle(a, b, c));
}

float Sine(int32_t k) { return EffectSineEntry(static_cast<uint32_t>(k)); }
// Entry (128 - k) & 511, the subtraction wrapping as the 32-bit one does (k saturates at the
// 32-bit limits).
float Cosine(int32_t k) {
  return EffectSineEntry(128u - static_cast<uint32_t>(k));
}

Vector3 Point(float x, float y, float z) {
  Vector3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

uint32_t SlotIndex(uint32_t slot) {
  return slot < kQuadShellSlotCount ? slot : 0;
}

// The quads the shell holds: the count, bounded by its array.
uint32_t QuadCount(Shell shell) {
  return std::min<uint32_t>(shell->count, kQuadShellQuads);
}

struct Steps {
  int32_t m;
  int32_t n;
};
Steps StepsOf(float v) {
  const float g = Fraction(v) * *image::kImageFloatFB84;
  return {Int(g * *image::kImageFloatFA90), Int(g * *image::kImageFloatFA98)};
}

// The direction of the angle pair (a, b) with the side term x.
Vector3 Direction(float a, float b, float x) {
  const float k10 = *image::kImageFloatF4E4;
  const float sa = Sine(StepsOf(a).m);
  const Steps sb_steps = StepsOf(b);
  const float sb = Sine(sb_steps.m);
  const float cb = Cosine(sb_steps.n);
  Vector3 d;
  d.x = k10 * Fma(x + sa, sb, cb);
  d.y = k10 * Fms(x, cb, Fms(sa, cb, sb));
  d.z = k10 * (sa - x);
  return d;
}

void RebuildQuads(Shell shell) {
  const float t = *image::kImageFloat56A4 * *particles::kEffectTime;
  const float k1 = *image::kImageFloatFB7C;
  const float k3 = *image::kImageFloatFB78;
  const float k5 = *image::kImageFloatFA90;
  const float k6 = *image::kImageFloatFA98;
  const float k7 = *image::kImageFloatFB80;
  const float k8 = *image::kHalf;
  const float k2t = *image::kImageFloatFB88 * t;
  const float k4t = *image::kImageFloatF40C * t;
  float x = *image::kZero;
  for (uint32_t i = 0; i < QuadCount(shell); ++i) {
    const float a = Fma(x, k1, k2t);
    const float b = Fma(x, k3, k4t);
    const float u = t + x;
    const float b2 = Fma(Sine(Int(k5 * u)), k7, b);
    const float a2 = Fma(Cosine(Int(k6 * u)), k7, a);
    const float p = (b + b2) * k8;
    const float q = (a2 + a) * k8;
    // The step negated as the 32-bit negation wraps (-(-2^31) is -2^31).
    Vector3 d0 = Direction(a, b, EffectSineEntry(0u - static_cast<uint32_t>(StepsOf(a).n)));
    Vector3 d1 = Direction(a2, b2, Cosine(StepsOf(a2).n));
    Vector3 d2 = Direction(q, p, Cosine(StepsOf(q).n));
    if (shell->half_space != 0) {
      d0.z = std::fabs(static_cast<float>(d0.z));
      d1.z = std::fabs(static_cast<float>(d1.z));
      d2.z = std::fabs(static_cast<float>(d2.z));
    }
    const Vector3 c = shell->base.position;
    const float r = shell->outer;
    const float depth = shell->outer - shell->inner;
    QuadShellQuad& quad = shell->quads[i];
    quad.p0 = Point(Fma(r, d0.x, c.x), Fma(r, d0.y, c.y), Fma(r, d0.z, c.z));
    quad.p1 = Point(Fma(r, d1.x, c.x), Fma(r, d1.y, c.y), Fma(r, d1.z, c.z));
    quad.p2 = Point(quad.p0.x - depth * d2.x, quad.p0.y - depth * d2.y, quad.p0.z - depth * d2.z);
    quad.p3 = Point(quad.p1.x - depth * d2.x, quad.p1.y - depth * d2.y, quad.p1.z - depth * d2.z);
    x = x + *image::kOne;
  }
}

// The eased scroll fraction of mode for x.
float Ease(Shell shell, float x, float current) {
  switch (static_cast<uint32_t>(shell->mode)) {
    case 0:
      return *image::kZero;
    case 1:
      return static_cast<float>(vdk::ppc::SquareRootSingle(x));
    case 2:
      return x;
    case 3: {
      const uint32_t steps =
          std::min<uint32_t>(static_cast<uint32_t>(Int(shell->exponent)), kQuadShellMaxPowerSteps);
      float power = x;
      for (uint32_t k = 0; k < steps; ++k)
        power = power * x;
      return power;
    }
    default:
      return current;
  }
}

}  // namespace

uint32_t GetQuadShell(uint32_t slot) {
  vdk::guest::Enter(kGetQuadShell);
  return kQuadShellSlots[SlotIndex(slot)];
}
VDK_GUEST_FUNCTION(kGetQuadShell, GetQuadShell);

void SetQuadShell(uint32_t object, uint32_t slot, uint32_t handle) {
  vdk::guest::Enter(kSetQuadShell);
  const uint32_t index = SlotIndex(slot);
  const Shell shell{object};
  shell->slot = index;
  kQuadShellSlots[index] = handle;
}
VDK_GUEST_FUNCTION(kSetQuadShell, SetQuadShell);

uint32_t ConstructQuadShell(uint32_t object) {
  vdk::guest::Enter(kConstructQuadShell);
  const Shell shell{object};
  const float one = *image::kOne;
  const float zero = *image::kZero;
  shell->base.vptr = kQuadShellVtable;
  shell->inner = one;
  shell->count = kQuadShellQuads;
  shell->outer = *image::kImageFloat9398;
  if (*particles::kSpawnOverrideFlag == 0) {
    shell->remaining = one;
    shell->half_space = 0;
    shell->exponent = one;
    shell->scroll_start = zero;
    shell->scroll_end = zero;
  } else {
    const particles::SpawnOverrideParams params = *particles::kSpawnOverrideParams;
    shell->remaining = params.scalar;
    shell->half_space = params.a.x == zero ? 0 : 1;
    shell->scroll_start = params.b.x;
    shell->scroll_end = params.b.y;
    shell->exponent = params.b.z;
  }
  shell->rate = one / shell->remaining;
  const float e = shell->exponent;
  uint32_t mode = 3;
  if (e == zero) {
    mode = 0;
  } else if (e == *image::kHalf) {
    mode = 1;
  } else if (e == one) {
    mode = 2;
  } else {
    shell->exponent = e - one;
  }
  shell->elapsed = zero;
  shell->base.finished = 0;
  shell->mode = mode;
  return object;
}
VDK_GUEST_FUNCTION(kConstructQuadShell, ConstructQuadShell);

uint32_t FinishQuadShell(uint32_t object) {
  vdk::guest::Enter(kFinishQuadShell);
  const Shell shell{object};
  shell->base.finished = 1;
  // A slot number outside the table (object data) clears nothing. A shell stopped by its number
  // is removed by the next pass, and a new shell may have taken the slot in between: the entry
  // is cleared only while it still names this shell. An object that starts no live block (outside
  // the heap, or inside it but not at a block's start) has handle 0 and clears it.
  const uint32_t slot = shell->slot;
  if (slot < kQuadShellSlotCount) {
    const uint32_t own = classes::EffectHandleOfObject(object);
    if (own == 0 || kQuadShellSlots[slot] == own) kQuadShellSlots[slot] = 0;
  }
  return object;
}
VDK_GUEST_FUNCTION(kFinishQuadShell, FinishQuadShell);

void StartQuadShell(uint32_t object, uint32_t position, uint32_t params, uint32_t material,
                    float /*value*/) {
  vdk::guest::Enter(kStartQuadShell);
  const Shell shell{object};
  // Unreadable vectors (0 or unmapped) read as zeros.
  StoreVector(shell->base.position, ReadVectorOrZero(position));
  shell->base.scale = *image::kOne;
  shell->base.material = material;
  const GuestVector p = ReadVectorOrZero(params);
  const float zero = *image::kZero;
  if (p.x >= zero) {
    const uint32_t count = static_cast<uint32_t>(Int(p.x));
    shell->count = count > kQuadShellQuads ? kQuadShellQuads : count;
  }
  if (p.y >= zero) shell->inner = p.y;
  if (p.z >= zero) shell->outer = p.z;
}
VDK_GUEST_FUNCTION(kStartQuadShell, StartQuadShell);

void UpdateQuadShell(uint32_t object) {
  vdk::guest::Enter(kUpdateQuadShell);
  const Shell shell{object};
  if (shell->base.finished == 1) return;
  const float zero = *image::kZero;
  const float dt = *particles::kEffectFrameDelta;
  shell->remaining = shell->remaining - dt;
  if (shell->elapsed == zero) {
    shell->scroll = shell->scroll_start;
    shell->elapsed = shell->elapsed + dt;
  } else {
    shell->elapsed = shell->elapsed + dt;
    if (!(shell->remaining > zero)) shell->base.finished = 1;
    const float x = shell->elapsed * shell->rate;
    const float eased = Ease(shell, x, shell->scroll);
    shell->scroll = Fma(shell->scroll_end - shell->scroll_start, eased, shell->scroll_start);
  }
  if (!(shell->remaining > zero)) {
    shell->base.finished = 1;
    return;
  }
  if (shell->count != 0) RebuildQuads(shell);
}
VDK_GUEST_FUNCTION(kUpdateQuadShell, UpdateQuadShell);

void DrawQuadShell(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawQuadShell);
  const Shell shell{object};
  const float one = *image::kOne;
  for (uint32_t i = 0; i < QuadCount(shell); ++i) {
    render::passes::kSetRenderAlpha(*image::kColourByteScale);
    const uint32_t q = object + offsetof(QuadShellBehaviour, quads) + sizeof(QuadShellQuad) * i;
    const float u = shell->u_start;
    const float v = shell->scroll;
    render::passes::kAddFadedMaterialStrip(
        view, q + offsetof(QuadShellQuad, p2), q + offsetof(QuadShellQuad, p3),
        q + offsetof(QuadShellQuad, p1), q + offsetof(QuadShellQuad, p0), u, v, u + one, one + v,
        shell->base.material, one, *image::kImageFloat56A4);
  }
}
VDK_GUEST_FUNCTION(kDrawQuadShell, DrawQuadShell);

}  // namespace tavo::effects::behaviours
