// The listener manager: built on first use and destroyed at exit, and the positional parameters
// of a placement for one listener or blended over all of them.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/crt/math.h>

#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/listeners/distance_curve_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"

namespace tavo::sound::playback {
namespace {

using vdk::guest::At;
using vdk::ppc::MultiplyAddSingle;
using vdk::ppc::MultiplySubtractSingle;

// No more listeners are blended than this: a longer walk of the set means a corrupted link.
constexpr uint32_t kMaxBlendedListeners = 1u << 16;

struct Params {
  float pan, doppler, gain, front;
};

Params Defaults() {
  // The braces fill Params by position, so this order must follow the field order: pan, doppler,
  // gain, front. Doppler therefore defaults to 1 and gain to 0.
  return {*kPositionCentre, *image::kOne, *image::kZero, *kPositionFrontDefault};
}

void Store(PositionParamsPtr out, const Params& p) {
  out->pan = p.pan;
  out->gain = p.gain;
  out->doppler = p.doppler;
  out->front = p.front;
}

using Vector = vdk::be_f32[3];

// The y product is rounded on its own, then z and x are added fused, each with a single rounding.
// Changing the order of the terms can change the last bit of the result.
float Dot(const vdk::be_f32* a, const vdk::be_f32* b) {
  float t = static_cast<float>(a[1]) * static_cast<float>(b[1]);
  t = MultiplyAddSingle(a[2], b[2], t);
  return MultiplyAddSingle(a[0], b[0], t);
}

// The placement's position minus the frame's.
struct Offset {
  float x, y, z;
};
Offset FromFrame(PlacementPtr frame, PlacementPtr placement) {
  const Vector& p = placement->position;
  const Vector& l = frame->position;
  return {p[0] - l[0], p[1] - l[1], p[2] - l[2]};
}

// The root of a + b + c: the first square rounded, the other two fused, in the order given.
float RootOfSquares(float a, float b, float c) {
  // The argument order decides which square is rounded separately, so two callers passing the same
  // components in different orders can get roots that differ in the last bit.
  float s = a * a;
  s = MultiplyAddSingle(b, b, s);
  return std::sqrt(MultiplyAddSingle(c, c, s));
}

}  // namespace

void SoundListenerManagerInitSets(ListenerRegistryPtr registry) {
  vdk::guest::Enter(kSoundListenerManagerInitSets);
  ListenerRegistryConstruct(registry);
}
VDK_GUEST_FUNCTION(kSoundListenerManagerInitSets, SoundListenerManagerInitSets);

ListenerManagerPtr SoundListenerManagerConstruct(ListenerManagerPtr manager) {
  vdk::guest::Enter(kSoundListenerManagerConstruct);
  // The sets are built before the class table is written; the destructor goes the other way,
  // writing the table first and then releasing the sets.
  SoundListenerManagerInitSets(SoundListenerManagerRegistry(manager));
  manager->table = kSoundListenerManagerTable;
  return manager;
}
VDK_GUEST_FUNCTION(kSoundListenerManagerConstruct, SoundListenerManagerConstruct);

void SoundListenerManagerDestruct(ListenerManagerPtr manager) {
  vdk::guest::Enter(kSoundListenerManagerDestruct);
  manager->table = kSoundListenerManagerTable;
  ListenerRegistryDestruct(SoundListenerManagerRegistry(manager));
}
VDK_GUEST_FUNCTION(kSoundListenerManagerDestruct, SoundListenerManagerDestruct);

void SoundListenerManagerAtExit() {
  vdk::guest::Enter(kSoundListenerManagerAtExit);
  SoundListenerManagerDestruct(kSoundListenerManager);
}
VDK_GUEST_FUNCTION(kSoundListenerManagerAtExit, SoundListenerManagerAtExit);

// No lock: the first call comes from the engine's start on one thread.
ListenerManagerPtr GetSoundListenerManager() {
  vdk::guest::Enter(kGetSoundListenerManager);
  const uint32_t guard = *kSoundListenerManagerGuard;
  // Only bit 0 marks the manager as built; the other bits of the word are kept. The bit is set
  // before construction starts, so a nested call during construction would get the address back
  // instead of constructing a second time.
  if ((guard & 1) == 0) {
    *kSoundListenerManagerGuard = guard | 1;
    SoundListenerManagerConstruct(kSoundListenerManager);
    // Registered after construction has finished, so exit handlers registered earlier, which run
    // later, still run after the manager is destroyed.
    vdk::crt::Atexit(kSoundListenerManagerAtExit.kAddress);
  }
  return kSoundListenerManager;
}
VDK_GUEST_FUNCTION(kGetSoundListenerManager, GetSoundListenerManager);

uint32_t SoundListenerManagerListenerCount(ListenerManagerPtr manager) {
  vdk::guest::Enter(kSoundListenerManagerListenerCount);
  return manager->registry.listeners.count;
}
VDK_GUEST_FUNCTION(kSoundListenerManagerListenerCount, SoundListenerManagerListenerCount);

float SoundDopplerFactor(uint32_t /*manager*/, PlacementPtr frame, PlacementPtr placement) {
  vdk::guest::Enter(kSoundDopplerFactor);
  const auto [dx, dy, dz] = FromFrame(frame, placement);
  const float distance = RootOfSquares(dy, dz, dx);
  // With both positions equal the distance and both dot products are 0, and the quotient below
  // would be 0 / 0.
  if (distance == 0.0f) return *image::kOne;
  const float c = *kSoundSpeedOfSound;
  // Dot product of the offset with a velocity. The offset is not normalised, so the result is the
  // speed along it times the distance.
  const auto along = [&](const Vector& v) {
    float t = dz * static_cast<float>(v[2]);
    t = MultiplyAddSingle(dy, v[1], t);
    return MultiplyAddSingle(dx, v[0], t);
  };
  const float a = along(frame->velocity);
  const float b = along(placement->velocity);
  // Multiplying c by the distance brings it to the same scale as a and b, which saves dividing by
  // the distance. Equal velocities make both sides equal and the factor 1.
  return MultiplySubtractSingle(c, distance, a) / MultiplySubtractSingle(c, distance, b);
}
VDK_GUEST_FUNCTION(kSoundDopplerFactor, SoundDopplerFactor);

void SoundComputeListenerParams(ListenerManagerPtr manager, PositionParamsPtr out,
                                PlacementPtr placement, DistanceCurvePtr curve, uint32_t listener) {
  vdk::guest::Enter(kSoundComputeListenerParams);
  // The pose lies inside the listener object, so the functions below get the address of that part
  // and not the listener's own.
  const PlacementPtr frame{listener + kSoundListenerPoseOffset};
  Params p = Defaults();
  // The three switches are independent, and this one governs both pan and front. A part switched
  // off keeps its default, so with distance off the gain is 0 whatever the curve holds.
  if (*kSoundPanEnabled != 0) {
    p.pan = kSoundListenerPan(frame, placement.address());
    p.front = kSoundListenerFront(frame, placement.address());
  }
  if (*kSoundDopplerEnabled != 0)
    p.doppler = SoundDopplerFactor(manager.address(), frame, placement);
  if (*kSoundDistanceEnabled != 0) {
    const auto [dx, dy, dz] = FromFrame(frame, placement);
    p.gain = kSoundDistanceCurveEvaluate(curve, RootOfSquares(dz, dx, dy));
  }
  Store(out, p);
}
VDK_GUEST_FUNCTION(kSoundComputeListenerParams, SoundComputeListenerParams);

void SoundListenerManagerCompute(ListenerManagerPtr manager, PositionParamsPtr out,
                                 PlacementPtr placement, DistanceCurvePtr curve) {
  vdk::guest::Enter(kSoundListenerManagerCompute);
  const framework::SoundTree& listeners = manager->registry.listeners;
  const uint32_t count = listeners.count;
  if (count == 0) {
    Store(out, Defaults());
    return;
  }
  const vdk::GuestPtr<framework::SoundTree> tree =
      SoundListenerManagerRegistry(manager).Field(&ListenerRegistry::listeners);
  const uint32_t end = framework::SoundTreeEnd(tree);
  uint32_t node = framework::SoundTreeBegin(tree);
  if (count == 1) {
    // The count and the tree's links are read separately; if the walk has no first node despite a
    // count of 1, the result is the same as without listeners.
    if (node == end || node == 0) {
      Store(out, Defaults());
      return;
    }
    // A set element holds the listener's guest address, not the listener itself.
    const uint32_t listener = At<vdk::be_u32>(framework::SoundTreeElement(node));
    SoundComputeListenerParams(manager, out, placement, curve, listener);
    return;
  }
  float sum_weight = 0.0f, sum_pan = 0.0f, sum_doppler = 0.0f, sum_front = 0.0f;
  float max_gain = *kPositionInitialMaxGain;
  for (uint32_t steps = 0; node != end && node != 0 && steps < kMaxBlendedListeners; ++steps) {
    const uint32_t listener = At<vdk::be_u32>(framework::SoundTreeElement(node));
    // Here out serves as scratch space: each pass overwrites it, so its values must be added to
    // the sums before the next pass. The final Store replaces the last listener's values.
    SoundComputeListenerParams(manager, out, placement, curve, listener);
    const float gain = out->gain;
    if (gain > max_gain) max_gain = gain;
    // Gains 0 and -1 give weights 1 and about 0.368. With pans 0.5 and 1.0 the sum is 0.868, and
    // divided by the weight sum 1.368 the blended pan is about 0.634, nearer the louder
    // listener's.
    const float weight = static_cast<float>(vdk::crt::Exp(gain));
    sum_weight = sum_weight + weight;
    sum_pan = MultiplyAddSingle(out->pan, weight, sum_pan);
    sum_front = MultiplyAddSingle(out->front, weight, sum_front);
    sum_doppler = MultiplyAddSingle(out->doppler, weight, sum_doppler);
    node = framework::SoundTreeNext(node);
  }
  Params p = Defaults();
  // The sum can be 0 with listeners present: exp(-200) is too small for a single and becomes 0.
  // Pan, Doppler and front then keep their defaults and the division is avoided.
  if (!(sum_weight == 0.0f)) {
    const float k = 1.0f / sum_weight;
    p.pan = k * sum_pan;
    p.doppler = k * sum_doppler;
    p.front = k * sum_front;
  }
  // Set outside the test above, so the largest gain is stored even when the weights sum to 0. It
  // is not averaged, and stays at its starting value if no listener exceeds that.
  p.gain = max_gain;
  Store(out, p);
}
VDK_GUEST_FUNCTION(kSoundListenerManagerCompute, SoundListenerManagerCompute);

// One value shared by all listeners and read on each SoundDopplerFactor call, so a change counts
// from the next computation on.
void SoundSetSpeedOfSound(float speed) {
  vdk::guest::Enter(kSoundSetSpeedOfSound);
  *kSoundSpeedOfSound = speed;
}
VDK_GUEST_FUNCTION(kSoundSetSpeedOfSound, SoundSetSpeedOfSound);

float SoundGetSpeedOfSound() {
  vdk::guest::Enter(kSoundGetSpeedOfSound);
  return *kSoundSpeedOfSound;
}
VDK_GUEST_FUNCTION(kSoundGetSpeedOfSound, SoundGetSpeedOfSound);

// ---- Vector helpers.

void SoundVec3Assign(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kSoundVec3Assigns);
  for (uint32_t i = 0; i < 3; ++i) {
    // Copied as whole words rather than floats, so every bit pattern, NaNs included, arrives
    // unchanged.
    At<vdk::be_u32>(destination + 4 * i) = At<vdk::be_u32>(source + 4 * i);
  }
}
VDK_GUEST_FUNCTION(kSoundVec3Assigns, SoundVec3Assign);

