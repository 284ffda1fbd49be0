// Position bindings: the game's callbacks fill position, second vector and orientation, and
// what they filled goes to the bound target.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/position_binding_api.h"
#include "sound/playback/listeners/sound_placement_records.h"

namespace tavo::sound::playback {
namespace {

using vdk::ppc::MultiplySubtractSingle;

// Calls one of the game's callbacks with (context, buffer); a callback never set (0) fills
// nothing.
bool Fill(uint32_t callback, uint32_t context, uint32_t buffer) {
  if (callback == 0) return false;
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(callback, context, buffer) != 0;
}

}  // namespace

uint32_t SyncSoundPositionBinding(vdk::GuestPtr<SoundPositionBinding> binding) {
  vdk::guest::Enter(kSyncSoundPositionBinding);
  const uint32_t table = binding->callbacks;
  if (table == 0) return 0;
  const uint32_t context = binding->context;
  // One buffer per vector: position, second vector, then A (front) and B (top).
  vdk::guest::StackLocal<SoundPlacement> buffers;
  const vdk::GuestPtr<SoundPositionCallbacks> callbacks{table};
  // The callbacks run even without a target (0); only the target's calls are left out. The
  // target is read again for each call, as a callback may have changed it.
  uint32_t result = 0;
  if (Fill(callbacks->position, context, buffers.address())) {
    const vdk::be_f32(&p)[3] = buffers->position;
    if (binding->target != 0) kSpatialTargetSetPosition(binding->target, p[0], p[1], p[2]);
    result = 1;
  }
  const uint32_t second = buffers.address() + offsetof(SoundPlacement, velocity);
  if (Fill(callbacks->velocity, context, second)) {
    const vdk::be_f32(&v)[3] = buffers->velocity;
    if (binding->target != 0) kSpatialTargetSetVelocity(binding->target, v[0], v[1], v[2]);
  }
  const uint32_t front = buffers.address() + offsetof(SoundPlacement, front);
  const uint32_t top = buffers.address() + offsetof(SoundPlacement, top);
  if (Fill(callbacks->front, context, front) && Fill(callbacks->top, context, top)) {
    const float ax = buffers->front[0], ay = buffers->front[1], az = buffers->front[2];
    const float bx = buffers->top[0], by = buffers->top[1], bz = buffers->top[2];
    // Not the cross product: the middle component has the opposite sign.
    const float cx = MultiplySubtractSingle(by, az, bz * ay);
    const float cy = MultiplySubtractSingle(bx, az, bz * ax);
    const float cz = MultiplySubtractSingle(bx, ay, by * ax);
    if (binding->target != 0) kSpatialTargetSetOrientation(binding->target, ax, ay, az, cx, cy, cz);
  }
  return result;
}
VDK_GUEST_FUNCTION(kSyncSoundPositionBinding, SyncSoundPositionBinding);

}  // namespace tavo::sound::playback
