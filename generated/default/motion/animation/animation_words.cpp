// The animation word of an object.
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

}  // namespace tavo::motion::animation
