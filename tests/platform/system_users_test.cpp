// The local profile and the user queries: one profile, signed in locally at index 0, with a
// stable id and a name from the profile_name setting kept in the profile file under the user data
// folder; the sign-in request moves it to the index asked for; no online privilege is granted.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/system/notifications.h>
#include <vdkruntime/system/users.h>

#include "platform/system_users_fixture.h"

namespace {

namespace sys = vdk::system;

// Calls the user exports with guest addresses and checks both the returned code and the guest
// memory behind it. Several tests first plant filler bytes, so that a buffer the call filled,
// cleared or left alone can be told apart. The profile is shared state that the fixture reloads
// for each test; a test that changes the name setting or the file must call LoadLocalProfile again
// before the change shows. The sign-in tests create a listener first, act, then drain it to
// compare the exact order of posts.
constexpr uint32_t kRecord = 0x82C00000;
constexpr uint32_t kWord = 0x82C00100;
// A 512-byte name buffer placed here reaches 0x82C00400 and so spans kId and kParameter; a test
// that passes that size cannot also rely on those two.
constexpr uint32_t kName = 0x82C00200;
constexpr uint32_t kId = 0x82C00300;
constexpr uint32_t kParameter = 0x82C00310;
// The end of a page a test commits itself; nothing follows it.
constexpr uint32_t kPageEnd = 0x70001000;

using tavo::test::SystemUsersTest;

TEST_F(SystemUsersTest, TheProfileIsSignedInLocallyAtIndexZero) {
  EXPECT_EQ(sys::XamUserGetSigninState(0), 1u);
  // Indices 1 to 3 are empty slots and 4 and 255 are out of range, yet this query answers 0 for
  // both kinds; the info query below tells them apart.
  for (uint32_t user : {1u, 2u, 3u, 4u, 255u}) EXPECT_EQ(sys::XamUserGetSigninState(user), 0u);

  // The record is 40 bytes. With 0xCC planted in all of them, the zeros expected below can only
  // come from the call.
  PlantBytes(kRecord, std::vector<uint8_t>(40, 0xCC));
  EXPECT_EQ(sys::XamUserGetSigninInfo(0, 0, vdk::GuestPtr<sys::UserSigninInfo>(kRecord)), 0u);
  EXPECT_EQ(ReadU64(kRecord + 0), sys::LocalProfileXuid());
  EXPECT_NE(ReadU64(kRecord + 0), 0u);
  EXPECT_EQ(ReadU32(kRecord + 8), 0u);   // may not use the online service
  EXPECT_EQ(ReadU32(kRecord + 12), 1u);  // signed in locally
  EXPECT_EQ(ReadU32(kRecord + 16), 0u);
  EXPECT_EQ(ReadU32(kRecord + 20), 0u);
  const std::vector<uint8_t> name = ReadBytes(kRecord + 24, 16);
  // The explicit length 7 keeps the terminator in the comparison: six letters and the zero after
  // them.
  EXPECT_EQ(std::string(name.begin(), name.begin() + 7), std::string("Player\0", 7));

  PlantBytes(kRecord, std::vector<uint8_t>(40, 0xCC));
  // An empty slot is an error, but the record is still cleared in full, so a caller that ignores
  // the code reads zeros and not old data.
  EXPECT_EQ(sys::XamUserGetSigninInfo(2, 0, vdk::GuestPtr<sys::UserSigninInfo>(kRecord)),
            sys::kUserNotSignedIn);
  EXPECT_EQ(ReadBytes(kRecord, 40), std::vector<uint8_t>(40, 0));
  // An index past the last slot and a null record both give 87, unlike the empty slot above.
  EXPECT_EQ(sys::XamUserGetSigninInfo(4, 0, vdk::GuestPtr<sys::UserSigninInfo>(kRecord)), 87u);
  EXPECT_EQ(sys::XamUserGetSigninInfo(0, 0, {}), 87u);
}

TEST_F(SystemUsersTest, TheIdIsStableAcrossLoadsAndTheNameFollowsTheSetting) {
  const uint64_t id = sys::LocalProfileXuid();
  const std::vector<uint8_t> first = FileBytes();
  ASSERT_FALSE(first.empty());
  sys::LoadLocalProfile(folder_);
  EXPECT_EQ(sys::LocalProfileXuid(), id);
  EXPECT_EQ(FileBytes(), first);  // unchanged: not written again

  vdk::cvar::Library().profile_name.Set("Ondine");
  sys::LoadLocalProfile(folder_);
  EXPECT_EQ(sys::LocalProfileXuid(), id);
  EXPECT_EQ(sys::LocalProfileName(), "Ondine");
  // Parsing the bytes on disk shows that the new name was saved with the old id, not just held in
  // memory.
  const std::optional<sys::ProfileData> stored = sys::ParseProfile(FileBytes());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->xuid, id);
  EXPECT_EQ(stored->name, "Ondine");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "profile.dat.new"));
}

