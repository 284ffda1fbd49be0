// The object counter procedures: a game object's byte counter, its maximum, the maximum's ceiling
// and the reset values, changed through the byte setters of the object layer. Two handlers
// dispatch on their own index (0 to 5 and 6 to 10); the operations that take an amount go through
// one small routine each, which coerces the amount and passes its low byte. An object argument of
// 0 (an empty object variable) names no counter: its arguments are consumed and nothing changes.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/objects/objects_component_api.h"
#include "script/builtins/arguments/reader.h"

namespace tavo::script::builtins {
namespace {

using engine::helpers::ObjectPtr;
using vdk::guest::Entry;

using AmountFn = uint32_t(uint32_t owner, uint32_t amount_node, uint32_t object);
inline constexpr Entry<0x8223BA90, AmountFn> kSetCounterByAmount;
inline constexpr Entry<0x8223BB00, AmountFn> kAddToCounterByAmount;
inline constexpr Entry<0x8223BB70, AmountFn> kSubtractFromCounterByAmount;
inline constexpr Entry<0x8223BBE0, AmountFn> kSetCounterMaximumByAmount;
inline constexpr Entry<0x8223BC50, AmountFn> kAddToCounterMaximumByAmount;
inline constexpr Entry<0x8223BCC0, AmountFn> kSubtractFromCounterMaximumByAmount;
inline constexpr Entry<0x8223BDF8, uint32_t(uint32_t owner, uint32_t first)>
    kObjectCounterProcedures;
inline constexpr Entry<0x8223BEE0, uint32_t(uint32_t owner, uint32_t first)>
    kObjectCounterMaximumProcedures;

enum CounterIndex : uint32_t {
  kSetCounter = 0,
  kSetResetValue = 1,
  kResetCounter = 2,
  kFillCounter = 3,
  kAddToCounter = 4,
  kSubtractFromCounter = 5,
  kSetMaximum = 6,
  kResetMaximum = 7,
  kRaiseMaximum = 8,
  kAddToMaximum = 9,
  kSubtractFromMaximum = 10,
};

// Evaluates the amount, takes the low byte of its integer form and calls the setter with it.
template <const auto& kEntry, typename Setter>
uint32_t ApplyCounterAmount(uint32_t owner, uint32_t amount_node, uint32_t object, Setter set) {
  vdk::guest::Enter(kEntry);
  ArgumentReader arguments(owner, amount_node);
  const uint8_t amount = arguments.Byte();
  if (object != 0) set(ObjectPtr(object), amount);
  return arguments.next();
}

uint32_t SetCounterByAmount(uint32_t owner, uint32_t node, uint32_t object) {
  return ApplyCounterAmount<kSetCounterByAmount>(owner, node, object, [](ObjectPtr o, uint8_t a) {
    engine::helpers::kSetObjectCounterValue(o, a);
  });
}
VDK_GUEST_FUNCTION(kSetCounterByAmount, SetCounterByAmount);

uint32_t AddToCounterByAmount(uint32_t owner, uint32_t node, uint32_t object) {
  return ApplyCounterAmount<kAddToCounterByAmount>(owner, node, object, [](ObjectPtr o, uint8_t a) {
    engine::helpers::kAddToLimitedCounter(o, a);
  });
}
VDK_GUEST_FUNCTION(kAddToCounterByAmount, AddToCounterByAmount);

uint32_t SubtractFromCounterByAmount(uint32_t owner, uint32_t node, uint32_t object) {
  return ApplyCounterAmount<kSubtractFromCounterByAmount>(
      owner, node, object,
      [](ObjectPtr o, uint8_t a) { engine::helpers::kSubtractFromCounter(o, a); });
}
VDK_GUEST_FUNCTION(kSubtractFromCounterByAmount, SubtractFromCounterByAmount);

uint32_t SetCounterMaximumByAmount(uint32_t owner, uint32_t node, uint32_t object) {
  return ApplyCounterAmount<kSetCounterMaximumByAmount>(
      owner, node, object,
      [](ObjectPtr o, uint8_t a) { engine::helpers::kSetObjectCounterMaximum(o, a); });
}
VDK_GUEST_FUNCTION(kSetCounterMaximumByAmount, SetCounterMaximumByAmount);

uint32_t AddToCounterMaximumByAmount(uint32_t owner, uint32_t node, uint32_t object) {
  return ApplyCounterAmount<kAddToCounterMaximumByAmount>(
      owner, node, object,
      [](ObjectPtr o, uint8_t a) { engine::helpers::kAddToCounterMaximum(o, a); });
}
VDK_GUEST_FUNCTION(kAddToCounterMaximumByAmount, AddToCounterMaximumByAmount);

uint32_t SubtractFromCounterMaximumByAmount(uint32_t owner, uint32_t node, uint32_t object) {
  return ApplyCounterAmount<kSubtractFromCounterMaximumByAmount>(
      owner, node, object,
      [](ObjectPtr o, uint8_t a) { engine::helpers::kLowerCounterMaximum(o, a); });
}
VDK_GUEST_FUNCTION(kSubtractFromCounterMaximumByAmount, SubtractFromCounterMaximumByAmount);

// Indexes 0 to 5.
uint32_t ObjectCounterProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kObjectCounterProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  const uint32_t object = arguments.Object();
  const ObjectPtr g(object);
  switch (index) {
    case kSetCounter:
      return SetCounterByAmount(owner, arguments.next(), object);
    case kSetResetValue: {
      // The amount's low byte as it is: a float passes the low byte of its bit pattern.
      const uint8_t value = arguments.RawByte();
      if (g) engine::helpers::kSetCounterSnapshot(g, value);
      return arguments.next();
    }
    case kResetCounter:
      if (g) engine::objects::kResetCounterValue(g);
      return arguments.next();
    case kFillCounter:
      if (g) engine::helpers::kFillCounter(g);
      return arguments.next();
    case kAddToCounter:
      return AddToCounterByAmount(owner, arguments.next(), object);
    case kSubtractFromCounter:
      return SubtractFromCounterByAmount(owner, arguments.next(), object);
    default:
      return arguments.next();
  }
}
VDK_GUEST_FUNCTION(kObjectCounterProcedures, ObjectCounterProcedures);

// Indexes 6 to 10.
uint32_t ObjectCounterMaximumProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kObjectCounterMaximumProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  const uint32_t object = arguments.Object();
  const ObjectPtr g(object);
  switch (index) {
    case kSetMaximum:
      return SetCounterMaximumByAmount(owner, arguments.next(), object);
    case kResetMaximum:
      if (g) engine::objects::kRestoreCounterMaximum(g);
      return arguments.next();
    case kRaiseMaximum:
      if (g) engine::helpers::kRaiseMaximumToCap(g);
      return arguments.next();
    case kAddToMaximum:
      return AddToCounterMaximumByAmount(owner, arguments.next(), object);
    case kSubtractFromMaximum:
      return SubtractFromCounterMaximumByAmount(owner, arguments.next(), object);
    default:
      return arguments.next();
  }
}
VDK_GUEST_FUNCTION(kObjectCounterMaximumProcedures, ObjectCounterMaximumProcedures);

}  // namespace
}  // namespace tavo::script::builtins
