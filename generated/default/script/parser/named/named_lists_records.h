// The parser's named record lists: text macros (named replacement texts that argument lists
// refer to between two at signs) and named triples (a name with three values kept for the game).
// Each list is one process-wide SlotList of fixed-size items found by name, ignoring the case of
// A to Z.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

inline constexpr uint32_t kTextMacroNameSize = 128;
inline constexpr uint32_t kTextMacroTextSize = 128;
inline constexpr uint32_t kNamedTripleNameSize = 260;

// The texts follow the block byte directly; the item is padded to a whole word.
struct TextMacro {
  ListItem item;                  // the block is the record block when it was created
  char name[kTextMacroNameSize];  // the key
  char text[kTextMacroTextSize];  // the replacement
  vdk::Pad<3> unused_261;
};
VDK_RECORD_SIZE(TextMacro, 264);
VDK_RECORD_OFFSET(TextMacro, name, 5);
VDK_RECORD_OFFSET(TextMacro, text, 133);

struct NamedTriple {
  ListItem item;  // the block is always 0
  char name[kNamedTripleNameSize];
  vdk::Pad<3> unused_265;
  vdk::be_u32 value0;
  vdk::be_u32 value1;
  vdk::be_u32 value2;
};
VDK_RECORD_SIZE(NamedTriple, 280);
VDK_RECORD_OFFSET(NamedTriple, name, 5);
VDK_RECORD_OFFSET(NamedTriple, value0, 268);
VDK_RECORD_OFFSET(NamedTriple, value2, 276);

// ---- Where they live ----------------------------------------------------------------------------
// Placed by this port in the image's free uninitialised data (the parser's lists have no known
// address), in the range kept for them (parser_records.h).
inline constexpr vdk::GuestPtr<SlotList> kTextMacroList{0x82CB8000};
inline constexpr vdk::GuestPtr<SlotList> kNamedTripleList{0x82CB8010};
static_assert(kTextMacroList.address() + sizeof(SlotList) <= kNamedTripleList.address());
static_assert(PlacedWithin(kNamedTripleList.address(), sizeof(SlotList), kNamedListsRangeFirst,
                           kNamedListsRangeEnd));

}  // namespace tavo::script::parser