TEST_F(SystemUsersTest, TheProfileFileHasItsLayout) {
  // The numbers are big-endian: four magic bytes, a 32-bit version at 4, the 64-bit id at 8, a
  // 16-bit name length at 16, then the name from 18 with no terminator. A two-letter name makes 20
  // bytes.
  const std::vector<uint8_t> bytes = sys::SerializeProfile({0x0123456789ABCDEFull, "Ab", {}});
  const std::vector<uint8_t> expected = {'V', 'D', 'K', 'P', 0, 0, 0, 1,    0x01, 0x23,
                                         0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0, 2, 'A', 'b'};
  EXPECT_EQ(bytes, expected);
  const std::optional<sys::ProfileData> parsed = sys::ParseProfile(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->xuid, 0x0123456789ABCDEFull);
  EXPECT_EQ(parsed->name, "Ab");
}

TEST_F(SystemUsersTest, BadProfileFilesAreRefused) {
  const std::vector<uint8_t> good = sys::SerializeProfile({0x42, "Ab", {}});
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // Offsets are into the 20-byte file for id 0x42 and name "Ab". Byte 15 is the only nonzero byte
  // of the id, so clearing it makes the id zero. Byte 17 holds the length 2: a 3 reaches past the
  // end of the file, a 1 leaves a byte over. Bytes 18 and 19 are the two letters.
  const Case cases[] = {
      {"magic", 0, 'X'},       {"version", 7, 2},        {"id zero", 15, 0},
      {"length long", 17, 3},  {"length short", 17, 1},  {"control char", 18, 0x01},
      {"zero in name", 19, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a new copy, so it carries one defect only.
    std::vector<uint8_t> bytes = good;
    bytes[c.offset] = c.value;
    EXPECT_FALSE(sys::ParseProfile(bytes)) << c.what;
  }
  // The stored length must match the bytes that follow exactly: one byte fewer, one more, or no
  // file content at all is refused.
  EXPECT_FALSE(sys::ParseProfile(std::vector<uint8_t>(good.begin(), good.end() - 1)));
  std::vector<uint8_t> longer = good;
  longer.push_back('c');
  EXPECT_FALSE(sys::ParseProfile(longer));
  EXPECT_FALSE(sys::ParseProfile({}));
}

TEST_F(SystemUsersTest, AnUnreadableProfileFileIsKeptAsideAndANewProfileMade) {
  // A file that does not exist reads as empty, so a missing copy shows up as a failed comparison.
  const auto bytes_of = [&](const char* name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  WriteFile({'j', 'u', 'n', 'k'});
  sys::LoadLocalProfile(folder_);
  EXPECT_EQ(bytes_of("profile.dat.unreadable"), (std::vector<uint8_t>{'j', 'u', 'n', 'k'}));
  // The load has also put a valid new file where the junk was.
  EXPECT_TRUE(sys::ParseProfile(FileBytes()));
  EXPECT_NE(sys::LocalProfileXuid(), 0u);
  // A second unreadable file is kept beside the first, which stays whole.
  WriteFile({'m', 'o', 'r', 'e'});
  sys::LoadLocalProfile(folder_);
  EXPECT_EQ(bytes_of("profile.dat.unreadable"), (std::vector<uint8_t>{'j', 'u', 'n', 'k'}));
  EXPECT_EQ(bytes_of("profile.dat.unreadable.1"), (std::vector<uint8_t>{'m', 'o', 'r', 'e'}));
}

TEST_F(SystemUsersTest, AnUnreadableFileWithNoNameLeftToKeepItStaysInPlace) {
  // Takes all sixteen names: the plain one for 0, then the suffixes .1 to .15.
  for (int n = 0; n < 16; ++n) {
    const std::string name = n == 0 ? "profile.dat.unreadable"
                                    : "profile.dat.unreadable." + std::to_string(n);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // load looks for a free name.
    std::ofstream(folder_ / name) << "kept";
  }
  WriteFile({'l', 'a', 's', 't'});
  sys::LoadLocalProfile(folder_);
  EXPECT_EQ(FileBytes(), (std::vector<uint8_t>{'l', 'a', 's', 't'}));
  // The unreadable file was not overwritten, yet a usable profile exists in memory and is signed
  // in at index 0.
  EXPECT_NE(sys::LocalProfileXuid(), 0u);
  EXPECT_EQ(sys::LocalProfileUserIndex(), 0u);
}

TEST_F(SystemUsersTest, NamesAreCutToTheRecordAndTheBuffer) {
  vdk::cvar::Library().profile_name.Set("AVeryLongPlayerName");
  sys::LoadLocalProfile(folder_);
  ASSERT_EQ(sys::XamUserGetSigninInfo(0, 0, vdk::GuestPtr<sys::UserSigninInfo>(kRecord)), 0u);
  const std::vector<uint8_t> record_name = ReadBytes(kRecord + 24, 16);
  // The name field has 16 bytes, so 15 of the 19 characters fit before the terminator. Reading it
  // as a C string depends on that terminator being there.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record_name.data())), "AVeryLongPlayer");

  struct Case {
    uint32_t size;
    uint32_t result;
    std::string text;
  };
  // The size counts the terminator: 6 leaves room for the five letters "AVery", and 1 for the
  // terminator alone. Cutting the name is still a success.
  const Case cases[] = {{512, 0, "AVeryLongPlayerName"}, {6, 0, "AVery"}, {1, 0, ""}};
  for (const Case& c : cases) {
    PlantBytes(kName, std::vector<uint8_t>(32, 0xCC));
    EXPECT_EQ(sys::XamUserGetName(0, vdk::GuestPtr<char>(kName), c.size), c.result) << c.size;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base() + kName)), c.text) << c.size;
  }
  // With size 0 not even the terminator fits, so this is an error and not a cut.
  EXPECT_EQ(sys::XamUserGetName(0, vdk::GuestPtr<char>(kName), 0), 122u);
  PlantBytes(kName, std::vector<uint8_t>(4, 0xCC));
  // For an empty slot this query leaves the buffer alone, where the info and id queries clear
  // theirs.
  EXPECT_EQ(sys::XamUserGetName(1, vdk::GuestPtr<char>(kName), 512), sys::kUserNotSignedIn);
  EXPECT_EQ(ReadU8(kName), 0xCCu);  // untouched
  EXPECT_EQ(sys::XamUserGetName(7, vdk::GuestPtr<char>(kName), 512), 87u);
}

