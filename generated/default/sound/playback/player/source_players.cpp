// The source players: a SoundPlayer on a loaded wave's back end, made for an owner template; the
// end of playback relayed to a receiver; the cued form's queue of the wave's labels, handed to a
// receiver one per tick shortly before playback reaches them.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/own_entries.h>

#include "sound/backend/buffer_back_end_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/player/sound_player_api.h"
#include "sound/playback/player/sound_player_internal.h"
#include "sound/playback/waves/sound_waves_records.h"
#include "sound/playback/player/source_players_api.h"

namespace tavo::sound::playback {
namespace {

using vdk::guest::At;

// A receiver: slot 0 releases it, slot 2 tells it (player, argument address or 0).
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t receiver, uint32_t flags)>
    kReceiverRelease;
inline constexpr vdk::guest::Method<2, void(uint32_t receiver, uint32_t player, uint32_t argument)>
    kReceiverNotify;

inline constexpr uint32_t kPartOffset = offsetof(SourcePlayer, player);
// No queue holds more cues than this (far more than any wave has labels): a full queue takes no
// more, and a longer walk means a corrupted link.
inline constexpr uint32_t kMaxQueuedCues = 1u << 16;

// The cued player's own method tables, in placed guest data, and the methods only they hold.
inline constexpr vdk::guest::Entry<vdk::own::kCuedSourcePlayerMethods.Address(0),
                                   uint32_t(uint32_t player, uint32_t flags)>
    kCuedSourcePlayerDeleteEntry;
inline constexpr vdk::guest::Entry<vdk::own::kCuedSourcePlayerMethods.Address(1),
                                   uint32_t(uint32_t part, uint32_t flags)>
    kCuedSourcePlayerDeleteFromPartEntry;
inline constexpr vdk::guest::Entry<vdk::own::kCuedSourcePlayerMethods.Address(2),
                                   void(uint32_t player, uint32_t a, uint32_t b)>
    kCuedSourcePlayerNotifyEndedEntry;

void WriteCuedTables() {
  const uint32_t primary[kSourcePlayerTableSlots] = {kCuedSourcePlayerDeleteEntry.kAddress, 0,
                                                     kCuedSourcePlayerNotifyEndedEntry.kAddress};
  const uint32_t part[kSourcePlayerPartTableSlots] = {
      kCuedSourcePlayerDeleteFromPartEntry.kAddress, kCuedSourcePlayerHandleMessage.kAddress,
      kSourcePlayerRestartWithValue.kAddress, kSoundPlayerIsFinished.kAddress};
  for (uint32_t i = 0; i < kSourcePlayerTableSlots; ++i) {
    At<vdk::be_u32>(kCuedSourcePlayerTable + 4 * i) = primary[i];
  }
  for (uint32_t i = 0; i < kSourcePlayerPartTableSlots; ++i) {
    At<vdk::be_u32>(kCuedSourcePlayerPartTable + 4 * i) = part[i];
  }
}

SourcePlayer& FromPart(uint32_t part) {
  return At<SourcePlayer>(part - kPartOffset);
}

uint32_t FirstWord(uint32_t block) {
  return block != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(block)) : 0;
}

// Tells the end receiver the playback ended.
void NotifyEndReceiver(uint32_t player) {
  const uint32_t receiver = At<SourcePlayer>(player).end_receiver;
  if (receiver != 0) kReceiverNotify(receiver, player, 0);
}

void ReleaseEndReceiver(SourcePlayer& player) {
  const uint32_t receiver = player.end_receiver;
  if (receiver == 0) return;
  kReceiverRelease(receiver, 1);
  player.end_receiver = 0;
}

// The loaded wave's back end with its loop bit and mode byte set for a new player, or 0.
uint32_t PrepareBackEnd(uint32_t wave, uint32_t owner, uint8_t mode, const char* operation) {
  const uint32_t back_end = wave != 0 ? At<SoundLoadedWave>(wave).back_end : 0;
  if (back_end == 0) {
    static bool reported = false;
    if (!reported) {
      reported = true;
      VDK_LOG_WARN(framework::SoundLog(), "{}: wave {:08X} has no back end; no player made",
                   operation, wave);
    }
    return 0;
  }
  backend::kSoundBufferBackEndSetLoop(back_end,
                                      At<SoundAssetTemplate>(owner).owner_flags & kOwnerLoops);
  backend::kSoundBufferBackEndSetBufferFlag(back_end, mode);
  return back_end;
}

