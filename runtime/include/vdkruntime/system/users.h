// The local profile and its sign-in: the users' sign-in queries, names, privileges and the sign-in
// request. One profile exists, signed in locally (state 1) at one local user index (0 at first);
// its stable 64-bit id, its name and the settings it keeps live in a profile file under the user
// data folder (the name comes from the profile_name setting). No privilege of the online service is
// granted; the profile counts as signed in to it only with the profile_online setting.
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
#include <vdkruntime/files/guest_records.h>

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
// kSignedInLocally at the profile's index (kSignedInOnline with the profile_online setting),
// kSignedOut elsewhere (and beyond 3).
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

// Profile settings.
inline constexpr uint32_t kProfileSettingRecordBytes = 40;
inline constexpr uint32_t kProfileSettingsHeaderBytes = 8;
inline constexpr uint32_t kMaxProfileSettingsRead = 32;  // setting ids a read may ask
inline constexpr uint32_t kMaxProfileSettingXuids = 16;  // profiles a read may name
// Where a setting's value came from.
inline constexpr uint32_t kSettingSourceDefault = 1;
inline constexpr uint32_t kSettingSourceProfile = 2;
// A setting id's data type is its top four bits (1: 32-bit integer).
inline constexpr uint32_t kSettingTypeInt32 = 1;
constexpr uint8_t SettingDataType(uint32_t setting_id) {
  return static_cast<uint8_t>(setting_id >> 28);
}

// One setting of a read (40 bytes).
struct UserProfileSetting {
  be_u32 source;      // +0 kSettingSource*
  Pad<4> pad0;        // +4
  be_u32 user_index;  // +8 (the first word of a 64-bit profile id when read by id)
  Pad<4> pad1;        // +12
  be_u32 setting_id;  // +16
  Pad<4> pad2;        // +20
  be_u8 data_type;    // +24
  Pad<7> pad3;        // +25
  be_u32 value;       // +32 a 32-bit value; the first word of a 64-bit one
  be_u32 value_low;   // +36 the second word of a 64-bit value
};
VDK_RECORD_SIZE(UserProfileSetting, kProfileSettingRecordBytes);
VDK_RECORD_OFFSET(UserProfileSetting, value, 32);
// The results of a read: the count and the address of the settings (they follow this header).
struct UserProfileSettingResults {
  be_u32 setting_count;  // +0
  be_u32 settings;       // +4
};
VDK_RECORD_SIZE(UserProfileSettingResults, kProfileSettingsHeaderBytes);

// Reads the profile's settings (title_id 0: this title). Without xuids, those of the profile
// signed in at user_index; with them, one record per id and setting (the local profile's id has
// its values, another id none). With results 0 or *results_size below the size needed (8 + 40
// a record), writes the size and answers 122. Otherwise writes the header and the records: each
// value from the profile file (source 2), else 0 (source 1). With an overlapped block the block
// is completed before the call returns (status 0) and the call answers 997; without one 0.
// 0x525 for a user not signed in (the results header, when it fits, is zeroed); 87 for a setting
// count outside 1..32, more than 16 ids, a user index above 3 or a list, cell or results outside
// guest memory.
uint32_t XamUserReadProfileSettings(uint32_t title_id, uint32_t user_index, uint32_t xuid_count,
                                    GuestPtr<be_u64> xuids, uint32_t setting_count,
                                    GuestPtr<be_u32> setting_ids, GuestPtr<be_u32> results_size,
                                    uint32_t results, GuestPtr<files::XOverlapped> overlapped);

// Bytes of a profile name at most.
inline constexpr size_t kProfileNameLimit = 64;
// A name the profile may have: 1..kProfileNameLimit bytes, no control characters.
bool IsValidProfileName(std::string_view name);
// Settings a profile file keeps at most.
inline constexpr size_t kProfileSettingsLimit = 64;
// A setting kept in the profile file: its id and 32-bit value.
struct ProfileSetting {
  uint32_t id = 0;
  uint32_t value = 0;
  bool operator==(const ProfileSetting&) const = default;
};
// The profile as stored.
struct ProfileData {
  uint64_t xuid = 0;
  std::string name;
  std::vector<ProfileSetting> settings;  // each id once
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
// The profile's value of a setting kept in its file; nullopt when the file keeps none.
std::optional<uint32_t> LocalProfileSetting(uint32_t setting_id);
// The mask of signed-in users (the parameter of notification 10).
uint32_t SignedInUserMask();

}  // namespace vdk::system

void __imp__XamUserGetSigninInfo(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamUserGetSigninState(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamUserGetName(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamUserGetXUID(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamUserCheckPrivilege(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamShowSigninUI(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamUserReadProfileSettings(vdk::PPCContext& ctx, uint8_t* base);
