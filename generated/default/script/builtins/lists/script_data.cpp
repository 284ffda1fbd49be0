// Script data built-ins: the flags of an entry of a keyed list and the restoring of a list's
// defaults, the per-run float pairs, a position record's float, the range and fill of the object
// layer; and the four comparators the list sort hands to the C runtime's sort.
#include <bit>

#include "engine/objects/objects_services_api.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::builtins {

using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
inline constexpr Entry<0x8223F108, BuiltinProcedure> kModifyFlagListEntry;
inline constexpr Entry<0x8223ED38, BuiltinProcedure> kRestoreListDefaultsBuiltin;
inline constexpr Entry<0x8223F038, BuiltinProcedure> kSetScriptFloatPair;
inline constexpr Entry<0x8223F0A0, BuiltinProcedure> kSetScriptParametersBuiltin;
inline constexpr Entry<0x8223EFE0, BuiltinProcedure> kSetPositionFloatBuiltin;
inline constexpr Entry<0x8223DF20, BuiltinProcedure> kSetRangeAndFillBuiltin;

struct FlagListEntry {
  vdk::be_u32 next;
  vdk::Pad<8> unused_04;
  vdk::be_u32 key;
  vdk::be_u32 flags;
  vdk::be_u32 initial_flags;
  vdk::be_u32 sub_list;
};
VDK_RECORD_SIZE(FlagListEntry, 28);
VDK_RECORD_OFFSET(FlagListEntry, key, 12);

// The longest flag list a walk follows: a list linked into a loop ends there.
inline constexpr uint32_t kMaxFlagListEntries = 4096;

template <typename Visit>
void ForEachFlagEntry(uint32_t head_cell, Visit&& visit) {
  if (head_cell == 0) return;
  uint32_t entry = At<vdk::be_u32>(head_cell);
  for (uint32_t n = 0; entry != 0 && n < kMaxFlagListEntries; ++n) {
    FlagListEntry& e = At<FlagListEntry>(entry);
    visit(entry, e);
    entry = e.next;
  }
}
// Two float arguments, each handed to its setter right after its evaluation.
template <typename SetA, typename SetB>
uint32_t PassFloatPair(uint32_t owner, uint32_t first, SetA set_a, SetB set_b) {
  ArgumentReader args(owner, first);
  set_a(args.RawFloat());
  set_b(args.RawFloat());
  return args.next();
}
}  // namespace

uint32_t ModifyFlagListEntry(uint32_t owner, uint32_t first) {
  Enter(kModifyFlagListEntry);
  ArgumentReader args(owner, first);
  const uint32_t list = args.RawWord();
  const uint32_t key = args.RawWord();
  const uint32_t bits = args.RawWord();
  const uint8_t op = args.RawByte();
  uint32_t found = 0;
  ForEachFlagEntry(list, [&](uint32_t address, FlagListEntry& e) {
    if (found == 0 && e.key == key) found = address;
    if (op == 3) e.flags = 0;
    if (op == 2) e.flags = e.flags & ~bits;
  });
  if (found != 0 && op <= 5) {
    FlagListEntry& e = At<FlagListEntry>(found);
    const uint32_t f = e.flags;
    switch (op) {
      case 0:
      case 2:
        e.flags = f | bits;
        break;
      case 1:
      case 3:
        e.flags = bits;
        break;
      case 4:
        e.flags = f & ~bits;
        break;
      default:
        e.flags = 0;
        break;
    }
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kModifyFlagListEntry, ModifyFlagListEntry);

uint32_t RestoreListDefaultsBuiltin(uint32_t owner, uint32_t first) {
  Enter(kRestoreListDefaultsBuiltin);
  ArgumentReader args(owner, first);
  // Only a graph made here is walked and written.
  typed_values::kRestoreGraphValues(typed_values::ScriptGraph(args.RawWord()));
  return args.next();
}
VDK_GUEST_FUNCTION(kRestoreListDefaultsBuiltin, RestoreListDefaultsBuiltin);

uint32_t SetScriptFloatPair(uint32_t owner, uint32_t first) {
  Enter(kSetScriptFloatPair);
  return PassFloatPair(owner, first, typed_values::kSetScriptFloatA,
                       typed_values::kSetScriptFloatB);
}
VDK_GUEST_FUNCTION(kSetScriptFloatPair, SetScriptFloatPair);

uint32_t SetScriptParametersBuiltin(uint32_t owner, uint32_t first) {
  Enter(kSetScriptParametersBuiltin);
  return PassFloatPair(owner, first, interpreter::kSetScriptParameterA,
                       interpreter::kSetScriptParameterB);
}
VDK_GUEST_FUNCTION(kSetScriptParametersBuiltin, SetScriptParametersBuiltin);

uint32_t SetPositionFloatBuiltin(uint32_t owner, uint32_t first) {
  Enter(kSetPositionFloatBuiltin);
  ArgumentReader args(owner, first);
  const uint32_t record = args.RawWord();
  const float f = args.RawFloat();
  interpreter::kSetPositionFloat(record, f);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetPositionFloatBuiltin, SetPositionFloatBuiltin);

uint32_t SetRangeAndFillBuiltin(uint32_t owner, uint32_t first) {
  Enter(kSetRangeAndFillBuiltin);
  ArgumentReader args(owner, first);
  const float a = args.RawFloat();
  const float b = args.RawFloat();
  const float c = args.RawFloat();
  engine::objects::kSetTextSpacing(a, b, c);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetRangeAndFillBuiltin, SetRangeAndFillBuiltin);

// ---- Sort comparators

namespace {
// -1 when the first item comes first in the order, 0 when the two are equal, 1 otherwise (a
// NaN is neither first nor equal).
template <typename Item, typename Before>
int32_t CompareItems(uint32_t a, uint32_t b, Before before) {
  const Item x = At<vdk::be<Item>>(a);
  const Item y = At<vdk::be<Item>>(b);
  if (before(x, y)) return -1;
  return x == y ? 0 : 1;
}
}  // namespace

int32_t CompareIntsDescending(uint32_t a, uint32_t b) {
  Enter(kCompareIntsDescending);
  return CompareItems<int32_t>(a, b, [](int32_t x, int32_t y) { return x > y; });
}
VDK_GUEST_FUNCTION(kCompareIntsDescending, CompareIntsDescending);

int32_t CompareIntsAscending(uint32_t a, uint32_t b) {
  Enter(kCompareIntsAscending);
  return CompareItems<int32_t>(a, b, [](int32_t x, int32_t y) { return x < y; });
}
VDK_GUEST_FUNCTION(kCompareIntsAscending, CompareIntsAscending);

int32_t CompareFloatsAscending(uint32_t a, uint32_t b) {
  Enter(kCompareFloatsAscending);
  return CompareItems<float>(a, b, [](float x, float y) { return x < y; });
}
VDK_GUEST_FUNCTION(kCompareFloatsAscending, CompareFloatsAscending);

int32_t CompareFloatsDescending(uint32_t a, uint32_t b) {
  Enter(kCompareFloatsDescending);
  return CompareItems<float>(a, b, [](float x, float y) { return x > y; });
}
VDK_GUEST_FUNCTION(kCompareFloatsDescending, CompareFloatsDescending);

}  // namespace tavo::script::builtins
