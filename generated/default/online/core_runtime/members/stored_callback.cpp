// Stored callback records and the process-wide callback run under its owner word.
#include "online/core_runtime/members/stored_callback.h"

#include <array>
#include <atomic>

#include <vdk/guest/guest.h>

#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/members/members_methods.h"
#include "online/core_runtime/members/members_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/thread_owner_guard.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/diagnostics/diagnostic_counters.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 2> kStoredCallbackSlots{
    kStoredCallbackDeletingDestructorEntry.kAddress, kStoredCallbackInvokeEntry.kAddress};
constinit const foundation::FrameworkClass kStoredCallbackClass{"StoredCallback",
                                                                kStoredCallbackSlots};

std::atomic<uint32_t> g_function{0};

void ResetGlobalCallback() {
  g_function = 0;
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetGlobalCallback);

// The owner word, in guest memory where the guard's waiters read it: a zeroed word made once per
// framework generation.
constinit ProcessLockedRecord g_owner_word{"global callback owner word", 4, 0, 0, 0};

uint32_t StoredCallbackDeletingDestructor(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"StoredCallbackDeletingDestructor">();
  return strings::DeleteRestoringTable(record, flags, StoredCallbackTable());
}
VDK_GUEST_FUNCTION(kStoredCallbackDeletingDestructorEntry, StoredCallbackDeletingDestructor);

}  // namespace

uint32_t StoredCallbackTable() {
  return kStoredCallbackClass.Table();
}

uint32_t StoredCallbackInit(uint32_t record, uint32_t function, uint32_t argument0,
                            uint32_t argument1, uint32_t argument2) {
  vdk::guest::Enter<"StoredCallbackInit">();
  StoredCallbackRecord& callback = At<StoredCallbackRecord>(record);
  callback.table = StoredCallbackTable();
  callback.function = function;
  callback.arguments[0] = argument0;
  callback.arguments[1] = argument1;
  callback.arguments[2] = argument2;
  return record;
}

uint32_t StoredCallbackInvoke(uint32_t record) {
  vdk::guest::Enter<"StoredCallbackInvoke">();
  strings::IncrementDiagnosticCounter(0);
  const StoredCallbackRecord& callback = At<StoredCallbackRecord>(record);
  const uint32_t function = callback.function;
  if (function == 0) return 0;
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(
      function, static_cast<uint32_t>(callback.arguments[0]),
      static_cast<uint32_t>(callback.arguments[1]), static_cast<uint32_t>(callback.arguments[2]));
}
VDK_GUEST_FUNCTION(kStoredCallbackInvokeEntry, StoredCallbackInvoke);

uint32_t GetGlobalCallbackFunction() {
  return g_function;
}

void SetGlobalCallbackFunction(uint32_t function) {
  g_function = function;
}

void InvokeGlobalCallback(uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter<"InvokeGlobalCallback">();
  const uint32_t owner = g_owner_word.Address();
  if (owner == 0) return;  // no guest memory for the word (logged): nothing runs
  vdk::guest::StackLocal<StoredCallbackRecord> record;
  StoredCallbackInit(record.address(), GetGlobalCallbackFunction(), a, b, c);
  foundation::RunExclusive(owner, record.address());
}

}  // namespace tavo::online::core_runtime
