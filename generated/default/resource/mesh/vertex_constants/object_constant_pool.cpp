// The keyed pool of per-object constant blocks: 8 KB records found by their object's key, or a
// free one to claim. The blocks' constants are filled by the instance constants' steps.
#include <algorithm>

#include <vdk/guest/guest.h>

#include "resource/mesh/vertex_constants/vertex_constants_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_records.h"

namespace tavo::resource::mesh {

uint32_t FindKeyedBlock(uint32_t /*record_size*/, uint32_t table, uint32_t record_count,
                        uint32_t key) {
  vdk::guest::Enter<"FindKeyedBlock">();
  ObjectConstantPoolWords& words = *kObjectConstantPoolWords;
  words.new_record = 1;
  // A walk never wraps past the end of guest memory.
  const uint64_t room = (uint64_t{1} << 32) - table;
  const uint64_t count = std::min<uint64_t>(record_count, room / kObjectConstantRecordSize);
  const uint32_t mark = words.in_use_mark;
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t address = table + static_cast<uint32_t>(i) * kObjectConstantRecordSize;
    const ObjectConstantRecord& record = vdk::guest::At<ObjectConstantRecord>(address);
    if (record.mark != mark) return address;
    if (record.key == key) {
      words.new_record = 0;
      return address;
    }
  }
  return 0;
}

}  // namespace tavo::resource::mesh