void WarnOnce(bool& reported, const char* what) {
  if (reported) return;
  reported = true;
  VDK_LOG_WARN(framework::SoundLog(), "CuedSourcePlayer: {}; cue dropped", what);
}

// The queue's last item (0 when empty) and its length; a walk that reaches the bound answers
// the bound, so the queue counts as full.
struct QueueEnd {
  uint32_t last;
  uint32_t length;
};
QueueEnd FindQueueEnd(const CuedSourcePlayer& player) {
  uint32_t last = player.cue_queue;
  if (last == 0) return {0, 0};
  uint32_t length = 1;
  for (; length < kMaxQueuedCues; ++length) {
    const uint32_t next = At<CueQueueItem>(last).next;
    if (next == 0) break;
    last = next;
  }
  return {last, length};
}

// A new item linked after the end (or as the head); false, with the queue unchanged, when the
// queue is full or no item can be had.
bool AppendAfter(CuedSourcePlayer& player, QueueEnd& end, uint32_t due, uint32_t cue_value,
                 uint32_t receiver) {
  static bool reported_full = false;
  static bool reported_memory = false;
  if (end.length >= kMaxQueuedCues) {
    WarnOnce(reported_full, "queue full");
    return false;
  }
  const uint32_t item = vdk::crt::OperatorNew(sizeof(CueQueueItem));
  if (item == 0) {
    WarnOnce(reported_memory, "no memory");
    return false;
  }
  CueQueueItemInit(vdk::GuestPtr<CueQueueItem>(item), due, cue_value, receiver);
  if (end.last == 0) {
    player.cue_queue = item;
  } else {
    At<CueQueueItem>(end.last).next = item;
    At<CueQueueItem>(item).previous = end.last;
  }
  end.last = item;
  ++end.length;
  return true;
}

void DeleteQueue(CuedSourcePlayer& player) {
  uint32_t item = player.cue_queue;
  for (uint32_t steps = 0; item != 0 && steps < kMaxQueuedCues; ++steps) {
    const uint32_t next = At<CueQueueItem>(item).next;
    vdk::crt::OperatorDelete(item);
    item = next;
  }
  player.cue_queue = 0;
}

}  // namespace

// ---- Construction and teardown.

uint32_t SourcePlayerConstruct(uint32_t block, uint32_t owner, uint32_t back_end) {
  vdk::guest::Enter(kSourcePlayerConstruct);
  SourcePlayer& p = At<SourcePlayer>(block);
  const uint32_t part = block + kPartOffset;
  kSoundPlayerConstruct(PlayerPtr(part), owner);
  p.player.back_end = back_end;
  p.table = kSourcePlayerTable;
  p.player.object.table = kSourcePlayerPartTable;
  p.end_receiver = 0;
  const uint32_t voice = backend::kPlayerBackEndCreateVoice(back_end);
  p.player.voice = voice;
  kSoundPlayerApplyLevel(PlayerPtr(part), p.player.level);
  // A back end that gave no voice gets no voice value (it would be stored through 0).
  if (voice != 0) {
    backend::kPlayerBackEndSetRatio(back_end, At<SoundAssetTemplate>(owner).second_value, voice);
  }
  p.player.start_mode = 0;
  return block;
}
VDK_GUEST_FUNCTION(kSourcePlayerConstruct, SourcePlayerConstruct);

CuedSourcePlayerPtr CuedSourcePlayerConstruct(CuedSourcePlayerPtr block, uint32_t owner,
                                              uint32_t back_end, uint32_t cue_map) {
  vdk::guest::Enter<"CuedSourcePlayerConstruct">();
  kSourcePlayerConstruct(block.address(), owner, back_end);
  WriteCuedTables();
  block->cue_map = cue_map;
  block->base.table = kCuedSourcePlayerTable;
  block->base.player.object.table = kCuedSourcePlayerPartTable;
  block->cue_queue = 0;
  return block;
}

