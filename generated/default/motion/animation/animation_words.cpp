// The animation word of an object.
#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {
namespace {

// The word at the address, or 0 when no record is there (a 0 link, or memory that is not there).
uint32_t Link(uint32_t record, uint32_t offset) {
  const uint32_t address = record + offset;
  if (record == 0 || !vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, 4)) return 0;
  return vdk::guest::At<vdk::be_u32>(address);
}

}  // namespace

uint16_t GetObjectAnimationWord(uint32_t object) {
  vdk::guest::Enter<"GetObjectAnimationWord">();
  // An object whose chain of records breaks off has no animation word.
  const uint32_t record = Link(Link(Link(Link(object, 4), 0), 4), 84);
  if (record == 0 || !vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), record + 80, 2))
    return 0;
  return vdk::guest::At<vdk::be_u16>(record + 80);
}

}  // namespace tavo::motion::animation
