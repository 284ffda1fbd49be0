// Records of the protocol data types' per-instance state, as they lie in guest memory (big-endian,
// 32-bit guest pointers): the data object every record-valued variable holds, and the
// per-instance variable itself, an entry of the process-wide registry chain
// (foundation/objects/global_registry.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::protocol_types {

// The small polymorphic value the block sets, registrars and per-instance records derive from
// (DataObjectBase): a word the operations here do not read, the registered flag, the link to the
// value registered before it for the same instance, and a flag every construction passes as 1.
// Derived classes add no fields; a copy or an assignment takes exactly these four.
struct DataObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 word;
  vdk::be_u8 registered;
  vdk::Pad<3> pad1;
  vdk::be_u32 next;
  vdk::be_u8 flag;
  vdk::Pad<3> pad2;
};
VDK_RECORD_SIZE(DataObjectRecord, 20);
VDK_RECORD_OFFSET(DataObjectRecord, registered, 8);
VDK_RECORD_OFFSET(DataObjectRecord, next, 12);
VDK_RECORD_OFFSET(DataObjectRecord, flag, 16);

// A per-instance variable: the registry entry's class identity and link, the array of one value
// per instance (0 while none exists), then the value of instance 0 (and of single-instance mode)
// and the value every instance's element starts from, each `value size` bytes. The array is
// preceded by one word of our own, the number of elements it was made with, so that every walk
// and every access stays inside it whatever the instance count says later.
struct PerInstanceVariableHead {
  vdk::be_u32 table;
  vdk::be_u32 next;
  vdk::be_u32 values;
};
VDK_RECORD_SIZE(PerInstanceVariableHead, 12);
inline constexpr uint32_t kPerInstanceCurrentOffset = 12;

// The 32-bit kind.
struct PerInstanceWordRecord {
  PerInstanceVariableHead head;
  vdk::be_u32 current;
  vdk::be_u32 initial;
};
VDK_RECORD_SIZE(PerInstanceWordRecord, 20);
VDK_RECORD_OFFSET(PerInstanceWordRecord, current, 12);
VDK_RECORD_OFFSET(PerInstanceWordRecord, initial, 16);

// The data-object kind.
struct PerInstanceRecordVariable {
  PerInstanceVariableHead head;
  DataObjectRecord current;
  DataObjectRecord initial;
};
VDK_RECORD_SIZE(PerInstanceRecordVariable, 52);
VDK_RECORD_OFFSET(PerInstanceRecordVariable, current, 12);
VDK_RECORD_OFFSET(PerInstanceRecordVariable, initial, 32);

// The data block sink has no fields of its own: its class identity only.
struct DataBlockSinkRecord {
  vdk::be_u32 table;
};
VDK_RECORD_SIZE(DataBlockSinkRecord, 4);

}  // namespace tavo::online::protocol_types
