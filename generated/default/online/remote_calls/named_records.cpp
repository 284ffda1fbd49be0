// The named list and the keyed named map.
#include "online/remote_calls/named_records.h"

#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_trees.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/remote_calls/remote_calls_named_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Size of one entry in guest memory; it serves as count divisor, copy stride and reserve size, so
// all three uses change together.
constexpr uint32_t kWord = 4;

uint32_t EntriesOf(uint32_t record) {
  return record + offsetof(NamedList, entries);
}

}  // namespace

// The entries are plain words, so whatever they may refer to is left alone, and the record's own
// storage is not freed.
void DestroyNamedList(uint32_t record) {
  vdk::guest::Enter<"DestroyNamedList">();
  containers::ContainerVectorRelease(EntriesOf(record));
  strings::StringDestroy(record + offsetof(NamedList, name));
}

uint32_t CopyNamedList(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"CopyNamedList">();
  strings::StringCopy(destination + offsetof(NamedList, name), source + offsetof(NamedList, name));
  strings::Vector& to = At<NamedList>(destination).entries;
  // The destination is taken as raw storage, so these words are written before anything reads
  // them. Every early return below then leaves an empty vector. The source must be another record,
  // since its entries are read only after this.
  to.first = 0;
  to.last = 0;
  to.storage_end = 0;
  const strings::Vector& from = At<NamedList>(source).entries;
  const uint32_t first = from.first;
  // A source without an array counts as empty. With first at 0x1000 and last at 0x100C the count
  // is 3.
  const uint32_t count = first == 0 ? 0 : strings::VectorElementCount(first, from.last, kWord);
  // Entries that do not lie in guest memory are not the source's: none are copied.
  if (count == 0 || !vdk::guest::HoldsBytes(first, uint64_t{count} * kWord)) return destination;
  if (!containers::ContainerVectorReserve(EntriesOf(destination), count, kWord)) return destination;
  const uint32_t copy = to.first;
  for (uint32_t i = 0; i < count; ++i)
    At<vdk::be_u32>(copy + kWord * i) = static_cast<uint32_t>(At<vdk::be_u32>(first + kWord * i));
  // Set only once the words are in place: three entries copied to 0x2000 give a last of 0x200C.
  to.last = copy + kWord * count;
  return destination;
}

void AllocatorDestroyNamedList(uint32_t /*allocator*/, uint32_t record) {
  vdk::guest::Enter<"AllocatorDestroyNamedList">();
  DestroyNamedList(record);
}

void AllocatorConstructNamedList(uint32_t /*allocator*/, uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"AllocatorConstructNamedList">();
  // CopyNamedList writes through its destination unchecked, so a zero one has to be stopped here.
  if (destination != 0) CopyNamedList(destination, source);
}

uint32_t ConstructKeyedNamedMap(uint32_t record, uint32_t key, uint32_t name) {
  vdk::guest::Enter<"ConstructKeyedNamedMap">();
  KeyedNamedMap& map = At<KeyedNamedMap>(record);
  map.key = key;
  strings::StringCopy(record + offsetof(KeyedNamedMap, name), name);
  // Cleared before the tree is set up, because DeleteKeyedNamedMap takes a zero head to mean that
  // there is no tree to destroy.
  map.map.head = 0;
  map.map.size = 0;
  collections::ContainerTreeInit(record + offsetof(KeyedNamedMap, map));
  return record;
}

uint32_t DeleteKeyedNamedMap(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"DeleteKeyedNamedMap">();
  if (At<KeyedNamedMap>(record).map.head != 0)
    collections::ContainerTreeDestroy(record + offsetof(KeyedNamedMap, map));
  strings::StringDestroy(record + offsetof(KeyedNamedMap, name));
  // Freed last, as the steps above still read the record. Flags of 1 or 3 free it, 2 does not;
  // after a free the returned value is only a number, not a usable record.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}

void EmptyOperation(uint32_t /*object*/) {
  vdk::guest::Enter<"EmptyOperation">();
}

}  // namespace tavo::online::remote_calls
