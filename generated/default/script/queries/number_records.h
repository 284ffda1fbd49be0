// The records and globals of the number, integer and fixed-answer functions.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::script::queries {

// A fixed text of the image, answered under function index 241.
inline constexpr uint32_t kFixedText = 0x82B3CB15;
// The scratch text buffer whose address the scratch-text function answers (never written there).
inline constexpr uint32_t kScratchTextBuffer = 0x82B3CAB8;

// An item of the id lists a script looks values up in; a holder's first word is the first item.
struct IdListItem {
  vdk::be_u32 next;  // 0 ends the list
  vdk::Pad<8> unused_4;
  vdk::be_u32 id;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(IdListItem, 20);
VDK_RECORD_OFFSET(IdListItem, id, 12);
VDK_RECORD_OFFSET(IdListItem, value, 16);

}  // namespace tavo::script::queries
