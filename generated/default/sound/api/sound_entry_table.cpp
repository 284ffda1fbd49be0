// The sound layer's table of 40-byte sound entries (each with a text address at +32): its
// address and its count, as two getters and two setters.
#include <vdk/guest/guest.h>

#include "sound/api/sound_api.h"

namespace tavo::sound::api {
namespace {

inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEntryTable{0x82887100};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEntryCount{0x82887104};

}  // namespace

uint32_t GetSoundFlagTable() {
  vdk::guest::Enter(kGetSoundFlagTable);
  return *kSoundEntryTable;
}
VDK_GUEST_FUNCTION(kGetSoundFlagTable, GetSoundFlagTable);

uint32_t GetSoundFlagCount() {
  vdk::guest::Enter(kGetSoundFlagCount);
  return *kSoundEntryCount;
}
VDK_GUEST_FUNCTION(kGetSoundFlagCount, GetSoundFlagCount);

void SetSoundEntryTable(uint32_t table) {
  vdk::guest::Enter<"SetSoundEntryTable">();
  *kSoundEntryTable = table;
}

void SetSoundEntryCount(uint32_t count) {
  vdk::guest::Enter<"SetSoundEntryCount">();
  *kSoundEntryCount = count;
}

}  // namespace tavo::sound::api
