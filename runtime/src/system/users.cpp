// The local profile's sign-in, the user queries and the profile settings read. One profile exists; it is signed in locally
// at one local user index, or signed out. The state is process-wide and taken under one lock;
// notifications are posted after the lock is released.
#include <vdkruntime/system/users.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>

#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/path_mapper.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/notifications.h>

#include "durable_files.h"
#include "system_log.h"

namespace vdk::system {

namespace {

constexpr std::string_view kDefaultProfileName = "Player";
// A profile file longer than this is not one.
constexpr uintmax_t kProfileFileLimit = 4096;
// Ids of profiles made here carry these top bits, so an id is never 0.
constexpr uint64_t kLocalIdBits = 0xE000000000000000ull;
// Clearing the top four bits before kLocalIdBits sets them puts each new id between
// 0xE000000000000000 and 0xEFFFFFFFFFFFFFFF, whatever the random part was.
constexpr uint64_t kLocalIdMask = 0x0FFFFFFFFFFFFFFFull;

// The fields are read and written with mutex held. A single index stands for the sign-in, so
// signing in at one slot takes the profile out of the slot it held before.
struct UserState {
  std::mutex mutex;
  bool loaded = false;
  ProfileData profile;
  uint32_t index = 0;                       // kLocalUserSlots: signed out
  uint32_t target = kLocalUserSlots;        // sign-in request target; kLocalUserSlots: automatic
  uint32_t last_signed_out = kLocalUserSlots;  // last index a state query found signed out
};

UserState& State() {
  // Allocated once and not freed, so the mutex and profile outlive static destruction at exit.
  static UserState* state = new UserState;
  return *state;
}

// Two 32-bit draws fill the 64 bits. The clock is mixed in because the standard lets random_device
// be a deterministic generator.
uint64_t NewProfileId() {
  std::random_device device;
  uint64_t value = (uint64_t{device()} << 32) ^ device();
  value ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return kLocalIdBits | (value & kLocalIdMask);
}

// The text cut to at most limit bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // The loop steps back while the first dropped byte is a continuation byte. For the bytes 61 C3
  // A9 and a limit of 2, text[2] is A9, so end becomes 1; text[1] is C3, a lead byte, and the
  // result is the single byte 61.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// There are three outcomes: no file (nullopt, present false), a file that cannot be used (nullopt,
// present true) and a parsed profile. LoadLocked relies on present to set an unusable file aside
// instead of writing over it.
std::optional<ProfileData> ReadProfileFile(const std::filesystem::path& file, bool& present) {
  std::error_code error;
  present = std::filesystem::exists(file, error);
  if (!present) return std::nullopt;
  const uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > kProfileFileLimit) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  // The size check above bounds this allocation. A file that cannot be opened, or that shrank
  // since it was measured, fails the read and counts as unusable.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return std::nullopt;
  }
  return ParseProfile(bytes);
}

// Written beside, synced and renamed with the folder synced, so a crash leaves the old file or
// the new one.
bool WriteProfileFile(const std::filesystem::path& file, const ProfileData& profile) {
  std::error_code error;
  // The error is not looked at here: the result comes from ReplaceFileDurably alone. An existing
  // folder is no error.
  std::filesystem::create_directories(file.parent_path(), error);
  std::filesystem::path staged = file;
  staged += ".new";
  return ReplaceFileDurably(file, staged, SerializeProfile(profile));
}

// An empty path means no mapper is set; LoadLocked then neither reads nor writes a file and keeps
// the profile in memory.
std::filesystem::path UserDataFolder() {
  std::shared_ptr<files::PathMapper> mapper = files::FileSystem::Get().mapper();
  return mapper ? mapper->roots().user_data : std::filesystem::path{};
}

