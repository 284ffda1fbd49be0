// The animation word of an object, and the two words of its animation word record.
#include <vdk/guest/guest.h>

#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {
namespace {

uint32_t Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

}  // namespace

uint16_t GetObjectAnimationWord(uint32_t object) {
  vdk::guest::Enter<"GetObjectAnimationWord">();
  const uint32_t record = Word(Word(Word(Word(object + 4)) + 4) + 84);
  return vdk::guest::At<vdk::be_u16>(record + 80);
}

uint32_t LoadAnimationWord0(uint32_t record) {
  vdk::guest::Enter(kLoadAnimationWord0);
  return Word(record);
}
VDK_GUEST_FUNCTION(kLoadAnimationWord0, LoadAnimationWord0);

uint32_t LoadAnimationWord4(uint32_t record) {
  vdk::guest::Enter(kLoadAnimationWord4);
  return Word(record + 4);
}
VDK_GUEST_FUNCTION(kLoadAnimationWord4, LoadAnimationWord4);

}  // namespace tavo::motion::animation
