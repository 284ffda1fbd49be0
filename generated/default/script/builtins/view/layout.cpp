// View layout procedures: the number, split and arrangement of the views, the object a view
// follows, two views exchanged, a view's screen rectangle, the order the views are drawn in, and
// a one-view mode that remembers the layout it replaced.
#include <bit>

#include <vdk/ppc/fpu.h>

#include "effects/behaviours/behaviours_records.h"
#include "engine/game/game_api.h"
#include "engine/game/loop/frame_step_records.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/view/screen_records.h"
#include "script/interpreter/interpreter_api.h"

namespace tavo::script::builtins {

using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::StackLocal;

namespace {
inline constexpr Entry<0x82242978, BuiltinProcedure> kViewProcedures;
inline constexpr Entry<0x82241C18, BuiltinProcedure> kSingleViewProcedure;

inline constexpr uint8_t kViewCount = 4;

// A point of a vector value: x and y truncated to integers (through 64 bits, low word kept).
void ReadPoint(ArgumentReader& args, uint32_t pair) {
  // Any() evaluates the argument that value() then shows, so it has to come first.
  args.Any();
  const auto words = args.value().word;
  for (int i = 0; i < 2; ++i) {
    // The words hold the bits of floats, so they are reinterpreted, not converted. A coordinate of
    // -1.5 becomes -1 and is stored as 0xFFFFFFFF.
    const float f = std::bit_cast<float>(uint32_t{words[i]});
    At<vdk::be_u32>(pair + 4 * i) = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(f));
  }
}

// One number out of range voids the whole order, yet the loop still reads all four so that the
// reader ends past them. The order 2, 0, 1, 3 is stored and enabled; 2, 0, 4, 1 stores 0, 1, 2, 3
// and clears the flag. Repeated views pass the test, which looks at the range alone.
void SetViewOrder(ArgumentReader& args) {
  uint8_t order[kViewCount];
  bool valid = true;
  for (uint8_t& view : order) {
    view = args.RawByte();
    if (view >= kViewCount) valid = false;
  }
  for (uint8_t i = 0; i < kViewCount; ++i)
    kViewOrderTable[i] = valid ? order[i] : i;
  *kViewOrderEnabled = valid ? 1 : 0;
}
}  // namespace

uint32_t ViewProcedures(uint32_t owner, uint32_t first) {
  Enter(kViewProcedures);
  ArgumentReader args(owner, first);
  switch (args.own_index()) {
    case 681:
      engine::game::kSetViewStretch(args.RawByte());
      break;
    case 682: {
      const uint8_t count = args.RawByte();
      const uint8_t split = args.RawByte();
      engine::game::kSetPlayerViewCount(count, split);
      // Runs after the count and split are set, so the objects are assigned under the new layout.
      engine::game::kAssignPlayerObjects();
      break;
    }
    case 683: {
      const uint8_t view = args.RawByte();
      engine::game::kSetPlayerObject(view, interpreter::ResolveObjectHandle(args.Object()));
      break;
    }
    case 684: {
      // Read into locals because C++ leaves the evaluation order of call arguments open, and the
      // reader must take a before b.
      const uint8_t a = args.RawByte();
      const uint8_t b = args.RawByte();
      engine::game::kSwapPlayerViews(a, b);
      break;
    }
    case 692: {
      const uint8_t view = args.RawByte();
      // The setter takes guest addresses, so both points live on the guest stack until the call is
      // done.
      const StackLocal<vdk::be_u32[2]> first_pair;
      const StackLocal<vdk::be_u32[2]> second_pair;
      ReadPoint(args, first_pair.address());
      ReadPoint(args, second_pair.address());
      // Script numbers 1 to 4 become 0 to 3, 0 becomes 4, and anything larger falls back to 0: 3
      // gives 2, 9 gives 0.
      const uint32_t index = view == 0 ? 4u : (view <= 4 ? view - 1u : 0u);
      engine::game::kSetViewSizeAndPosition(index, first_pair.address(), second_pair.address());
      break;
    }
    case 693:
      SetViewOrder(args);
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kViewProcedures, ViewProcedures);

uint32_t SingleViewProcedure(uint32_t owner, uint32_t first) {
  Enter(kSingleViewProcedure);
  ArgumentReader args(owner, first);
  // Another index leaves before its argument is evaluated.
  if (args.own_index() != 656) return args.next();
  if (args.RawWord() != 0) {
    *effects::behaviours::kSingleViewMode = 1;
    *kSavedViewCount = engine::game::kGetPlayerViewCount();
    *kSavedViewSplit = engine::game::kGetViewColumns();
    // The count and split must be saved before this call, or the saved layout would be the single
    // view itself.
    engine::game::kSetPlayerViewCount(1, 1);
  } else {
    *effects::behaviours::kSingleViewMode = 0;
    engine::game::kSetPlayerViewCount(*kSavedViewCount, *kSavedViewSplit);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSingleViewProcedure, SingleViewProcedure);

}  // namespace tavo::script::builtins
