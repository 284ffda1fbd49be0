// Title contexts and presence of the four local users, the level's contexts, the localized
// message box and the gamer card.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/kernel/exports_config.h>
#include <vdkruntime/system/dialogs.h>

#include "frontend/services/services_api.h"
#include "frontend/services/signin_internal.h"

namespace tavo::frontend::services {

namespace {

constexpr uint32_t kXgiService = 0xFB;
constexpr uint32_t kSetUserContextMessage = 0x000B0006;
// Context 0 and presence of the users the game does not play for.
constexpr uint32_t kIdleContextValue = 21;
constexpr uint32_t kIdlePresenceValue = 1;
constexpr uint32_t kAnyUser = 255;
constexpr uint32_t kMessageBoxFlags = 1;

struct PromptText {
  const char* title;
  const char* text;
};
// English, French, German, Italian, Spanish.
constexpr PromptText kPromptTexts[kPromptLanguageCount] = {
    {"Sign In", "You are not signed in. Sign in to keep your progress?"},
    {"Connexion", "Vous n'\u00eates pas connect\u00e9. Se connecter ?"},
    {"Anmelden", "Sie sind nicht angemeldet. Jetzt anmelden?"},
    {"Accedi", "Non hai effettuato l'accesso. Accedere ora?"},
    {"Iniciar sesi\u00f3n", "No has iniciado sesi\u00f3n. \u00bfIniciar sesi\u00f3n?"},
};
constexpr const char* kPromptButtons[2] = {"Sign In", "Continue"};

// The game language of the message box from the console language.
uint32_t PromptLanguage(uint32_t console_language) {
  // The result indexes kPromptTexts, so it must stay below kPromptLanguageCount and follow that
  // table's order, which differs from the console's: console language 3 gives row 2 and 4 gives
  // row 1.
  switch (console_language) {
    case 4: return 1;  // French
    case 3: return 2;  // German
    case 6: return 3;  // Italian
    case 5: return 4;  // Spanish
    default: return 0;  // English and every other language
  }
}

}  // namespace

// Fills the level table and the prompt texts in guest memory once. Functions that read either one
// call this first, and later calls return at the flag.
void EnsureSignInGameData() {
  if (kSignInSettings->game_data_planted != 0) return;
  const vdk::GuestPtr<LevelPresenceTable> table = kLevelPresenceTable;
  // Each level's context values are its index in the level-name table.
  for (uint32_t i = 0; i < kLevelContext0Capacity; ++i) table->context0[i] = i;
  for (uint32_t i = 0; i < kLevelContext1Capacity; ++i) table->context1[i] = i;
  table->context0_count = kLevelContext0Capacity;
  table->context1_count = kLevelContext1Capacity;
  const vdk::GuestPtr<SignInPromptTexts> texts = kSignInPromptTexts;
  for (uint32_t language = 0; language < kPromptLanguageCount; ++language) {
    // The texts lie back to back in one block with a fixed number of two-byte units each, so
    // language 2 starts 2 * kPromptTitleUnits * 2 bytes in. A longer text needs a larger unit
    // count, not just a new string.
    const uint32_t title = texts.Field(&SignInPromptTexts::title_units).address() +
                           language * kPromptTitleUnits * 2;
    const uint32_t text = texts.Field(&SignInPromptTexts::text_units).address() +
                          language * kPromptTextUnits * 2;
    vdk::guest::WriteWideStringUtf8(title, kPromptTexts[language].title, kPromptTitleUnits);
    vdk::guest::WriteWideStringUtf8(text, kPromptTexts[language].text, kPromptTextUnits);
    // The message box is handed guest addresses, so the table keeps where each text was written,
    // not the host pointer.
    texts->titles[language] = title;
    texts->texts[language] = text;
  }
  for (uint32_t button = 0; button < 2; ++button) {
    const uint32_t units = texts.Field(&SignInPromptTexts::button_units).address() +
                           button * kPromptButtonUnits * 2;
    vdk::guest::WriteWideStringUtf8(units, kPromptButtons[button], kPromptButtonUnits);
    texts->buttons[button] = units;
  }
  // Set last, so a nonzero flag means that both tables are complete.
  kSignInSettings->game_data_planted = 1;
}

void SendUserContext(uint32_t user, uint32_t context_id, uint32_t value) {
  vdk::guest::Enter<"SendUserContext">();
  vdk::guest::StackLocal<UserContextRequest> request;
  request->user_index = user;
  request->online_id = 0;
  request->context_id = context_id;
  request->value = value;
  ConsoleStartIORequest(kXgiService, kSetUserContextMessage, {}, request.address(),
                        sizeof(UserContextRequest));
}

// True for the user the game plays for while the guard is clear.
static bool IsPlayingUser(uint32_t user) {
  // A nonzero guard makes this false for every user, so while it is set even the active user is
  // sent the idle values.
  return kSignIn->signin_guard == 0 && user == kSignIn->active_user_index;
}

void SetActiveUserContext(uint32_t context_id, uint32_t value) {
  vdk::guest::Enter<"SetActiveUserContext">();
  for (uint32_t user = 0; user < kLocalUserCount; ++user) {
    if (IsPlayingUser(user)) {
      SendUserContext(user, context_id, value);
    } else {
      // The idle value goes to context 0 whatever context_id was asked for. Setting context 1
      // therefore sends the new value to the playing user and context 0 = 21 to the other ones.
      SendUserContext(user, 0, kIdleContextValue);
    }
  }
}

void SetActiveUserPresence(uint32_t value) {
  vdk::guest::Enter<"SetActiveUserPresence">();
  for (uint32_t user = 0; user < kLocalUserCount; ++user) {
    // Presence travels as one more context, under kPresenceContextId, so it uses the same request
    // as the others.
    SendUserContext(user, kPresenceContextId, IsPlayingUser(user) ? value : kIdlePresenceValue);
  }
}

void ResetIdleUsersContext() {
  vdk::guest::Enter<"ResetIdleUsersContext">();
  for (uint32_t user = 0; user < kLocalUserCount; ++user) {
    // The playing user is skipped, so the contexts already sent for that user stay as they are.
    if (IsPlayingUser(user)) continue;
    SendUserContext(user, 0, kIdleContextValue);
    SendUserContext(user, kPresenceContextId, kIdlePresenceValue);
  }
}

void ActivateUserForFrontEnd(uint32_t user) {
  vdk::guest::Enter<"ActivateUserForFrontEnd">();
  // The selection comes first because the two calls below look up the active user in kSignIn as
  // they run.
  SelectActiveUser(user);
  SetActiveUserContext(0, 0);
  SetActiveUserPresence(1);
}

void SetLevelPresence(uint32_t name, uint32_t level) {
  vdk::guest::Enter(kSetLevelPresence);
  EnsureSignInGameData();
  const vdk::GuestPtr<LevelPresenceTable> table = kLevelPresenceTable;
  // The counts are game data: no entry past the table's capacity is read whatever they say.
  const uint32_t count0 = table->context0_count;
  const uint32_t count1 = table->context1_count;
  // A level outside the first table changes no context and starts no play record either.
  if (level >= count0 || level >= kLevelContext0Capacity) return;
  // A level in both tables sends both contexts with presence 0; one found only in the first sends
  // context 0 with presence 1. As planted, level 3 has the value 3 in each table, so the first
  // case sends 3 twice.
  if (level < count1 && level < kLevelContext1Capacity) {
    SetActiveUserContext(0, table->context0[level]);
    SetActiveUserContext(1, table->context1[level]);
    SetActiveUserPresence(0);
  } else {
    SetActiveUserContext(0, table->context0[level]);
    SetActiveUserPresence(1);
  }
  BeginLevelPlayRecord(kCurrentLevelPlay, name, static_cast<int32_t>(level));
}
VDK_GUEST_FUNCTION(kSetLevelPresence, SetLevelPresence);

void ShowLocalizedMessageBox(uint32_t result, uint32_t overlapped) {
  vdk::guest::Enter<"ShowLocalizedMessageBox">();
  EnsureSignInGameData();
  const uint32_t language = PromptLanguage(vdk::kernel::XGetLanguage());
  const vdk::GuestPtr<vdk::files::XOverlapped> block{overlapped};
  // The overlapped block is optional. When there is one, it is cleared before the request so that
  // no status from an earlier use is left in it.
  if (block) *block = vdk::files::XOverlapped{};
  const vdk::GuestPtr<SignInPromptTexts> texts = kSignInPromptTexts;
  // The 2 is the number of buttons and must match the entries planted in the buttons array. The
  // buttons read the same in every language; only title and text follow the console language.
  ConsoleShowMessageBox(kAnyUser, texts->titles[language], texts->texts[language], 2,
                        texts.Field(&SignInPromptTexts::buttons).address(), 0, kMessageBoxFlags,
                        result, block);
}

void ShowGamerCard(uint64_t online_id) {
  vdk::guest::Enter<"ShowGamerCard">();
  // The card is opened on behalf of the active user; online_id names the player whose card is
  // shown.
  vdk::system::XamShowGamerCardUIForXUID(kSignIn->active_user_index, online_id);
}

}  // namespace tavo::frontend::services
