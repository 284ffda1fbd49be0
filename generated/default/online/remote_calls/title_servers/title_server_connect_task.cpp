// The title-server connect task: its class, construction and teardown, the connect and the
// lookup's end.
#include "online/remote_calls/title_servers/title_server_connect_task.h"

#include <array>
#include <cstddef>
#include <string_view>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/registry.h>

#include "online/call_handlers/utilities/counted_references.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/title_servers/title_server_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// Resolves a named service to a server address through the address cache and completes the waiting
// caller. Construction copies the issuer's words and arms the first step, which prepares the task
// and asks the cache, with the task's own lookup context and record word to receive the answer.
// The second step runs when that lookup ends, writes the address into the caller's field and
// finishes the task. The prepared flag links the first two stages: a refused preparation leaves it
// 0 and the connect then does nothing. The caller's field is written only under the master lock
// while its call id is still pending.
constexpr uint32_t kConnectSucceededCode = 0x00010001;
constexpr uint32_t kConnectDefaultFailure = 0x80010001;
// Words of the task that hold texts the task owns.
constexpr uint32_t kNameWord = 0;
// Words 0 and 4 are the only ones replaced by copies, so they are the only ones the teardown
// frees.
constexpr uint32_t kTextWord = 4;
// This word holds the address of a field that belongs to the caller; the task may write through it
// but never frees it.
constexpr uint32_t kAddressFieldWord = 1;
// The longest text the task copies; past it a name is refused and a text dropped.
constexpr uint32_t kMostCopiedTextChars = 4096;

// The step slot is the one shared by the request tasks. There is no finish slot here:
// FinishWithCode completes the caller directly.
constexpr auto kConnectTaskSlots = core_runtime::AsyncOperationSlots(
    kRunRequestTaskStepEntry.kAddress, kDeleteTitleServerConnectTaskEntry.kAddress);
constinit const foundation::FrameworkClass kConnectTaskClass{"TitleServerConnectTask",
                                                             kConnectTaskSlots};

TitleServerConnectTaskRecord& Task(uint32_t task) {
  return At<TitleServerConnectTaskRecord>(task);
}
uint32_t LookupCall(uint32_t task) {
  return task + static_cast<uint32_t>(offsetof(TitleServerConnectTaskRecord, lookup_call));
}
// The address of the word, not of the record in it: the cache is given it as the slot for its
// answer, and the teardown releases the reference through it.
uint32_t RecordWord(uint32_t task) {
  return task + static_cast<uint32_t>(offsetof(TitleServerConnectTaskRecord, address_record));
}

// The caller ends as `code` says and the task finishes.
void FinishWithCode(uint32_t task, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  CompleteOperationCallWithResult(task, kTimedRequestOperation, result.address());
}

// The characters of a C string in guest memory, at most `most` + 1 of them looked at: its length,
// or `most` + 1 when it is longer (or runs out of guest memory first).
uint32_t BoundedLength(uint32_t chars, uint32_t most) {
  uint32_t length = 0;
  // The bounds check comes before each read. With most 199, a text of 199 characters stops at its
  // terminator and gives 199; one of 200 runs to 200, which is most + 1.
  while (length <= most && vdk::guest::HoldsBytes(chars + length, 1) &&
         At<uint8_t>(chars + length) != 0)
    ++length;
  // Tells a text that ran out of guest memory from one that ended at a terminator; without this a
  // cut-off text would pass as a short one.
  if (length <= most && !vdk::guest::HoldsBytes(chars + length, 1)) return most + 1;
  return length;
}

// A copy of the C string at `chars` in a block of the task's own; 0 for none, an empty one, or
// one that is not whole in guest memory within `most` characters (*refused set for the last).
uint32_t CopyBoundedText(uint32_t chars, uint32_t most, bool& refused) {
  refused = false;
  if (chars == 0) return 0;
  // A text of 4096 characters is copied, one of 4097 is refused. No text at all is not a refusal.
  if (BoundedLength(chars, most) > most) {
    refused = true;
    return 0;
  }
  return strings::DuplicateCStringOrNull(chars);
}

// A text copy of the task's own: its characters cleared, then given back.
void WipeAndFree(uint32_t chars) {
  if (chars == 0) return;
  // Each byte is tested before it is cleared, so the walk ends at the text's own terminator and
  // not at a zero it has just written.
  for (uint32_t i = 0; vdk::guest::HoldsBytes(chars + i, 1) && At<uint8_t>(chars + i) != 0; ++i)
    At<uint8_t>(chars + i) = 0;
  strings::FreeStringBuffer(chars);
}

}  // namespace

