// Id tables (sorted 8-byte entries) and the short-id address, name, byte-array and buffer maps.
#include "online/collections/id_tables.h"

#include <array>
#include <cstddef>
#include <functional>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/collections/collections_id_table_records.h"
#include "online/collections/container_trees.h"
#include "online/containers/container_allocator.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/key_orderings.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::collections {
namespace {

using strings::Vector;
using vdk::guest::At;

// The most entries a table may hold (their bytes stay below 4 GB).
constexpr uint32_t kMaxEntries = 0xFFFFFFFFu / kIdEntrySize;

// A unique insertion's answer with a refusal (node 0) as the end position.
std::pair<uint32_t, bool> Answer(uint32_t map, collections::TreeInsertResult result) {
  if (result.node == 0) return {strings::TreeEnd(map), false};
  return {result.node, result.inserted};
}

uint32_t EntryCount(const Vector& table) {
  return strings::VectorElementCount(table.first, table.last, kIdEntrySize);
}

uint32_t Capacity(const Vector& table) {
  return strings::VectorElementCount(table.first, table.storage_end, kIdEntrySize);
}

// A table whose bounds can be trusted: first <= last <= end of storage, and the storage in
// readable guest memory (none at all for a table without storage). Every operation treats any
// other table as holding nothing and changes nothing in it.
bool Sound(const Vector& table) {
  const uint32_t first = table.first;
  const uint32_t last = table.last;
  const uint32_t end = table.storage_end;
  if (first > last || last > end) return false;
  if (first == 0) return end == 0;
  return end == first || vdk::guest::HoldsBytes(first, end - first);
}

using EntryBytes = std::array<uint8_t, kIdEntrySize>;

EntryBytes ReadEntry(uint32_t entry) {
  EntryBytes bytes;
  for (uint32_t i = 0; i < kIdEntrySize; ++i) bytes[i] = At<vdk::be_u8>(entry + i);
  return bytes;
}

void WriteEntry(uint32_t entry, const EntryBytes& bytes) {
  for (uint32_t i = 0; i < kIdEntrySize; ++i) At<vdk::be_u8>(entry + i) = bytes[i];
}

void MoveEntries(uint32_t to, uint32_t from, uint32_t count) {
  if (count != 0) vdk::crt::Memmove(to, from, count * kIdEntrySize);
}

// Inserts `count` copies of `value` before entry `index`; the new first copy's address, or the
// end when refused.
uint32_t InsertAt(uint32_t table_address, uint32_t index, uint32_t count, const EntryBytes& value) {
  Vector& table = At<Vector>(table_address);
  if (!Sound(table)) return table.last;
  const uint32_t used = EntryCount(table);
  if (count == 0) return table.first + index * kIdEntrySize;
  if (count > kMaxEntries - used) return table.last;
  const uint32_t needed = used + count;
  const uint32_t capacity = Capacity(table);
  if (needed > capacity) {
    const uint32_t grown = containers::ContainerGrownCapacity(capacity, needed, kMaxEntries);
    const uint32_t storage = containers::ContainerAllocate(0, grown, kIdEntrySize);
    if (storage == 0) return table.last;
    const uint32_t old = table.first;
    MoveEntries(storage, old, index);
    MoveEntries(storage + (index + count) * kIdEntrySize, old + index * kIdEntrySize, used - index);
    strings::ContainerDeallocate(0, old);
    table.first = storage;
    table.storage_end = storage + grown * kIdEntrySize;
  } else {
    const uint32_t at = table.first + index * kIdEntrySize;
    MoveEntries(at + count * kIdEntrySize, at, used - index);
  }
  table.last = table.first + needed * kIdEntrySize;
  const uint32_t first_copy = table.first + index * kIdEntrySize;
  for (uint32_t i = 0; i < count; ++i) WriteEntry(first_copy + i * kIdEntrySize, value);
  return first_copy;
}

// The index of `position` among the table's entries and the count; false when it is no entry
// boundary of [first, last].
bool IndexOf(const Vector& table, uint32_t position, uint32_t* index) {
  const uint32_t first = table.first;
  if (position < first) return false;
  const uint32_t offset = position - first;
  if (offset % kIdEntrySize != 0 || offset / kIdEntrySize > EntryCount(table)) return false;
  *index = offset / kIdEntrySize;
  return true;
}

template <typename Id>
uint32_t IdAt(uint32_t entry) {
  if constexpr (sizeof(Id) == 1) {
    return At<vdk::be_u8>(entry);
  } else {
    return At<vdk::be_u16>(entry);
  }
}

template <typename Id>
uint32_t LowerBound(uint32_t table, Id id) {
  const Vector& record = At<Vector>(table);
  if (!Sound(record)) return record.last;
  const uint32_t last = record.first + EntryCount(record) * kIdEntrySize;
  if constexpr (sizeof(Id) == 1) {
    return strings::SortedArrayLowerBound8(record.first, last, id);
  } else {
    return strings::SortedArrayLowerBound16(record.first, last, id);
  }
}

template <typename Id>
uint32_t Find(uint32_t table, Id id) {
  const uint32_t found = LowerBound(table, id);
  const Vector& record = At<Vector>(table);
  const uint32_t end = record.first + EntryCount(record) * kIdEntrySize;
  if (!Sound(record) || found >= end || IdAt<Id>(found) != id) return record.last;
  return found;
}

template <typename Id>
std::pair<uint32_t, bool> InsertUnique(uint32_t table, uint32_t entry) {
  const EntryBytes value = ReadEntry(entry);
  const Id id = static_cast<Id>(IdAt<Id>(entry));
  const uint32_t found = LowerBound(table, id);
  const Vector& record = At<Vector>(table);
  if (!Sound(record)) return {record.last, false};
  const uint32_t end = record.first + EntryCount(record) * kIdEntrySize;
  if (found < end && IdAt<Id>(found) == id) return {found, false};
  const uint32_t index = (found - record.first) / kIdEntrySize;
  const uint32_t count_before = EntryCount(record);
  const uint32_t placed = InsertAt(table, index, 1, value);
  return {placed, EntryCount(At<Vector>(table)) != count_before};
}

// The entry with `id` taken out: key and value of each later entry one place to the front, in
// ascending order, and the end one entry earlier. 1 when an entry went.
template <typename Entry, typename Id>
uint32_t Erase(uint32_t table, Id id) {
  const uint32_t found = Find(table, id);
  Vector& record = At<Vector>(table);
  const uint32_t end = record.first + EntryCount(record) * kIdEntrySize;
  if (!Sound(record) || found >= end) return 0;
  for (uint32_t entry = found + kIdEntrySize; entry < end; entry += kIdEntrySize) {
    Entry& to = At<Entry>(entry - kIdEntrySize);
    const Entry& from = At<Entry>(entry);
    to.id = static_cast<Id>(from.id);
    to.object = static_cast<uint32_t>(from.object);
  }
  record.last = end - kIdEntrySize;
  return 1;
}

}  // namespace