// The setting is cut to the limit before it is checked, so a name that is merely too long is
// shortened and only an otherwise invalid one falls back to the default.
std::string ConfiguredName() {
  const std::string name = CutUtf8(cvar::Library().profile_name.Get(), kProfileNameLimit);
  if (IsValidProfileName(name)) return name;
  VDK_LOG_WARN(UsersLog(), "Profile name setting unusable; the profile is called {}",
               kDefaultProfileName);
  return std::string(kDefaultProfileName);
}

// The caller holds the state's mutex. Write starts true for the case of no file, turns false when
// a stored profile was read, and turns true again if the name has to change. With keep_file set it
// stays false, so the unreadable file is not replaced.
void LoadLocked(UserState& state, const std::filesystem::path& folder) {
  ProfileData profile;
  bool write = true;
  bool keep_file = false;  // an unreadable file that could not be set aside
  if (!folder.empty()) {
    const std::filesystem::path file = folder / kProfileFileName;
    bool present = false;
    if (std::optional<ProfileData> stored = ReadProfileFile(file, present)) {
      profile = *stored;
      write = false;
    } else if (present) {
      // Kept aside under a name no earlier one holds, never overwritten, so nothing is lost.
      std::filesystem::path aside;
      const bool kept = KeepFileAside(file, ".unreadable", &aside);
      if (kept) {
        VDK_LOG_WARN(UsersLog(), "Profile file unreadable; kept as {}, a new profile is made",
                     aside.string());
      } else {
        // The file stays where it is; the new profile lives for this run only.
        VDK_LOG_ERROR(UsersLog(), "Profile file unreadable and not set aside; a profile for this "
                                  "run only is made");
        write = false;
        keep_file = true;
      }
    }
  }
  if (profile.xuid == 0) profile.xuid = NewProfileId();
  const std::string name = ConfiguredName();
  // The name setting wins over the stored name. A file holding "Player" under a setting of "Ann"
  // is rewritten with the new name and the same id; with equal names the file is left untouched.
  if (profile.name != name) {
    profile.name = name;
    write = !keep_file;
  }
  if (write && !folder.empty() && !WriteProfileFile(folder / kProfileFileName, profile)) {
    VDK_LOG_ERROR(UsersLog(), "Profile file not written under {}", folder.string());
  }
  state.profile = profile;
  // A load also resets the sign-in: the profile is signed in at index 0 and both sign-in hints are
  // back to unset. Loaded is set even after a failed write, so later calls don't try the file
  // again.
  state.index = 0;
  state.target = kLocalUserSlots;
  state.last_signed_out = kLocalUserSlots;
  state.loaded = true;
}

// The state with the profile loaded; the caller holds the lock.
UserState& Loaded(std::unique_lock<std::mutex>& lock) {
  UserState& state = State();
  // The lock is handed to the caller's variable, so the returned reference stays protected until
  // that variable unlocks or goes out of scope. The mutex is not recursive: a caller that still
  // holds it must not call another function here that takes it.
  lock = std::unique_lock(state.mutex);
  if (!state.loaded) LoadLocked(state, UserDataFolder());
  return state;
}

// The signed-in profile's state: online when the profile_online setting says so.
uint32_t SignedInState() {
  return cvar::Library().profile_online.Get() ? kSignedInOnline : kSignedInLocally;
}

// Bit n stands for user index n: index 2 gives 4. The range test also keeps the signed-out index
// from being used as a shift.
uint32_t MaskOf(const UserState& state) {
  return state.index < kLocalUserSlots ? 1u << state.index : 0u;
}

// Moves the profile; true when that changed who is signed in.
bool MoveLocked(UserState& state, uint32_t index) {
  if (state.index == index) return false;
  state.index = index;
  return true;
}

}  // namespace

// Loads again even if a profile is already in place, which drops the current sign-in index and
// target, and posts no notification. The other functions load on first use through Loaded.
void LoadLocalProfile(const std::filesystem::path& user_data) {
  UserState& state = State();
  std::lock_guard lock(state.mutex);
  LoadLocked(state, user_data.empty() ? UserDataFolder() : user_data);
}