TEST_F(SystemUsersTest, ANameThatCutsAMultiByteCharacterEndsBeforeIt) {
  vdk::cvar::Library().profile_name.Set("Zo\xC3\xA9");  // "Zoé"
  sys::LoadLocalProfile(folder_);
  PlantBytes(kName, std::vector<uint8_t>(8, 0xCC));
  // Four bytes leave three for text, which would be Z, o and the first half of the two-byte
  // character. The half is dropped, so the terminator lands at index 2.
  EXPECT_EQ(sys::XamUserGetName(0, vdk::GuestPtr<char>(kName), 4), 0u);
  EXPECT_EQ(ReadBytes(kName, 3), (std::vector<uint8_t>{'Z', 'o', 0}));
}

TEST_F(SystemUsersTest, AnEmptyNameSettingGivesPlayer) {
  vdk::cvar::Library().profile_name.Set("");
  sys::LoadLocalProfile(folder_);
  EXPECT_EQ(sys::LocalProfileName(), "Player");
}

TEST_F(SystemUsersTest, NoPrivilegeIsGranted) {
  for (uint32_t privilege : {252u, 254u, 255u, 0u}) {
    PlantU32(kWord, 0xFFFFFFFF);
    // The query itself succeeds with 0; the refusal is the zero it writes over the planted ones.
    EXPECT_EQ(sys::XamUserCheckPrivilege(0, privilege, vdk::GuestPtr<vdk::be_u32>(kWord)), 0u);
    EXPECT_EQ(ReadU32(kWord), 0u) << privilege;
  }
  PlantU32(kWord, 0xFFFFFFFF);
  // The word is cleared for an empty slot too, so a caller that skips the code still reads no
  // privilege.
  EXPECT_EQ(sys::XamUserCheckPrivilege(1, 254, vdk::GuestPtr<vdk::be_u32>(kWord)),
            sys::kUserNotSignedIn);
  EXPECT_EQ(ReadU32(kWord), 0u);
  EXPECT_EQ(sys::XamUserCheckPrivilege(0, 254, {}), 87u);
  EXPECT_EQ(sys::XamUserCheckPrivilege(4, 254, vdk::GuestPtr<vdk::be_u32>(kWord)), 87u);
}