uint32_t ByteIdTableLowerBound(uint32_t table, uint8_t id) {
  vdk::guest::Enter<"ByteIdTableLowerBound">();
  return LowerBound(table, id);
}

uint32_t ShortIdTableLowerBound(uint32_t table, uint16_t id) {
  vdk::guest::Enter<"ShortIdTableLowerBound">();
  return LowerBound(table, id);
}

uint32_t ByteIdTableFind(uint32_t table, uint8_t id) {
  vdk::guest::Enter<"ByteIdTableFind">();
  return Find(table, id);
}

uint32_t ShortIdTableFind(uint32_t table, uint16_t id) {
  vdk::guest::Enter<"ShortIdTableFind">();
  return Find(table, id);
}

std::pair<uint32_t, bool> ByteIdTableInsertUnique(uint32_t table, uint32_t entry) {
  vdk::guest::Enter<"ByteIdTableInsertUnique">();
  return InsertUnique<uint8_t>(table, entry);
}

std::pair<uint32_t, bool> ShortIdTableInsertUnique(uint32_t table, uint32_t entry) {
  vdk::guest::Enter<"ShortIdTableInsertUnique">();
  return InsertUnique<uint16_t>(table, entry);
}

uint32_t IdTableInsert(uint32_t table, uint32_t position, uint32_t entry) {
  vdk::guest::Enter<"IdTableInsert">();
  return IdTableInsertCopies(table, position, 1, entry);
}

