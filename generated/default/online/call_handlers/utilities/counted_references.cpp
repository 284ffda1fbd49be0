// Counted references: initialisation, acquisition, assignment and clearing of a shared word.
#include "online/call_handlers/utilities/counted_references.h"

#include <mutex>

#include <vdk/guest/guest.h>

#include "online/call_handlers/utilities/atomic_words.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

// Serialises a word's change of holder against an acquisition's read-and-count (see the header).
std::mutex& HolderMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

uint32_t Load(uint32_t ref) {
  // A plain read: the word changes only through AtomicExchangeWord under the mutex.
  return At<vdk::be_u32>(ref);
}

// The object `ref` holds with one more reference, 0 for none. The caller holds the mutex.
uint32_t AcquireHeld(uint32_t ref) {
  for (;;) {
    const uint32_t object = Load(ref);
    if (object == 0) return 0;
    const uint32_t count_word = object + kCountedObjectCountOffset;
    const int32_t count = AtomicReadWord(count_word);
    if (Load(ref) != object) continue;
    // Counted only when the count is unchanged since it was read (another thread's add or
    // release in between: read again).
    const auto raised = static_cast<int32_t>(static_cast<uint32_t>(count) + 1);
    if (AtomicCompareExchangeWord(count_word, count, raised) == count) return object;
  }
}

}  // namespace

uint32_t InitCountedRef(uint32_t ref, uint32_t object) {
  vdk::guest::Enter<"InitCountedRef">();
  At<vdk::be_u32>(ref) = 0;
  if (object != 0) CountedAddRef(object);
  const std::lock_guard lock(HolderMutex());
  AtomicExchangeWord(ref, object);
  return ref;
}

uint32_t AcquireCountedRef(uint32_t ref) {
  vdk::guest::Enter<"AcquireCountedRef">();
  const std::lock_guard lock(HolderMutex());
  return AcquireHeld(ref);
}

uint32_t AssignCountedRef(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"AssignCountedRef">();
  uint32_t old = 0;
  {
    const std::lock_guard lock(HolderMutex());
    if (Load(destination) == Load(source)) return destination;
    old = AtomicExchangeWord(destination, AcquireHeld(source));
  }
  if (old != 0) CountedRelease(old);
  return destination;
}

void ExchangeCountedRef(uint32_t ref) {
  vdk::guest::Enter<"ExchangeCountedRef">();
  uint32_t old = 0;
  {
    const std::lock_guard lock(HolderMutex());
    old = AtomicExchangeWord(ref, 0);
  }
  if (old != 0) CountedRelease(old);
}

}  // namespace tavo::online::call_handlers
