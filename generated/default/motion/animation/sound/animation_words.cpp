// The animation word of an object, and the two words of its animation word record.
#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {
namespace {

// The field at the address, 0 where no guest memory is.
template <typename Field>
uint32_t Read(uint32_t address) {
  if (!vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, sizeof(Field))) return 0;
  return vdk::guest::At<Field>(address);
}

}  // namespace

// An object without an animation record (a link of 0 on the way, or one leading out of guest
// memory) answers 0.
uint16_t GetObjectAnimationWord(uint32_t object) {
  vdk::guest::Enter<"GetObjectAnimationWord">();
  uint32_t record = object;
  for (const uint32_t link : {4u, 0u, 4u, 84u}) {
    record = Read<vdk::be_u32>(record + link);
    if (record == 0) return 0;
  }
  return static_cast<uint16_t>(Read<vdk::be_u16>(record + 80));
}

uint32_t LoadAnimationWord0(uint32_t record) {
  vdk::guest::Enter(kGetSoundRecordWord0);
  return vdk::guest::At<vdk::be_u32>(record);
}
VDK_GUEST_FUNCTION(kGetSoundRecordWord0, LoadAnimationWord0);

uint32_t LoadAnimationWord4(uint32_t record) {
  vdk::guest::Enter(kLoadAnimationWord4);
  return vdk::guest::At<vdk::be_u32>(record + 4);
}
VDK_GUEST_FUNCTION(kLoadAnimationWord4, LoadAnimationWord4);

}  // namespace tavo::motion::animation