float SoundVec3Dot(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kSoundVec3Dot);
  const vdk::be_f32* u = &At<vdk::be_f32>(a);
  const vdk::be_f32* v = &At<vdk::be_f32>(b);
  return Dot(u, v);
}
VDK_GUEST_FUNCTION(kSoundVec3Dot, SoundVec3Dot);

void SoundVec3SubtractInPlace(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kSoundVec3SubtractInPlace);
  for (uint32_t i = 0; i < 3; ++i) {
    vdk::be_f32& x = At<vdk::be_f32>(a + 4 * i);
    x = static_cast<float>(x) - static_cast<float>(At<vdk::be_f32>(b + 4 * i));
  }
}
VDK_GUEST_FUNCTION(kSoundVec3SubtractInPlace, SoundVec3SubtractInPlace);

uint32_t SoundPlacementVelocity(uint32_t placement) {
  vdk::guest::Enter(kSoundPlacementVelocity);
  // Returns an address inside the placement, not a copy; writing through it changes the placement.
  return placement + static_cast<uint32_t>(offsetof(SoundPlacement, velocity));
}
VDK_GUEST_FUNCTION(kSoundPlacementVelocity, SoundPlacementVelocity);

float SoundExpFloat(float value) {
  vdk::guest::Enter(kSoundExpFloats);
  // The narrowing bounds the useful range: an argument of 100 exceeds the largest single and gives
  // infinity, while -200 gives 0.
  return static_cast<float>(vdk::crt::Exp(value));
}
VDK_GUEST_FUNCTION(kSoundExpFloats, SoundExpFloat);

}  // namespace tavo::sound::playback