uint32_t IdTableInsertCopies(uint32_t table, uint32_t position, uint32_t count, uint32_t entry) {
  vdk::guest::Enter<"IdTableInsertCopies">();
  uint32_t index = 0;
  if (!Sound(At<Vector>(table)) || !IndexOf(At<Vector>(table), position, &index))
    return At<Vector>(table).last;
  return InsertAt(table, index, count, ReadEntry(entry));
}

uint32_t ByteIdTableErase(uint32_t table, uint8_t id) {
  vdk::guest::Enter<"ByteIdTableErase">();
  return Erase<ByteIdEntry>(table, id);
}

uint32_t ShortIdTableErase(uint32_t table, uint16_t id) {
  vdk::guest::Enter<"ShortIdTableErase">();
  return Erase<ShortIdEntry>(table, id);
}

uint32_t ShortIdAddressMapSubscript(uint32_t map, uint16_t id) {
  vdk::guest::Enter<"ShortIdAddressMapSubscript">();
  using strings::IdAddressElement;
  const auto [node, inserted] = Answer(map, ContainerTreeEmplaceUnique(
      map, sizeof(IdAddressElement),
      [id](uint32_t element) { return id < At<IdAddressElement>(element).id; },
      [id](uint32_t element) { return At<IdAddressElement>(element).id < id; },
      [id](uint32_t element) {
        vdk::crt::Memset(element, 0, sizeof(IdAddressElement));
        At<IdAddressElement>(element).id = id;
        At<vdk::be_u16>(element + offsetof(IdAddressElement, address)) =
            foundation::kAddressFamilyInet;
      }));
  (void)inserted;
  return node;
}

std::pair<uint32_t, bool> NameMapInsert(uint32_t map, uint32_t name, uint32_t value) {
  vdk::guest::Enter<"NameMapInsert">();
  return Answer(map, ContainerTreeEmplaceUnique(
      map, sizeof(NameMapElement),
      [name](uint32_t element) { return strings::StringLess(name, element); },
      [name](uint32_t element) { return strings::StringLess(element, name); },
      [name, value](uint32_t element) {
        At<NameMapElement>(element).name = 0;
        strings::DuplicateString(element + offsetof(NameMapElement, name), At<vdk::be_u32>(name));
        At<NameMapElement>(element).value = value;
      }));
}

uint32_t NameMapFind(uint32_t map, uint32_t name) {
  vdk::guest::Enter<"NameMapFind">();
  return strings::TreeFind(
      map, [name](uint32_t element) { return strings::StringLess(element, name); },
      [name](uint32_t element) { return strings::StringLess(name, element); });
}

void NameMapDestroy(uint32_t map) {
  vdk::guest::Enter<"NameMapDestroy">();
  ContainerTreeDestroy(map, [](uint32_t element) {
    strings::StringDestroy(element + offsetof(NameMapElement, name));
  });
}

