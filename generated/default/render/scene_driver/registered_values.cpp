// The scene driver's registered values: the membership test scripts ask for and the per-view reset.
#include <algorithm>

#include <vdk/guest/guest.h>

#include "render/scene_driver/scene_driver_api.h"
#include "render/scene_driver/scene_driver_records.h"

namespace tavo::render::scene_driver {

// A count beyond the array is held to the array.
uint32_t IsValueRegistered(uint32_t value) {
  vdk::guest::Enter<"IsValueRegistered">();
  const int32_t count = std::min<int32_t>(*kRegisteredValueCount, kRegisteredValueCapacity);
  for (int32_t k = 0; k < count; ++k) {
    if (kRegisteredValues[k] == value) return 1;
  }
  return 0;
}

// Each view starts with no registered values.
void ResetScenePerView() {
  vdk::guest::Enter(kResetScenePerView);
  *kRegisteredValueCount = 0;
}
VDK_GUEST_FUNCTION(kResetScenePerView, ResetScenePerView);

}  // namespace tavo::render::scene_driver
