// Records of the framework's per-instance variables, as they lie in guest memory (big-endian,
// 32-bit guest pointers). Each variable is an entry of the process-wide registry chain
// (foundation/objects/global_registry.h): its class identity, then the chain's link.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::strings {

// A 16-bit value per instance: the array of InstanceCount values (0 while none exists), the
// value of instance 0 (and of the single-instance case) and the value new instances start from.
struct PerInstanceU16Record {
  vdk::be_u32 table;
  vdk::be_u32 next;
  vdk::be_u32 values;
  vdk::be_u16 current;
  vdk::be_u16 initial;
};
VDK_RECORD_SIZE(PerInstanceU16Record, 16);
VDK_RECORD_OFFSET(PerInstanceU16Record, current, 12);

// The 88-byte settings entry of an object whose settings differ between instances. Its fields
// belong to the entry's owner; `member_table` and `member_data` are an embedded object whose
// copy takes its own class and leaves its data word (and `unshared`) as the copy found them.
struct InstanceSettingsEntry {
  vdk::be_u8 flag1;
  vdk::Pad<3> pad1;
  vdk::be_u32 value2;
  vdk::be_u32 value3;
  vdk::be_u32 unshared;
  vdk::be_u32 member_table;
  vdk::be_u32 member_data;
  vdk::be_u8 flag7;
  vdk::Pad<3> pad7;
  vdk::be_u32 value8;
  vdk::be_u64 value9;
  vdk::be_u32 values10[4];
  vdk::be_f32 floats14[2];
  vdk::be_u32 values16[3];
  vdk::be_u8 flags19[4];
  vdk::be_u32 values23[2];
};
VDK_RECORD_SIZE(InstanceSettingsEntry, 88);
VDK_RECORD_OFFSET(InstanceSettingsEntry, member_table, 16);
VDK_RECORD_OFFSET(InstanceSettingsEntry, value9, 32);
VDK_RECORD_OFFSET(InstanceSettingsEntry, floats14, 56);
VDK_RECORD_OFFSET(InstanceSettingsEntry, flags19, 76);
VDK_RECORD_OFFSET(InstanceSettingsEntry, values23, 80);

// An 88-byte settings entry per instance: the array of InstanceCount entries (0 while none
// exists), the entry of instance 0 and the default entry new instances start from.
struct PerInstanceEntryRecord {
  vdk::be_u32 table;
  vdk::be_u32 next;
  vdk::be_u32 values;
  vdk::Pad<4> pad;
  InstanceSettingsEntry current;
  InstanceSettingsEntry initial;
};
VDK_RECORD_SIZE(PerInstanceEntryRecord, 192);
VDK_RECORD_OFFSET(PerInstanceEntryRecord, current, 16);
VDK_RECORD_OFFSET(PerInstanceEntryRecord, initial, 104);

}  // namespace tavo::online::strings
