// The shared record holder and the shared HTTP state.
#include "online/serialisation/http/shared_record_holder.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/secret_strings.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/http/framework_access.h"
#include "online/serialisation/http/serialisation_http_records.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// Virtual calls go by position, so the order must stay deleting destructor, AddRef, Release. Only
// the first is the holder's own.
constexpr std::array<uint32_t, 3> kHolderSlots{kSharedRecordHolderDeleteEntry.kAddress,
                                               foundation::kRefCountedAddRefEntry.kAddress,
                                               foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kHolderClass{"SharedRecordHolder", kHolderSlots};

// The state block: the three texts and the word, then the transfer registry.
constexpr uint32_t kStateSize = kSharedHttpRegistryOffset + sizeof(TransferRegistryRecord);

}  // namespace

uint32_t SharedRecordHolderTable() {
  return kHolderClass.Table();
}

uint32_t SharedRecordHolderInit(uint32_t holder) {
  vdk::guest::Enter<"SharedRecordHolderInit">();
  foundation::RefCountedInit(holder);
  SharedHttpHolderRecord& h = At<SharedHttpHolderRecord>(holder);
  // Written after the base's initialisation, so that the holder's class is the one that remains.
  h.table = SharedRecordHolderTable();
  const uint32_t record = core_runtime::FrameworkNew(kStateSize, core_runtime::kNoSourceFile, 0);
  if (record != 0) {
    // The whole block is cleared first, so any word that SharedRecordInit does not write starts at
    // 0.
    for (uint32_t i = 0; i < kStateSize; i += 4)
      At<vdk::be_u32>(record + i) = 0;
    SharedRecordInit(record);
  }
  // A refused block is stored as 0 and the holder is still returned; destruction and dispatch both
  // test for it.
  h.state = record;
  return holder;
}

uint32_t SharedRecordInit(uint32_t record) {
  vdk::guest::Enter<"SharedRecordInit">();
  collections::StringFromHostText(record + offsetof(SharedHttpStateRecord, first), "");
  At<SharedHttpStateRecord>(record).word = 0;
  collections::StringFromHostText(record + offsetof(SharedHttpStateRecord, second), "");
  collections::StringFromHostText(record + offsetof(SharedHttpStateRecord, third), "");
  // The registry is built last and destroyed first. It starts with parameter objects but no
  // clients.
  ConstructTransferRegistry(record + kSharedHttpRegistryOffset);
  return record;
}

void SharedRecordHolderDestroy(uint32_t holder) {
  vdk::guest::Enter<"SharedRecordHolderDestroy">();
  SharedHttpHolderRecord& h = At<SharedHttpHolderRecord>(holder);
  h.table = SharedRecordHolderTable();
  if (const uint32_t record = h.state; record != 0) {
    // Clients are released while the state's texts still exist; the texts then go in reverse order
    // of construction.
    DestroyTransferRegistry(record + kSharedHttpRegistryOffset);
    for (const uint32_t offset :
         {offsetof(SharedHttpStateRecord, third), offsetof(SharedHttpStateRecord, second),
          offsetof(SharedHttpStateRecord, first)}) {
      collections::SecretStringDestroy(record + offset);
      At<vdk::be_u32>(record + offset) = 0;
    }
    core_runtime::FrameworkDelete(record);
    // With the word cleared, a repeated destroy skips the block and a dispatch does nothing.
    h.state = 0;
  }
  foundation::RefCountedDestroy(holder);
}

// Flags without the storage bit destroy the contents and leave the memory to the caller. With the
// bit set, the returned address is that of freed storage and must not be read.
uint32_t SharedRecordHolderDeletingDestroy(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter<"SharedRecordHolderDeletingDestroy">();
  SharedRecordHolderDestroy(holder);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(holder);
  return holder;
}
VDK_GUEST_FUNCTION(kSharedRecordHolderDeleteEntry, SharedRecordHolderDeletingDestroy);

void SharedRecordDispatch(uint32_t holder, uint32_t key, uint32_t value) {
  vdk::guest::Enter<"SharedRecordDispatch">();
  const uint32_t record = At<SharedHttpHolderRecord>(holder).state;
  // Only the option word is checked for readability here; the arguments after it are passed on by
  // address.
  if (record == 0 || !vdk::guest::Holds<vdk::be_u32>(value)) return;
  // For a value at 0x1000 the option is read there and the arguments start at 0x1004. Key 0
  // follows the default-client rule of FindTransferByHandle, so it may create a client. The option
  // setter's result is dropped.
  SetTransferOption(record, key, At<vdk::be_u32>(value), value + 4);
}

}  // namespace tavo::online::serialisation
