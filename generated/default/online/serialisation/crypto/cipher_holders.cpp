// The owned-object holder of a keyed hasher and the cipher holder.
#include "online/serialisation/crypto/cipher_holders.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/core_runtime/numbers/secure_random.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/instances/system_error.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/crypto/hmac_md5.h"
#include "online/strings/memory/owning_holders.h"
#include "online/strings/crypto/strings_hmac_records.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kOwnedObjectHolderSlots{kOwnedObjectHolderDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kOwnedObjectHolderClass{"OwnedObjectHolder",
                                                                   kOwnedObjectHolderSlots};

static_assert(sizeof(strings::HmacMd5Hasher) == kOwnedHasherSize);

}  // namespace

uint32_t OwnedObjectHolderTable() {
  return kOwnedObjectHolderClass.Table();
}

uint32_t OwnedObjectHolderDelete(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kOwnedObjectHolderDeleteEntry);
  auto& record = At<OwnedObjectHolderRecord>(holder);
  record.table = OwnedObjectHolderTable();
  if (const uint32_t owned = record.owned; owned != 0) {
    record.owned = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, owned, 1u);
  }
  return strings::DeletePlainObject(holder, flags);
}
VDK_GUEST_FUNCTION(kOwnedObjectHolderDeleteEntry, OwnedObjectHolderDelete);

uint32_t CreateTimeSeededHasher(uint32_t holder) {
  vdk::guest::Enter<"CreateTimeSeededHasher">();
  auto& record = At<OwnedObjectHolderRecord>(holder);
  record.table = OwnedObjectHolderTable();
  record.owned = 0;
  const uint32_t hasher =
      core_runtime::FrameworkNew(kOwnedHasherSize, core_runtime::kNoSourceFile, 0);
  if (hasher == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "hasher holder {:#010x}: no storage for its hasher",
                  holder);
    return holder;
  }
  strings::HmacMd5HasherInit(hasher);
  record.owned = hasher;
  // The key: fresh bytes of the secure source, staged on the guest stack and wiped after.
  vdk::guest::StackLocal<std::array<vdk::be_u8, kOwnedHasherKeyLength>> bytes;
  core_runtime::FillSecureRandomGuest(bytes.address(), kOwnedHasherKeyLength);
  vdk::guest::StackLocal<core_runtime::ByteArrayRecord> key;
  core_runtime::ByteArrayFromBytes(key.address(), bytes.address(), kOwnedHasherKeyLength);
  KeyedHasherSetKey(hasher, key.address());
  core_runtime::ByteArrayDestroy(key.address());
  for (auto& byte : *bytes)
    byte = 0;
  return holder;
}

uint32_t CreateCipherHolder(uint32_t holder, uint32_t key) {
  vdk::guest::Enter<"CreateCipherHolder">();
  auto& record = At<strings::CipherHolderRecord>(holder);
  record.table = strings::CipherHolderTable();
  record.owned = 0;
  const uint32_t cipher =
      core_runtime::FrameworkNew(kKeyedCipherObjectSize, core_runtime::kNoSourceFile, 0);
  if (cipher == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "cipher holder {:#010x}: no storage for its cipher",
                  holder);
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return holder;
  }
  KeyedCipherCreate(cipher);
  record.owned = cipher;
  if (!KeyedCipherSetKey(cipher, key)) {
    const uint32_t length = core_runtime::ByteArrayLength(At<core_runtime::ByteArrayRecord>(key));
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "cipher holder {:#010x}: a key of {} bytes was refused; the default key stays",
                 holder, length);
    ReportSystemError(kSystemErrorOutOfRange, length);
  }
  return holder;
}

}  // namespace tavo::online::serialisation
