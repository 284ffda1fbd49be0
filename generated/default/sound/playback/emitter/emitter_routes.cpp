// The emitter's messages, the delivery over its routes (with their filters), the state sent to
// each route and the per-update 3D step.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"
#include "sound/playback/emitter/queued_entries_api.h"
#include "sound/playback/emitter/sound_emitter_api.h"
#include "sound/playback/emitter/sound_emitter_internal.h"

namespace tavo::sound::playback {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// A velocity or a distance curve, moved as bytes (the words keep their bits).
inline constexpr uint32_t kThreeFloats = 12;

// Messages 10 and 16: the source kind and the value's word as it is.
void SendValue(uint32_t route, uint32_t message, uint32_t kind, uint32_t value_address) {
  // The value is copied as a 32-bit integer word, never loaded as a float, so its bits reach the
  // receiver unchanged. The block is a stack local and lives only for this delivery.
  vdk::guest::StackLocal<CombinedValueRecord> block;
  block->type = kind;
  block.ptr().Field(&CombinedValueRecord::value).As<vdk::be_u32>()[0] =
      static_cast<uint32_t>(At<vdk::be_u32>(value_address));
  kSoundRouteDeliver(route, message, block.address());
}

}  // namespace

// Asks the link's related object whether it refuses the message, then hands the message to the
// child. A refusal ends the delivery silently, because nothing is returned to the sender.
void SoundRouteDeliver(uint32_t address, uint32_t message, uint32_t block) {
  vdk::guest::Enter(kSoundRouteDeliver);
  const ChildLinkPtr route{address};
  const uint32_t filter = route->related;
  // Both tests are needed. SoundQueueEntryEvaluate returns before it writes filter_active when the
  // link has no related object, so a recycled link can still hold an old byte.
  if (filter != 0 && route->filter_active != 0) {
    vdk::guest::StackLocal<fw::ValueRef> refused;
    fw::kInitLocalValueRef(refused.ptr());
    vdk::guest::StackLocal<vdk::be_u32> offered;
    *offered = message;
    // The query carries two addresses, not values: the filter reads the message id through one and
    // writes its answer through the other.
    vdk::guest::StackLocal<RouteFilterQuery> query;
    query->message = offered.address();
    query->answer = refused.address();
    fw::kSoundObjectMessageSlot(filter, kEmitterMessageFilterQuery, query.address());
    if (fw::kGetValueRefBool(refused.ptr()) == 1) return;
  }
  // The child is read after the query, so a link that was cleared while the filter ran has child 0
  // and gets nothing.
  const uint32_t receiver = route->child;
  if (receiver != 0) fw::kSoundObjectMessageSlot(receiver, message, block);
}
VDK_GUEST_FUNCTION(kSoundRouteDeliver, SoundRouteDeliver);

void SoundRouteListDeliver(uint32_t set, uint32_t message, uint32_t block) {
  vdk::guest::Enter(kSoundRouteListDeliver);
  // The visitor always returns true, so a route that refuses the message does not keep it from the
  // routes behind it. ForEachLink also copes with a receiver that detaches links during the walk.
  ForEachLink(SoundChildSetPtr{set}, [&](ChildLinkPtr route) {
    kSoundRouteDeliver(route.address(), message, block);
    return true;
  });
}
VDK_GUEST_FUNCTION(kSoundRouteListDeliver, SoundRouteListDeliver);

void SoundEmitterRouteMessage(uint32_t emitter, uint32_t message, uint32_t block) {
  vdk::guest::Enter(kSoundEmitterRouteMessage);
  kSoundRouteListDeliver(RoutesOf(SoundEmitterPtr{emitter}).address(), message, block);
}
VDK_GUEST_FUNCTION(kSoundEmitterRouteMessage, SoundEmitterRouteMessage);

void SoundEmitterForward1101(uint32_t emitter, uint32_t message, uint32_t block) {
  vdk::guest::Enter(kSoundEmitterForward1101);
  kChildSetReleaseAll(RoutesOf(SoundEmitterPtr{emitter}).address(), message, block);
}
VDK_GUEST_FUNCTION(kSoundEmitterForward1101, SoundEmitterForward1101);

