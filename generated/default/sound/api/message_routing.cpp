// Message routing to what plays: the hook dispatch of a player's hook owner, the key match of a
// hook, the messages sent to the nodes of a voice by sound id, and the parts of a voice's player
// the engine drives (its hook owner and its per-frame step).
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "sound/api/voice_api.h"
#include "sound/api/voice_internal.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"
#include "sound/playback/emitter/queued_entries_records.h"
#include "sound/playback/emitter/sound_emitter_api.h"
#include "sound/playback/emitter/sound_emitter_records.h"
#include "sound/playback/instances/start_queue_api.h"

namespace tavo::sound::api {
namespace {

using vdk::guest::At;
using namespace voice_detail;
using playback::ChildLink;

// The object's SoundId (two words after its method table pointer).
uint64_t TargetId(uint32_t target) {
  return At<vdk::be_u64>(target + 4);
}

}  // namespace

uint32_t SoundPlayerHookOwner(uint32_t player) {
  vdk::guest::Enter(kSoundPlayerHookOwner);
  return player + offsetof(playback::SoundEmitter, routes);
}
VDK_GUEST_FUNCTION(kSoundPlayerHookOwner, SoundPlayerHookOwner);

// The player's step is the emitter's update: its routes' step, and for a positional emitter its
// state sent again to every route.
void SoundPlayerFlush(uint32_t player) {
  vdk::guest::Enter(kSoundPlayerFlush);
  playback::kSoundEmitterUpdate(player);
}
VDK_GUEST_FUNCTION(kSoundPlayerFlush, SoundPlayerFlush);

uint32_t HookKeyEquals(uint32_t hook, uint32_t key, int32_t length) {
  vdk::guest::Enter<"HookKeyEquals">();
  const auto& link = At<ChildLink>(hook);
  if (link.key_size != length) return 0;
  if (length < 1) return link.key == key ? 1 : 0;
  // A key that runs off the top of memory or over memory that is not there matches nothing.
  const uint32_t size = static_cast<uint32_t>(length);
  if (!vdk::guest::HoldsBytes(link.key, size) || !vdk::guest::HoldsBytes(key, size)) {
    WarnOnce("unreadable hook key", hook);
    return 0;
  }
  return framework::SoundMemCompare(link.key, key, size) == 0 ? 1 : 0;
}

void DispatchHookMessage(uint32_t owner, uint32_t message, uint32_t argument, uint32_t key,
                         int32_t length) {
  vdk::guest::Enter(kDispatchHookMessage);
  uint32_t hook = At<playback::SoundChildSet>(owner).sentinel.next;
  for (uint32_t steps = 0; hook != 0; ++steps) {
    if (steps == kWalkLimit) {
      WarnOnce("hook list", owner);
      return;
    }
    // A delivery may take the hook out of the list: its successor is read first.
    const uint32_t next = At<ChildLink>(hook).next;
    if (HookKeyEquals(hook, key, length) != 0)
      playback::kSoundRouteDeliver(hook, message, argument);
    hook = next;
  }
}
VDK_GUEST_FUNCTION(kDispatchHookMessage, DispatchHookMessage);

uint8_t SendMessageToMatchingVoices(VoicePtr voice, uint32_t message, uint32_t id) {
  vdk::guest::Enter(kSendMessageToMatchingVoices);
  const uint64_t wanted = At<vdk::be_u64>(id);
  bool delivered = false;
  const uint32_t player = voice->player;
  uint32_t node = FirstNode(voice);
  for (uint32_t steps = 0; node != 0; ++steps, node = NextNode(node)) {
    if (steps == kWalkLimit) {
      WarnOnce("sound node list", voice.address());
      break;
    }
    const uint32_t target = At<SoundCallbackRecord>(node).extra;
    if (target == 0 || player == 0 || TargetId(target) != wanted) continue;
    kDispatchHookMessage(kSoundPlayerHookOwner(player), message, 0, node, -1);
    delivered = true;
  }
  if (playback::kSoundStartQueueSetState(static_cast<int32_t>(message), id, voice.address()) != 0)
    delivered = true;
  return delivered ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSendMessageToMatchingVoices, SendMessageToMatchingVoices);

}  // namespace tavo::sound::api
