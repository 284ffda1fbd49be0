// The handle word and the auxiliary record.
#include "online/connections/framework_objects/auxiliary_record_setup.h"

#include <vdk/guest/guest.h>

namespace tavo::online::connections {

uint32_t ConstructValueHandle(uint32_t handle, uint32_t value) {
  vdk::guest::Enter<"ConstructValueHandle">();
  // Stored big-endian: value 0x12 lies as 00 00 00 12.
  vdk::guest::At<vdk::be_u32>(handle) = value;
  return handle;
}

uint32_t InitAuxiliaryRecord(uint32_t record) {
  vdk::guest::Enter<"InitAuxiliaryRecord">();
  // Clears bytes 0 to 15 of the 24; bytes 16 to 23 keep their old contents, so the owner must set
  // them before reading.
  for (uint32_t i = 0; i < 4; ++i)
    vdk::guest::At<vdk::be_u32>(record + 4 * i) = 0;
  return record;
}

}  // namespace tavo::online::connections
