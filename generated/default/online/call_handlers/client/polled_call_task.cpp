// The polled call task.
#include "online/call_handlers/client/polled_call_task.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/client/call_handlers_client_records.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/call_handlers/small_classes/small_classes.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/collections/string_conversions.h"
#include "online/connections/framework_objects/auxiliary_record_setup.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address.h"
#include "online/shared_objects/texts/string_members.h"
#include "online/shared_objects/texts/text_sink.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;
using Task = PolledCallTaskFields;

// Runs a job operation whose work is split into two steps supplied by a derived class, with a
// deadline and a call context at hand. Construction arms CallFirstStep; RunPolledTaskStep runs the
// armed routine on each pass, and ScheduleSecondStep switches the record to CallSecondStep.
// NameTaskByAddress and StepPolledRequest are ready-made step routines that lead to the second
// step, the latter after polling a request state. The step slots are zero in this class's own
// table, so a task must carry a derived class's table before it runs.
constexpr auto kTaskSlots = [] {
  std::array<uint32_t, kPolledSecondStepSlot + 1> slots{};
  const auto base = core_runtime::AsyncOperationSlots(kRunPolledTaskStepEntry.kAddress,
                                                      kDeletePolledCallTaskEntry.kAddress);
  // Fills slots 0 to 9 from the timed operation; slots 10 and 11 keep the zero of the array's
  // initialization.
  for (size_t i = 0; i < base.size(); ++i)
    slots[i] = base[i];
  return slots;
}();
constinit const foundation::FrameworkClass kTaskClass{"PolledCallTask", kTaskSlots};

// The text between a task's address and the framework's name.
constinit const foundation::FrameworkConstantText kNameJoin{" on "};

inline constexpr vdk::guest::Method<kPolledFirstStepSlot, void(uint32_t task)> kFirstStep;
inline constexpr vdk::guest::Method<kPolledSecondStepSlot, void(uint32_t task)> kSecondStep;
// Slot 14 lies beyond this class's twelve slots, so StepPolledRequest may run only on a task whose
// class has a longer table.
inline constexpr vdk::guest::Method<kPolledRequestSlot, void(uint32_t task, uint32_t words)>
    kRequest;

constexpr uint32_t kFirstText = offsetof(Task, first_text);
constexpr uint32_t kSecondText = offsetof(Task, second_text);
constexpr uint32_t kCall = offsetof(Task, call);
constexpr uint32_t kBuilder = offsetof(Task, builder);
constexpr uint32_t kDottedBytes = 20;

// The step record {routine, 0, descriptor, 0} armed on the task.
void ArmStep(uint32_t task, uint32_t routine, uint32_t descriptor) {
  vdk::guest::StackLocal<std::array<vdk::be_u32, 4>> record;
  (*record)[0] = routine;
  (*record)[2] = descriptor;
  strings::TimedOperationArm(task, record.address());
}

}  // namespace

uint32_t PolledCallTaskTable() {
  return kTaskClass.Table();
}

// The second text comes before the first in the parameter list. Both are plain words, so swapped
// arguments would compile.
uint32_t ConstructPolledCallTaskWithTimeout(uint32_t task, uint32_t first_word,
                                            uint32_t second_word, uint32_t second_text,
                                            uint32_t first_text, int32_t timeout_ms) {
  vdk::guest::Enter<"ConstructPolledCallTask">();
  core_runtime::TimedOperationInit(task, kPolledTaskOwner);
  At<Task>(task).timed.base.table = PolledCallTaskTable();
  // Copied, so the caller keeps ownership of the texts it passed.
  strings::StringCopy(task + kFirstText, first_text);
  strings::StringCopy(task + kSecondText, second_text);
  connections::ConstructCallContext(task + kCall);
  connections::ConstructValueHandle(task + static_cast<uint32_t>(offsetof(Task, handle)), 0);
  shared_objects::TextSinkInit(task + kBuilder);
  Task& fields = At<Task>(task);
  fields.first_word = first_word;
  fields.second_word = second_word;
  fields.deadline = 0;
  const uint32_t auxiliary = core_runtime::FrameworkNew(connections::kAuxiliaryRecordBytes,
                                                        core_runtime::kNoSourceFile, 0);
  // A failed allocation leaves 0 here and construction goes on; the destructor skips a zero field.
  fields.auxiliary = auxiliary == 0 ? 0 : connections::InitAuxiliaryRecord(auxiliary);
  fields.deadline = strings::MakeDeadlineValue(timeout_ms);
  fields.timed.final_word = kPolledTaskFinalWord;
  // Needed for the task to do anything: with no routine armed, RunPolledTaskStep would finish it
  // on its first pass.
  ArmStep(task, kCallFirstStepEntry.kAddress, kPolledFirstStepDescriptor);
  return task;
}

uint32_t ConstructPolledCallTask(uint32_t task, uint32_t first_word, uint32_t second_word,
                                 uint32_t second_text, uint32_t first_text) {
  const uint32_t cell = GetGlobalValueCellAddress();
  // Without a cell the time-out is -1, no limit. The cell is read once per task, so a later change
  // affects only tasks constructed afterwards.
  const int32_t timeout_ms = cell == 0 ? -1 : static_cast<int32_t>(At<vdk::be_u32>(cell));
  return ConstructPolledCallTaskWithTimeout(task, first_word, second_word, second_text, first_text,
                                            timeout_ms);
}