uint32_t TitleServerConnectTaskTable() {
  return kConnectTaskClass.Table();
}

uint32_t ConstructTitleServerConnectTask(uint32_t task, uint32_t call_id,
                                         const uint32_t (&words)[12]) {
  vdk::guest::Enter<"ConstructTitleServerConnectTask">();
  core_runtime::TimedOperationInit(task, 0);
  TitleServerConnectTaskRecord& t = Task(task);
  t.base.base.table = TitleServerConnectTaskTable();
  t.call_id = call_id;
  t.owner = 0;
  // All words are taken over first, then the two text words are overwritten, so the record does
  // not keep the issuer's text pointers.
  for (uint32_t i = 0; i < kTitleServerConnectWords; ++i) t.words[i] = words[i];
  bool name_refused = false;
  bool text_refused = false;
  t.words[kNameWord] = CopyBoundedText(words[kNameWord], kMostCopiedTextChars, name_refused);
  t.words[kTextWord] = CopyBoundedText(words[kTextWord], kMostCopiedTextChars, text_refused);
  // A refused name leaves word 0 at 0, which ConnectTitleServer would read as a request for the
  // built-in name. The flag lets PrepareConnect fail the call instead.
  t.name_refused = name_refused ? 1 : 0;
  connections::ConstructCallContext(LookupCall(task));
  // Must start at 0, because PrepareConnect and the teardown both release whatever reference this
  // word holds.
  t.address_record = 0;
  t.key = 0;
  t.prepared = 0;
  ArmRequestStep(task, kTitleServerConnectTaskStepEntry.kAddress,
                 kTitleServerConnectTaskDescriptor);
  return task;
}

uint32_t DeleteTitleServerConnectTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteTitleServerConnectTaskEntry);
  TitleServerConnectTaskRecord& t = Task(task);
  t.base.base.table = TitleServerConnectTaskTable();
  // Unregistered first: a lookup still under way then finds no pending caller and leaves the
  // record word alone.
  connections::DestroyCallContext(LookupCall(task));
  // Releases the task's reference to the resolved record, if it has one.
  call_handlers::ExchangeCountedRef(RecordWord(task));
  for (const uint32_t word : {kNameWord, kTextWord}) {
    WipeAndFree(t.words[word]);
    t.words[word] = 0;
  }
  foundation::RefCountedDestroy(task);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
VDK_GUEST_FUNCTION(kDeleteTitleServerConnectTaskEntry, DeleteTitleServerConnectTask);

uint32_t MakeTitleServerConnectTask(uint32_t call_id, const uint32_t (&words)[12]) {
  vdk::guest::Enter<"MakeTitleServerConnectTask">();
  const uint32_t task = core_runtime::FrameworkNew(sizeof(TitleServerConnectTaskRecord),
                                                   core_runtime::kNoSourceFile, 0);
  // The caller's call is not ended here; whoever asked for the task has to deal with the 0.
  if (task == 0) return 0;
  return ConstructTitleServerConnectTask(task, call_id, words);
}

void PrepareAndConnect(uint32_t task, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4,
                       uint32_t p5, uint32_t p6, uint32_t p7, uint32_t p8) {
  vdk::guest::Enter<"PrepareAndConnect">();
  PrepareConnect(task, p1, p2, p3, p4, p5, p6, p7, p8);
  // The order changes on the way: p6, the key, moves to the end, and p7 and p8 each move up one
  // place. The call is made even after a refused preparation, where the prepared flag stops it.
  ConnectTitleServer(task, p1, 0, p2, p3, p4, p5, p7, p8, p6);
}

void PrepareConnect(uint32_t task, uint32_t p1, uint32_t p2, uint32_t, uint32_t, uint32_t,
                    uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"PrepareConnect">();
  TitleServerConnectTaskRecord& t = Task(task);
  // Cleared first, so that the early return below leaves the task unprepared.
  t.prepared = 0;
  connections::ResetCallContext(LookupCall(task));
  call_handlers::ExchangeCountedRef(RecordWord(task));
  {
    // The caller's field is its own: written only while the caller waits for this task.
    const connections::MasterLockScope lock;
    // The pending check and the write share one hold of the lock. A field address of 0, or one
    // without four bytes in guest memory, is skipped without failing the call.
    if (FindPendingCallContext(t.call_id) != 0 && p2 != 0 && vdk::guest::HoldsBytes(p2, 4))
      At<vdk::be_u32>(p2) = 0;
  }
  // Two limits meet here: a name past 4096 characters was refused at construction and arrives as 0
  // with the flag set, while one of 200 to 4096 was copied and is refused by its length. A name of
  // 199 passes.
  if (t.name_refused != 0 ||
      (p1 != 0 && BoundedLength(p1, kMostTitleServerNameChars) > kMostTitleServerNameChars)) {
    FinishWithCode(task, kEnumerationNotStartedCode);
    return;
  }
  t.prepared = 1;
}

