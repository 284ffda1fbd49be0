// The profile settings read: the size query, the records (header, then 40 bytes a setting with
// the value at +32), the values the profile file keeps (others read 0), the block completed
// before the call returns, a user not signed in, refused arguments, and the profile file's
// settings (version 2) with their refusals.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/system/users.h>

#include "platform/system_users_fixture.h"

namespace {

namespace sys = vdk::system;
using vdk::GuestPtr;

constexpr uint32_t kIds = 0x82C00000;      // setting ids
constexpr uint32_t kXuids = 0x82C00080;    // profile ids
constexpr uint32_t kSize = 0x82C00100;     // the size cell
constexpr uint32_t kBlock = 0x82C00140;    // a 28-byte overlapped block
constexpr uint32_t kResults = 0x82C01000;  // room for 64 records
constexpr uint32_t kKeptId = 0x10040002;   // a 32-bit setting the tests keep in the file
constexpr uint32_t kOtherId = 0x10040003;
// The end of a page a test commits itself; nothing follows it.
constexpr uint32_t kPageEnd = 0x70001000;

class SystemProfileSettingsTest : public tavo::test::SystemUsersTest {
 protected:
  void SetUp() override {
    SystemUsersTest::SetUp();
    PlantBytes(kBlock, std::vector<uint8_t>(28, 0));
    PlantBytes(kResults, std::vector<uint8_t>(8 + 40 * 64, 0xEE));
  }
  // Keeps the settings in the profile file and loads it again.
  void KeepSettings(std::vector<sys::ProfileSetting> settings) {
    WriteFile(sys::SerializeProfile(
        {sys::LocalProfileXuid(), sys::LocalProfileName(), std::move(settings)}));
    sys::LoadLocalProfile(folder_);
  }
  uint32_t Read(uint32_t user, std::vector<uint32_t> ids, uint32_t size, uint32_t results,
                bool with_block, uint32_t xuid_count = 0) {
    for (size_t i = 0; i < ids.size(); ++i)
      PlantU32(kIds + 4 * static_cast<uint32_t>(i), ids[i]);
    PlantU32(kSize, size);
    return sys::XamUserReadProfileSettings(
        0, user, xuid_count, GuestPtr<vdk::be_u64>{xuid_count != 0 ? kXuids : 0},
        static_cast<uint32_t>(ids.size()), GuestPtr<vdk::be_u32>{kIds},
        GuestPtr<vdk::be_u32>{kSize}, results,
        with_block ? GuestPtr<vdk::files::XOverlapped>{kBlock}
                   : GuestPtr<vdk::files::XOverlapped>{});
  }
  struct Record {
    uint32_t source;
    uint32_t user;
    uint32_t id;
    uint8_t type;
    uint32_t value;
  };
  Record RecordAt(uint32_t index) {
    const uint32_t at = kResults + 8 + 40 * index;
    return {ReadU32(at), ReadU32(at + 8), ReadU32(at + 16), ReadU8(at + 24), ReadU32(at + 32)};
  }
};

TEST_F(SystemProfileSettingsTest, TheSizeQueryAnswersEightBytesAndFortyASetting) {
  struct Case {
    uint32_t settings;
    uint32_t xuids;
    uint32_t size;
  };
  for (const Case& c : {Case{1, 0, 48}, Case{2, 0, 88}, Case{3, 2, 248}}) {
    EXPECT_EQ(Read(0, std::vector<uint32_t>(c.settings, kKeptId), 0, 0, false, c.xuids), 122u);
    EXPECT_EQ(ReadU32(kSize), c.size) << c.settings << " " << c.xuids;
  }
  // A results buffer said to be smaller than needed is a size query too, and is not written.
  EXPECT_EQ(Read(0, {kKeptId}, 47, kResults, false), 122u);
  EXPECT_EQ(ReadU32(kSize), 48u);
  EXPECT_EQ(ReadU32(kResults), 0xEEEEEEEEu);
  // The size does not depend on who is signed in.
  EXPECT_EQ(Read(3, {kKeptId}, 0, 0, false), 122u);
  EXPECT_EQ(ReadU32(kSize), 48u);
}

TEST_F(SystemProfileSettingsTest, ASettingTheFileDoesNotKeepReadsZeroAndTheBlockIsDoneAtOnce) {
  EXPECT_EQ(Read(0, {kKeptId}, 48, kResults, true), 997u);
  EXPECT_EQ(ReadU32(kBlock), 0u);  // done when the call returns
  EXPECT_EQ(ReadU32(kResults), 1u);
  EXPECT_EQ(ReadU32(kResults + 4), kResults + 8);
  const Record record = RecordAt(0);
  EXPECT_EQ(record.source, sys::kSettingSourceDefault);
  EXPECT_EQ(record.user, 0u);
  EXPECT_EQ(record.id, kKeptId);
  EXPECT_EQ(record.type, 1u);
  EXPECT_EQ(record.value, 0u);
  EXPECT_EQ(ReadU32(kResults + 8 + 4), 0u);  // the record's gaps are cleared
  EXPECT_EQ(Read(0, {kKeptId}, 48, kResults, false), 0u);
}

TEST_F(SystemProfileSettingsTest, TheValuesTheProfileFileKeepsAreRead) {
  KeepSettings({{kKeptId, 1}, {0x20080004, 7}});
  ASSERT_EQ(Read(0, {kOtherId, kKeptId}, 88, kResults, true), 997u);
  EXPECT_EQ(ReadU32(kBlock), 0u);
  EXPECT_EQ(ReadU32(kResults), 2u);
  const Record other = RecordAt(0);
  EXPECT_EQ(other.source, sys::kSettingSourceDefault);
  EXPECT_EQ(other.value, 0u);
  const Record kept = RecordAt(1);
  EXPECT_EQ(kept.source, sys::kSettingSourceProfile);
  EXPECT_EQ(kept.id, kKeptId);
  EXPECT_EQ(kept.value, 1u);
  // The type follows the id's top bits.
  ASSERT_EQ(Read(0, {0x20080004}, 48, kResults, false), 0u);
  EXPECT_EQ(RecordAt(0).type, 2u);
  EXPECT_EQ(RecordAt(0).value, 7u);
}

TEST_F(SystemProfileSettingsTest, AUserNotSignedInGetsNoSettings) {
  KeepSettings({{kKeptId, 1}});
  EXPECT_EQ(Read(1, {kKeptId}, 48, kResults, true), 997u);
  EXPECT_EQ(ReadU32(kBlock), 0x525u);
  EXPECT_EQ(ReadU32(kResults), 0u);
  EXPECT_EQ(ReadU32(kResults + 4), 0u);  // a caller reading the header anyway finds nothing
  EXPECT_EQ(Read(1, {kKeptId}, 48, kResults, false), 0x525u);
}

TEST_F(SystemProfileSettingsTest, ByProfileIdOnlyTheLocalProfileHasItsValues) {
  KeepSettings({{kKeptId, 5}});
  PlantU64(kXuids, 0x0009000000000001ull);
  PlantU64(kXuids + 8, sys::LocalProfileXuid());
  ASSERT_EQ(Read(0, {kKeptId}, 88, kResults, false, 2), 0u);
  EXPECT_EQ(ReadU32(kResults), 2u);
  EXPECT_EQ(RecordAt(0).source, sys::kSettingSourceDefault);
  EXPECT_EQ(RecordAt(0).value, 0u);
  EXPECT_EQ(ReadU64(kResults + 8 + 8), 0x0009000000000001ull);
  EXPECT_EQ(RecordAt(1).source, sys::kSettingSourceProfile);
  EXPECT_EQ(RecordAt(1).value, 5u);
  EXPECT_EQ(ReadU64(kResults + 48 + 8), sys::LocalProfileXuid());
}

TEST_F(SystemProfileSettingsTest, ArgumentsThatAreRefused) {
  Commit(kPageEnd - 0x1000, 0x1000);
  EXPECT_EQ(Read(4, {kKeptId}, 48, kResults, false), 87u);
  EXPECT_EQ(Read(0, {}, 48, kResults, false), 87u);
  EXPECT_EQ(Read(0, std::vector<uint32_t>(33, kKeptId), 0, 0, false), 87u);
  EXPECT_EQ(Read(0, {kKeptId}, 0, 0, false, 17), 87u);
  // Results that run past guest memory.
  EXPECT_EQ(Read(0, {kKeptId}, 48, kPageEnd - 47, false), 87u);
  EXPECT_EQ(Read(0, {kKeptId}, 48, kPageEnd - 48, false), 0u);
  constexpr uint32_t kNowhere = 0x40000000;  // no guest memory there
  EXPECT_EQ(sys::XamUserReadProfileSettings(0, 0, 0, {}, 1, GuestPtr<vdk::be_u32>{kNowhere},
                                            GuestPtr<vdk::be_u32>{kSize}, 0, {}),
            87u);
  EXPECT_EQ(sys::XamUserReadProfileSettings(0, 0, 0, {}, 1, GuestPtr<vdk::be_u32>{kIds},
                                            GuestPtr<vdk::be_u32>{kNowhere}, 0, {}),
            87u);
  EXPECT_EQ(sys::XamUserReadProfileSettings(0, 0, 0, {}, 1, GuestPtr<vdk::be_u32>{kIds},
                                            GuestPtr<vdk::be_u32>{kSize}, kResults,
                                            GuestPtr<vdk::files::XOverlapped>{kBlock + 2}),
            87u);
}

TEST_F(SystemProfileSettingsTest, TheProfileFileKeepsSettingsAsVersionTwo) {
  const std::vector<uint8_t> bytes =
      sys::SerializeProfile({0x0123456789ABCDEFull, "Ab", {{0x10040002, 1}, {0x10040003, 0x80}}});
  const std::vector<uint8_t> expected = {'V',  'D',  'K',  'P',  0,    0,    0, 2,   0x01, 0x23,
                                         0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0, 2,   'A',  'b',
                                         0,    2,    0x10, 0x04, 0x00, 0x02, 0, 0,   0,    1,
                                         0x10, 0x04, 0x00, 0x03, 0,    0,    0, 0x80};
  EXPECT_EQ(bytes, expected);
  const std::optional<sys::ProfileData> parsed = sys::ParseProfile(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, "Ab");
  EXPECT_EQ(parsed->settings,
            (std::vector<sys::ProfileSetting>{{0x10040002, 1}, {0x10040003, 0x80}}));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> duplicate = bytes;
  duplicate[33] = 0x02;  // the second id made the first one
  std::vector<uint8_t> long_count = bytes;
  long_count[21] = 3;
  std::vector<uint8_t> too_many(bytes.begin(), bytes.begin() + 20);
  too_many.insert(too_many.end(), {0, 65});
  for (int i = 0; i < 65; ++i)
    too_many.insert(too_many.end(), {0, 0, 0, uint8_t(i), 0, 0, 0, 0});
  std::vector<uint8_t> trailing = bytes;
  trailing.push_back(0);
  std::vector<uint8_t> no_count(bytes.begin(), bytes.begin() + 21);
  std::vector<uint8_t> version_one_tail = bytes;
  version_one_tail[7] = 1;  // version 1 has nothing after the name
  const Case cases[] = {{"an id twice", duplicate}, {"a count past the end", long_count},
                        {"65 settings", too_many},  {"a byte after them", trailing},
                        {"a cut count", no_count},  {"version 1 with settings", version_one_tail}};
  for (const Case& c : cases)
    EXPECT_FALSE(sys::ParseProfile(c.bytes)) << c.what;
}

TEST_F(SystemProfileSettingsTest, TheExportTakesItsNinthArgumentFromTheStack) {
  vdk::GuestFunction read = vdk::kernel::FindExport("XamUserReadProfileSettings");
  ASSERT_NE(read, nullptr);
  PlantU32(kIds, kKeptId);
  PlantU32(kSize, 48);
  ctx().r3.u64 = 0;  // this title
  ctx().r4.u64 = 0;  // user 0
  ctx().r5.u64 = 0;  // no profile ids
  ctx().r6.u64 = 0;
  ctx().r7.u64 = 1;
  ctx().r8.u64 = kIds;
  ctx().r9.u64 = kSize;
  ctx().r10.u64 = kResults;
  // A caller's frame below the stack's top holds slot 9, the overlapped block.
  const uint32_t stack = ctx().r1.u32;
  ctx().r1.u64 = stack - 128;
  PlantU32(ctx().r1.u32 + 84, kBlock);
  read(ctx(), base());
  ctx().r1.u64 = stack;
  EXPECT_EQ(ctx().r3.u32, 997u);
  EXPECT_EQ(ReadU32(kBlock), 0u);
  EXPECT_EQ(ReadU32(kResults), 1u);
}

}  // namespace
