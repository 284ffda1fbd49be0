// The shared service object's class and its acquisition.
#include "online/shared_objects/jobs/shared_service.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/shared_service.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/jobs/shared_objects_service_records.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 3> kSharedServiceSlots{
    kSharedServiceDeleteEntry.kAddress, foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kSharedServiceClass{"SharedService",
                                                               kSharedServiceSlots};

// A new object with its zeroed state object and count 1, or 0 (nothing kept) when either
// block is refused.
uint32_t MakeSharedService() {
  const uint32_t object = core_runtime::FrameworkNew(sizeof(SharedServiceRecord),
                                                     core_runtime::kNoSourceFile, 0);
  if (object == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "no guest memory for the shared service object");
    return 0;
  }
  const uint32_t state =
      core_runtime::FrameworkNew(kSharedServiceStateSize, core_runtime::kNoSourceFile, 0);
  if (state == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "no guest memory for the shared service's state");
    core_runtime::FrameworkDelete(object);
    return 0;
  }
  for (uint32_t i = 0; i < kSharedServiceStateSize; i += 4)
    At<vdk::be_u32>(state + i) = 0;
  foundation::RefCountedInit(object);
  SharedServiceRecord& record = At<SharedServiceRecord>(object);
  record.base.table = SharedServiceTable();
  record.state = state;
  return object;
}

}  // namespace

uint32_t SharedServiceTable() {
  return kSharedServiceClass.Table();
}

uint32_t SharedServiceDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"SharedServiceDelete">();
  SharedServiceRecord& record = At<SharedServiceRecord>(object);
  if (const uint32_t state = record.state; state != 0) {
    core_runtime::FrameworkDelete(state);
    record.state = 0;
  }
  foundation::RefCountedDestroy(object);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kSharedServiceDeleteEntry, SharedServiceDelete);

uint32_t AcquireSharedService() {
  vdk::guest::Enter<"AcquireSharedService">();
  const core_runtime::FrameworkScopedLock scope(core_runtime::FrameworkGlobalLockAddress());
  if (const uint32_t object = core_runtime::SharedServiceObject(); object != 0) {
    return foundation::RefCountedAddRefCall(object);
  }
  const uint32_t object = MakeSharedService();
  if (object != 0) core_runtime::SetSharedServiceObject(object);
  return object;
}

}  // namespace tavo::online::shared_objects
