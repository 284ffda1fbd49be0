// The hash result cache: its maps are the collections layer's buffer map (inputs) and byte-array
// map (results), both keyed by the round count.
#include "online/connection_manager/hashing/hash_result_cache.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/collections/collections_id_table_records.h"
#include "online/collections/container_trees.h"
#include "online/collections/id_tables.h"
#include "online/connection_manager/hashing/hash_cache_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

constexpr uint32_t kTextBufferCapacity = 1024;

uint32_t InputMap(uint32_t cache) {
  return cache + offsetof(HashResultCacheRecord, inputs);
}
uint32_t ResultMap(uint32_t cache) {
  return cache + offsetof(HashResultCacheRecord, results);
}
// The cache's lock, or 0 (no lock taken) when its critical section could not be made.
uint32_t CacheLock(uint32_t cache) {
  return At<HashResultCacheRecord>(cache).lock == 0 ? 0
                                                    : cache + offsetof(HashResultCacheRecord, lock);
}

// The node of `key` in either map (both elements start with their u32 key), or the map's end.
uint32_t FindKey(uint32_t map, uint32_t key) {
  return strings::TreeFind(
      map, [key](uint32_t element) { return At<vdk::be_u32>(element) < key; },
      [key](uint32_t element) { return key < At<vdk::be_u32>(element); });
}

uint32_t InputOf(uint32_t node) {
  return strings::TreeElement(node) + offsetof(collections::BufferMapElement, buffer);
}
uint32_t ResultOf(uint32_t node) {
  return strings::TreeElement(node) + offsetof(collections::ByteArrayMapElement, array);
}

void WipeInput(uint32_t element) {
  serialisation::WipeAndDestroyBuffer(element + offsetof(collections::BufferMapElement, buffer));
}
void WipeResult(uint32_t element) {
  core_runtime::ByteArrayDestroy(element + offsetof(collections::ByteArrayMapElement, array));
}

// Takes `key` out of both maps, its storage wiped.
void ForgetKey(uint32_t cache, uint32_t key) {
  for (const uint32_t map : {InputMap(cache), ResultMap(cache)}) {
    const uint32_t node = FindKey(map, key);
    if (node == strings::TreeEnd(map)) continue;
    if (map == InputMap(cache)) {
      WipeInput(strings::TreeElement(node));
    } else {
      WipeResult(strings::TreeElement(node));
    }
    collections::ContainerTreeErase(map, node);
  }
}

// The result map's entry for `key` holds a copy of the ByteArray's bytes. False when it cannot.
bool StoreResult(uint32_t cache, uint32_t key, uint32_t result) {
  const uint32_t map = ResultMap(cache);
  const auto [node, inserted] = collections::ByteArrayMapInsert(map, key, result);
  if (node == strings::TreeEnd(map)) return false;
  if (inserted) return true;
  const core_runtime::ByteArrayRecord& source = At<core_runtime::ByteArrayRecord>(result);
  return core_runtime::ByteArrayAssign(ResultOf(node), source.first,
                                       core_runtime::ByteArrayLength(source));
}

}  // namespace

bool HashResultCacheInit(uint32_t cache) {
  vdk::guest::Enter<"HashResultCacheInit">();
  HashResultCacheRecord& record = At<HashResultCacheRecord>(cache);
  record = HashResultCacheRecord{};
  const bool inputs = collections::ContainerTreeInit(InputMap(cache));
  const bool results = collections::ContainerTreeInit(ResultMap(cache));
  core_runtime::CriticalSectionHolderInit(cache + offsetof(HashResultCacheRecord, lock));
  return inputs && results && record.lock != 0;
}

void HashResultCacheDestroy(uint32_t cache) {
  vdk::guest::Enter<"HashResultCacheDestroy">();
  {
    const core_runtime::FrameworkScopedLock lock(CacheLock(cache));
    if (At<HashResultCacheRecord>(cache).inputs.head != 0)
      collections::ContainerTreeDestroy(InputMap(cache), WipeInput);
    if (At<HashResultCacheRecord>(cache).results.head != 0)
      collections::ContainerTreeDestroy(ResultMap(cache), WipeResult);
  }
  core_runtime::CriticalSectionRelease(cache + offsetof(HashResultCacheRecord, lock));
}

uint32_t CacheBufferSlot(uint32_t input_map, uint32_t key) {
  vdk::guest::Enter<"CacheBufferSlot">();
  const uint32_t node = collections::BufferMapSubscript(input_map, key);
  return node == strings::TreeEnd(input_map) ? 0 : InputOf(node);
}

void StoreHashResult(uint32_t cache, uint32_t key, uint32_t input, uint32_t result) {
  vdk::guest::Enter<"StoreHashResult">();
  const core_runtime::FrameworkScopedLock lock(CacheLock(cache));
  const uint32_t slot = CacheBufferSlot(InputMap(cache), key);
  bool stored = slot != 0;
  if (stored && slot != input) {
    shared_objects::PooledBufferAssign(slot, input);
    stored = foundation::PooledBufferSize(slot) == foundation::PooledBufferSize(input);
  }
  if (stored) stored = StoreResult(cache, key, result);
  if (!stored) {
    VDK_LOG_WARN(foundation::OnlineLog(), "hash result cache {:#x}: key {} not stored", cache,
                 key);
    ForgetKey(cache, key);
  }
}

bool LookupHashResult(uint32_t cache, uint32_t key, uint32_t input, uint32_t out) {
  vdk::guest::Enter<"LookupHashResult">();
  const core_runtime::FrameworkScopedLock lock(CacheLock(cache));
  const uint32_t input_node = FindKey(InputMap(cache), key);
  if (input_node == strings::TreeEnd(InputMap(cache))) return false;
  const uint32_t result_node = FindKey(ResultMap(cache), key);
  if (result_node == strings::TreeEnd(ResultMap(cache))) return false;
  if (!serialisation::BufferBytesMatch(InputOf(input_node), input)) return false;
  return core_runtime::ByteArrayAssign(out, ResultOf(result_node)) == out &&
         core_runtime::ByteArrayLength(At<core_runtime::ByteArrayRecord>(out)) ==
             core_runtime::ByteArrayLength(
                 At<core_runtime::ByteArrayRecord>(ResultOf(result_node)));
}

void StoreHashResultText(uint32_t cache, uint32_t rounds, uint32_t text, uint32_t result) {
  vdk::guest::Enter<"StoreHashResultText">();
  vdk::guest::StackLocal<shared_objects::PooledBufferRecord> buffer;
  shared_objects::PooledBufferCreate(buffer.address(), kTextBufferCapacity);
  const uint32_t length = foundation::HeldTextLength(text);
  if (length != 0) {
    shared_objects::PooledBufferWrite(buffer.address(), text, length,
                                      shared_objects::kPooledBufferAppend);
  }
  StoreHashResult(cache, rounds, buffer.address(), result);
  serialisation::WipeAndDestroyBuffer(buffer.address());
}

}  // namespace tavo::online::connection_manager
