// The XGI service's requests: contexts, achievement writes, statistics and sessions.
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/services.h>

namespace vdk::system {

uint32_t XMsgStartIORequest(uint32_t, uint32_t, GuestPtr<files::XOverlapped>, uint32_t,
                            uint32_t) {
  return kErrorNotSupported;
}

uint32_t XMsgCancelIORequest(GuestPtr<files::XOverlapped>, uint32_t) { return kErrorNotFound; }

uint32_t XMsgInProcessCall(uint32_t, uint32_t, uint32_t, uint32_t) { return kErrorNotSupported; }

uint32_t XamSessionCreateHandle(GuestPtr<be_u32>) { return kErrorNotSupported; }

uint32_t XamSessionRefObjByHandle(uint32_t, GuestPtr<be_u32>) { return kErrorInvalidHandle; }

uint32_t XamUserCreateStatsEnumerator(uint32_t, uint32_t, uint64_t, uint32_t, uint32_t, uint32_t,
                                      GuestPtr<be_u32>, GuestPtr<be_u32>) {
  return kErrorNotSupported;
}

uint32_t XamUserCreateAchievementEnumerator(uint32_t, uint32_t, uint64_t, uint32_t, uint32_t,
                                            uint32_t, GuestPtr<be_u32>, GuestPtr<be_u32>) {
  return kErrorNotSupported;
}

uint32_t UserContextValue(uint32_t, uint32_t) { return 0; }
size_t LiveSessionCount() { return 0; }

}  // namespace vdk::system
