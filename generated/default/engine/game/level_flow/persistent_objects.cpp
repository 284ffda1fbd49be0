// The persistent-object table (objects kept across level changes) and the game module's one-line
// field routines that the image reaches through its function pointers.
#include <algorithm>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/persistent_objects_records.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/transform/saved_values_api.h"

namespace tavo::engine::game {
namespace {

vdk::LogCategoryId GameLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

auto& MarkedByte(uint32_t record) {
  return vdk::guest::At<vdk::be_u8>(record + kMarkedByteOffset);
}

}  // namespace

void AddPersistentObject(uint32_t object) {
  vdk::guest::Enter(kAddPersistentObject);
  const uint32_t count = kPersistentObjects->count;
  if (count >= kPersistentObjectCapacity) {
    auto args = vdk::guest::VarArgs::FromHost({kPersistentFullTextA, kPersistentFullTextB});
    std::string text = vdk::crt::FormatToString(kPersistentFullFormat, args);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    VDK_LOG_WARN(GameLog(), "{}", text);
    return;
  }
  kPersistentObjects->objects[count] = object;
  kPersistentObjects->count = count + 1;
}
VDK_GUEST_FUNCTION(kAddPersistentObject, AddPersistentObject);

// A count above the table's 20 entries walks the 20; a null entry or one without its +4 record
// is notified (the notification reports it) but not marked, and neither is one whose word or
// record lies where guest memory holds nothing.
void RefreshPersistentObjects() {
  vdk::guest::Enter(kRefreshPersistentObjects);
  const uint32_t count = std::min<uint32_t>(kPersistentObjects->count, kPersistentObjectCapacity);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t object = kPersistentObjects->objects[i];
    objects::kResetObjectComponents(objects::kinds::ObjectRef{object}, 0);
    if (object == 0 || !vdk::guest::HoldsBytes(object + 4, 4)) continue;
    const uint32_t record = vdk::guest::At<vdk::be_u32>(object + 4);
    if (record == 0 || !vdk::guest::HoldsBytes(record + kMarkedByteOffset, 1)) continue;
    MarkedByte(record) = MarkedByte(record) | kMarkedBit;
  }
}
VDK_GUEST_FUNCTION(kRefreshPersistentObjects, RefreshPersistentObjects);

uint32_t LoadWordAt(uint32_t address) {
  vdk::guest::Enter(kLoadWordAt);
  return vdk::guest::At<vdk::be_u32>(address);
}
VDK_GUEST_FUNCTION(kLoadWordAt, LoadWordAt);

uint8_t GetByteAt29(uint32_t record) {
  vdk::guest::Enter(kGetByteAt29);
  return vdk::guest::At<vdk::be_u8>(record + kReadByteOffset);
}
VDK_GUEST_FUNCTION(kGetByteAt29, GetByteAt29);

uint8_t SetFlag8At41(uint32_t record) {
  vdk::guest::Enter(kSetFlag8At41);
  const uint8_t marked = MarkedByte(record) | kMarkedBit;
  MarkedByte(record) = marked;
  return marked;
}
VDK_GUEST_FUNCTION(kSetFlag8At41, SetFlag8At41);

uint32_t FindSavedValueTag50(uint32_t address) {
  vdk::guest::Enter(kFindSavedValueTag50);
  return transform::kFindSavedValue(address + kSavedValueOwnerOffset, kSavedValueTag);
}
VDK_GUEST_FUNCTION(kFindSavedValueTag50, FindSavedValueTag50);

// On the console a zero gate word made the routine call itself again, for ever while the word
// stayed zero; here the gate word only decides whether this one pass is a re-entry, so the hook
// runs at most once per call either way. A hook word of 0 calls nothing.
void InvokeFallbackHook() {
  vdk::guest::Enter(kInvokeFallbackHook);
  if (*kFallbackGateWord == 0u) {
    VDK_LOG_DEBUG(GameLog(), "fallback hook: gate word is zero; running the check once");
  }
  if (*kFallbackSkipWord != 0u) return;
  const uint32_t hook = *kFallbackHookWord;
  if (hook != 0) vdk::guest::Call<void()>(hook);
}
VDK_GUEST_FUNCTION(kInvokeFallbackHook, InvokeFallbackHook);

}  // namespace tavo::engine::game
