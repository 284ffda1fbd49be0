// One-word readers the image's tables reach at several entries: the words +0, +4 and +0x24 of
// whatever record they are given.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"

namespace tavo::engine::objects {

uint32_t ReadRecordWord00(vdk::GuestPtr<vdk::be_u32> record) {
  vdk::guest::Enter(kRecordWord00Readers);
  return record[0];
}
VDK_GUEST_FUNCTION(kRecordWord00Readers, ReadRecordWord00);

uint32_t ReadRecordWord04(vdk::GuestPtr<vdk::be_u32> record) {
  vdk::guest::Enter(kRecordWord04Readers);
  return record[1];
}
VDK_GUEST_FUNCTION(kRecordWord04Readers, ReadRecordWord04);

uint32_t ReadRecordWord24(vdk::GuestPtr<vdk::be_u32> record) {
  vdk::guest::Enter(kRecordWord24Readers);
  return record[9];
}
VDK_GUEST_FUNCTION(kRecordWord24Readers, ReadRecordWord24);

}  // namespace tavo::engine::objects
