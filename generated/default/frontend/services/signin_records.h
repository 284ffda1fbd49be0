// The sign-in block (the four local users' sign-in records as last read and their previous copy,
// the active user, the usable and online masks, the online ids and the user names), the
// notification listener, the one-shot flags, contexts, presence, dialogs, region and language.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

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

inline constexpr vdk::GuestPtr<SignInBlock> kSignIn{placed::kSignInGlobals.first};
static_assert(sizeof(SignInBlock) <= placed::kSignInGlobals.size);

// The one-shot bytes the frame step consumes.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSignOutNotice{0x82875930};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSignInNotice{0x82875931};

}  // namespace tavo::frontend::services
