// The keyed value gathering of the resource builders and the lookup of an entry by its 16-bit id.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/guest_memory.h>

#include "resource/mesh/skinned_mesh/skinned_mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::guest::At;

// An element's value set, reached through the element's word +12 and the word it points at.
struct KeyedValueSet {
  vdk::Pad<4> unused_0;
  vdk::be_u32 count;
  vdk::be_u32 records;  // count records of 16 bytes
};
VDK_RECORD_SIZE(KeyedValueSet, 12);

struct KeyedValueRecord {
  vdk::be_s16 id;
  vdk::Pad<2> unused_2;
  vdk::be_u32 value[3];
};
VDK_RECORD_SIZE(KeyedValueRecord, 16);

inline constexpr uint32_t kElementValueSetLink = 12;
inline constexpr uint32_t kKeyEntryBytes = 8;
inline constexpr uint32_t kValueBytes = 12;

// The table of entries found by their id: the entries, then their count at +8.
struct IdTable {
  vdk::be_u32 entries;  // 8 bytes each, the id at +4
  vdk::Pad<4> unused_4;
  vdk::be_u16 count;
};
VDK_RECORD_SIZE(IdTable, 10);
inline constexpr uint32_t kIdEntryBytes = 8;
inline constexpr uint32_t kIdEntryIdOffset = 4;

}  // namespace

void GatherKeyedValues(uint32_t out, uint32_t keys, uint32_t key_count, uint32_t unused_a,
                       uint32_t unused_b, uint32_t elements, uint32_t element_count) {
  vdk::guest::Enter<"GatherKeyedValues">();
  (void)unused_a;
  (void)unused_b;
  uint32_t block = out;
  for (uint32_t i = 0; i < element_count; ++i) {
    const uint32_t element = At<vdk::be_u32>(elements + 4 * i);
    if (element != 0) {
      const uint32_t link = At<vdk::be_u32>(element + kElementValueSetLink);
      const KeyedValueSet& set = At<KeyedValueSet>(At<vdk::be_u32>(link));
      const uint32_t count = set.count, records = set.records;
      // A value set from level data whose records do not all lie in guest memory is passed over
      // (a forged count would otherwise walk the address space).
      const bool readable = vdk::memory::IsGuestRangeCommitted(
          vdk::guest::Base(), records, uint64_t{sizeof(KeyedValueRecord)} * count);
      for (uint32_t r = 0; readable && r < count; ++r) {
        const uint32_t record = records + sizeof(KeyedValueRecord) * r;
        const uint32_t id = static_cast<uint32_t>(int32_t{At<KeyedValueRecord>(record).id});
        for (uint32_t j = 0; j < At<vdk::be_u32>(key_count); ++j) {
          if (At<vdk::be_u32>(keys + kKeyEntryBytes * j) == id) {
            vdk::crt::Memcpy(block + kValueBytes * j, record + 4, kValueBytes);
          }
        }
      }
    }
    block += kValueBytes * At<vdk::be_u32>(key_count);
  }
}

uint32_t FindEntryById16(uint32_t id, uint32_t table) {
  vdk::guest::Enter<"FindEntryById16">();
  const IdTable& t = At<IdTable>(table);
  const uint32_t entries = t.entries;
  const uint32_t count = t.count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = entries + kIdEntryBytes * i;
    if (At<vdk::be_u16>(entry + kIdEntryIdOffset) == id) return entry;
  }
  return 0;
}

}  // namespace tavo::resource::mesh
