// View set-up procedures: the shape and zoom of the render view of view slot 0, passed to the
// main loop's view routines.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "script/builtins/arguments/reader.h"

namespace tavo::script::builtins {
namespace {

using vdk::guest::Entry;

inline constexpr Entry<0x8223D270, uint32_t(uint32_t owner, uint32_t first)> kViewSetupProcedures;

enum ViewIndex : uint32_t {
  kSetViewPercentPair = 344,
  kSetViewParameterWords = 345,
  kSetViewExtentsTimesTen = 346,
  kSetViewExtentsPercent = 347,
  kSetViewExtents = 348,
  kSetViewZoom = 349,
};

inline constexpr uint32_t kViewSlot = 0;

// The mode goes along with a fixed row of value slots, and each case fills only its own: the first
// two for percentages, the next four for parameters, the last two for both extents modes. The rest
// are passed as 0.
enum ViewMode : uint32_t {
  kModePercentages = 1,
  kModeParameters = 2,
  kModeExtents = 3,
  kModeExtentsPercent = 4,
};

// Limits a percentage to 0..100: -5 gives 0 and 250 gives 100.
int32_t Percent(int32_t value) {
  if (value < 0) return 0;
  return value > 100 ? 100 : value;
}

uint32_t ViewSetupProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kViewSetupProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  // The selector is the first argument of each of these procedures, so it is read before the
  // switch.
  const uint32_t selector = arguments.RawWord();
  // Captures the reader by reference, so each call takes the next argument. The cases call it once
  // per statement to keep the script's order.
  auto integer = [&arguments] { return static_cast<int32_t>(arguments.RawWord()); };
  switch (index) {
    case kSetViewPercentPair: {
      const int32_t a = Percent(integer());
      const int32_t b = Percent(integer());
      engine::game::kSetViewParameter(kViewSlot, selector, kModePercentages, a, b, 0, 0, 0, 0, 0,
                                      0);
      break;
    }
    case kSetViewParameterWords: {
      const int32_t p = integer();
      const int32_t q = integer();
      const int32_t r = integer();
      const int32_t s = integer();
      engine::game::kSetViewParameter(kViewSlot, selector, kModeParameters, 0, 0, p, q, r, s, 0, 0);
      break;
    }
    case kSetViewExtentsTimesTen:
    case kSetViewExtentsPercent:
    case kSetViewExtents: {
      const int32_t w = integer();
      const int32_t h = integer();
      // With a width of 64, index 346 passes 640 in mode 3, index 347 passes 640 in mode 4, and
      // index 348 passes 64 in mode 3.
      const int32_t factor = index == kSetViewExtents ? 1 : 10;
      const uint32_t mode = index == kSetViewExtentsPercent ? kModeExtentsPercent : kModeExtents;
      // Wrapping products, as the console multiplies.
      const auto scaled = [factor](int32_t v) {
        // Multiplying as unsigned avoids signed overflow, which is undefined in C++: 300000000
        // times 10 wraps to -1294967296.
        return static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(factor));
      };
      engine::game::kSetViewParameter(kViewSlot, selector, mode, 0, 0, 0, 0, 0, 0, scaled(w),
                                      scaled(h));
      break;
    }
    case kSetViewZoom:
      engine::game::kSetViewCameraValue(kViewSlot, selector, arguments.Float());
      break;
    default:
      break;
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kViewSetupProcedures, ViewSetupProcedures);

}  // namespace
}  // namespace tavo::script::builtins
