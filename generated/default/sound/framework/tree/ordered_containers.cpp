// The tree lock every node removal takes, and the engine's doubly linked lists.
#include <atomic>
#include <cstdint>
#include <mutex>

#include <vdk/ppc/memory.h>
#include <vdkruntime/logging.h>

#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"

namespace tavo::sound::framework {

namespace {

void WarnOnce(std::atomic<bool>& said, const char* what) {
  if (said.exchange(true)) return;
  static const vdk::LogCategoryId log = vdk::RegisterLogCategory("sound");
  VDK_LOG_WARN(log, "{}", what);
}

SoundListNode& ListNode(uint32_t node) {
  return vdk::guest::At<SoundListNode>(node);
}

}  // namespace

uint32_t GetSoundTreeLock(uint32_t slot) {
  vdk::guest::Enter<"GetSoundTreeLock">();
  // The word is read and published atomically (its bytes as guest order keeps them): a thread
  // that finds it set sees the made lock whole.
  std::atomic_ref<uint32_t> word(*reinterpret_cast<uint32_t*>(&vdk::guest::At<vdk::be_u32>(slot)));
  if (const uint32_t made = word.load(std::memory_order_acquire); made != 0)
    return vdk::mem::ByteSwap(made);
  // Two threads may make their first removals at once: one of them makes the lock.
  static std::mutex creation;
  std::lock_guard<std::mutex> guard(creation);
  uint32_t lock = vdk::mem::ByteSwap(word.load(std::memory_order_relaxed));
  if (lock == 0) {
    lock = kCreateSoundLock();
    word.store(vdk::mem::ByteSwap(lock), std::memory_order_release);
    static std::atomic<bool> said{false};
    if (lock == 0) WarnOnce(said, "no tree lock could be made: removals run unlocked");
  }
  return lock;
}

uint32_t SoundTreeLockEnter() {
  vdk::guest::Enter<"SoundTreeLockEnter">();
  const uint32_t lock = GetSoundTreeLock(kSoundTreeLockWord.address());
  if (lock != 0) kSoundLockEnter(lock);
  return lock;
}

void SoundTreeLockLeave(uint32_t entered) {
  vdk::guest::Enter<"SoundTreeLockLeave">();
  if (entered != 0) kSoundLockLeave(entered);
}

bool SoundNameElementCopy(uint32_t element, uint32_t source) {
  // A copy that finds no memory is left on the shared empty buffer (the string says so itself).
  // Such a key would be empty where the tree placed the source's name, out of order: refuse it,
  // so that nothing is inserted.
  kSoundStringCopy(SoundStringPtr(element), SoundStringPtr(source));
  const uint32_t source_text = vdk::guest::At<vdk::be_u32>(source);
  const bool source_empty = source_text == 0 || vdk::guest::At<uint8_t>(source_text) == 0;
  return source_empty || vdk::guest::At<vdk::be_u32>(element) != SoundEmptyBuffer();
}

bool SoundNameWordElementCopy(uint32_t element, uint32_t source) {
  if (!SoundNameElementCopy(element, source)) return false;
  vdk::guest::At<vdk::be_u32>(element + 4) = uint32_t{vdk::guest::At<vdk::be_u32>(source + 4)};
  return true;
}

void SoundNameElementDestroy(uint32_t element) {
  kSoundStringRelease(SoundStringPtr(element));
}

bool SoundListConstruct(vdk::GuestPtr<SoundList> list) {
  vdk::guest::Enter<"SoundListConstruct">();
  list->count = 0;
  const uint32_t sentinel = kSoundAlloc(sizeof(SoundListNode));
  list->sentinel = sentinel;
  if (sentinel == 0) {
    static std::atomic<bool> said{false};
    WarnOnce(said, "sound list: no memory for a sentinel; the list stays empty");
    return false;
  }
  ListNode(sentinel).next = sentinel;
  ListNode(sentinel).previous = sentinel;
  ListNode(sentinel).value = 0;
  return true;
}

bool SoundListPushBack(vdk::GuestPtr<SoundList> list, uint32_t value) {
  vdk::guest::Enter<"SoundListPushBack">();
  const uint32_t sentinel = list->sentinel;
  if (sentinel == 0) return false;
  const uint32_t node = kSoundAlloc(sizeof(SoundListNode));
  if (node == 0) {
    static std::atomic<bool> said{false};
    WarnOnce(said, "sound list: no memory for a node; nothing appended");
    return false;
  }
  const uint32_t last = ListNode(sentinel).previous;
  ListNode(node).next = sentinel;
  ListNode(node).previous = last;
  ListNode(node).value = value;
  ListNode(last).next = node;
  ListNode(sentinel).previous = node;
  list->count += 1;
  return true;
}

uint32_t SoundListErase(vdk::GuestPtr<SoundList> list, uint32_t node) {
  vdk::guest::Enter<"SoundListErase">();
  const uint32_t sentinel = list->sentinel;
  if (node == 0 || node == sentinel) return sentinel;
  const uint32_t next = ListNode(node).next;
  const uint32_t previous = ListNode(node).previous;
  ListNode(previous).next = next;
  ListNode(next).previous = previous;
  kSoundFree(node);
  list->count -= 1;
  return next;
}

void SoundListClear(vdk::GuestPtr<SoundList> list) {
  vdk::guest::Enter<"SoundListClear">();
  const uint32_t sentinel = list->sentinel;
  if (sentinel == 0) return;
  uint32_t node = ListNode(sentinel).next;
  for (uint32_t left = list->count; node != sentinel && left != 0; --left) {
    const uint32_t next = ListNode(node).next;
    kSoundFree(node);
    node = next;
  }
  ListNode(sentinel).next = sentinel;
  ListNode(sentinel).previous = sentinel;
  list->count = 0;
}

void SoundListDestroy(vdk::GuestPtr<SoundList> list) {
  vdk::guest::Enter<"SoundListDestroy">();
  SoundListClear(list);
  kSoundFree(list->sentinel);
  list->sentinel = 0;
  list->count = 0;
}

}  // namespace tavo::sound::framework
