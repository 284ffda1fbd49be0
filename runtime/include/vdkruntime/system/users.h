// The local profile and its sign-in: the users' sign-in queries, names, privileges and the sign-in
// request. One profile exists, signed in locally (state 1) at one local user index (0 at first);
// its stable 64-bit id and its name live in a profile file under the user data folder (the name
// comes from the profile_name setting). No user is signed in to the online service and no
// privilege of it is granted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/context.h>

namespace vdk::system {

inline constexpr uint32_t kLocalUserSlots = 4;
// Sign-in states.
inline constexpr uint32_t kSignedOut = 0;
inline constexpr uint32_t kSignedInLocally = 1;
inline constexpr uint32_t kSignedInOnline = 2;
// Results.
inline constexpr uint32_t kUserSuccess = 0;
inline constexpr uint32_t kUserInvalidParameter = 87;
inline constexpr uint32_t kUserNotSignedIn = 0x525;  // no such user
inline constexpr uint32_t kUserBufferTooSmall = 122;
// Sign-in request flag: show only profiles that may use the online service.
inline constexpr uint32_t kSigninOnlineProfilesOnly = 2;
// Bytes of a user name (with its terminator) as the sign-in record holds it.
inline constexpr uint32_t kUserNameBytes = 16;

// A local user's sign-in record (40 bytes).
struct UserSigninInfo {
  be_u64 xuid;           // +0 the profile's id
  be_u32 info_flags;     // +8 bit 0: may use the online service; bit 1: guest
  be_u32 signin_state;   // +12
  be_u32 guest_number;   // +16
  be_u32 sponsor_index;  // +20
  char name[kUserNameBytes];  // +24 zero-terminated
};
VDK_RECORD_SIZE(UserSigninInfo, 40);
VDK_RECORD_OFFSET(UserSigninInfo, name, 24);

// The sign-in record of the user (flags not used): 0 with the profile's record, kUserNotSignedIn
// with a zeroed record for an index the profile is not at, kUserInvalidParameter for an index
// beyond 3 or a record outside guest memory (the other queries likewise for their words).
uint32_t XamUserGetSigninInfo(uint32_t user_index, uint32_t flags, GuestPtr<UserSigninInfo> info);
// kSignedInLocally at the profile's index, kSignedOut elsewhere (and beyond 3).
uint32_t XamUserGetSigninState(uint32_t user_index);
// The profile's name, zero-terminated and cut to the buffer: 0; kUserNotSignedIn elsewhere (the
// buffer untouched), kUserInvalidParameter beyond 3 or for no buffer.
uint32_t XamUserGetName(uint32_t user_index, GuestPtr<char> buffer, uint32_t buffer_size);
// The profile's id: 0; kUserNotSignedIn elsewhere (0 written).
uint32_t XamUserGetXUID(uint32_t user_index, GuestPtr<be_u64> xuid);
// Writes 0 (not granted) for every privilege: 0 for a signed-in user, kUserNotSignedIn for any
// other index (0 written), kUserInvalidParameter for no result.
uint32_t XamUserCheckPrivilege(uint32_t user_index, uint32_t privilege, GuestPtr<be_u32> result);
// The sign-in request: shows the system UI (notification 9 with 1, then 0) and, unless only
// online profiles were asked for, signs the profile in at the requested index (SetSigninTarget,
// else the last index the game found signed out), posting 10 when that changed who is signed
// in. 0; kUserInvalidParameter for a pane count outside 1..4.
uint32_t XamShowSigninUI(uint32_t pane_count, uint32_t flags);

// Bytes of a profile name at most.
inline constexpr size_t kProfileNameLimit = 64;
// A name the profile may have: 1..kProfileNameLimit bytes, no control characters.
bool IsValidProfileName(std::string_view name);
// The profile as stored.
struct ProfileData {
  uint64_t xuid = 0;
  std::string name;
};
// The profile file's bytes and their reading; nullopt for bytes that are not a profile file.
std::vector<uint8_t> SerializeProfile(const ProfileData& profile);
std::optional<ProfileData> ParseProfile(std::span<const uint8_t> bytes);
// Name of the profile file under the user data folder.
inline constexpr std::string_view kProfileFileName = "profile.dat";

// Host side. Loads (or creates) the profile from the folder (the file layer's user data root when
// empty): its id from the file, else a new one; its name from profile_name (written back when it
// changed). Signs it in at index 0. Safe to call again (tests).
void LoadLocalProfile(const std::filesystem::path& user_data = {});
// The profile's id, name and index (kLocalUserSlots when signed out).
uint64_t LocalProfileXuid();
std::string LocalProfileName();
uint32_t LocalProfileUserIndex();
// Signs the profile out, or in at an index (0..3); each change posts notification 10.
void SignOutLocalProfile();
void SignInLocalProfile(uint32_t user_index);
// The index the next sign-in request signs the profile in at; kLocalUserSlots: the last index
// the game found signed out.
void SetSigninTarget(uint32_t user_index);
// The mask of signed-in users (the parameter of notification 10).
uint32_t SignedInUserMask();

}  // namespace vdk::system

void __imp__XamUserGetSigninInfo(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamUserGetSigninState(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamUserGetName(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamUserGetXUID(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamUserCheckPrivilege(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamShowSigninUI(vdk::PPCContext& ctx, uint8_t* base);
