// Records of the core runtime's socket wrapper, socket operation set and IP address object, as
// they lie in guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"

namespace tavo::online::core_runtime {

// The socket wrapper: its class table, the platform handle (0xFFFFFFFF when none) and its own lock
// (tag 0), taken around every platform call. Its second word being the handle lets a provider
// wait read it from a context.
struct FrameworkSocketRecord {
  vdk::be_u32 table;
  vdk::be_u32 handle;
  CriticalSectionObject lock;
};
VDK_RECORD_SIZE(FrameworkSocketRecord, 28);
VDK_RECORD_OFFSET(FrameworkSocketRecord, lock, 8);

// Operation slots of a set, each with its own event.
inline constexpr uint32_t kSocketOperationSlots = 8;

// The socket operation set: its lock (tag 0x40000000), the slots (0 = free), a word nobody reads
// and the address of the first of its eight event handles (a counted block: the count 8 in front).
struct SocketOperationSetRecord {
  CriticalSectionObject lock;
  vdk::be_u32 slots[kSocketOperationSlots];
  vdk::be_u32 word;
  vdk::be_u32 events;
};
VDK_RECORD_SIZE(SocketOperationSetRecord, 60);
VDK_RECORD_OFFSET(SocketOperationSetRecord, slots, 20);
VDK_RECORD_OFFSET(SocketOperationSetRecord, events, 56);

// A reference-counted object holding an IPv4 socket address after a word of its own.
struct IpAddressObject {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 word;  // not set by the constructor
  vdk::be_u16 family;
  vdk::be_u16 port;
  vdk::be_u32 address;
  vdk::be_u8 zero[8];
};
VDK_RECORD_SIZE(IpAddressObject, 28);
VDK_RECORD_OFFSET(IpAddressObject, family, 12);

}  // namespace tavo::online::core_runtime