uint32_t CreateSourcePlayer(uint32_t wave, uint32_t owner) {
  vdk::guest::Enter<"CreateSourcePlayer">();
  const uint32_t back_end = PrepareBackEnd(wave, owner, 0, "CreateSourcePlayer");
  if (back_end == 0) return 0;
  const uint32_t block = framework::kSoundAlloc(sizeof(SourcePlayer));
  if (block == 0) {
    framework::ReportSoundAllocFailure("CreateSourcePlayer", sizeof(SourcePlayer));
    return 0;
  }
  kSourcePlayerConstruct(block, owner, back_end);
  return block + kPartOffset;
}

uint32_t CreateCuedSourcePlayer(uint32_t wave, uint32_t owner) {
  vdk::guest::Enter<"CreateCuedSourcePlayer">();
  const uint32_t back_end = PrepareBackEnd(wave, owner, 1, "CreateCuedSourcePlayer");
  if (back_end == 0) return 0;
  const uint32_t block = framework::kSoundAlloc(sizeof(CuedSourcePlayer));
  if (block == 0) {
    framework::ReportSoundAllocFailure("CreateCuedSourcePlayer", sizeof(CuedSourcePlayer));
    return 0;
  }
  CuedSourcePlayerConstruct(CuedSourcePlayerPtr(block), owner, back_end,
                            At<SoundLoadedWave>(wave).wave.labels);
  return block + kPartOffset;
}

void SourcePlayerDestruct(SourcePlayerPtr player) {
  vdk::guest::Enter<"SourcePlayerDestruct">();
  player->table = kSourcePlayerTable;
  player->player.object.table = kSourcePlayerPartTable;
  // The player part's destructor releases the held voice.
  kSoundPlayerDestruct(PlayerPtr(player.address() + kPartOffset));
}

void CuedSourcePlayerDestruct(CuedSourcePlayerPtr player) {
  vdk::guest::Enter<"CuedSourcePlayerDestruct">();
  DeleteQueue(*player);
  SourcePlayerDestruct(SourcePlayerPtr(player.address()));
}

uint32_t SourcePlayerDelete(uint32_t player, uint32_t flags) {
  vdk::guest::Enter<"SourcePlayerDelete">();
  SourcePlayerDestruct(SourcePlayerPtr(player));
  if ((flags & 1) != 0) framework::kSoundFree(player);
  return player;
}

uint32_t CuedSourcePlayerDelete(uint32_t player, uint32_t flags) {
  vdk::guest::Enter(kCuedSourcePlayerDeleteEntry);
  CuedSourcePlayerDestruct(CuedSourcePlayerPtr(player));
  if ((flags & 1) != 0) framework::kSoundFree(player);
  return player;
}

uint32_t SourcePlayerDeleteFromPart(uint32_t part, uint32_t flags) {
  vdk::guest::Enter<"SourcePlayerDeleteFromPart">();
  return SourcePlayerDelete(part - kPartOffset, flags);
}

uint32_t CuedSourcePlayerDeleteFromPart(uint32_t part, uint32_t flags) {
  vdk::guest::Enter(kCuedSourcePlayerDeleteFromPartEntry);
  return CuedSourcePlayerDelete(part - kPartOffset, flags);
}

// ---- Messages and the end of playback.

void SourcePlayerHandleMessage(uint32_t part, uint32_t message, uint32_t block) {
  vdk::guest::Enter<"SourcePlayerHandleMessage">();
  if (message != kSourceMessageSetEndReceiver) {
    kSoundPlayerHandleMessage(part, message, block);
    return;
  }
  SourcePlayer& p = FromPart(part);
  p.end_receiver = FirstWord(block);
  const uint32_t voice = p.player.voice;
  // Without a voice there is no playback to end and nothing to store the callback in.
  if (voice == 0) return;
  backend::kPlayerBackEndSetFinishedCallback(p.player.back_end, voice,
                                             kSoundPlayerGetFinishedCallback(),
                                             kSoundPlayerCallbackContext(part - kPartOffset));
}