TEST_F(SystemUsersTest, WordsOutsideGuestMemoryAreRefused) {
  constexpr uint32_t kNowhere = 0x40000000;  // no guest memory there
  Commit(kPageEnd - 0x1000, 0x1000);
  constexpr uint32_t kEnd = kPageEnd;
  EXPECT_EQ(sys::XamUserGetSigninInfo(0, 0, vdk::GuestPtr<sys::UserSigninInfo>(kNowhere)), 87u);
  // From here the 40-byte record runs one byte past the committed page.
  EXPECT_EQ(sys::XamUserGetSigninInfo(0, 0, vdk::GuestPtr<sys::UserSigninInfo>(kEnd - 39)), 87u);
  // The stated size is what counts: "Player" would fit in the 511 bytes left, but a 512-byte
  // buffer does not.
  EXPECT_EQ(sys::XamUserGetName(0, vdk::GuestPtr<char>(kEnd - 511), 512), 87u);
  // The first half of the eight-byte id is inside the page and the second half outside.
  EXPECT_EQ(sys::XamUserGetXUID(0, vdk::GuestPtr<vdk::be_u64>(kEnd - 4)), 87u);
  EXPECT_EQ(sys::XamUserCheckPrivilege(0, 252, vdk::GuestPtr<vdk::be_u32>(kNowhere)), 87u);
  // The same words inside memory are answered.
  EXPECT_EQ(sys::XamUserGetSigninInfo(0, 0, vdk::GuestPtr<sys::UserSigninInfo>(kEnd - 40)), 0u);
  EXPECT_EQ(sys::XamUserGetName(0, vdk::GuestPtr<char>(kEnd - 512), 512), 0u);
}

TEST_F(SystemUsersTest, TheIdQueryAnswersOnlyTheSignedInIndex) {
  EXPECT_EQ(sys::XamUserGetXUID(0, vdk::GuestPtr<vdk::be_u64>(kId)), 0u);
  EXPECT_EQ(ReadU64(kId), sys::LocalProfileXuid());
  // An empty slot clears the id, so the value from the query above does not linger.
  EXPECT_EQ(sys::XamUserGetXUID(3, vdk::GuestPtr<vdk::be_u64>(kId)), sys::kUserNotSignedIn);
  EXPECT_EQ(ReadU64(kId), 0u);
}

// Drains a listener into (id, parameter) pairs.
std::vector<std::pair<uint32_t, uint32_t>> Drain(uint32_t listener) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  // The bound keeps a queue that never runs dry from hanging the test.
  for (int i = 0; i < 100; ++i) {
    if (sys::XNotifyGetNext(listener, 0, vdk::GuestPtr<vdk::be_u32>(kWord),
                            vdk::GuestPtr<vdk::be_u32>(kParameter)) == 0) {
      break;
    }
    out.emplace_back(static_cast<uint32_t>(*vdk::GuestPtr<vdk::be_u32>(kWord)),
                     static_cast<uint32_t>(*vdk::GuestPtr<vdk::be_u32>(kParameter)));
  }
  return out;
}

using Posts = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(SystemUsersTest, TheSigninRequestMovesTheProfileToTheIndexTheGameFoundSignedOut) {
  const uint32_t listener = sys::XamNotifyCreateListener(3);
  ASSERT_NE(listener, 0u);
  // This query matters: the request below names no index, and the profile goes to the one last
  // found signed out.
  EXPECT_EQ(sys::XamUserGetSigninState(2), 0u);  // the game asks for user 2 and finds nobody
  EXPECT_EQ(sys::XamShowSigninUI(1, 0), 0u);
  EXPECT_EQ(sys::LocalProfileUserIndex(), 2u);
  EXPECT_EQ(sys::XamUserGetSigninState(2), 1u);
  EXPECT_EQ(sys::XamUserGetSigninState(0), 0u);
  // The id 9 posts, with 1 and then 0, enclose the change. The parameter of 10 is the mask of
  // signed-in users: index 2 gives 1 << 2 = 4.
  EXPECT_EQ(Drain(listener), (Posts{{9, 1}, {10, 4}, {9, 0}}));
}

TEST_F(SystemUsersTest, TheSigninRequestFollowsAnExplicitTarget) {
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  // An explicit target wins over the index 1 that the next query finds signed out.
  sys::SetSigninTarget(3);
  EXPECT_EQ(sys::XamUserGetSigninState(1), 0u);
  EXPECT_EQ(sys::XamShowSigninUI(1, 0), 0u);
  EXPECT_EQ(sys::LocalProfileUserIndex(), 3u);
  // Already there: no change is posted.
  EXPECT_EQ(sys::XamShowSigninUI(1, 0), 0u);
  // Index 3 gives the mask 1 << 3 = 8. The second request adds only its enclosing pair of 9s.
  EXPECT_EQ(Drain(listener), (Posts{{9, 1}, {10, 8}, {9, 0}, {9, 1}, {9, 0}}));
}

