// Title contexts and presence of the four local users, the level's contexts, the localized
// message box and the gamer card.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

void SendUserContext(uint32_t user, uint32_t context_id, uint32_t value) {
  vdk::guest::Enter<"SendUserContext">();
  (void)user;
  (void)context_id;
  (void)value;
}

void SetActiveUserContext(uint32_t context_id, uint32_t value) {
  vdk::guest::Enter<"SetActiveUserContext">();
  (void)context_id;
  (void)value;
}

void SetActiveUserPresence(uint32_t value) {
  vdk::guest::Enter<"SetActiveUserPresence">();
  (void)value;
}

void ResetIdleUsersContext() { vdk::guest::Enter<"ResetIdleUsersContext">(); }

void ActivateUserForFrontEnd(uint32_t user) {
  vdk::guest::Enter<"ActivateUserForFrontEnd">();
  (void)user;
}

void SetLevelPresence(uint32_t name, uint32_t level) {
  vdk::guest::Enter(kSetLevelPresence);
  (void)name;
  (void)level;
}
VDK_GUEST_FUNCTION(kSetLevelPresence, SetLevelPresence);

void ShowLocalizedMessageBox(uint32_t result, uint32_t overlapped) {
  vdk::guest::Enter<"ShowLocalizedMessageBox">();
  (void)result;
  (void)overlapped;
}

void ShowGamerCard(uint64_t online_id) {
  vdk::guest::Enter<"ShowGamerCard">();
  (void)online_id;
}

}  // namespace tavo::frontend::services