void CuedSourcePlayerHandleMessage(uint32_t part, uint32_t message, uint32_t block) {
  vdk::guest::Enter(kCuedSourcePlayerHandleMessage);
  SourcePlayer& p = FromPart(part);
  const uint32_t player = part - kPartOffset;
  switch (message) {
    case kSourceMessageStop:
      ReleaseEndReceiver(p);
      kSoundPlayerHandleMessage(part, message, block);
      return;
    case kSourceMessageTakeLinked: {
      const uint32_t other_part = FirstWord(block);
      if (other_part == 0) return;
      SourcePlayerTakeLinkedValue(SourcePlayerPtr(other_part - kPartOffset),
                                  SourcePlayerPtr(player));
      return;
    }
    case kSourceMessageSetEndReceiver:
      ReleaseEndReceiver(p);
      SourcePlayerHandleMessage(part, message, block);
      return;
    case kSourceMessageQueueCues:
    case kSourceMessageQueueCuesAgain: {
      CuedSourcePlayer& cued = At<CuedSourcePlayer>(player);
      const uint32_t tree = cued.cue_map;
      if (tree == 0) return;
      const uint32_t receiver = FirstWord(block);
      const uint32_t head = At<framework::SoundTree>(tree).head;
      if (head != 0) {
        // In ascending key order, each after the last (the queue is walked once); bounded by
        // the count and the queue's bound, so a looping tree still ends.
        const uint32_t count = At<framework::SoundTree>(tree).count;
        QueueEnd end = FindQueueEnd(cued);
        uint32_t node = At<framework::SoundTreeNode>(head).left;
        for (uint32_t steps = 0; node != head && steps < count; ++steps) {
          const uint32_t element = framework::SoundTreeElement(node);
          const int32_t key = At<SoundWaveLabel>(element).key;
          const uint32_t due = static_cast<uint32_t>(key);  // positions order as unsigned
          const uint32_t cue_value = element + offsetof(SoundWaveLabel, text);
          if (!AppendAfter(cued, end, due, cue_value, receiver)) break;
          node = framework::SoundTreeNext(node);
        }
      }
      const uint32_t back_end = p.player.back_end;
      const uint32_t voice = p.player.voice;
      if (back_end != 0 && voice != 0) {
        backend::kPlayerBackEndSetPeriodicCallback(back_end, voice,
                                                   kCuedSourcePlayerTickCallback.kAddress, player);
      }
      return;
    }
    case kSourceMessageStopMark:
      if (block != 0 && p.player.voice != 0) {
        backend::kSoundBufferBackEndSetVoiceFrozen(p.player.back_end, p.player.voice, 1);
      }
      return;
    default:
      if (message > kSourceMessageTakeLinked && message < kSourceMessageStopMark &&
          message != 1014) {
        return;  // 1004 to 1012 are not the cued player's to pass on
      }
      SourcePlayerHandleMessage(part, message, block);
      return;
  }
}
VDK_GUEST_FUNCTION(kCuedSourcePlayerHandleMessage, CuedSourcePlayerHandleMessage);

void SourcePlayerNotifyEnded(uint32_t player, uint32_t, uint32_t) {
  vdk::guest::Enter<"SourcePlayerNotifyEnded">();
  NotifyEndReceiver(player);
}

void CuedSourcePlayerNotifyEnded(uint32_t player, uint32_t, uint32_t) {
  vdk::guest::Enter(kCuedSourcePlayerNotifyEndedEntry);
  NotifyEndReceiver(player);
}

void SourcePlayerRestartWithValue(uint32_t part) {
  vdk::guest::Enter(kSourcePlayerRestartWithValue);
  const SourcePlayer& p = FromPart(part);
  const uint32_t back_end = p.player.back_end;
  const uint32_t voice = p.player.voice;
  if (back_end == 0 || voice == 0) return;
  backend::kSoundBufferBackEndSetStartMode(back_end, p.player.start_mode);
  backend::kPlayerBackEndStartVoice(back_end, voice);
}
VDK_GUEST_FUNCTION(kSourcePlayerRestartWithValue, SourcePlayerRestartWithValue);

void SourcePlayerTakeLinkedValue(SourcePlayerPtr player, SourcePlayerPtr other) {
  vdk::guest::Enter<"SourcePlayerTakeLinkedValue">();
  player->player.start_mode = other->player.start_mode;
  kSoundPlayerStartSlot(player.address() + kPartOffset);
}

// ---- The cue queue.

void CueQueueItemInit(vdk::GuestPtr<CueQueueItem> item, uint32_t due, uint32_t cue_value,
                      uint32_t receiver) {
  vdk::guest::Enter<"CueQueueItemInit">();
  item->previous = 0;
  item->next = 0;
  item->due = due;
  item->cue_value = cue_value;
  item->receiver = receiver;
}

uint32_t CueQueueItemDelete(uint32_t item, uint32_t flags) {
  vdk::guest::Enter<"CueQueueItemDelete">();
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(item);
  return item;
}

