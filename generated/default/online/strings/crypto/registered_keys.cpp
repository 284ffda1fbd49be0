// The registered key pairs, their registration from texts and creation, and the accessors of the
// first one.
#include "online/strings/crypto/registered_keys.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/logging.h>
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

// Keeps guest records of key pairs in a host-side queue and, while the switch is on, mirrors each
// change to the platform's key calls. Pairs come in as raw bytes, as hexadecimal texts or freshly
// made by the platform, and all three ways end in RegisterKeyPair, which alone appends. Removal
// takes the front record, so the accessors, which also read the front, move on to the next oldest
// pair. The mutex covers single queue operations only; a whole registration or removal spans
// several of them and relies on callers taking turns.
constexpr uint32_t kCaller = 1;
constexpr uint32_t kHexOutputSize = 256;

// The list's records (guest addresses), oldest first. The key layer's register and unregister
// steps are its only writers; the mutex keeps the host container whole for readers beside them.
struct KeyList {
  std::mutex mutex;
  std::deque<uint32_t> records;
};
KeyList g_keys;
// The registration switch: kFromSetting until a setter runs, then 0 or 1.
constexpr int kFromSetting = -1;
// Three states in one atomic: -1 defers to the setting at each read, while 0 and 1 are a setter's
// choice and hide the setting.
std::atomic<int> g_register_with_platform{kFromSetting};

void ResetKeyList() {
  // The records lie in the memory being forgotten.
  std::lock_guard lock(g_keys.mutex);
  // Only the addresses are dropped: nothing is released or unregistered here.
  g_keys.records.clear();
  g_register_with_platform.store(kFromSetting);
}
// The initialiser is run for its side effect, hooking the reset in during static initialisation;
// the value itself is not needed.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetKeyList);

// The lock ends with the return, so the address stays good only until that record is unregistered
// or the framework is reset.
uint32_t FirstRecord() {
  std::lock_guard lock(g_keys.mutex);
  return g_keys.records.empty() ? 0 : g_keys.records.front();
}

// Compares ids only: a pair with a listed id but a different key still counts as listed.
bool Listed(uint32_t key_id) {
  std::lock_guard lock(g_keys.mutex);
  for (const uint32_t record : g_keys.records) {
    if (std::memcmp(At<XNetKeyPair>(record).key_id, vdk::guest::HostOf(key_id),
                    vdk::net::kKeyIdSize) == 0) {
      return true;
    }
  }
  return false;
}

int DigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes the NUL-terminated text of exactly `digits` hexadecimal digits into digits / 2 bytes at
// `out`; false, with nothing written, for any other text. Reads no further than the text's
// terminator and at most digits + 1 characters; the host copy of the digits is wiped.
bool DecodeKeyText(uint32_t text, uint32_t digits, uint32_t out) {
  // Sized for the longer of the two texts, 32 digits and the terminator; `digits` must not exceed
  // kKeyDigits.
  uint8_t characters[kKeyDigits + 1];
  bool sound = false;
  // Each character's address is checked before it is read, so a text that runs to the edge of
  // guest memory ends the loop with `sound` still false.
  for (uint32_t i = 0; i <= digits && vdk::guest::HoldsBytes(text + i, 1); ++i) {
    characters[i] = At<vdk::be_u8>(text + i);
    if (characters[i] == 0) {
      // With 16 digits wanted, a terminator at index 16 is accepted, while one at index 15 means
      // the text is too short.
      sound = i == digits;
      break;
    }
    // Reaching index `digits` without a terminator means the text is too long; stopping here also
    // keeps the index inside the buffer.
    if (i == digits || DigitValue(characters[i]) < 0) break;
  }
  // Writing waits until the whole text has passed, which is what leaves `out` untouched on a
  // refusal.
  if (sound) {
    for (uint32_t i = 0; i < digits / 2; ++i) {
      // The digits "3F" give (3 << 4) | 15 = 0x3F.
      At<vdk::be_u8>(out + i) = static_cast<uint8_t>((DigitValue(characters[2 * i]) << 4) |
                                                     DigitValue(characters[2 * i + 1]));
    }
  }
  // A plain memset of a dying local may be optimised away; explicit_bzero is not.
  explicit_bzero(characters, sizeof(characters));
  return sound;
}

}  // namespace

uint8_t GetKeyRegistrationSwitch() {
  const int value = g_register_with_platform.load();
  if (value != kFromSetting) return static_cast<uint8_t>(value);
  return vdk::cvar::Library().net_register_keys.Get() ? 1 : 0;
}

void SetKeyRegistrationSwitch(uint8_t on) {
  g_register_with_platform.store(on != 0 ? 1 : 0);
}

