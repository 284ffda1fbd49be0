// The sign-in block (the four local users' sign-in records as last read and their previous copy,
// the active user, the usable and online masks, the online ids and the user names), the
// notification listener, the one-shot flags, contexts, presence, dialogs, region and language.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include <vdkruntime/files/guest_records.h>

#include "frontend/services/tasks_records.h"
#include "placed_globals.h"

namespace tavo::frontend::services {

inline constexpr uint32_t kLocalUserCount = 4;
inline constexpr uint32_t kUserNameBufferSize = 512;

// The console's sign-in record of one local user (40 bytes).
struct SignInRecord {
  vdk::be_u64 online_id;      // +0 the user's online id
  vdk::be_u32 info_flags;     // +8 bit 0: may use the online service; bit 1: guest
  vdk::be_u32 signin_state;   // +12 0 signed out, 1 signed in locally, 2 online
  vdk::be_u32 guest_number;   // +16
  vdk::be_u32 sponsor_index;  // +20
  char user_name[16];         // +24 zero-terminated
};
VDK_RECORD_SIZE(SignInRecord, 40);
VDK_RECORD_OFFSET(SignInRecord, signin_state, 12);

// The sign-in block; zero at load.
struct SignInBlock {
  SignInRecord signin_info[kLocalUserCount];           // +0 as last read
  SignInRecord previous_signin_info[kLocalUserCount];  // +160 taken by the last snapshot
  vdk::be_u32 active_user_index;                       // +320
  vdk::be_u32 live_required;                           // +324
  vdk::be_u32 usable_user_mask;                        // +328
  vdk::be_u32 usable_user_count;                       // +332
  vdk::be_u32 live_user_mask;                          // +336
  vdk::be_u32 active_user_signed_out;                  // +340
  vdk::be_u32 signin_guard;                            // +344
  vdk::be_s32 first_signed_in_user;                    // +348 -1 when none
  vdk::be_u64 user_xuid_table[1 + kLocalUserCount];    // +352 a default entry, then users 0..3
  char user_names[kLocalUserCount][kUserNameBufferSize];  // +392
};
VDK_RECORD_SIZE(SignInBlock, 392 + 4 * 512);
VDK_RECORD_OFFSET(SignInBlock, user_xuid_table, 352);

// The notification listener and the sign-in prompt loop; zero at load.
struct NotificationState {
  vdk::be_u32 listener;                 // +0 0 or -1 when creation failed
  vdk::be_u32 signin_pane_count;        // +4
  vdk::be_u32 system_ui_visible;        // +8
  vdk::be_u32 signin_prompt_open;       // +12
  vdk::be_u32 signin_ui_pending;        // +16
  vdk::be_u32 signin_prompt_result;     // +20 the button the player chose
  vdk::files::XOverlapped signin_prompt_overlapped;  // +24
  vdk::be_u32 last_signin_change_tick;  // +52 milliseconds
  vdk::be_u32 signin_change_pending;    // +56
  CallbackList live_state_event;        // +60 told whether the active user is online
};
VDK_RECORD_SIZE(NotificationState, 72);
VDK_RECORD_OFFSET(NotificationState, signin_prompt_overlapped, 24);
VDK_RECORD_OFFSET(NotificationState, live_state_event, 60);

// The console's set-context request (24 bytes).
struct UserContextRequest {
  vdk::be_u32 user_index;  // +0
  vdk::Pad<4> unused;      // +4
  vdk::be_u64 online_id;   // +8 always 0
  vdk::be_u32 context_id;  // +16
  vdk::be_u32 value;       // +20
};
VDK_RECORD_SIZE(UserContextRequest, 24);
VDK_RECORD_OFFSET(UserContextRequest, context_id, 16);

// The level presence table (game data): context-0 and context-1 values by level, and the number
// of valid entries of each.
inline constexpr uint32_t kLevelContext0Capacity = 62;
inline constexpr uint32_t kLevelContext1Capacity = 48;
struct LevelPresenceTable {
  vdk::be_u32 context0[kLevelContext0Capacity];  // +0
  vdk::be_u32 context1[kLevelContext1Capacity];  // +248
  vdk::be_u32 context0_count;                    // +440
  vdk::be_u32 context1_count;                    // +444
};
VDK_RECORD_SIZE(LevelPresenceTable, 448);
VDK_RECORD_OFFSET(LevelPresenceTable, context0_count, 440);

// The sign-in message box's texts (game data, UTF-16): a title and a text per game language
// (English, French, German, Italian, Spanish) and the two button texts all languages share.
inline constexpr uint32_t kPromptLanguageCount = 5;
inline constexpr uint32_t kPromptTitleUnits = 16;
inline constexpr uint32_t kPromptTextUnits = 64;
inline constexpr uint32_t kPromptButtonUnits = 16;
struct SignInPromptTexts {
  vdk::be_u32 titles[kPromptLanguageCount];  // +0 addresses of the titles
  vdk::be_u32 texts[kPromptLanguageCount];   // +20 addresses of the texts
  vdk::be_u32 buttons[2];                    // +40 the button list
  vdk::be_u16 title_units[kPromptLanguageCount][kPromptTitleUnits];  // +48
  vdk::be_u16 text_units[kPromptLanguageCount][kPromptTextUnits];    // +208
  vdk::be_u16 button_units[2][kPromptButtonUnits];                   // +848
};
VDK_RECORD_SIZE(SignInPromptTexts, 912);
VDK_RECORD_OFFSET(SignInPromptTexts, buttons, 40);

// The debounce clock a test drives, and the game data word.
struct SignInSettings {
  vdk::be_u32 tick_override;      // +0 non-zero: the debounce reads tick_value
  vdk::be_u32 tick_value;         // +4 milliseconds
  vdk::be_u32 game_data_planted;  // +8 non-zero once the game data words are in place
};
VDK_RECORD_SIZE(SignInSettings, 12);

// Everything of the sign-in topic without an address of the image, in its placed block. The
// game data words (presence table, prompt texts) are written once, when game_data_planted is 0;
// a test may plant its own and set the word.
struct SignInGlobals {
  SignInBlock block;                  // +0
  vdk::Pad<8> pad0;                   // +2440
  NotificationState notifications;    // +2448
  SignInSettings settings;            // +2520
  vdk::Pad<28> pad1;                  // +2532
  LevelPresenceTable level_presence;  // +2560
  SignInPromptTexts prompt_texts;     // +3008
};
VDK_RECORD_OFFSET(SignInGlobals, notifications, 2448);
VDK_RECORD_OFFSET(SignInGlobals, level_presence, 2560);
VDK_RECORD_OFFSET(SignInGlobals, prompt_texts, 3008);
VDK_RECORD_SIZE(SignInGlobals, 3920);
static_assert(sizeof(SignInGlobals) <= placed::kSignInGlobals.size);

inline constexpr vdk::GuestPtr<SignInBlock> kSignIn{placed::kSignInGlobals.first};
inline constexpr vdk::GuestPtr<NotificationState> kNotifications{
    placed::kSignInGlobals.first + offsetof(SignInGlobals, notifications)};
// The listeners told, after a sign-in change, whether the active user is online (argument 1) or
// not (0); zero at load, that is an empty list.
inline constexpr vdk::GuestPtr<CallbackList> kLiveStateEvent{
    placed::kSignInGlobals.first + offsetof(SignInGlobals, notifications) +
    offsetof(NotificationState, live_state_event)};
inline constexpr vdk::GuestPtr<SignInSettings> kSignInSettings{
    placed::kSignInGlobals.first + offsetof(SignInGlobals, settings)};
inline constexpr vdk::GuestPtr<LevelPresenceTable> kLevelPresenceTable{
    placed::kSignInGlobals.first + offsetof(SignInGlobals, level_presence)};
inline constexpr vdk::GuestPtr<SignInPromptTexts> kSignInPromptTexts{
    placed::kSignInGlobals.first + offsetof(SignInGlobals, prompt_texts)};

// The one-shot bytes the frame step consumes.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSignOutNotice{0x82875930};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSignInNotice{0x82875931};

}  // namespace tavo::frontend::services