void CuedSourcePlayerAppendCue(CuedSourcePlayerPtr player, uint32_t due, uint32_t cue_value,
                               uint32_t receiver) {
  vdk::guest::Enter<"CuedSourcePlayerAppendCue">();
  QueueEnd end = FindQueueEnd(*player);
  AppendAfter(*player, end, due, cue_value, receiver);
}

void CuedSourcePlayerRemoveCue(CuedSourcePlayerPtr player, vdk::GuestPtr<CueQueueItem> item) {
  vdk::guest::Enter<"CuedSourcePlayerRemoveCue">();
  if (item.address() == 0) return;
  const uint32_t previous = item->previous;
  const uint32_t next = item->next;
  if (previous != 0) At<CueQueueItem>(previous).next = next;
  if (next != 0) At<CueQueueItem>(next).previous = previous;
  if (player->cue_queue == item.address()) player->cue_queue = next;
  vdk::crt::OperatorDelete(item.address());
}

uint32_t CuedSourcePlayerHasCues(CuedSourcePlayerPtr player) {
  vdk::guest::Enter<"CuedSourcePlayerHasCues">();
  return player->cue_queue != 0 ? 1 : 0;
}

uint32_t CuedSourcePlayerFirstCue(CuedSourcePlayerPtr player) {
  vdk::guest::Enter<"CuedSourcePlayerFirstCue">();
  return player->cue_queue;
}

void CuedSourcePlayerTick(CuedSourcePlayerPtr player) {
  vdk::guest::Enter<"CuedSourcePlayerTick">();
  const uint32_t head = player->cue_queue;
  const uint32_t voice = player->base.player.voice;
  const uint32_t back_end = player->base.player.back_end;
  if (head == 0 || voice == 0 || back_end == 0) return;
  const uint32_t position = backend::kPlayerBackEndGetPosition(back_end, voice);
  CueQueueItem& item = At<CueQueueItem>(head);
  if (position + kCueLookAhead < item.due) return;
  // Off the queue before the receiver runs: a receiver that ends the player (and so deletes its
  // queue) must not free this item a second time.
  const uint32_t next = item.next;
  player->cue_queue = next;
  if (next != 0) At<CueQueueItem>(next).previous = 0;
  // A cue queued without a receiver (the message came without its block) goes untold.
  const uint32_t receiver = item.receiver;
  if (receiver != 0) {
    kReceiverNotify(receiver, player.address(), head + offsetof(CueQueueItem, cue_value));
  }
  vdk::crt::OperatorDelete(head);
}

void CuedSourcePlayerTickCallback(uint32_t context) {
  vdk::guest::Enter(kCuedSourcePlayerTickCallback);
  if (context != 0) CuedSourcePlayerTick(CuedSourcePlayerPtr(context));
}
VDK_GUEST_FUNCTION(kCuedSourcePlayerTickCallback, CuedSourcePlayerTickCallback);

// ---- Method table slots.

// The plain player's tables, in the console image.
inline constexpr vdk::guest::ImageTable kSourcePlayerMethods{kSourcePlayerTable, 4,
                                                             kSourcePlayerTableSlots};
inline constexpr vdk::guest::ImageTable kSourcePlayerPartMethods{kSourcePlayerPartTable, 4,
                                                                 kSourcePlayerPartTableSlots};
VDK_GUEST_SLOT(kSourcePlayerMethods, 0, SourcePlayerDelete);
VDK_GUEST_SLOT(kSourcePlayerMethods, 2, SourcePlayerNotifyEnded);
VDK_GUEST_SLOT(kSourcePlayerPartMethods, 0, SourcePlayerDeleteFromPart);
VDK_GUEST_SLOT(kSourcePlayerPartMethods, 1, SourcePlayerHandleMessage);

// The cued player's, at addresses of our own.
VDK_GUEST_FUNCTION(kCuedSourcePlayerDeleteEntry, CuedSourcePlayerDelete);
VDK_GUEST_FUNCTION(kCuedSourcePlayerDeleteFromPartEntry, CuedSourcePlayerDeleteFromPart);
VDK_GUEST_FUNCTION(kCuedSourcePlayerNotifyEndedEntry, CuedSourcePlayerNotifyEnded);

}  // namespace tavo::sound::playback
