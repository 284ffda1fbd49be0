// The file holder, the process-wide three-member owner and the shared-service handle.
#include "online/collections/shared_class_destructors.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/stdio.h>

#include "online/collections/collections_object_methods.h"
#include "online/collections/collections_objects_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/shared_service.h"
#include "online/foundation/diagnostics/trace.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kFileHolderSlots{kFileHolderDeleteEntry.kAddress};
constexpr std::array<uint32_t, 1> kTripleOwnerSlots{kGlobalTripleOwnerDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kFileHolderClass{"FileHolder", kFileHolderSlots};
constinit const foundation::FrameworkClass kTripleOwnerClass{"GlobalTripleOwner",
                                                             kTripleOwnerSlots};

constexpr uint32_t kTripleOwnerWord = 2;

uint32_t FreeWhenAsked(uint32_t object, uint32_t flags) {
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}

}  // namespace

// --- FileHolder -----------------------------------------------------------------------------

uint32_t FileHolderTable() {
  return kFileHolderClass.Table();
}

uint32_t FileHolderInit(uint32_t holder) {
  vdk::guest::Enter<"FileHolderInit">();
  FileHolderRecord& record = At<FileHolderRecord>(holder);
  record.table = FileHolderTable();
  record.file = 0;
  return holder;
}

void FileHolderDestroy(uint32_t holder) {
  vdk::guest::Enter<"FileHolderDestroy">();
  FileHolderRecord& record = At<FileHolderRecord>(holder);
  record.table = FileHolderTable();
  if (const uint32_t file = record.file; file != 0) vdk::files::Fclose(file);
  foundation::TableOnlyObjectReset(holder);
}

uint32_t FileHolderDelete(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter<"FileHolderDelete">();
  FileHolderDestroy(holder);
  return FreeWhenAsked(holder, flags);
}
VDK_GUEST_FUNCTION(kFileHolderDeleteEntry, FileHolderDelete);

// --- GlobalTripleOwner ----------------------------------------------------------------------

uint32_t GlobalTripleOwnerTable() {
  return kTripleOwnerClass.Table();
}

uint32_t GlobalTripleOwnerInit(uint32_t owner) {
  vdk::guest::Enter<"GlobalTripleOwnerInit">();
  GlobalTripleOwnerRecord& record = At<GlobalTripleOwnerRecord>(owner);
  record.base.table = GlobalTripleOwnerTable();
  record.base.member_a = 0;
  record.base.member_b = 0;
  record.base.member_c = 0;
  record.word = kTripleOwnerWord;
  record.flag = 0;
  return owner;
}

void GlobalTripleOwnerDestroy(uint32_t owner) {
  vdk::guest::Enter<"GlobalTripleOwnerDestroy">();
  At<GlobalTripleOwnerRecord>(owner).base.table = GlobalTripleOwnerTable();
  foundation::TripleOwnerDestroy(owner);
}

uint32_t GlobalTripleOwnerDelete(uint32_t owner, uint32_t flags) {
  vdk::guest::Enter<"GlobalTripleOwnerDelete">();
  GlobalTripleOwnerDestroy(owner);
  return FreeWhenAsked(owner, flags);
}
VDK_GUEST_FUNCTION(kGlobalTripleOwnerDeleteEntry, GlobalTripleOwnerDelete);

// --- SharedServiceHandle --------------------------------------------------------------------

void SharedServiceHandleDestroy(uint32_t handle) {
  vdk::guest::Enter<"SharedServiceHandleDestroy">();
  if (const uint32_t owned = At<SharedServiceHandle>(handle).owned_object; owned != 0) {
    core_runtime::FrameworkDelete(owned);
  }
  core_runtime::ReleaseSharedService();
}

}  // namespace tavo::online::collections
