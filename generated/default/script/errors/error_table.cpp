// The three-slot error-record table: registration of modules, raising, querying and clearing.
//
// Besides the main thread, the sound engine's threads report through the memory manager, so
// each operation reads and changes the table under a lock of its own: a report from another
// thread never lands in the middle of a search or of the gap being closed behind a cleared
// record. A thread holding the lock is not stopped by a suspension, and a fatal report's hook and
// trap run after the lock is left.
#include <mutex>

#include <vdk/ppc/memory.h>
#include <vdkruntime/kernel/threads_safe_point.h>
#include <vdkruntime/trap.h>

#include "script/errors/errors_api.h"
#include "script/errors/errors_internal.h"

namespace tavo::script::errors {

namespace {

class TableLock {
 public:
  TableLock() : lock_(Mutex()) {}

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  vdk::kernel::NoSuspendScope no_suspend_;  // taken first, left last
  std::lock_guard<std::mutex> lock_;
};

// The slot search every operation runs: stops at the first free slot or the first slot holding
// the context, in slot order. kErrorRecordSlots when all three hold other contexts.
int SearchSlot(uint32_t context) {
  for (int i = 0; i < kErrorRecordSlots; ++i) {
    const ErrorRecord& slot = kErrorRecordTable[i];
    if (slot.code == 0 || slot.context == context) return i;
  }
  return kErrorRecordSlots;
}

void FreeSlot(ErrorRecord& slot) {
  slot.code = 0;
  slot.context = 0;
}

}  // namespace

uint8_t InitErrorRecords() {
  vdk::guest::Enter(kInitErrorRecords);
  const TableLock lock;
  const uint8_t number = *kErrorModuleCount;
  if (number == 0) {
    for (int i = 0; i < kErrorRecordSlots; ++i)
      FreeSlot(kErrorRecordTable[i]);
  }
  *kErrorModuleCount = static_cast<uint8_t>(number + 1);
  return number;
}
VDK_GUEST_FUNCTION(kInitErrorRecords, InitErrorRecords);

vdk::GuestPtr<ErrorRecord> FindErrorRecord(uint32_t context) {
  vdk::guest::Enter<"FindErrorRecord">();
  const TableLock lock;
  const int i = SearchSlot(context);
  return i < kErrorRecordSlots ? kErrorRecordTable + i : vdk::GuestPtr<ErrorRecord>();
}

uint16_t GetErrorCode(uint8_t module, uint32_t context) {
  vdk::guest::Enter(kGetErrorCode);
  const TableLock lock;
  const int i = SearchSlot(context);
  if (i == kErrorRecordSlots) return 0;
  const ErrorRecord& slot = kErrorRecordTable[i];
  if (slot.context != context || slot.code == 0) return 0;
  // Another module's record is only worth a warning: the module never filters.
  if (slot.module != module) DebugPrint(kNoMessageText);
  return slot.code;
}
VDK_GUEST_FUNCTION(kGetErrorCode, GetErrorCode);

void ClearError(uint32_t context) {
  vdk::guest::Enter(kClearError);
  const TableLock lock;
  const int i = SearchSlot(context);
  if (i == kErrorRecordSlots || kErrorRecordTable[i].code == 0) {
    DebugPrint(kNoMessageText);  // nothing pending for the context
    return;
  }
  FreeSlot(kErrorRecordTable[i]);  // the module byte keeps its old value
  DebugPrint(kNoMessageText);
  // Close the gap: every later used slot moves down one place, its first word (code, module,
  // spare byte) and its context with it.
  for (int j = i + 1; j < kErrorRecordSlots; ++j) {
    ErrorRecord& from = kErrorRecordTable[j];
    if (from.code == 0) break;
    ErrorRecord& to = kErrorRecordTable[j - 1];
    to.code = from.code;
    to.module = from.module;
    to.spare = from.spare;
    to.context = from.context;
    FreeSlot(from);
  }
}
VDK_GUEST_FUNCTION(kClearError, ClearError);

namespace {

// RaiseError's recording, under the lock: false for an ordinary report, true for a fatal one (a
// code below the threshold, or no slot left for the context).
bool RecordError(uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                 uint32_t extra) {
  const TableLock lock;
  const int i = SearchSlot(context);
  if (i == kErrorRecordSlots) {
    // A fourth pending context cannot be recorded; a full table is always fatal.
    DebugPrint(kNoMessageText);
    return true;
  }
  ErrorRecord& slot = kErrorRecordTable[i];
  if (slot.code != 0) DebugPrint(kNoMessageText);  // the context's earlier error is replaced
  slot.code = code;
  slot.module = module;
  slot.context = context;
  if (extra == 0) {
    DebugPrint(kNoMessageText);
  } else {
    DebugPrintWithValue(kNoMessageText, extra);
  }
  return code < fatal_below;
}

}  // namespace

void RaiseError(uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                uint32_t /*unused_a*/, uint32_t /*unused_b*/, uint32_t /*unused_c*/,
                uint32_t extra) {
  vdk::guest::Enter(kRaiseError);
  if (!RecordError(fatal_below, module, context, code, extra)) return;
  if (const uint32_t hook = *kErrorHook; hook != 0) vdk::guest::Call<void()>(hook);
  vdk::ppc_trap(vdk::guest::Ctx(), vdk::guest::Base(), vdk::trap::kDebugBreak);
}
VDK_GUEST_FUNCTION(kRaiseError, RaiseError);

void RegisterErrorModule() {
  vdk::guest::Enter(kRegisterErrorModule);
  if (*kErrorModuleNumber == kUnregisteredModule) *kErrorModuleNumber = InitErrorRecords();
}
VDK_GUEST_FUNCTION(kRegisterErrorModule, RegisterErrorModule);

}  // namespace tavo::script::errors
