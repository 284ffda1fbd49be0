// The calling thread's last system error and selected framework instance.
//
// Low-level framework operations that answer only a plain failure (false, -1, null) record why
// in the calling thread's last system error: a code of the table below and a detail word. Both,
// and the framework instance a thread works for while the framework runs several instances
// (strings::GetMultiInstanceMode), are per-thread values (per_thread_values.h): every thread
// starts with 0, 0 and instance 0, and a framework reset brings every thread back to those values.
#pragma once

#include <cstdint>

#include "online/serialisation/instances/singleton_tables.h"

namespace tavo::online::serialisation {

// System error codes (the top three bits set).
inline constexpr uint32_t kSystemErrorNone = 0;
inline constexpr uint32_t kSystemErrorThreadNotCreated = 0xE0000002;  // detail: platform error
inline constexpr uint32_t kSystemErrorOutOfRange = 0xE0000003;
inline constexpr uint32_t kSystemErrorNoInstanceTable = 0xE0000008;
inline constexpr uint32_t kSystemErrorWaitExpired = 0xE000000C;
inline constexpr uint32_t kSystemErrorWrongState = 0xE000000E;
inline constexpr uint32_t kSystemErrorSlotOccupied = 0xE000000F;
inline constexpr uint32_t kSystemErrorNotFound = 0xA0000006;
inline constexpr uint32_t kSystemErrorReadPastEnd = 0xE0000019;
inline constexpr uint32_t kSystemErrorWaitOnWorker = 0xE000001A;

// Stores the code and the detail word for the calling thread (the last report wins).
void ReportSystemError(uint32_t code, uint32_t detail);
// ReportSystemError(0, 0).
void ClearSystemError();
// The calling thread's code and detail word; 0 when none was reported.
uint32_t GetLastSystemError();
uint32_t GetLastSystemErrorDetail();
// Writes the calling thread's code and its text (the result-text tables) to the framework's log.
void PrintLastSystemError();

// The calling thread's instance number; 0 while the multi-instance switch is clear, whatever
// was selected before (GetCurrentInstanceNumber, singleton_tables.h).
inline uint32_t GetCurrentInstance() {
  return GetCurrentInstanceNumber();
}
// With the multi-instance switch set: `instance` becomes the calling thread's instance, true.
// Otherwise reports kSystemErrorWrongState and answers false.
bool SetCurrentInstance(uint32_t instance);
// SetCurrentInstance when the multi-instance switch is set; nothing otherwise.
void SelectInstanceIfMulti(uint32_t instance);

// The per-instance variables (strings/instances/per_instance_variables.h) as the calling thread reads
// them: the element of its current instance.
uint32_t GetPerInstanceU16(uint32_t variable);
uint32_t GetInstanceEntry(uint32_t variable);

}  // namespace tavo::online::serialisation