uint64_t LocalProfileXuid() {
  std::unique_lock<std::mutex> lock;
  return Loaded(lock).profile.xuid;
}

std::string LocalProfileName() {
  std::unique_lock<std::mutex> lock;
  return Loaded(lock).profile.name;
}

// Returns kLocalUserSlots when the profile is signed out, so callers must check the range before
// using it as a slot.
uint32_t LocalProfileUserIndex() {
  std::unique_lock<std::mutex> lock;
  return Loaded(lock).index;
}

uint32_t SignedInUserMask() {
  std::unique_lock<std::mutex> lock;
  return MaskOf(Loaded(lock));
}

void SignOutLocalProfile() {
  std::unique_lock<std::mutex> lock;
  UserState& state = Loaded(lock);
  if (!MoveLocked(state, kLocalUserSlots)) return;
  lock.unlock();
  PostNotification(kNotifySignInChanged, 0);
}

// Signing in while at another index is a move: from 0 to 1 posts a single notification with mask
// 2. An index out of range, or the one already held, changes and posts nothing.
void SignInLocalProfile(uint32_t user_index) {
  if (user_index >= kLocalUserSlots) return;
  std::unique_lock<std::mutex> lock;
  UserState& state = Loaded(lock);
  if (!MoveLocked(state, user_index)) return;
  // Taken before the unlock, so the notification describes this change and not one another thread
  // makes right after it.
  const uint32_t mask = MaskOf(state);
  lock.unlock();
  PostNotification(kNotifySignInChanged, mask);
}

void SetSigninTarget(uint32_t user_index) {
  std::unique_lock<std::mutex> lock;
  // Any value out of range is stored as kLocalUserSlots, the one value that stands for automatic.
  Loaded(lock).target = user_index < kLocalUserSlots ? user_index : kLocalUserSlots;
}

uint32_t XamUserGetSigninInfo(uint32_t user_index, uint32_t /*flags*/,
                              GuestPtr<UserSigninInfo> info) {
  if (user_index >= kLocalUserSlots || !guest::Holds<UserSigninInfo>(info.address())) {
    return kUserInvalidParameter;
  }
  std::unique_lock<std::mutex> lock;
  UserState& state = Loaded(lock);
  UserSigninInfo record{};
  // Clears padding bytes as well as fields. A signed-out slot thus yields an all-zero record along
  // with kUserNotSignedIn.
  std::memset(&record, 0, sizeof(record));
  const bool signed_in = state.index == user_index;
  if (signed_in) {
    record.xuid = state.profile.xuid;
    record.signin_state = SignedInState();
    // One byte less than the field is copied at most, so the zeroed record always leaves a
    // terminator after the name.
    const std::string name = CutUtf8(state.profile.name, kUserNameBytes - 1);
    std::memcpy(record.name, name.data(), name.size());
  }
  *info = record;
  return signed_in ? kUserSuccess : kUserNotSignedIn;
}

uint32_t XamUserGetSigninState(uint32_t user_index) {
  std::unique_lock<std::mutex> lock;
  UserState& state = Loaded(lock);
  if (user_index < kLocalUserSlots && state.index == user_index) return SignedInState();
  // Remembered for XamShowSigninUI: a title that asks about slot 1, finds it signed out and then
  // opens the sign-in gets the profile at slot 1, unless a target is set.
  if (user_index < kLocalUserSlots) state.last_signed_out = user_index;
  return kSignedOut;
}

uint32_t XamUserGetName(uint32_t user_index, GuestPtr<char> buffer, uint32_t buffer_size) {
  if (user_index >= kLocalUserSlots || !buffer) return kUserInvalidParameter;
  std::unique_lock<std::mutex> lock;
  UserState& state = Loaded(lock);
  if (state.index != user_index) return kUserNotSignedIn;
  // Must come before the cut below, where buffer_size - 1 would wrap round for 0.
  if (buffer_size == 0) return kUserBufferTooSmall;
  if (!guest::HoldsBytes(buffer.address(), buffer_size)) return kUserInvalidParameter;
  guest::WriteString(buffer.address(), CutUtf8(state.profile.name, buffer_size - 1), buffer_size);
  return kUserSuccess;
}

