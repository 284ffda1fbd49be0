// The request tasks' default task makers.
#include "online/remote_calls/request_tasks/request_task_defaults.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_tasks/request_task_member_methods.h"
#include "online/remote_calls/request_tasks/request_task_records.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/request_tasks/session_retry.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/remote_calls/title_servers/title_server_connect_task.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Supplies the makers and steps that request tasks use by default and installs them through their
// setters. MakeArgumentTask turns a service and ten argument words into a client task, and
// StartHeldSessionStep ends a settle task according to whether its holder still has a session.
// Installation runs from a static initializer, which also hands the same function to the
// framework's reset hook, so it has to bear being run repeatedly.
constexpr uint32_t kHeldSessionSucceeded = 2;
constexpr uint32_t kHeldSessionFailed = 3;
constexpr uint32_t kHeldSessionCode = 0x00010001;

}  // namespace

uint32_t MakeArgumentTask(uint32_t call_id, uint32_t service, const uint32_t (&words)[10]) {
  vdk::guest::Enter<"MakeArgumentTask">();
  // Tested before the allocation, so a service of 0 takes no block. The caller gets 0 both here
  // and when no block can be had.
  if (service == 0) return 0;
  const uint32_t task = core_runtime::FrameworkNew(kClientTaskSize, core_runtime::kNoSourceFile, 0);
  if (task == 0) return 0;
  return ConstructClientTask(task, call_id, ServiceFacadeClient(service), words[0], words[1],
                             words[2], words[3], words[4], words[5], words[6], words[7], words[8],
                             words[9]);
}

void StartHeldSessionStep(uint32_t task) {
  vdk::guest::Enter(kStartHeldSessionStepEntry);
  const uint32_t holder = At<OwnerSettleTaskRecord>(task).holder;
  // The order matters: the session word is read only once the holder is known to be non-zero and
  // readable. A holder that fails either test counts as having no session.
  const bool held = holder != 0 && vdk::guest::Holds<SessionHolderRecord>(holder) &&
                    At<SessionHolderRecord>(holder).session != 0;
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  // Code and state follow the same flag and so agree: a session word of 5 gives 0x00010001 with
  // state 2, a word of 0 gives kSessionGoneCode with state 3.
  foundation::StoreResult(result.address(), held ? kHeldSessionCode : kSessionGoneCode);
  // The settle task keeps its call id in the word after the timed request operation's.
  SetOperationCallStateAndFinish(task, kTimedRequestOperation,
                                 held ? kHeldSessionSucceeded : kHeldSessionFailed,
                                 result.address());
}
VDK_GUEST_FUNCTION(kStartHeldSessionStepEntry, StartHeldSessionStep);

void InstallDefaultRequestTaskMakers() {
  SetArgumentTaskMaker(&MakeArgumentTask);
  SetOwnerSettleSteps({kOwnerSettleStepEntry.kAddress, kStartHeldSessionStepEntry.kAddress, {}});
  SetConnectTaskMaker(&MakeTitleServerConnectTask);
}

namespace {
// Installed at start-up and again by every framework reset.
[[maybe_unused]] const bool kDefaultsInstalled =
    (InstallDefaultRequestTaskMakers(),
     foundation::OnFrameworkReset(&InstallDefaultRequestTaskMakers));
}  // namespace

}  // namespace tavo::online::remote_calls