uint32_t RegisterKeyPair(uint32_t key_id, uint32_t key) {
  vdk::guest::Enter<"RegisterKeyPair">();
  if (!vdk::guest::HoldsBytes(key_id, vdk::net::kKeyIdSize) ||
      !vdk::guest::HoldsBytes(key, vdk::net::kKeySize)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "key pair at {:#010x}/{:#010x} lies outside guest memory",
                 key_id, key);
    return 0;
  }
  bool just_registered = false;
  if (GetKeyRegistrationSwitch() != 0) {
    const int32_t r = vdk::net::NetDll_XNetRegisterKey(kCaller, key_id, key);
    // "Already registered" is let through, so that a pair the platform knows can still be put on
    // the list.
    if (r != 0 && r != static_cast<int32_t>(vdk::net::kWsaEalready)) return 0;
    just_registered = r == 0;
  }
  // The search is skipped for a pair the platform has just accepted; otherwise a listed id ends
  // here with success and no second record.
  if (!just_registered && Listed(key_id)) return 1;
  const uint32_t record = core_runtime::FrameworkAllocate(
      sizeof(XNetKeyPair), core_runtime::AllocationCategory::kContainer);
  if (record == 0) return 0;
  // Filled before it is listed, so a reader holding the mutex cannot meet a half-written record.
  foundation::XNetKeyPairInit(record, key_id, key);
  std::lock_guard lock(g_keys.mutex);
  g_keys.records.push_back(record);
  return 1;
}

uint32_t UnregisterFirstKeyPair() {
  vdk::guest::Enter<"UnregisterFirstKeyPair">();
  // The front is read under one lock and popped under another, so the two match only while no
  // other thread removes a pair in between.
  const uint32_t record = FirstRecord();
  if (record == 0) return 0;
  if (GetKeyRegistrationSwitch() != 0) {
    // The platform's answer is not looked at: the pair leaves the list either way.
    vdk::net::NetDll_XNetUnregisterKey(kCaller, record + offsetof(XNetKeyPair, key_id));
  }
  {
    std::lock_guard lock(g_keys.mutex);
    // Popped before the wipe, so Listed cannot compare against a zeroed id.
    g_keys.records.pop_front();
  }
  // The key is a secret: wiped before its storage goes back.
  At<XNetKeyPair>(record) = XNetKeyPair{};
  core_runtime::FrameworkRelease(record, core_runtime::AllocationCategory::kContainer);
  return 1;
}

uint32_t UnregisterAllKeyPairs() {
  vdk::guest::Enter<"UnregisterAllKeyPairs">();
  uint32_t removed = 0;
  // Ends because each successful call shortens the list by one.
  while (UnregisterFirstKeyPair() != 0)
    removed = 1;
  return removed;
}

uint32_t RegisterKeyPairFromHex(uint32_t key_id_text, uint32_t key_text) {
  vdk::guest::Enter<"RegisterKeyPairFromHex">();
  vdk::guest::StackLocal<XNetKeyPair> pair;
  const uint32_t key_id = pair.address() + offsetof(XNetKeyPair, key_id);
  const uint32_t key = pair.address() + offsetof(XNetKeyPair, key);
  uint32_t result = 0;
  // The key text is not read when the id text is refused. The wipe below runs on both paths, since
  // the id may already be staged when the key text fails.
  if (DecodeKeyText(key_id_text, kKeyIdDigits, key_id) &&
      DecodeKeyText(key_text, kKeyDigits, key)) {
    result = RegisterKeyPair(key_id, key);
  } else {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "key pair texts refused: {} and {} hexadecimal digits are needed", kKeyIdDigits,
                 kKeyDigits);
  }
  *pair = XNetKeyPair{};
  return result;
}

uint32_t CreateKeyPair() {
  vdk::guest::Enter<"CreateKeyPair">();
  vdk::guest::StackLocal<XNetKeyPair> pair;
  const uint32_t key_id = pair.address() + offsetof(XNetKeyPair, key_id);
  const uint32_t key = pair.address() + offsetof(XNetKeyPair, key);
  uint32_t result = 0;
  // Zero is the platform's success code, the reverse of the 1 returned from here.
  if (vdk::net::NetDll_XNetCreateKey(kCaller, key_id, key) == 0) {
    RegisterKeyPair(key_id, key);
    result = 1;
  }
  *pair = XNetKeyPair{};
  return result;
}

uint32_t RegisteredKeyPairCount() {
  std::lock_guard lock(g_keys.mutex);
  return static_cast<uint32_t>(g_keys.records.size());
}

uint32_t FirstRegisteredKeyId() {
  const uint32_t record = FirstRecord();
  // Points into the listed record rather than to a copy, so it must not be used after that pair is
  // unregistered.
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
