// The exports of the XGI service, sessions, statistics and achievements.
#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/services.h>

#include "system_families.h"

// Binds the guest-visible names of message requests, sessions and enumerators to their functions
// in vdk::system, and returns them as one family for SystemExports to append to the system
// software's table. The definitions stand at global scope, outside the namespace, and so name
// their targets in full.
VDK_DEFINE_EXPORT(XMsgStartIORequest, vdk::system::XMsgStartIORequest)
VDK_DEFINE_EXPORT(XMsgStartIORequestEx, vdk::system::XMsgStartIORequestEx)
VDK_DEFINE_EXPORT(XMsgCancelIORequest, vdk::system::XMsgCancelIORequest)
VDK_DEFINE_EXPORT(XMsgInProcessCall, vdk::system::XMsgInProcessCall)
VDK_DEFINE_EXPORT(XamSessionCreateHandle, vdk::system::XamSessionCreateHandle)
VDK_DEFINE_EXPORT(XamSessionRefObjByHandle, vdk::system::XamSessionRefObjByHandle)
VDK_DEFINE_EXPORT(XamUserCreateStatsEnumerator, vdk::system::XamUserCreateStatsEnumerator)
VDK_DEFINE_EXPORT(XamUserCreateAchievementEnumerator,
                  vdk::system::XamUserCreateAchievementEnumerator)
VDK_DEFINE_EXPORT(XamEnumerate, vdk::system::XamEnumerate)

namespace vdk::system {

// Each name listed here needs its definition above, and a definition without an entry here does
// not reach the table that SystemExports builds.
std::vector<kernel::Export> ServiceExports() {
  return {
      VDK_EXPORT_ENTRY(XMsgStartIORequest),
      VDK_EXPORT_ENTRY(XMsgStartIORequestEx),
      VDK_EXPORT_ENTRY(XMsgCancelIORequest),
      VDK_EXPORT_ENTRY(XMsgInProcessCall),
      VDK_EXPORT_ENTRY(XamSessionCreateHandle),
      VDK_EXPORT_ENTRY(XamSessionRefObjByHandle),
      VDK_EXPORT_ENTRY(XamUserCreateStatsEnumerator),
      VDK_EXPORT_ENTRY(XamUserCreateAchievementEnumerator),
      VDK_EXPORT_ENTRY(XamEnumerate),
  };
}

}  // namespace vdk::system
