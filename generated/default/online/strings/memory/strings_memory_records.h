// Records of the framework's owning holders and of the classes whose destruction gives up a
// counted reference (guest memory, big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::strings {

// The keyed transform's holder: its class identity and the one polymorphic object it owns (0 or
// an object whose slot 0 is its deleting destructor).
struct CipherHolderRecord {
  vdk::be_u32 table;
  vdk::be_u32 owned;
};
VDK_RECORD_SIZE(CipherHolderRecord, 8);

// A three-member owner's second default member: its class identity, two cleared words and the
// low 32 bits of the framework time at its making.
struct StampedMemberRecord {
  vdk::be_u32 table;
  vdk::be_u32 words[2];
  vdk::be_u32 stamp;
};
VDK_RECORD_SIZE(StampedMemberRecord, 16);
VDK_RECORD_OFFSET(StampedMemberRecord, stamp, 12);

// The reference-counted base that holds one counted reference after its own two words.
struct OwnedReferenceRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 held;
};
VDK_RECORD_SIZE(OwnedReferenceRecord, 12);
VDK_RECORD_OFFSET(OwnedReferenceRecord, held, 8);

}  // namespace tavo::online::strings
