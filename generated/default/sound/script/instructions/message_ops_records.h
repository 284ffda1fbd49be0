// Message and string instructions. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::sound::script {

// The data of the messages 1001 and 1007 a script sends (it lives on the sender's stack).
struct ScriptMessageRecord {
  vdk::be_u32 name;           // a text in the script's string pool
  vdk::be_u32 argument_area;  // stack base + argument base, or 0
  vdk::be_u8 flag;            // always 0
  vdk::Pad<3> padding;
};
VDK_RECORD_SIZE(ScriptMessageRecord, 12);
VDK_RECORD_OFFSET(ScriptMessageRecord, argument_area, 4);
VDK_RECORD_OFFSET(ScriptMessageRecord, flag, 8);

}  // namespace tavo::sound::script
