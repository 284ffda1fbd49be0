// The local profile's sign-in and the user queries.
#include <vdkruntime/system/users.h>

namespace vdk::system {

uint32_t XamUserGetSigninInfo(uint32_t, uint32_t, GuestPtr<UserSigninInfo>) { return kUserNotSignedIn; }
uint32_t XamUserGetSigninState(uint32_t) { return kSignedOut; }
uint32_t XamUserGetName(uint32_t, GuestPtr<char>, uint32_t) { return kUserNotSignedIn; }
uint32_t XamUserGetXUID(uint32_t, GuestPtr<be_u64>) { return kUserNotSignedIn; }
uint32_t XamUserCheckPrivilege(uint32_t, uint32_t, GuestPtr<be_u32>) { return kUserNotSignedIn; }
uint32_t XamShowSigninUI(uint32_t, uint32_t) { return kUserSuccess; }
void LoadLocalProfile(const std::filesystem::path&) {}
uint64_t LocalProfileXuid() { return 0; }
std::string LocalProfileName() { return {}; }
uint32_t LocalProfileUserIndex() { return kLocalUserSlots; }
void SignOutLocalProfile() {}
void SignInLocalProfile(uint32_t) {}
void SetSigninTarget(uint32_t) {}
uint32_t SignedInUserMask() { return 0; }
std::vector<uint8_t> SerializeProfile(const ProfileData&) { return {}; }
std::optional<ProfileData> ParseProfile(std::span<const uint8_t>) { return std::nullopt; }

}  // namespace vdk::system
