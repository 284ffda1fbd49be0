// The registry of node groups, as other subsystems test a group address they were given.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/animation/animation_api.h"
#include "motion/animation/animation_records.h"

namespace tavo::motion::animation {

bool IsRegisteredNodeGroup(uint32_t group) {
  if (group == 0) return false;
  const uint32_t count = *kNodeGroupCount;
  const uint32_t array = *kNodeGroupArray;
  if (array == 0) return false;
  for (uint32_t i = 0; i < count && i < kMaxNodeGroupWalk; ++i) {
    if (vdk::guest::At<vdk::be_u32>(array + 4 * i) == group) return true;
  }
  return false;
}

}  // namespace tavo::motion::animation
