// Stand-ins until the definitions land.
#include "online/serialisation/per_thread_values.h"

#include <cstdlib>

namespace tavo::online::serialisation {

// Aborts before touching the object, so no half-built value is ever left behind for the other
// operations to read.
[[gnu::weak]] void ConstructPerThreadValue(uint32_t /*object*/, uint32_t /*default_value*/) {
  std::abort();
}
[[gnu::weak]] void DestroyPerThreadValue(uint32_t /*object*/) {
  std::abort();
}
[[gnu::weak]] uint32_t DeletePerThreadValue(uint32_t /*object*/, uint32_t /*flags*/) {
  std::abort();
}
// Returning quietly here would let a thread's values seem forgotten while nothing had been done;
// the abort makes the call visible.
[[gnu::weak]] void ForgetCurrentThread(uint32_t /*object*/) {
  std::abort();
}
[[gnu::weak]] uint32_t GetPerThreadValue(uint32_t /*object*/) {
  std::abort();
}
[[gnu::weak]] uint32_t ReadPerThreadWord(uint32_t /*object*/) {
  std::abort();
}
// Both the setter and the getter abort, so a value can't appear stored and then read back wrong.
[[gnu::weak]] uint32_t SetPerThreadValue(uint32_t /*object*/, uint32_t /*value*/) {
  std::abort();
}
[[gnu::weak]] void StorePerThreadWord(uint32_t /*object*/, uint32_t /*value*/) {
  std::abort();
}
[[gnu::weak]] uint32_t PerThreadValueTable() {
  std::abort();
}
// The object accessors abort rather than give 0, which a caller could go on to use as a guest
// address.
[[gnu::weak]] uint32_t ThreadInstanceNumberObject() {
  std::abort();
}
[[gnu::weak]] uint32_t CurrentFrameworkThreadObject() {
  std::abort();
}
[[gnu::weak]] uint32_t LastSystemErrorCodeObject() {
  std::abort();
}
[[gnu::weak]] uint32_t LastSystemErrorDetailObject() {
  std::abort();
}
[[gnu::weak]] void ForgetCurrentThreadValues() {
  std::abort();
}
[[gnu::weak]] uint32_t GetCurrentFrameworkThread() {
  std::abort();
}
[[gnu::weak]] void SetCurrentFrameworkThread(uint32_t /*thread*/) {
  std::abort();
}
[[gnu::weak]] uint32_t GetCurrentThreadName() {
  std::abort();
}
// The caller gets no slot address to write an error code through; the process ends first.
[[gnu::weak]] uint32_t GetLastSystemErrorCodeSlot() {
  std::abort();
}

}  // namespace tavo::online::serialisation
