// The platform file: positioned reads and writes, the size and the close of an owned console file
// handle, as method slots of its class.
#include "online/foundation/classes/platform_file.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "online/foundation/classes/classes_methods.h"
#include "online/foundation/classes/classes_records.h"
#include "online/foundation/framework/class.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Wraps an open file handle in a guest object whose table offers read, write, size and close as
// methods. The entries registered further down supply the addresses in this array, and the
// position in it is the slot number that callers use. Reads and writes share TransferAt, which
// moves the handle's file pointer and then transfers, so two transfers on one handle must not
// overlap in time. CloseAndDeleteFile ends the object's life through the slots, close first.
constexpr std::array<uint32_t, 5> kPlatformFileSlots{
    kPlatformFileDeletingDestructorEntry.kAddress, kPlatformFileReadAtEntry.kAddress,
    kPlatformFileWriteAtEntry.kAddress, kPlatformFileGetSizeEntry.kAddress,
    kPlatformFileCloseEntry.kAddress};
constinit const FrameworkClass kPlatformFileClass{"PlatformFile", kPlatformFileSlots};

inline constexpr vdk::guest::Method<kPlatformFileCloseSlot, uint32_t(uint32_t)> kClose;
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t, uint32_t)> kDelete;

uint32_t HandleOf(uint32_t file) {
  return At<PlatformFileRecord>(file).handle;
}

// The pointer moved (its result not tested), then the read or write with its count in a guest
// word set to 0 first, so that a failed transfer reports 0 bytes.
template <bool kWrite>
uint32_t TransferAt(uint32_t file, uint32_t offset, uint32_t count, uint32_t buffer) {
  const uint32_t handle = HandleOf(file);
  // The offset goes in as a signed 32-bit distance with no high part, so it must stay below
  // 0x80000000; from there on the cast makes it negative, which is no position in a file.
  vdk::files::SetFilePointer(handle, static_cast<int32_t>(offset), vdk::GuestPtr<vdk::be_s32>(),
                             vdk::files::kFileBegin);
  vdk::guest::StackLocal<vdk::be_u32> moved;
  *moved = 0;
  if constexpr (kWrite) {
    vdk::files::WriteFile(handle, buffer, count, moved.ptr(),
                          vdk::GuestPtr<vdk::files::Overlapped>());
  } else {
    vdk::files::ReadFile(handle, buffer, count, moved.ptr(),
                         vdk::GuestPtr<vdk::files::Overlapped>());
  }
  // The count is the one result the caller sees: a read of 100 bytes with 40 left in the file
  // gives 40.
  return *moved;
}

}  // namespace

uint32_t PlatformFileTable() {
  return kPlatformFileClass.Table();
}

uint32_t PlatformFileInit(uint32_t file, uint32_t handle) {
  vdk::guest::Enter<"PlatformFileInit">();
  PlatformFileRecord& record = At<PlatformFileRecord>(file);
  record.table = PlatformFileTable();
  record.handle = handle;
  return file;
}

uint32_t PlatformFileReadAt(uint32_t file, uint32_t offset, uint32_t count, uint32_t buffer) {
  vdk::guest::Enter<"PlatformFileReadAt">();
  return TransferAt<false>(file, offset, count, buffer);
}
VDK_GUEST_FUNCTION(kPlatformFileReadAtEntry, PlatformFileReadAt);

uint32_t PlatformFileWriteAt(uint32_t file, uint32_t offset, uint32_t count, uint32_t buffer) {
  vdk::guest::Enter<"PlatformFileWriteAt">();
  return TransferAt<true>(file, offset, count, buffer);
}
VDK_GUEST_FUNCTION(kPlatformFileWriteAtEntry, PlatformFileWriteAt);

uint32_t PlatformFileGetSize(uint32_t file) {
  vdk::guest::Enter<"PlatformFileGetSize">();
  // No address is passed for the high half of the size. A failed query comes back as 0xFFFFFFFF,
  // unchanged.
  return vdk::files::GetFileSize(HandleOf(file), vdk::GuestPtr<vdk::be_u32>());
}
VDK_GUEST_FUNCTION(kPlatformFileGetSizeEntry, PlatformFileGetSize);

bool PlatformFileClose(uint32_t file) {
  vdk::guest::Enter<"PlatformFileClose">();
  return vdk::kernel::CloseHandle(HandleOf(file)) != 0;
}

namespace {
// Turns the bool into a full word of 1 or 0, the result type that the slot's signature gives.
uint32_t PlatformFileCloseMethod(uint32_t file) {
  return PlatformFileClose(file) ? 1 : 0;
}
}  // namespace
VDK_GUEST_FUNCTION(kPlatformFileCloseEntry, PlatformFileCloseMethod);

uint32_t PlatformFileDeletingDestructor(uint32_t file, uint32_t flags) {
  vdk::guest::Enter<"PlatformFileDeletingDestructor">();
  return strings::DeleteRestoringTable(file, flags, PlatformFileTable());
}
VDK_GUEST_FUNCTION(kPlatformFileDeletingDestructorEntry, PlatformFileDeletingDestructor);

bool CloseAndDeleteFile(uint32_t /*owner*/, uint32_t file) {
  vdk::guest::Enter<"CloseAndDeleteFile">();
  // Tests the low byte alone, where a returned bool stands: 0x100 counts as false. The result is
  // kept now because the file may not be used after the delete.
  const bool closed = (kClose(file) & 0xFF) != 0;
  kDelete(file, 1);
  return closed;
}

}  // namespace tavo::online::foundation