void DestroyPolledCallTask(uint32_t task) {
  vdk::guest::Enter<"DestroyPolledCallTask">();
  Task& fields = At<Task>(task);
  if (const uint32_t auxiliary = fields.auxiliary; auxiliary != 0) {
    // Cleared before the free, so the task does not hold the address of released memory during the
    // rest of the teardown.
    fields.auxiliary = 0;
    core_runtime::FrameworkDelete(auxiliary);
  }
  // The builder, the call and the two texts go in the reverse of their construction, and the
  // counted base comes last because the members live inside it.
  shared_objects::TextSinkDestroy(task + kBuilder);
  connections::DestroyCallContext(task + kCall);
  strings::StringDestroy(task + kSecondText);
  strings::StringDestroy(task + kFirstText);
  foundation::RefCountedDestroy(task);
}

uint32_t DeletePolledCallTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeletePolledCallTaskEntry);
  DestroyPolledCallTask(task);
  // Bit 0 asks for the storage to be freed too; without it the caller still owns the memory and
  // the task is only torn down.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
VDK_GUEST_FUNCTION(kDeletePolledCallTaskEntry, DeletePolledCallTask);

uint32_t RunPolledTaskStep(uint32_t task) {
  vdk::guest::Enter(kRunPolledTaskStepEntry);
  auto& timed = At<core_runtime::TimedOperationRecord>(task);
  const uint32_t routine = timed.callback_record[0];
  // An empty record means no work is left, so the task finishes and is not scheduled again.
  if (routine == 0) {
    core_runtime::AsyncOperationFinish(task);
    return 0;
  }
  vdk::guest::Call<void(uint32_t)>(routine, task);
  // A routine that finished the task or began a wait has changed the state. One that only armed
  // the next step leaves it Running, and the yield gives that step a later pass.
  if (timed.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kRunning))
    core_runtime::AsyncOperationYield(task);
  return 0;
}
VDK_GUEST_FUNCTION(kRunPolledTaskStepEntry, RunPolledTaskStep);

// The step record holds a fixed routine address, while the step belongs to the derived class. This
// routine bridges the two by looking up slot 10 when it runs.
void CallFirstStep(uint32_t task) {
  vdk::guest::Enter(kCallFirstStepEntry);
  kFirstStep(task);
}
VDK_GUEST_FUNCTION(kCallFirstStepEntry, CallFirstStep);

void CallSecondStep(uint32_t task) {
  vdk::guest::Enter(kCallSecondStepEntry);
  kSecondStep(task);
}
VDK_GUEST_FUNCTION(kCallSecondStepEntry, CallSecondStep);

// Only replaces the armed record. The second step runs on a later pass, after the current routine
// has returned to RunPolledTaskStep.
void ScheduleSecondStep(uint32_t task) {
  vdk::guest::Enter<"ScheduleSecondStep">();
  ArmStep(task, kCallSecondStepEntry.kAddress, kPolledSecondStepDescriptor);
}

void NameTaskByAddress(uint32_t task) {
  vdk::guest::Enter(kNameTaskByAddressEntry);
  const uint32_t record = At<AddressedTaskFields>(task).address_record;
  const uint32_t ipv4 = record == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(record + 8));
  {
    vdk::guest::StackLocal<std::array<vdk::be_u8, kDottedBytes>> dotted;
    foundation::FormatIpv4(ipv4, dotted.address(), kDottedBytes);
    strings::StringAssignCStr(task + kFirstText, dotted.address());
  }
  {
    vdk::guest::StackLocal<std::array<strings::FrameworkString, 2>> parts;
    const uint32_t name = parts.address();
    // Each string is one 4-byte word, so the second array element starts 4 bytes after the first.
    const uint32_t suffix = parts.address() + 4;
    strings::StringFromCString(name, client_proxies::FrameworkNameBuffer());
    collections::CStrConcatString(suffix, kNameJoin.Address(), name);
    shared_objects::StringAppend(task + kFirstText, suffix);
    // The frame releases only the string words, not the texts they refer to, so both are destroyed
    // by hand once the append has used them.
    strings::StringDestroy(suffix);
    strings::StringDestroy(name);
  }
  ScheduleSecondStep(task);
}
VDK_GUEST_FUNCTION(kNameTaskByAddressEntry, NameTaskByAddress);

void StepPolledRequest(uint32_t task) {
  vdk::guest::Enter(kStepPolledRequestEntry);
  PolledRequestTaskFields& fields = At<PolledRequestTaskFields>(task);
  switch (static_cast<int32_t>(fields.request_state)) {
    case 1:
      // Nothing new is armed, so the routine already in the step record runs again after the delay
      // and looks at the state afresh.
      core_runtime::AsyncOperationWaitDelay(task, kPolledRequestDelayMs);
      return;
    case 2:
      ScheduleSecondStep(task);
      return;
    // Any state but 1 and 2, including 0 and negative values, issues the request. This step does
    // not change the state itself, so a request that leaves it as it is will be issued again if
    // the step runs again.
    default: {
      vdk::guest::StackLocal<std::array<vdk::be_u32, 3>> words;
      // The request operation gets the address of a copy, so writing to those words leaves the
      // task's own fields unchanged for a repeat.
      for (uint32_t i = 0; i < 3; ++i)
        (*words)[i] = static_cast<uint32_t>(fields.request_words[i]);
      kRequest(task, words.address());
      return;
    }
  }
}
VDK_GUEST_FUNCTION(kStepPolledRequestEntry, StepPolledRequest);

}  // namespace tavo::online::call_handlers
