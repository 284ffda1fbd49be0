// The message stream's and the counted-reference base's deleting destructors.
#include "online/strings/memory/counted_reference_holders.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/memory/strings_memory_methods.h"
#include "online/strings/memory/strings_memory_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// The order is the slot order callers dispatch by: 0 deletes, 1 adds a reference, 2 releases one.
constexpr std::array<uint32_t, 3> kOwnedReferenceSlots{
    kOwnedReferenceBaseDeleteEntry.kAddress, foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kOwnedReferenceClass{"OwnedReferenceBase",
                                                                kOwnedReferenceSlots};

}  // namespace

uint32_t MessageStreamDelete(uint32_t stream, uint32_t flags) {
  vdk::guest::Enter<"MessageStreamDelete">();
  auto& record = At<foundation::MessageStreamRecord>(stream);
  if (const uint32_t buffer = record.buffer; buffer != 0) foundation::RefCountedReleaseCall(buffer);
  // Cleared even when the storage stays, so a second call on the same stream finds 0 and does not
  // release the buffer twice.
  record.buffer = 0;
  return DeletePlainObject(stream, flags);
}

uint32_t OwnedReferenceBaseTable() {
  return kOwnedReferenceClass.Table();
}

uint32_t OwnedReferenceBaseInit(uint32_t object, uint32_t reference) {
  vdk::guest::Enter<"OwnedReferenceBaseInit">();
  // The base initialiser goes first; the table stored after it is then the one that stays, which
  // makes slot 0 lead to OwnedReferenceBaseDelete.
  foundation::RefCountedInit(object);
  auto& record = At<OwnedReferenceRecord>(object);
  record.table = kOwnedReferenceClass.Table();
  // The caller's reference passes to this object without an AddRef, and the single release in
  // OwnedReferenceBaseDestroy balances it. A 0 is accepted and skipped there.
  record.held = reference;
  return object;
}

void OwnedReferenceBaseDestroy(uint32_t object) {
  vdk::guest::Enter<"OwnedReferenceBaseDestroy">();
  auto& record = At<OwnedReferenceRecord>(object);
  // A derived object gets this class's identity back before the held object's release can run
  // other code.
  record.table = kOwnedReferenceClass.Table();
  // The field keeps its value after the release, so this body must run only once for each object.
  if (const uint32_t held = record.held; held != 0) foundation::RefCountedReleaseCall(held);
  foundation::RefCountedDestroy(object);
}

uint32_t OwnedReferenceBaseDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kOwnedReferenceBaseDeleteEntry);
  // Must come before the storage is released, because it still reads the table and held words.
  OwnedReferenceBaseDestroy(object);
  return DeletePlainObject(object, flags);
}
VDK_GUEST_FUNCTION(kOwnedReferenceBaseDeleteEntry, OwnedReferenceBaseDelete);

}  // namespace tavo::online::strings