// Handles the emitter's own messages and passes the rest to its routes. The layout of the block
// depends on the message: one float, three floats, or a word that is written back to the sender.
void SoundEmitterHandleMessage(uint32_t address, uint32_t message, uint32_t block) {
  vdk::guest::Enter(kSoundEmitterHandleMessage);
  const SoundEmitterPtr emitter{address};
  switch (message) {
    case kEmitterMessageSetParameterB:
      kSoundEmitterSetParameterB(address, At<vdk::be_f32>(block));
      return;
    case kEmitterMessageGetParameterB:
      // The answer is the combiner's base, not the current value that SoundEmitterSendStateToRoute
      // sends. It is moved as a word, so the float's bits are kept.
      At<vdk::be_u32>(block) = static_cast<uint32_t>(
          ParameterB(emitter).Field(&SoundParameterCombiner::base).As<vdk::be_u32>()[0]);
      return;
    case kEmitterMessagePlacement:
      kSoundEmitterSetPositionSlot(address, At<vdk::be_f32>(block), At<vdk::be_f32>(block + 4),
                                   At<vdk::be_f32>(block + 8));
      return;
    case kEmitterMessageVelocity:
      // Twelve bytes are copied from the block over the velocity inside the placement record, so
      // the block must hold three full floats.
      fw::kSoundMemCopy(PlacementOf(emitter).address() + offsetof(SoundPlacement, velocity), block,
                        kThreeFloats);
      emitter->placement_changed = 1;
      return;
    case kEmitterMessageDistanceCurve:
      // Neither placement_changed nor position_valid is touched here. A 3D result already computed
      // is served with the old curve until position_valid is cleared, as SoundEmitterUpdate does.
      fw::kSoundMemCopy(emitter.Field(&SoundEmitter::distance_curve).address(), block,
                        kThreeFloats);
      return;
    case kEmitterMessageFlush:
      kSoundEmitterForward1101(address, message, block);
      return;
    default:
      kSoundEmitterRouteMessage(address, message, block);
      return;
  }
}
VDK_GUEST_FUNCTION(kSoundEmitterHandleMessage, SoundEmitterHandleMessage);

void SoundEmitterBroadcast1001(uint32_t emitter, uint32_t first, uint32_t second) {
  vdk::guest::Enter(kSoundEmitterBroadcast1001);
  // Two words side by side, first at offset 0 and second at offset 4, valid only until this call
  // returns.
  vdk::guest::StackLocal<vdk::be_u32[2]> block;
  (*block)[0] = first;
  (*block)[1] = second;
  kSoundEmitterRouteMessage(emitter, kEmitterMessagePair, block.address());
}
VDK_GUEST_FUNCTION(kSoundEmitterBroadcast1001, SoundEmitterBroadcast1001);

void SoundEmitterBroadcastText5(uint32_t emitter, uint32_t text, uint32_t word) {
  vdk::guest::Enter(kSoundEmitterBroadcastText5);
  vdk::guest::StackLocal<fw::SoundString> string;
  fw::kSoundStringFromCString(string.ptr(), text);
  // The temporary string is released on every way out (an exception from a receiver included).
  struct Release {
    fw::SoundStringPtr string;
    ~Release() { fw::kSoundStringRelease(string); }
  } const release{string.ptr()};
  // The first word is the address of the string record, not of the characters. The record is
  // released when this function ends, so a receiver must not keep that address.
  vdk::guest::StackLocal<vdk::be_u32[2]> block;
  (*block)[0] = string.address();
  (*block)[1] = word;
  kSoundEmitterRouteMessage(emitter, kEmitterMessageText, block.address());
}
VDK_GUEST_FUNCTION(kSoundEmitterBroadcastText5, SoundEmitterBroadcastText5);

