// Lookups in the named-entry table.
#include "online/core_runtime/lists/named_entry_table.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

uint32_t First(uint32_t table) {
  return At<vdk::be_u32>(table);
}

// With first 0x1000 and last 0x1048, the 72 bytes between them hold three 24-byte entries.
uint32_t Count(uint32_t table) {
  const uint32_t last = At<vdk::be_u32>(table + 4);
  return strings::VectorElementCount(First(table), last, kNamedEntrySize);
}

}  // namespace

uint32_t NamedEntryCount(uint32_t table) {
  vdk::guest::Enter<"NamedEntryCount">();
  return Count(table);
}

uint32_t NamedEntryNameAt(uint32_t table, uint32_t index) {
  vdk::guest::Enter<"NamedEntryNameAt">();
  if (index >= Count(table)) return 0;
  return At<vdk::be_u32>(First(table) + index * kNamedEntrySize);
}

uint32_t FindNamedEntry(uint32_t table, uint32_t name) {
  vdk::guest::Enter<"FindNamedEntry">();
  if (name == 0) return 0;
  // Both the count and the entry address are worked out from the table afresh on each pass, so
  // nothing read in one step is relied on in the next.
  for (uint32_t index = 0; index < Count(table); ++index) {
    const uint32_t entry = First(table) + index * kNamedEntrySize;
    const uint32_t entry_name = At<vdk::be_u32>(entry);
    // The null test has to come first, or the comparison would be handed guest address 0 as a
    // string.
    if (entry_name != 0 && vdk::crt::Stricmp(entry_name, name) == 0) return entry;
  }
  return 0;
}

uint32_t HasNamedEntry(uint32_t table, uint32_t name) {
  vdk::guest::Enter<"HasNamedEntry">();
  return FindNamedEntry(table, name) != 0 ? 1 : 0;
}

uint32_t FindNamedEntryValue(uint32_t table, uint32_t name) {
  vdk::guest::Enter<"FindNamedEntryValue">();
  const uint32_t entry = FindNamedEntry(table, name);
  // A miss is kept apart because adding 4 to 0 would give 4, which a caller would take for a found
  // value.
  return entry == 0 ? 0 : entry + 4;
}

}  // namespace tavo::online::core_runtime
