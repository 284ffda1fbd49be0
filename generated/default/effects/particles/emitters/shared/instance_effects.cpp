// The shared emitter's effect-instance effects: instances of the effect classes started with the
// call's vectors, some switched off by a zero scale, some only while the spawn override is
// armed, and some kept to one instance per key.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/particles/emitters/shared/shared_emitter_call.h"
#include "effects/particles/emitters/shared/shared_emitters_internal.h"
#include "effects/classes/classes_api.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/random_draws.h"

namespace tavo::effects::particles {
namespace {

using shared::Get;
using shared::Set;
using shared::kSa;
using shared::kSb;
using shared::kSc;
using shared::kSd;
using shared::kSe;

// The arguments of one instance start.
struct InstanceStart {
  // The start sites fill this struct by position, eleven values from kind to f4, so the field
  // order is part of the contract.
  uint32_t kind;
  uint32_t vector_a, vector_b;  // r4, r5
  // Guest addresses of the vectors handed on, not values.
  uint32_t r6, r7, r8, r9;
  float f1, f2, f3, f4;
  // These stay last and default to zero, so an initialiser can stop at f4 and a start sets just
  // the words it needs.
  uint32_t w84 = 0, w124 = 0, w132 = 0;
};

// Reorders the fields for the creating call: the call's material goes in after r9, and w84 comes
// ahead of the floats. Returns the instance's guest address, or 0 when there is none.
uint32_t Start(const SharedEffectCall& call, const InstanceStart& s) {
  return classes::kCreateEffectInstance(s.kind, s.vector_a, s.vector_b, s.r6, s.r7, s.r8, s.r9,
                                        call.material, s.w84, s.f1, s.f2, s.f3, s.f4, s.w124,
                                        s.w132);
}

// The usual vector arguments: P, D, then the given scratch, ld, lp and se.
InstanceStart WithCallVectors(const SharedEffectCall& call, uint32_t kind, int r6_scratch) {
  // All four floats begin at the image's zero; callers then overwrite the ones their effect uses.
  const float zero = *image::kZero;
  return InstanceStart{kind,
                       call.position,
                       call.direction,
                       call.scratch[r6_scratch],
                       call.local_direction,
                       call.local_position,
                       call.scratch[kSe],
                       zero,
                       zero,
                       zero,
                       zero};
}

// An instance of fixed arguments (the scale as the first float unless it is given as zero).
struct PlainInstance {
  // Unique within the table, so the first matching row is the only one.
  uint32_t id;
  uint32_t kind;
  int r6_scratch;
  bool scale_first;   // f1 = S, else the image's zero
  bool unit_second;   // f2 = the image's unit, else its zero
  bool scale_word;    // w132 = int(S), else the fixed word
  // Ignored when scale_word is set.
  uint32_t w132;
};

// Ids 4010 and 4011 start the same kind and differ only in the second float.
constexpr PlainInstance kPlainInstances[] = {
    {3100, 10, kSd, true, false, false, 1}, {3101, 13, kSd, true, false, false, 1},
    {3200, 11, kSd, true, false, false, 1}, {3201, 12, kSd, true, false, false, 1},
    {4003, 17, kSd, true, false, false, 20}, {4010, 18, kSd, true, false, false, 0},
    {4011, 18, kSd, true, true, false, 0},   {3004, 4, kSc, false, false, true, 0},
    {3005, 5, kSc, false, false, true, 0},
};

// Looks up the id and starts its row. A scale of 2.7 gives id 3100 a first float of 2.7 and the
// word 1, while id 3004 gets a first float of zero and the word 2.
bool StartPlain(const SharedEffectCall& call) {
  for (const PlainInstance& row : kPlainInstances) {
    if (row.id != call.id) continue;
    InstanceStart s = WithCallVectors(call, row.kind, row.r6_scratch);
    if (row.scale_first) s.f1 = call.scale;
    if (row.unit_second) s.f2 = *image::kOne;
    s.w132 = row.scale_word ? shared::LowWordOf(call.scale) : row.w132;
    Start(call, s);
    return true;
  }
  return false;
}

// Kinds 6 and 7 (and 2 and 19 below): a zero scale ends the kind's live instances instead.
void StartSwitched(const SharedEffectCall& call, InstanceStart s) {
  // Only an exact zero, of either sign, ends the instances. A scale of 0.5 still starts one, with
  // its word truncated to 0.
  if (call.scale == *image::kZero) {
    classes::kEndEffectInstancesOfKind(s.kind);
    return;
  }
  s.w132 = shared::LowWordOf(call.scale);
  Start(call, s);
}

// Extends P and D to four components with a unit fourth one, using the local position and a
// scratch vector, which both need room for 16 bytes. The copies are made even when a zero scale
// then only ends the live instances.
void StartHomogeneous(const SharedEffectCall& call, uint32_t kind) {
  const uint32_t lp = call.local_position, se = call.scratch[kSe];
  shared::CopyVector3(lp, call.position);
  shared::CopyWord(lp + 12, image::kOne.address());
  shared::CopyVector3(se, call.direction);
  shared::CopyWord(se + 12, image::kOne.address());
  const float zero = *image::kZero;
  StartSwitched(call, InstanceStart{kind, lp, se, call.scratch[kSa], call.scratch[kSb],
                                    call.scratch[kSc], call.local_direction, zero, zero, zero,
                                    zero});
}

// The override triple as the last three floats.
void WithOverrideTriple(InstanceStart& s) {
  // Reads the block at the moment of the call, so any change meant for the new instance has to be
  // written beforehand.
  s.f2 = kEffectParameterBlock[0];
  s.f3 = kEffectParameterBlock[1];
  s.f4 = kEffectParameterBlock[2];
}

// The scale travels as the first float and the truncated D.x as the word, so D.x = 3.9 passes 3.
void StartOverride(const SharedEffectCall& call, uint32_t kind) {
  InstanceStart s = WithCallVectors(call, kind, kSc);
  s.f1 = call.scale;
  WithOverrideTriple(s);
  s.w132 = shared::LowWordOf(Get(call.direction, 0));
  Start(call, s);
}

// Copies P and D into the anchor globals and starts the instance on those addresses rather than on
// the request's own vectors. Each call overwrites the same anchors.
void StartAnchored(const SharedEffectCall& call) {
  *kEffectCountdown = 1;
  const uint32_t anchor_position = kAnchorPosition.address();
  const uint32_t anchor_direction = kAnchorDirection.address();
  shared::CopyVector3(anchor_position, call.position);
  shared::CopyVector3(anchor_direction, call.direction);
  InstanceStart s = WithCallVectors(call, 3, kSd);
  s.vector_a = anchor_position;
  s.vector_b = anchor_direction;
  Start(call, s);
}

// Rewrites the request's P and D in place, so the caller sees the raised z and the new direction,
// and a second call with the same vector raises it again.
void StartSingleKind15(const SharedEffectCall& call) {
  const uint32_t p = call.position, d = call.direction;
  Set(p, 2, (Get(p, 2) + *image::kImageFloat9398) + *image::kOne);
  shared::CopyWord(d, image::kImageFloatF4AC.address());
  shared::CopyWord(d + 4, image::kImageFloatF410.address());
  shared::CopyWord(d + 8, image::kImageFloat91A0.address());
  const uint32_t sop = kSpawnOverrideParams.address();
  shared::CopyWord(sop, image::kColourByteScale.address());
  shared::CopyWord(sop + 4, image::kColourByteScale.address());
  shared::CopyWord(sop + 8, image::kImageFloat5DCC.address());
  // An existing instance is kept. The vectors and parameters above have been refreshed by then, so
  // the writes have to stay ahead of this test.
  if (classes::kFindEffectInstance(15) != 0) return;
  InstanceStart s = WithCallVectors(call, 15, kSc);
  s.f1 = *image::kImageFloatF4A8;
  WithOverrideTriple(s);
  // D.x now holds the constant stored above, not the value the request came with.
  s.w132 = shared::LowWordOf(Get(d, 0));
  Start(call, s);
}

// Keeps one instance per kind and key, where the key is the truncated D.x. With D.x = 7.5 the
// instances of this kind tagged 7 are ended, and the new one is tagged 7.
void StartKeyed(const SharedEffectCall& call, uint32_t kind) {
  const uint32_t d = call.direction;
  // Has to be read before D is overwritten below, or every request would share one key.
  const uint32_t key = shared::LowWordOf(Get(d, 0));
  shared::CopyWord(d + 4, image::kOne.address());
  shared::CopyWord(d, image::kImageFloat9198.address());
  shared::CopyWord(d + 8, image::kImageFloat91D4.address());
  shared::CopyWord(kSpawnOverrideParams.address() + 4, image::kOne.address());
  kEffectParameterBlock[0] = Draw(*image::kZero, *image::kImageFloat93AC);
  classes::kEndTaggedEffectInstances(kind, key);
  InstanceStart s = WithCallVectors(call, kind, kSc);
  s.f1 = call.scale;
  WithOverrideTriple(s);
  s.w132 = shared::LowWordOf(Get(d, 0));
  const uint32_t instance = Start(call, s);
  // The tag at offset 8 is written only once a start has succeeded; a result of 0 names no
  // instance to tag.
  if (instance != 0) vdk::guest::At<vdk::be_u32>(instance + 8) = key;
}

}  // namespace

// Returns true for each id it knows, even when a clear override flag or a zero scale means nothing
// starts. Ids outside the switch get their answer from the plain table.
bool EmitSharedInstanceEffect(const SharedEffectCall& call) {
  switch (call.id) {
    case 3009: {
      InstanceStart s = WithCallVectors(call, 8, kSd);
      s.w84 = *kSpawnOverrideMaterial;
      s.w132 = 10;
      Start(call, s);
      return true;
    }
    case 3006:
      StartSwitched(call, WithCallVectors(call, 6, kSc));
      return true;
    case 3007:
      StartSwitched(call, WithCallVectors(call, 7, kSc));
      return true;
    case 3001:
      StartHomogeneous(call, 2);
      return true;
    case 3301:
      StartHomogeneous(call, 19);
      return true;
    case 3400:
      if (*kSpawnOverrideFlag != 0) StartOverride(call, 15);
      return true;
    case 3500:
      if (*kSpawnOverrideFlag != 0) {
        const uint32_t override_material = *kSpawnOverrideMaterial;
        // The extra particle appears only when the override material differs from the call's own;
        // the instance starts either way.
        if (override_material != call.material) {
          const float size = *image::kImageFloat539C * call.scale;
          kWriteParticle(0x00010000, call.position, 0, *image::kTwo, size, size,
                         override_material);
        }
        StartOverride(call, 14);
      }
      return true;
    case 3003:
      StartAnchored(call);
      return true;
    case 3102:
      if (*kSpawnOverrideFlag != 0) StartSingleKind15(call);
      return true;
    case 2023:
      StartKeyed(call, 15);
      return true;
    case 2028:
      StartKeyed(call, 16);
      return true;
    default:
      return StartPlain(call);
  }
}

}  // namespace tavo::effects::particles
