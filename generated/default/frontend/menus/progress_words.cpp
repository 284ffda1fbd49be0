// The front end's progress words and flags that script built-ins set.
#include <vdk/guest/guest.h>

#include "frontend/menus/menus_api.h"

namespace tavo::frontend::menus {
namespace {

// Read by the front-end state machine, a menu page and the world-revisit hook.
inline constexpr vdk::GuestPtr<vdk::be_u32> kProgressWord{0x82876130};
inline constexpr vdk::GuestPtr<vdk::be_u8> kProgressFlagA{0x8288661E};
inline constexpr vdk::GuestPtr<vdk::be_u8> kProgressFlagB{0x8288661F};

}  // namespace

void StoreProgressWord(uint32_t value) {
  vdk::guest::Enter(kSetScriptProgressFlag);
  *kProgressWord = value;
}
VDK_GUEST_FUNCTION(kSetScriptProgressFlag, StoreProgressWord);

void StoreProgressFlagA(uint32_t value) {
  vdk::guest::Enter(kSetUnlockedListItems);
  *kProgressFlagA = static_cast<uint8_t>(value);
}
VDK_GUEST_FUNCTION(kSetUnlockedListItems, StoreProgressFlagA);

void StoreProgressFlagB(uint32_t value) {
  vdk::guest::Enter(kSetUnlockedGridCells);
  *kProgressFlagB = static_cast<uint8_t>(value);
}
VDK_GUEST_FUNCTION(kSetUnlockedGridCells, StoreProgressFlagB);

}  // namespace tavo::frontend::menus
