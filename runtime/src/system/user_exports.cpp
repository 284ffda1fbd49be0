// The exports of users, sign-in, profile settings, notifications, dialogs and the title loader.
#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/loader.h>
#include <vdkruntime/system/notifications.h>
#include <vdkruntime/system/users.h>

#include "system_families.h"

// Binds the guest-visible names for users, sign-in, notifications, dialogs and launching a title
// to their functions in vdk::system, and returns them as one family. SystemExports calls
// UserExports first, so these entries come ahead of the content and service families in the joined
// table. Nothing is computed here: arguments and results are the concern of the functions named.
VDK_DEFINE_EXPORT(XamUserGetSigninInfo, vdk::system::XamUserGetSigninInfo)
VDK_DEFINE_EXPORT(XamUserGetSigninState, vdk::system::XamUserGetSigninState)
VDK_DEFINE_EXPORT(XamUserGetName, vdk::system::XamUserGetName)
VDK_DEFINE_EXPORT(XamUserGetXUID, vdk::system::XamUserGetXUID)
VDK_DEFINE_EXPORT(XamUserCheckPrivilege, vdk::system::XamUserCheckPrivilege)
VDK_DEFINE_EXPORT(XamShowSigninUI, vdk::system::XamShowSigninUI)
VDK_DEFINE_EXPORT(XamNotifyCreateListener, vdk::system::XamNotifyCreateListener)
VDK_DEFINE_EXPORT(XNotifyGetNext, vdk::system::XNotifyGetNext)
VDK_DEFINE_EXPORT(XamShowMessageBoxUI, vdk::system::XamShowMessageBoxUI)
VDK_DEFINE_EXPORT(XamShowGamerCardUIForXUID, vdk::system::XamShowGamerCardUIForXUID)
VDK_DEFINE_EXPORT(XamShowAchievementsUI, vdk::system::XamShowAchievementsUI)
VDK_DEFINE_EXPORT(XamUserReadProfileSettings, vdk::system::XamUserReadProfileSettings)
VDK_DEFINE_EXPORT(XamLoaderLaunchTitle, vdk::system::XamLoaderLaunchTitle)

namespace vdk::system {

// Builds a new vector on each call and keeps no state. A new export takes two steps, a definition
// above and an entry here under the same name.
std::vector<kernel::Export> UserExports() {
  return {
      VDK_EXPORT_ENTRY(XamUserGetSigninInfo),  VDK_EXPORT_ENTRY(XamUserGetSigninState),
      VDK_EXPORT_ENTRY(XamUserGetName),        VDK_EXPORT_ENTRY(XamUserGetXUID),
      VDK_EXPORT_ENTRY(XamUserCheckPrivilege), VDK_EXPORT_ENTRY(XamShowSigninUI),
      VDK_EXPORT_ENTRY(XamNotifyCreateListener), VDK_EXPORT_ENTRY(XNotifyGetNext),
      VDK_EXPORT_ENTRY(XamShowMessageBoxUI),   VDK_EXPORT_ENTRY(XamShowGamerCardUIForXUID),
      VDK_EXPORT_ENTRY(XamShowAchievementsUI), VDK_EXPORT_ENTRY(XamUserReadProfileSettings),
      VDK_EXPORT_ENTRY(XamLoaderLaunchTitle),
  };
}

}  // namespace vdk::system