TEST_F(SystemUsersTest, TheSigninRequestForOnlineProfilesSignsNobodyIn) {
  // Signing out before the listener exists keeps that change out of the posts checked below.
  sys::SignOutLocalProfile();
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  EXPECT_EQ(sys::XamUserGetSigninState(0), 0u);
  EXPECT_EQ(sys::XamShowSigninUI(1, 2), 0u);
  // An index equal to the slot count stands for nobody signed in.
  EXPECT_EQ(sys::LocalProfileUserIndex(), sys::kLocalUserSlots);
  EXPECT_EQ(Drain(listener), (Posts{{9, 1}, {9, 0}}));
  EXPECT_EQ(sys::XamShowSigninUI(0, 0), 87u);
  EXPECT_EQ(sys::XamShowSigninUI(5, 0), 87u);
}

TEST_F(SystemUsersTest, SigningOutAndInPostsTheMaskOfSignedInUsers) {
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  sys::SignOutLocalProfile();
  EXPECT_EQ(sys::XamUserGetSigninState(0), 0u);
  EXPECT_EQ(sys::SignedInUserMask(), 0u);
  sys::SignOutLocalProfile();  // no change, nothing posted
  sys::SignInLocalProfile(1);
  EXPECT_EQ(sys::SignedInUserMask(), 2u);
  sys::SignInLocalProfile(9);  // no such index: ignored
  // Of the four calls only two post: the first sign-out with mask 0 and the sign-in at index 1
  // with mask 2.
  EXPECT_EQ(Drain(listener), (Posts{{10, 0}, {10, 2}}));
}

TEST_F(SystemUsersTest, TheExportsAreInTheTable) {
  for (const char* name : {"XamUserGetSigninInfo", "XamUserGetSigninState", "XamUserGetName",
                           "XamUserGetXUID", "XamUserCheckPrivilege", "XamShowSigninUI"}) {
    EXPECT_NE(vdk::kernel::FindExport(name), nullptr) << name;
  }
  vdk::GuestFunction state = vdk::kernel::FindExport("XamUserGetSigninState");
  ASSERT_NE(state, nullptr);
  // The export follows the guest calling convention: the user index goes in through r3 and the
  // state comes back in r3.
  ctx().r3.u64 = 0;
  state(ctx(), base());
  EXPECT_EQ(ctx().r3.u32, 1u);
}

}  // namespace

namespace {

// The profile_online setting on for a scope.
struct ProfileOnline {
  ProfileOnline() { vdk::cvar::Library().profile_online.Set(true); }
  // Sets the setting to false and not to its earlier value, so two of these must not be nested.
  ~ProfileOnline() { vdk::cvar::Library().profile_online.Set(false); }
  // A copy would switch the setting off when it was destroyed, while the first object was still in
  // scope.
  ProfileOnline(const ProfileOnline&) = delete;
  ProfileOnline& operator=(const ProfileOnline&) = delete;
};

TEST_F(SystemUsersTest, TheProfileCountsAsOnlineOnlyWithItsSetting) {
  EXPECT_EQ(sys::XamUserGetSigninState(0), sys::kSignedInLocally);
  {
    // The object needs a name; an unnamed temporary would be destroyed at the end of this
    // statement, before the checks.
    const ProfileOnline online;
    // The setting takes effect without another LoadLocalProfile.
    EXPECT_EQ(sys::XamUserGetSigninState(0), sys::kSignedInOnline);
    for (uint32_t user : {1u, 2u, 3u, 4u}) EXPECT_EQ(sys::XamUserGetSigninState(user), 0u);
    PlantBytes(kRecord, std::vector<uint8_t>(40, 0xCC));
    EXPECT_EQ(sys::XamUserGetSigninInfo(0, 0, vdk::GuestPtr<sys::UserSigninInfo>(kRecord)), 0u);
    EXPECT_EQ(ReadU32(kRecord + 12), sys::kSignedInOnline);
    // The id stays the profile's own.
    EXPECT_EQ(sys::XamUserGetXUID(0, vdk::GuestPtr<vdk::be_u64>(kId)), 0u);
    EXPECT_EQ(ReadU64(kId), sys::LocalProfileXuid());
  }
  EXPECT_EQ(sys::XamUserGetSigninState(0), sys::kSignedInLocally);
}

}  // namespace
