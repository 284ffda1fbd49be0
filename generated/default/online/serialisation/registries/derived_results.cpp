// The derived-result cache's lookup.
#include "online/serialisation/registries/derived_results.h"

#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/serialisation/registries/serialisation_results_records.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// The node of `key` in a map whose elements start with their 32-bit key; 0 when absent.
uint32_t FindKey(uint32_t map, uint32_t key) {
  // Two one-sided comparisons define the order: an element matches when neither it nor the key is
  // less. Keys compare as unsigned 32-bit numbers.
  const uint32_t node = strings::TreeFind(
      map, [key](uint32_t element) { return At<vdk::be_u32>(element) < key; },
      [key](uint32_t element) { return key < At<vdk::be_u32>(element); });
  // The end node becomes 0, so callers test one value for a miss.
  return node == strings::TreeEnd(map) ? 0 : node;
}

// Whether a buffer's `size` bytes lie within its capacity and guest memory.
bool BytesHeld(const foundation::PooledBufferView& buffer) {
  // A size of 0 passes without a look at the data address, which may then be null; size 16 with
  // capacity 8 fails.
  const uint32_t size = buffer.size;
  return size == 0 ||
         (size <= buffer.capacity && buffer.data != 0 && vdk::guest::HoldsBytes(buffer.data, size));
}

}  // namespace

// A matching key is not enough: the stored input must equal the given one byte for byte before its
// result is copied out. Every miss returns before `result` is touched.
bool ResultCacheLookup(uint32_t cache, uint32_t key, uint32_t input, uint32_t result) {
  vdk::guest::Enter<"ResultCacheLookup">();
  // Held until the return, because `stored` and `bytes` refer to the cache's own nodes until the
  // copy is done.
  const core_runtime::FrameworkScopedLock held(cache + offsetof(ResultCacheRecord, lock));
  const uint32_t stored_node = FindKey(cache + offsetof(ResultCacheRecord, inputs), key);
  if (stored_node == 0) return false;
  const auto& stored = At<ResultCacheInput>(stored_node + strings::kTreeElement).input;
  const auto& given = At<foundation::PooledBufferView>(input);
  const uint32_t size = stored.size;
  if (size != given.size || !BytesHeld(stored) || !BytesHeld(given)) return false;
  // Empty inputs are equal already, and their data addresses were not checked.
  if (size != 0 &&
      std::memcmp(vdk::guest::HostOf(stored.data), vdk::guest::HostOf(given.data), size) != 0)
    return false;
  // Results sit in a second map under the same key; an input without a result is a miss.
  const uint32_t result_node = FindKey(cache + offsetof(ResultCacheRecord, results), key);
  if (result_node == 0) return false;
  const auto& bytes = At<ResultCacheResult>(result_node + strings::kTreeElement).result;
  const uint32_t first = bytes.first;
  const uint32_t last = bytes.last;
  // Guards the unsigned subtraction: 0x1000 to 0x1014 gives 20, while a reversed range gives 0
  // rather than a huge count.
  const uint32_t count = last > first ? last - first : 0;
  return core_runtime::ByteArrayAssign(result, first, count);
}

}  // namespace tavo::online::serialisation