uint32_t XamUserGetXUID(uint32_t user_index, GuestPtr<be_u64> xuid) {
  if (user_index >= kLocalUserSlots || !guest::Holds<be_u64>(xuid.address())) {
    return kUserInvalidParameter;
  }
  std::unique_lock<std::mutex> lock;
  UserState& state = Loaded(lock);
  const bool signed_in = state.index == user_index;
  *xuid = signed_in ? state.profile.xuid : 0;
  return signed_in ? kUserSuccess : kUserNotSignedIn;
}

uint32_t XamUserCheckPrivilege(uint32_t user_index, uint32_t privilege, GuestPtr<be_u32> result) {
  if (user_index >= kLocalUserSlots || !guest::Holds<be_u32>(result.address())) {
    return kUserInvalidParameter;
  }
  std::unique_lock<std::mutex> lock;
  UserState& state = Loaded(lock);
  // Every privilege belongs to the online service, which no profile here is signed in to.
  *result = 0;
  VDK_LOG_DEBUG(UsersLog(), "Privilege {} of user {} refused", privilege, user_index);
  return state.index == user_index ? kUserSuccess : kUserNotSignedIn;
}

std::optional<uint32_t> LocalProfileSetting(uint32_t setting_id) {
  std::unique_lock<std::mutex> lock;
  // The lock declared above keeps the list stable during the walk. With duplicate ids the first
  // entry wins.
  for (const ProfileSetting& setting : Loaded(lock).profile.settings) {
    if (setting.id == setting_id) return setting.value;
  }
  return std::nullopt;
}

