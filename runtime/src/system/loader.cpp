// The title loader. Leaving for the dashboard ends the run the way the shell ends it when the
// game's main thread ends: saves still being written are committed first, the title's other
// threads are asked to stop, and the calling thread ends with code 0.
#include <vdkruntime/system/loader.h>

#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/kernel_state.h>

#include "system_log.h"

namespace vdk::system {

void XamLoaderLaunchTitle(uint32_t title_name, uint32_t /*flags*/) {
  if (title_name == 0) {
    VDK_LOG_INFO(UsersLog(), "Leaving for the dashboard: the run ends");
  } else {
    VDK_LOG_INFO(UsersLog(), "No other title can be started here: the run ends");
  }
  if (!WaitUntilNoContentMounted(kLaunchSaveWaitMilliseconds)) {
    VDK_LOG_WARN(UsersLog(), "A save still open after {} ms is left uncommitted",
                 kLaunchSaveWaitMilliseconds);
  }
  if (KernelState* state = kernel_state()) state->TerminateTitle();
  kernel::ExitCurrentThread(0);
}

}  // namespace vdk::system
