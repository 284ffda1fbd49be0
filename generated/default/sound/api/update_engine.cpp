// The sound engine's per-frame step and the list of finishing items it reaps.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "sound/api/play_internal.h"
#include "sound/api/sound_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/instances/completion_watches_api.h"
#include "sound/playback/instances/completion_watches_records.h"
#include "sound/playback/listeners/game_listeners_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/playback/parameters/parameter_overrides_api.h"
#include "sound/playback/instances/start_queue_api.h"

namespace tavo::sound::api {

using playback::kSoundCompletionWatchList;
using vdk::GuestPtr;
using Node = GuestPtr<playback::SoundCompletionWatchNode>;

namespace {

// The update tick runs 0 to 4.
inline constexpr int32_t kUpdateTicks = 5;
// The list's teardown walks at most this many nodes (a ring that does not close ends there).
inline constexpr uint32_t kMostListNodes = 1u << 20;

}  // namespace

void SoundUpdateListAtExit() {
  vdk::guest::Enter(kSoundUpdateListAtExit);
  const uint32_t head = kSoundCompletionWatchList->head;
  if (head != 0) {
    Node node{Node(head)->next};
    for (uint32_t walked = 0; node.address() != head && node.address() != 0; ++walked) {
      if (walked == kMostListNodes) break;
      const Node next{node->next};
      if (node->watch != 0) playback::kSoundCompletionWatchDelete(node->watch, 1);
      framework::kSoundFree(node.address());
      node = next;
    }
    framework::kSoundFree(head);
  }
  kSoundCompletionWatchList->head = 0;
  kSoundCompletionWatchList->count = 0;
  *kSoundUpdateListGuard = *kSoundUpdateListGuard & ~1u;
}
VDK_GUEST_FUNCTION(kSoundUpdateListAtExit, SoundUpdateListAtExit);

// Built on the first call: an empty ring through a 12-byte head node. Without memory for the
// head nothing is built and the answer is 0 (the next call tries again).
uint32_t GetSoundUpdateList() {
  vdk::guest::Enter(kGetSoundUpdateList);
  if ((*kSoundUpdateListGuard & 1u) == 0) {
    const Node head{framework::kSoundAlloc(sizeof(playback::SoundCompletionWatchNode))};
    if (head.address() == 0) return 0;
    head->next = head.address();
    head->previous = head.address();
    head->watch = 0;
    kSoundCompletionWatchList->unused_0 = 0;
    kSoundCompletionWatchList->head = head.address();
    kSoundCompletionWatchList->count = 0;
    *kSoundUpdateListGuard = *kSoundUpdateListGuard | 1u;
    vdk::crt::Atexit(kSoundUpdateListAtExit.kAddress);
  }
  return kSoundCompletionWatchList.address();
}
VDK_GUEST_FUNCTION(kGetSoundUpdateList, GetSoundUpdateList);

void UpdateSoundEngine() {
  vdk::guest::Enter(kUpdateSoundEngine);
  if (kSoundEngineLockAcquire(1) != 1) return;
  playback::kSoundStartQueueRun();
  const uint32_t list = GetSoundUpdateList();
  if (list != 0) playback::kSoundCompletionWatchUpdateAll(list);
  playback::kSoundGameListenerUpdateAll(playback::kGetSoundGameListenerRegistry());
  *kSoundUpdateTick = *kSoundUpdateTick + 1;
  if (*kSoundUpdateTick >= kUpdateTicks) *kSoundUpdateTick = 0;
  kUpdateSoundInstances(GetSoundInstanceRegistry().address());
  playback::kSoundLimitGroupRegistryUpdate(playback::kGetSoundLimitGroupRegistry());
  playback::kSoundParamOverrideUpdate();
  playback::kSoundOutputUpdate();
  SoundEngineLockRelease();
}
VDK_GUEST_FUNCTION(kUpdateSoundEngine, UpdateSoundEngine);

}  // namespace tavo::sound::api