// Callers can ask for the size first: a null or short buffer gets the needed size in results_size
// and kUserBufferTooSmall. That answer and the parameter errors are returned directly; only
// results that pass through finish go to the overlapped block.
uint32_t XamUserReadProfileSettings(uint32_t /*title_id*/, uint32_t user_index,
                                    uint32_t xuid_count, GuestPtr<be_u64> xuids,
                                    uint32_t setting_count, GuestPtr<be_u32> setting_ids,
                                    GuestPtr<be_u32> results_size, uint32_t results,
                                    GuestPtr<files::XOverlapped> overlapped) {
  if (user_index >= kLocalUserSlots || setting_count == 0 ||
      setting_count > kMaxProfileSettingsRead || xuid_count > kMaxProfileSettingXuids ||
      !guest::Holds<be_u32>(setting_ids.address(), setting_count) ||
      !guest::Holds<be_u32>(results_size.address()) ||
      (xuid_count != 0 && !guest::Holds<be_u64>(xuids.address(), xuid_count)) ||
      (overlapped.address() != 0 && !UsableOverlapped(overlapped.address()))) {
    return kUserInvalidParameter;
  }
  // No xuids means one profile, the one at user_index. Two xuids with three settings make 6
  // records, grouped by profile: p = 1, i = 2 lands at 1 * 3 + 2 = 5, the last.
  const uint32_t profiles = std::max(xuid_count, 1u);
  const uint32_t records = profiles * setting_count;
  const uint32_t needed = kProfileSettingsHeaderBytes + kProfileSettingRecordBytes * records;
  if (results == 0 || uint32_t{*results_size} < needed) {
    *results_size = needed;
    return kUserBufferTooSmall;
  }
  if (!guest::HoldsBytes(results, needed)) return kUserInvalidParameter;
  const auto finish = [&](uint32_t result) {
    if (overlapped.address() == 0) return result;
    // Answered now: a caller may spin on the status word on the thread that would cross the
    // next frame boundary.
    CompleteOverlappedNow(overlapped, Completion{result, 0});
    return kErrorIoPending;
  };
  uint64_t profile_id = 0;
  std::vector<ProfileSetting> stored;
  bool signed_in = false;
  {
    // Copied out so that the guest memory writes and the completion run without the lock.
    std::unique_lock<std::mutex> lock;
    UserState& state = Loaded(lock);
    signed_in = state.index == user_index;
    profile_id = state.profile.xuid;
    stored = state.profile.settings;
  }
  GuestPtr<UserProfileSettingResults> header{results};
  // Sign-in matters only when no xuid is named. A request by xuid is answered from the stored
  // profile even if that is signed out.
  if (xuid_count == 0 && !signed_in) {
    // A caller that reads the header anyway finds no settings rather than what was there before.
    header->setting_count = 0;
    header->settings = 0;
    return finish(kUserNotSignedIn);
  }
  header->setting_count = records;
  header->settings = results + kProfileSettingsHeaderBytes;
  for (uint32_t p = 0; p < profiles; ++p) {
    const uint64_t xuid =
        xuid_count != 0 ? static_cast<uint64_t>(xuids[static_cast<int32_t>(p)]) : profile_id;
    for (uint32_t i = 0; i < setting_count; ++i) {
      const uint32_t at = results + kProfileSettingsHeaderBytes +
                          kProfileSettingRecordBytes * (p * setting_count + i);
      // The record is cleared first because not all of its bytes need be set below, and the guest
      // buffer may hold old data.
      for (uint32_t b = 0; b < kProfileSettingRecordBytes; ++b) *guest::HostOf(at + b) = 0;
      GuestPtr<UserProfileSetting> record{at};
      const uint32_t id = setting_ids[static_cast<int32_t>(i)];
      const auto found = std::find_if(stored.begin(), stored.end(),
                                      [&](const ProfileSetting& s) { return s.id == id; });
      // Stored values go only to the profile's own xuid. Another xuid, or an id that is not
      // stored, still gets a record, marked as default with value 0.
      const bool from_file = xuid == profile_id && found != stored.end();
      record->source = from_file ? kSettingSourceProfile : kSettingSourceDefault;
      if (xuid_count == 0) {
        record->user_index = user_index;
      } else {
        // The xuid takes the place of the user index in the record, so the 64-bit value is written
        // at that field's offset.
        constexpr auto kUserAt = static_cast<uint32_t>(offsetof(UserProfileSetting, user_index));
        *GuestPtr<be_u64>{at + kUserAt} = xuid;
      }
      record->setting_id = id;
      record->data_type = SettingDataType(id);
      record->value = from_file ? found->value : 0u;
    }
  }
  return finish(kUserSuccess);
}

// No dialog is shown: the sign-in is decided at once between the opening and closing
// notifications, with any sign-in change posted between them. For online profiles only, just those
// two are posted and the call still succeeds.
uint32_t XamShowSigninUI(uint32_t pane_count, uint32_t flags) {
  if (pane_count == 0 || pane_count > kLocalUserSlots) return kUserInvalidParameter;
  PostNotification(kNotifySystemUi, 1);
  bool changed = false;
  uint32_t mask = 0;
  if ((flags & kSigninOnlineProfilesOnly) == 0) {
    std::unique_lock<std::mutex> lock;
    UserState& state = Loaded(lock);
    // The set target comes first, then the slot last queried as signed out, then the current slot,
    // then 0. With no target, a last query of 1 and the profile at 0, it moves to 1 and the mask
    // is 2.
    uint32_t index = state.target;
    if (index >= kLocalUserSlots) index = state.last_signed_out;
    if (index >= kLocalUserSlots) index = state.index < kLocalUserSlots ? state.index : 0;
    changed = MoveLocked(state, index);
    mask = MaskOf(state);
  } else {
    VDK_LOG_INFO(UsersLog(), "Sign-in for online profiles only: the local profile is not one");
  }
  if (changed) PostNotification(kNotifySignInChanged, mask);
  PostNotification(kNotifySystemUi, 0);
  return kUserSuccess;
}

}  // namespace vdk::system
