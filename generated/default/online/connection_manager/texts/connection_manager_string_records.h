// Records of the connection manager's string-holding data records, as they lie in guest memory
// (big-endian, 32-bit guest pointers). A FrameworkString field is the word holding the address of
// its characters (0 for a null string).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::connection_manager {

// Class identity, a word the constructor leaves alone, then four strings.
struct FourStringRecord {
  vdk::be_u32 table;
  vdk::be_u32 word;
  vdk::be_u32 strings[4];
};
VDK_RECORD_SIZE(FourStringRecord, 24);
VDK_RECORD_OFFSET(FourStringRecord, strings, 8);

// Class identity, a word, two strings, a second word, a third string; the constructor leaves both
// words alone.
struct ThreeStringRecord {
  vdk::be_u32 table;
  vdk::be_u32 word;
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u32 second_word;
  vdk::be_u32 third;
};
VDK_RECORD_SIZE(ThreeStringRecord, 24);
VDK_RECORD_OFFSET(ThreeStringRecord, first, 8);
VDK_RECORD_OFFSET(ThreeStringRecord, second_word, 16);
VDK_RECORD_OFFSET(ThreeStringRecord, third, 20);

}  // namespace tavo::online::connection_manager
