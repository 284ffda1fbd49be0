// The registered key pairs and the accessors of the first one.
#include "online/strings/registered_keys.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/foundation/text/hex_base64.h"

namespace tavo::online::strings {
namespace {

using foundation::XNetKeyPair;
using vdk::guest::At;

// Keeps a host-side queue of guest record addresses in step with the platform's key registration.
// Registering goes to the platform first, while the switch is on, and only then allocates and
// appends a record; unregistering works on the front record in the reverse order. The accessors
// return addresses inside the front record, so what they give out holds only until that pair is
// unregistered or the framework resets. The mutex covers single queue operations and is not held
// across platform or allocator calls.
constexpr uint32_t kCaller = 1;
constexpr uint32_t kHexOutputSize = 256;

// The list's records (guest addresses), oldest first. The key layer's register and unregister
// steps are its only writers; the mutex keeps the host container whole for readers beside them.
struct KeyList {
  std::mutex mutex;
  std::deque<uint32_t> records;
};
KeyList g_keys;
std::atomic<uint8_t> g_register_with_platform{1};

void ResetKeyList() {
  // The records lie in the memory being forgotten.
  std::lock_guard lock(g_keys.mutex);
  g_keys.records.clear();
  g_register_with_platform.store(1);
}
// Exists for its initialiser, which hooks the reset step in during static initialisation.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetKeyList);

uint32_t FirstRecord() {
  std::lock_guard lock(g_keys.mutex);
  return g_keys.records.empty() ? 0 : g_keys.records.front();
}

bool Listed(uint32_t key_id) {
  std::lock_guard lock(g_keys.mutex);
  for (const uint32_t record : g_keys.records) {
    // Only the id bytes are compared: a pair with a listed id but a different key counts as
    // listed.
    if (std::memcmp(At<XNetKeyPair>(record).key_id, vdk::guest::HostOf(key_id),
                    vdk::net::kKeyIdSize) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

uint8_t GetKeyRegistrationSwitch() {
  return g_register_with_platform.load();
}

void SetKeyRegistrationSwitch(uint8_t on) {
  g_register_with_platform.store(on);
}

uint32_t RegisterKeyPair(uint32_t key_id, uint32_t key) {
  vdk::guest::Enter<"RegisterKeyPair">();
  bool just_registered = false;
  if (GetKeyRegistrationSwitch() != 0) {
    const int32_t r = vdk::net::NetDll_XNetRegisterKey(kCaller, key_id, key);
    // "Already registered" passes, so a pair the platform knows but this list lacks can still be
    // listed below.
    if (r != 0 && r != static_cast<int32_t>(vdk::net::kWsaEalready)) return 0;
    just_registered = r == 0;
  }
  // A fresh platform success skips the search and adds a record even if the id is listed. With the
  // switch off, registering the same id twice gives 1 both times but leaves one record.
  if (!just_registered && Listed(key_id)) return 1;
  const uint32_t record = core_runtime::FrameworkAllocate(
      sizeof(XNetKeyPair), core_runtime::AllocationCategory::kContainer);
  if (record == 0) return 0;
  foundation::XNetKeyPairInit(record, key_id, key);
  std::lock_guard lock(g_keys.mutex);
  g_keys.records.push_back(record);
  return 1;
}

uint32_t UnregisterFirstKeyPair() {
  vdk::guest::Enter<"UnregisterFirstKeyPair">();
  const uint32_t record = FirstRecord();
  if (record == 0) return 0;
  if (GetKeyRegistrationSwitch() != 0) {
    // Reads the id from the record itself, so it must come before the wipe below.
    vdk::net::NetDll_XNetUnregisterKey(kCaller, record + offsetof(XNetKeyPair, key_id));
  }
  {
    std::lock_guard lock(g_keys.mutex);
    g_keys.records.pop_front();
  }
  // The key is a secret: wiped before its storage goes back.
  At<XNetKeyPair>(record) = XNetKeyPair{};
  core_runtime::FrameworkRelease(record, core_runtime::AllocationCategory::kContainer);
  return 1;
}

uint32_t RegisteredKeyPairCount() {
  std::lock_guard lock(g_keys.mutex);
  return static_cast<uint32_t>(g_keys.records.size());
}

uint32_t FirstRegisteredKeyId() {
  const uint32_t record = FirstRecord();
  // Tests the record before adding the offset, so an empty list gives 0 and not a small non-null
  // address.
  return record != 0 ? record + offsetof(XNetKeyPair, key_id) : 0;
}

uint32_t FirstRegisteredKey() {
  const uint32_t record = FirstRecord();
  return record != 0 ? record + offsetof(XNetKeyPair, key) : 0;
}

uint32_t FirstRegisteredKeyHex(uint32_t out) {
  vdk::guest::Enter<"FirstRegisteredKeyHex">();
  const uint32_t key = FirstRegisteredKey();
  if (key == 0) return 0;
  // 16 key bytes become 32 digits and a NUL, 33 of the 256 bytes the caller must provide.
  foundation::BytesToHex(key, vdk::net::kKeySize, out, kHexOutputSize);
  return 1;
}

uint32_t FirstRegisteredKeyIdHex(uint32_t out) {
  vdk::guest::Enter<"FirstRegisteredKeyIdHex">();
  const uint32_t key_id = FirstRegisteredKeyId();
  if (key_id == 0) return 0;
  foundation::BytesToHex(key_id, vdk::net::kKeyIdSize, out, kHexOutputSize);
  return 1;
}

}  // namespace tavo::online::strings