std::pair<uint32_t, bool> ByteArrayMapInsert(uint32_t map, uint32_t id, uint32_t array) {
  vdk::guest::Enter<"ByteArrayMapInsert">();
  const core_runtime::ByteArrayRecord& source = At<core_runtime::ByteArrayRecord>(array);
  const uint32_t length = core_runtime::ByteArrayLength(source);
  auto id_before = [id](uint32_t element) { return At<ByteArrayMapElement>(element).id < id; };
  auto before_id = [id](uint32_t element) { return id < At<ByteArrayMapElement>(element).id; };
  const uint32_t existing = strings::TreeFind(map, id_before, before_id);
  if (existing != strings::TreeEnd(map)) return {existing, false};
  // Bytes outside readable guest memory (a forged length) are not copied: nothing is inserted.
  if (length != 0 && !vdk::guest::HoldsBytes(source.first, length))
    return {strings::TreeEnd(map), false};
  uint32_t storage = 0;
  if (length != 0) {
    storage = containers::ContainerAllocate(0, length, 1);
    if (storage == 0) return {strings::TreeEnd(map), false};
    vdk::crt::Memcpy(storage, source.first, length);
  }
  const uint32_t table = source.table;
  const auto result = Answer(map, ContainerTreeEmplaceUnique(
      map, sizeof(ByteArrayMapElement), before_id, id_before,
      [id, table, storage, length](uint32_t element) {
        ByteArrayMapElement& made = At<ByteArrayMapElement>(element);
        made.id = id;
        made.array.table = table;
        made.array.count = 1;
        made.array.first = storage;
        made.array.last = storage + length;
        made.array.storage_end = storage + length;
      }));
  if (!result.second) strings::ContainerDeallocate(0, storage);
  return result;
}

void ByteArrayMapDestroy(uint32_t map) {
  vdk::guest::Enter<"ByteArrayMapDestroy">();
  ContainerTreeDestroy(map, [](uint32_t element) {
    strings::ContainerDeallocate(0, At<ByteArrayMapElement>(element).array.first);
  });
}

namespace {

// The buffer map's element with {node, inserted} as a unique insertion, the entry's buffer built
// in its node by `construct(buffer address)`; a node whose buffer could not be built is taken out
// again and the answer is {end, false}.
std::pair<uint32_t, bool> BufferMapEmplace(uint32_t map, uint32_t id,
                                           const std::function<bool(uint32_t)>& construct) {
  auto id_before = [id](uint32_t element) { return At<BufferMapElement>(element).id < id; };
  auto before_id = [id](uint32_t element) { return id < At<BufferMapElement>(element).id; };
  const uint32_t existing = strings::TreeFind(map, id_before, before_id);
  if (existing != strings::TreeEnd(map)) return {existing, false};
  bool built = false;
  const auto result = Answer(map, ContainerTreeEmplaceUnique(
      map, sizeof(BufferMapElement), before_id, id_before,
      [id, &construct, &built](uint32_t element) {
        At<BufferMapElement>(element).id = id;
        built = construct(element + offsetof(BufferMapElement, buffer));
      }));
  if (result.second && !built) {
    ContainerTreeErase(map, result.first);
    return {strings::TreeEnd(map), false};
  }
  return result;
}

}  // namespace

uint32_t BufferMapSubscript(uint32_t map, uint32_t id) {
  vdk::guest::Enter<"BufferMapSubscript">();
  // A fresh entry's buffer: capacity 1,024, one whole block of the pool.
  return BufferMapEmplace(map, id, [](uint32_t buffer) {
           const uint32_t capacity = shared_objects::kLargestPooledStorage;
           shared_objects::PooledBufferCreate(buffer, capacity);
           return At<shared_objects::PooledBufferRecord>(buffer).capacity == capacity;
         }).first;
}

std::pair<uint32_t, bool> BufferMapInsert(uint32_t map, uint32_t id, uint32_t buffer) {
  vdk::guest::Enter<"BufferMapInsert">();
  return BufferMapEmplace(map, id, [buffer](uint32_t element_buffer) {
    return shared_objects::PooledBufferCopy(element_buffer, buffer);
  });
}

void BufferMapDestroy(uint32_t map) {
  vdk::guest::Enter<"BufferMapDestroy">();
  ContainerTreeDestroy(map, [](uint32_t element) {
    shared_objects::PooledBufferDestroy(element + offsetof(BufferMapElement, buffer));
  });
}

}  // namespace tavo::online::collections
