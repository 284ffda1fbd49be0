// The keyed transform's holder and the three-member owner's construction with default members.
#include "online/strings/memory/owning_holders.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/diagnostics/diagnostics_records.h"
#include "online/foundation/diagnostics/trace.h"
#include "online/foundation/framework/class.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/memory/strings_memory_methods.h"
#include "online/strings/memory/strings_memory_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kCipherHolderSlots{kCipherHolderDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kCipherHolderClass{"CipherHolder", kCipherHolderSlots};
constexpr std::array<uint32_t, 1> kFirstMemberSlots{kTripleOwnerFirstMemberDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kFirstMemberClass{"TripleOwnerFirstMember",
                                                             kFirstMemberSlots};
constexpr std::array<uint32_t, 1> kStampedMemberSlots{
    kTripleOwnerStampedMemberDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kStampedMemberClass{"TripleOwnerStampedMember",
                                                               kStampedMemberSlots};

// The object is nothing but its table word, so there is no member to destroy before the storage
// goes.
uint32_t FirstMemberDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kTripleOwnerFirstMemberDeleteEntry);
  return DeleteRestoringTable(object, flags, kFirstMemberClass.Table());
}
VDK_GUEST_FUNCTION(kTripleOwnerFirstMemberDeleteEntry, FirstMemberDelete);

// The two words and the stamp own nothing, so putting the table back is the whole of the
// destruction.
uint32_t StampedMemberDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kTripleOwnerStampedMemberDeleteEntry);
  return DeleteRestoringTable(object, flags, kStampedMemberClass.Table());
}
VDK_GUEST_FUNCTION(kTripleOwnerStampedMemberDeleteEntry, StampedMemberDelete);

uint32_t NewFirstMember() {
  const uint32_t object = core_runtime::FrameworkNew(4, core_runtime::kNoSourceFile, 0);
  // A failed allocation passes through as 0, and TripleOwnerInit stores that as an absent member.
  if (object != 0) At<vdk::be_u32>(object) = kFirstMemberClass.Table();
  return object;
}

uint32_t NewStampedMember() {
  const uint32_t object =
      core_runtime::FrameworkNew(sizeof(StampedMemberRecord), core_runtime::kNoSourceFile, 0);
  // Leaves before any field is written, since address 0 is not a record.
  if (object == 0) return 0;
  auto& member = At<StampedMemberRecord>(object);
  member.table = kStampedMemberClass.Table();
  member.words[0] = 0;
  member.words[1] = 0;
  // The cast keeps the low 32 bits, so the stamp wraps: a time of 0x100000005 is stored as 5.
  member.stamp = static_cast<uint32_t>(CurrentTime());
  return object;
}

}  // namespace

uint32_t CipherHolderTable() {
  return kCipherHolderClass.Table();
}

uint32_t CipherHolderDelete(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kCipherHolderDeleteEntry);
  auto& record = At<CipherHolderRecord>(holder);
  // Puts the holder's own identity back first, so a derived holder is seen as this class while the
  // owned object is being deleted.
  record.table = kCipherHolderClass.Table();
  // The call goes through the owned object's table, so the holder need not know its class. Flags 1
  // ask it to release its own storage as well, which makes the holder its sole owner.
  if (const uint32_t owned = record.owned; owned != 0)
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, owned, 1u);
  // The holder goes last because the owned pointer was read from its storage. That pointer is not
  // cleared, so with bit 0 unset the holder must not be deleted a second time.
  return DeletePlainObject(holder, flags);
}
VDK_GUEST_FUNCTION(kCipherHolderDeleteEntry, CipherHolderDelete);

uint32_t TripleOwnerInit(uint32_t object) {
  vdk::guest::Enter<"TripleOwnerInit">();
  auto& owner = At<foundation::LoggerRecord>(object);
  // The object takes the logger base's table and layout, so it must have room for a whole
  // LoggerRecord.
  owner.table = foundation::LoggerTable();
  // The two allocations are independent: if the first fails, member_a is 0 and member_b is still
  // tried. The caller gets the object back either way and has to look at the members to notice.
  owner.member_a = NewFirstMember();
  owner.member_b = NewStampedMember();
  owner.member_c = 0;
  return object;
}

uint32_t TripleOwnerFirstMemberTable() {
  return kFirstMemberClass.Table();
}

uint32_t TripleOwnerStampedMemberTable() {
  return kStampedMemberClass.Table();
}

}  // namespace tavo::online::strings