uint32_t SoundEmitterGet3DResult(uint32_t address) {
  vdk::guest::Enter(kSoundEmitterGet3DResult);
  const SoundEmitterPtr emitter{address};
  // Computes only when the flag is clear, so several routes asking in one update share one
  // computation. The returned address points into the emitter, and the next computation overwrites
  // its contents.
  if (emitter->position_valid == 0) {
    kSoundListenerManagerComputeSlot(kGetSoundListenerManager(), PositionOf(emitter),
                                     PlacementOf(emitter),
                                     emitter.Field(&SoundEmitter::distance_curve));
    emitter->position_valid = 1;
  }
  return PositionOf(emitter).address();
}
VDK_GUEST_FUNCTION(kSoundEmitterGet3DResult, SoundEmitterGet3DResult);

// Sends a route the richest form it takes: the raw placement, one packed block of 3D results, or
// the separate values. The two parameters go first and only on request, and they do not depend on
// the route being positional.
void SoundEmitterSendStateToRoute(uint32_t address, uint32_t route_address,
                                  uint8_t send_parameters) {
  vdk::guest::Enter(kSoundEmitterSendStateToRoute);
  const SoundEmitterPtr emitter{address};
  const ChildLinkPtr route{route_address};
  if (send_parameters != 0 && route->values != 0) {
    SendValue(route_address, kEmitterMessageLevel, kEmitterValueFromParameter,
              ParameterB(emitter).Field(&SoundParameterCombiner::current).address());
    SendValue(route_address, kEmitterMessageRatio, kEmitterValueFromParameter,
              ParameterA(emitter).Field(&SoundParameterCombiner::current).address());
  }
  if (emitter->positional == 0 || route->positional == 0) return;
  // A route that takes the placement gets it raw and returns here, so it never causes a 3D
  // computation.
  if (route->placement != 0) {
    kSoundRouteDeliver(route_address, kEmitterMessagePlacement, PlacementOf(emitter).address());
    return;
  }
  if (route->values == 0) return;
  const uint32_t params = kSoundEmitterGet3DResult(address);
  // The packed byte means something only for a route whose filter passed the owner test: a
  // route without one (or a recycled link's old byte) takes the values one by one.
  if (route->related != 0 && route->filter_active != 0 && route->packed != 0) {
    kSoundRouteDeliver(route_address, kEmitterMessagePosition3D, params);
    return;
  }
  const GuestPtr<SoundPositionParams> position{params};
  // Pan receives the start of the whole parameter record, while front receives the address of its
  // own field. Gain and doppler are wrapped with the position kind, so the receiver can tell them
  // from the parameter values sent above under the same message ids.
  kSoundRouteDeliver(route_address, kEmitterMessagePan, params);
  kSoundRouteDeliver(route_address, kEmitterMessageFront,
                     position.Field(&SoundPositionParams::front).address());
  SendValue(route_address, kEmitterMessageLevel, kEmitterValueFromPosition,
            position.Field(&SoundPositionParams::gain).address());
  SendValue(route_address, kEmitterMessageRatio, kEmitterValueFromPosition,
            position.Field(&SoundPositionParams::doppler).address());
}
VDK_GUEST_FUNCTION(kSoundEmitterSendStateToRoute, SoundEmitterSendStateToRoute);

void SoundEmitterUpdate(uint32_t address) {
  vdk::guest::Enter(kSoundEmitterUpdate);
  const SoundEmitterPtr emitter{address};
  const uint32_t routes = RoutesOf(emitter).address();
  // The purge comes first, so removed children are not sent any state. It also runs for emitters
  // that are not positional.
  kChildSetPurgeInactive(routes);
  if (emitter->positional == 0) return;
  // Must be cleared before the routes are notified: the first route that needs 3D values then
  // recomputes them and the others reuse the result.
  emitter->position_valid = 0;
  kChildSetNotifyOwnerOfAll(routes);
  // The change marks are cleared only after every route has been sent its state.
  ParameterA(emitter)->flag = 0;
  ParameterB(emitter)->flag = 0;
  emitter->placement_changed = 0;
}
VDK_GUEST_FUNCTION(kSoundEmitterUpdate, SoundEmitterUpdate);

}  // namespace tavo::sound::playback
