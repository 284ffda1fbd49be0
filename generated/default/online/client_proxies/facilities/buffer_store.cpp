// The global buffer store.
#include "online/client_proxies/facilities/buffer_store.h"

#include <atomic>

#include <vdk/guest/guest.h>

#include "online/connection_manager/hashing/hash_cache_records.h"
#include "online/connection_manager/hashing/hash_result_cache.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::client_proxies {
namespace {

// Keeps one process-wide buffer store behind an atomic word that holds its guest address. A store
// is fully constructed before compare-and-exchange publishes it, so a store put there by the
// creator is ready for use. Teardown goes the other way: the address leaves the word first, then
// the store is destroyed and freed.
std::atomic<uint32_t> g_store{0};
void ForgetStore() {
  // A reset drops the address only; neither the destructor nor the allocator is called for the
  // store it named.
  g_store.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ForgetStore);

}  // namespace

uint32_t GlobalBufferStore() {
  return g_store.load();
}

uint32_t ConstructBufferStore(uint32_t store) {
  vdk::guest::Enter<"ConstructBufferStore">();
  connection_manager::HashResultCacheInit(store);
  return store;
}

uint32_t CreateGlobalBufferStore() {
  vdk::guest::Enter<"CreateGlobalBufferStore">();
  if (const uint32_t store = g_store.load(); store != 0) return store;
  const uint32_t store = core_runtime::FrameworkNew(
      sizeof(connection_manager::HashResultCacheRecord), core_runtime::kNoSourceFile, 0);
  if (store == 0) return 0;
  ConstructBufferStore(store);
  // Two threads can both have read 0 above. The exchange succeeds for one; for the other it writes
  // the winner's address into expected, which is what that thread returns.
  uint32_t expected = 0;
  if (!g_store.compare_exchange_strong(expected, store)) {
    // Another thread's store came first: this one goes.
    connection_manager::HashResultCacheDestroy(store);
    core_runtime::FrameworkDelete(store);
    return expected;
  }
  return store;
}

void DestroyBufferMapStore(uint32_t store) {
  vdk::guest::Enter<"DestroyBufferMapStore">();
  connection_manager::HashResultCacheDestroy(store);
}

uint32_t DeleteBufferMapStore(uint32_t store, uint32_t flags) {
  vdk::guest::Enter<"DeleteBufferMapStore">();
  DestroyBufferMapStore(store);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(store);
  return store;
}

void DestroyGlobalBufferStore() {
  vdk::guest::Enter<"DestroyGlobalBufferStore">();
  // The exchange gives the address to one caller only. A second call, even a concurrent one, reads
  // 0 and frees nothing.
  if (const uint32_t store = g_store.exchange(0); store != 0) {
    connection_manager::HashResultCacheDestroy(store);
    core_runtime::FrameworkDelete(store);
  }
}

}  // namespace tavo::online::client_proxies