void ConnectTitleServer(uint32_t task, uint32_t name, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t, uint32_t, uint32_t, uint32_t key) {
  vdk::guest::Enter<"ConnectTitleServer">();
  TitleServerConnectTaskRecord& t = Task(task);
  if (t.prepared == 0) return;
  // Used up at once, so each preparation allows one connect.
  t.prepared = 0;
  t.key = key != 0 ? key : kTitleServiceKey;
  StackLocal<vdk::be_u32> name_string;
  *name_string = 0;
  // The default name has to lie in guest memory, since the string helper takes a guest address.
  // The unused bytes are filled with zeros, which ends the text as long as it has at most 31
  // characters.
  StackLocal<std::array<char, 32>> built_in;
  if (name == 0 || At<uint8_t>(name) == 0) {
    const std::string_view text{kTitleServiceName};
    for (size_t i = 0; i < built_in->size(); ++i)
      (*built_in)[i] = i < text.size() ? text[i] : '\0';
    name = built_in.address();
  }
  strings::StringFromCString(name_string.address(), name);
  RequestResolvedAddress(GlobalAddressCache(), LookupCall(task), t.key, name_string.address(),
                         RecordWord(task));
  // The string is freed as soon as the request has been made, so it must not be needed while the
  // lookup runs.
  strings::StringDestroy(name_string.address());
  if (WaitForRequestCall(task, LookupCall(task), kTitleServerConnectedStepEntry.kAddress,
                         kTitleServerConnectedDescriptor) == RequestCallWait::kNotStarted)
    FinishWithCode(task, kTitleServerConnectNotStarted);
}

void TitleServerConnectTaskStep(uint32_t task) {
  vdk::guest::Enter(kTitleServerConnectTaskStepEntry);
  const TitleServerConnectTaskRecord& t = Task(task);
  // Only the first eight of the twelve words take part in the connect.
  PrepareAndConnect(task, t.words[0], t.words[1], t.words[2], t.words[3], t.words[4],
                    t.words[5], t.words[6], t.words[7]);
}
VDK_GUEST_FUNCTION(kTitleServerConnectTaskStepEntry, TitleServerConnectTaskStep);

void TitleServerConnectedStep(uint32_t task) {
  vdk::guest::Enter(kTitleServerConnectedStepEntry);
  // Covers the pending check, the write to the caller's field and the completion, so the caller
  // cannot end between them under the same lock.
  const connections::MasterLockScope lock;
  TitleServerConnectTaskRecord& t = Task(task);
  const auto& lookup = At<foundation::CallContextRecord>(LookupCall(task));
  if (lookup.state != static_cast<uint32_t>(CallState::kSucceeded)) {
    const uint32_t code = lookup.result.code;
    // Only a code with its top bit set is passed on as a failure. 0x8001000D goes through as it
    // is; a code of 0 from a lookup that did not succeed becomes 0x80010001, so the caller is not
    // told of a success.
    FinishWithCode(task, (code & 0x80000000u) != 0 ? code : kConnectDefaultFailure);
    return;
  }
  const uint32_t record = t.address_record;
  // A lookup can end Succeeded and still leave no usable record; that counts as a failure, because
  // there is no address to give.
  if (record == 0 || !vdk::guest::Holds<ResolvedAddressRecord>(record)) {
    FinishWithCode(task, kConnectDefaultFailure);
    return;
  }
  const uint32_t field = t.words[kAddressFieldWord];
  // When the caller has gone or the field cannot be written, only the write is skipped; the task
  // is still finished below.
  if (FindPendingCallContext(t.call_id) != 0 && field != 0 && vdk::guest::HoldsBytes(field, 4))
    At<vdk::be_u32>(field) = At<ResolvedAddressRecord>(record).secure_address;
  // Comes after the write, so a caller that sees Succeeded finds its address field already filled.
  FinishWithCode(task, kConnectSucceededCode);
}
VDK_GUEST_FUNCTION(kTitleServerConnectedStepEntry, TitleServerConnectedStep);

}  // namespace tavo::online::remote_calls
