// The engine's error records and the globals of the error-reporting module, in the game's data
// segment.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::errors {

// One pending error. A code of 0 marks a free slot.
struct ErrorRecord {
  vdk::be_u16 code;
  vdk::be_u8 module;
  vdk::be_u8 spare;  // written only when a record moves down, together with code and module
  vdk::be_u32 context;
};
VDK_RECORD_SIZE(ErrorRecord, 8);
VDK_RECORD_OFFSET(ErrorRecord, module, 2);
VDK_RECORD_OFFSET(ErrorRecord, spare, 3);
VDK_RECORD_OFFSET(ErrorRecord, context, 4);

// The record table: the used slots form an unbroken run from slot 0, in the order in which their
// contexts were first raised; every slot after the first free one is free.
inline constexpr int kErrorRecordSlots = 3;
inline constexpr vdk::GuestPtr<ErrorRecord> kErrorRecordTable{0x82C8C760};

// How many times InitErrorRecords has run (wraps at 256): the next module number.
inline constexpr vdk::GuestPtr<vdk::be_u8> kErrorModuleCount{0x82B3CC1C};
// Guest address of the function a fatal error calls before the trap; 0 for none.
inline constexpr vdk::GuestPtr<vdk::be_u32> kErrorHook{0x82B3CC20};
// A word beside the hook that only its setter and getter touch.
inline constexpr vdk::GuestPtr<vdk::be_u32> kErrorAuxWord{0x82B3CC24};
// The error-reporting module's own module number.
inline constexpr vdk::GuestPtr<vdk::be_u8> kErrorModuleNumber{0x8283D6B8};

}  // namespace tavo::script::errors
