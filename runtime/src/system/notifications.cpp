// System notifications: listeners with a queue each.
#include <vdkruntime/system/notifications.h>

namespace vdk::system {

void PostNotification(uint32_t, uint32_t) {}
uint32_t XamNotifyCreateListener(uint64_t) { return 0; }
uint32_t XNotifyGetNext(uint32_t, uint32_t, GuestPtr<be_u32>, GuestPtr<be_u32>) { return 0; }

}  // namespace vdk::system
