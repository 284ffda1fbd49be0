// The storage device as the game's device questions see it: the selector that chooses the one
// device at once without a screen (or none while it is gone), the device state, the removal and
// return a test makes (notification 11 each time), what a removed device takes with it (the
// listing, new contents, a save open at the time), and the creator of a content (the profile).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/notifications.h>
#include <vdkruntime/system/users.h>

#include "platform/system_content_fixture.h"

namespace {

namespace sys = vdk::system;
using vdk::GuestPtr;
using Posts = std::vector<std::pair<uint32_t, uint32_t>>;

class SystemStorageDeviceTest : public tavo::test::SystemContentTest {
 protected:
  static constexpr uint32_t kBlock = 0x82A00900;  // a 28-byte overlapped block
  static constexpr uint32_t kDeviceCell = 0x82A00A00;
  static constexpr uint32_t kCreatorCell = 0x82A00A10;
  static constexpr uint32_t kXuidCell = 0x82A00A18;
  static constexpr uint32_t kNoteCells = 0x82A00A30;  // id and parameter of a notification

  void SetUp() override {
    SystemContentTest::SetUp();
    sys::DropPendingRequests();
    sys::LoadLocalProfile(tree_.Roots().user_data);
    listener_ = sys::XamNotifyCreateListener(3);
    ASSERT_NE(listener_, 0u);
    ClearBlock();
  }
  void TearDown() override {
    vdk::kernel::CloseHandle(listener_);
    sys::DropPendingRequests();
    SystemContentTest::TearDown();
  }
  void ClearBlock() { PlantBytes(kBlock, std::vector<uint8_t>(28, 0)); }
  GuestPtr<vdk::files::XOverlapped> Block() const {
    return GuestPtr<vdk::files::XOverlapped>{kBlock};
  }
  uint32_t Select(bool with_block, uint32_t user = 0) {
    PlantU32(kDeviceCell, 0xEEEEEEEE);
    ClearBlock();
    return sys::XamShowDeviceSelectorUI(user, sys::kContentTypeSavedGame, 0x200, 0,
                                        GuestPtr<vdk::be_u32>{kDeviceCell},
                                        with_block ? Block() : GuestPtr<vdk::files::XOverlapped>{});
  }
  uint32_t Creator(uint32_t user, GuestPtr<vdk::files::XOverlapped> block = {}) {
    PlantU32(kCreatorCell, 0xEEEEEEEE);
    PlantU64(kXuidCell, 0);
    return sys::XamContentGetCreator(user, GuestPtr<sys::XContentData>{kRecord},
                                     GuestPtr<vdk::be_u32>{kCreatorCell},
                                     GuestPtr<vdk::be_u64>{kXuidCell}, block);
  }
  Posts Drain() {
    Posts out;
    const GuestPtr<vdk::be_u32> id{kNoteCells};
    const GuestPtr<vdk::be_u32> parameter{kNoteCells + 4};
    for (int i = 0; i < 100 && sys::XNotifyGetNext(listener_, 0, id, parameter) != 0; ++i) {
      out.emplace_back(static_cast<uint32_t>(*id), static_cast<uint32_t>(*parameter));
    }
    return out;
  }

  uint32_t listener_ = 0;
};

TEST_F(SystemStorageDeviceTest, TheSelectorChoosesTheOneDeviceAtOnceWithoutAScreen) {
  EXPECT_EQ(Select(true), 997u);
  // The block is complete when the call returns: status 0, no error, and the device written.
  EXPECT_EQ(ReadU32(kBlock), 0u);
  EXPECT_EQ(ReadU32(kBlock + 24), 0u);  // no extended error
  EXPECT_EQ(ReadU32(kDeviceCell), 1u);
  EXPECT_EQ(sys::PendingRequestCount(), 0u);
  EXPECT_EQ(Select(false), 0u);
  EXPECT_EQ(ReadU32(kDeviceCell), 1u);
  EXPECT_EQ(Select(false, 255), 0u);  // any user
  EXPECT_EQ(Drain(), Posts{});        // nothing was shown
}

TEST_F(SystemStorageDeviceTest, ARemovedDeviceIsNotifiedAndNeitherChosenNorConnected) {
  EXPECT_EQ(sys::XamContentGetDeviceState(1, {}), 0u);
  sys::SetStorageDeviceRemovedForTesting(true);
  sys::SetStorageDeviceRemovedForTesting(true);  // no change: no second notice
  EXPECT_EQ(Drain(), (Posts{{11, 0}}));
  EXPECT_EQ(sys::XamContentGetDeviceState(1, {}), 1167u);
  EXPECT_EQ(sys::XamContentGetDeviceData(1, GuestPtr<sys::XDeviceData>{kDevice}), 1167u);
  EXPECT_EQ(Select(true), 997u);
  EXPECT_EQ(ReadU32(kDeviceCell), 0u);
  EXPECT_EQ(ReadU32(kBlock), 1223u);  // the selector closed without a choice
  EXPECT_EQ(ReadU32(kBlock + 24), 0x800704C7u);
  EXPECT_EQ(Select(false), 1223u);
  EXPECT_EQ(ReadU32(kDeviceCell), 0u);

  sys::SetStorageDeviceRemovedForTesting(false);
  EXPECT_EQ(Drain(), (Posts{{11, 0}}));
  EXPECT_EQ(sys::XamContentGetDeviceState(1, {}), 0u);
  EXPECT_EQ(Select(false), 0u);
  EXPECT_EQ(ReadU32(kDeviceCell), 1u);
}

TEST_F(SystemStorageDeviceTest, TheDeviceStateOfEachDevice) {
  struct Case {
    const char* what;
    uint32_t device;
    bool removed;
    bool folder;
    uint32_t state;
  };
  const Case cases[] = {
      {"device 1", 1, false, true, 0},
      {"another id", 2, false, true, 1167},
      {"no device id", 0, false, true, 1167},
      {"device 1 removed", 1, true, true, 1167},
      {"no user data folder", 1, false, false, 1167},
  };
  for (const Case& c : cases) {
    vdk::files::FileSystem::Get().Configure(c.folder ? tree_.Roots() : vdk::files::DataRoots{});
    sys::SetStorageDeviceRemovedForTesting(c.removed);
    EXPECT_EQ(sys::XamContentGetDeviceState(c.device, {}), c.state) << c.what;
    // With a block the answer comes at the next frame boundary.
    ClearBlock();
    EXPECT_EQ(sys::XamContentGetDeviceState(c.device, Block()), 997u) << c.what;
    EXPECT_EQ(ReadU32(kBlock), 997u);
    sys::AdvanceSystemFrame();
    EXPECT_EQ(ReadU32(kBlock), c.state) << c.what;
  }
  vdk::files::FileSystem::Get().Configure(tree_.Roots());
  sys::SetStorageDeviceRemovedForTesting(false);
}

TEST_F(SystemStorageDeviceTest, ARemovedDeviceTakesItsContentsOutOfReach) {
  PlantRecord("slot");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  ASSERT_TRUE(WriteFile("data", "first"));
  ASSERT_EQ(Close(), 0u);
  sys::SetStorageDeviceRemovedForTesting(true);
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(Create(sys::kContentOpenExisting), 1167u);
  EXPECT_EQ(Creator(0), 1167u);
  sys::SetStorageDeviceRemovedForTesting(false);
  ASSERT_EQ(List().size(), 1u);
  EXPECT_EQ(Saved("slot", "data"), "first");
}

TEST_F(SystemStorageDeviceTest, ADeviceRemovedUnderAnOpenSaveLosesTheSaveAndKeepsThePrevious) {
  PlantRecord("slot");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  ASSERT_TRUE(WriteFile("data", "first"));
  ASSERT_EQ(Close(), 0u);
  ASSERT_EQ(Create(sys::kContentOpenExisting), 0u);
  sys::SetStorageDeviceRemovedForTesting(true);
  EXPECT_FALSE(WriteFile("data", "second"));
  EXPECT_EQ(Close(), 1627u);
  EXPECT_TRUE(sys::MountedContentRoots().empty());
  sys::SetStorageDeviceRemovedForTesting(false);
  EXPECT_EQ(Saved("slot", "data"), "first");
  EXPECT_FALSE(tree_.Exists("user/content/stage/slot"));
  // Removed after the write but before the close: the close still refuses the commit.
  ASSERT_EQ(Create(sys::kContentOpenExisting), 0u);
  ASSERT_TRUE(WriteFile("data", "third"));
  sys::SetStorageDeviceRemovedForTesting(true);
  EXPECT_EQ(Close(), 1627u);
  sys::SetStorageDeviceRemovedForTesting(false);
  EXPECT_EQ(Saved("slot", "data"), "first");
}

TEST_F(SystemStorageDeviceTest, EveryContentIsTheProfilesOwn) {
  PlantRecord("slot");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  ASSERT_EQ(Close(), 0u);
  ASSERT_EQ(sys::LocalProfileUserIndex(), 0u);
  EXPECT_EQ(Creator(0), 0u);
  EXPECT_EQ(ReadU32(kCreatorCell), 1u);
  EXPECT_EQ(ReadU64(kXuidCell), sys::LocalProfileXuid());
  EXPECT_NE(ReadU64(kXuidCell), 0u);
  // Another user did not make it (the profile is not signed in there).
  EXPECT_EQ(Creator(2), 0u);
  EXPECT_EQ(ReadU32(kCreatorCell), 0u);
  EXPECT_EQ(ReadU64(kXuidCell), sys::LocalProfileXuid());
  // Both cells are optional.
  EXPECT_EQ(sys::XamContentGetCreator(0, GuestPtr<sys::XContentData>{kRecord}, {}, {}, {}), 0u);
  // With a block the answer comes at the next frame boundary.
  EXPECT_EQ(Creator(0, Block()), 997u);
  EXPECT_EQ(ReadU32(kBlock), 997u);
  sys::AdvanceSystemFrame();
  EXPECT_EQ(ReadU32(kBlock), 0u);
  EXPECT_EQ(ReadU32(kCreatorCell), 1u);
}

TEST_F(SystemStorageDeviceTest, CreatorQuestionsThatCannotBeAnswered) {
  PlantRecord("slot");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  ASSERT_EQ(Close(), 0u);
  EXPECT_EQ(Creator(4), 87u);
  PlantRecord("missing");
  EXPECT_EQ(Creator(0), 2u);
  PlantRecord("bad:name");
  EXPECT_EQ(Creator(0), 87u);
  PlantRecord("slot", u"Display", 2);
  EXPECT_EQ(Creator(0), 1167u);
  PlantRecord("slot");
  constexpr uint32_t kNowhere = 0x40000000;  // no guest memory there
  EXPECT_EQ(sys::XamContentGetCreator(0, GuestPtr<sys::XContentData>{kNowhere}, {}, {}, {}), 87u);
  EXPECT_EQ(sys::XamContentGetCreator(0, GuestPtr<sys::XContentData>{kRecord},
                                      GuestPtr<vdk::be_u32>{kNowhere}, {}, {}),
            87u);
}

TEST_F(SystemStorageDeviceTest, SelectorArgumentsThatAreRefused) {
  EXPECT_EQ(Select(false, 4), 87u);
  EXPECT_EQ(ReadU32(kDeviceCell), 0xEEEEEEEEu);  // nothing written
  constexpr uint32_t kNowhere = 0x40000000;
  EXPECT_EQ(sys::XamShowDeviceSelectorUI(0, 1, 0, 0, GuestPtr<vdk::be_u32>{kNowhere}, {}), 87u);
  EXPECT_EQ(sys::XamShowDeviceSelectorUI(0, 1, 0, 0, GuestPtr<vdk::be_u32>{kDeviceCell},
                                         GuestPtr<vdk::files::XOverlapped>{kBlock + 2}),
            87u);
  EXPECT_EQ(ReadU32(kDeviceCell), 0xEEEEEEEEu);
}

TEST_F(SystemStorageDeviceTest, TheExportsAreInTheTable) {
  for (const char* name :
       {"XamShowDeviceSelectorUI", "XamContentGetDeviceState", "XamContentGetCreator"}) {
    EXPECT_NE(vdk::kernel::FindExport(name), nullptr) << name;
  }
  vdk::GuestFunction state = vdk::kernel::FindExport("XamContentGetDeviceState");
  ASSERT_NE(state, nullptr);
  ctx().r3.u64 = 2;
  ctx().r4.u64 = 0;
  state(ctx(), base());
  EXPECT_EQ(ctx().r3.u32, 1167u);
  // The selector's bytes requested travel as one 64-bit register; the cell and block follow.
  vdk::GuestFunction select = vdk::kernel::FindExport("XamShowDeviceSelectorUI");
  ASSERT_NE(select, nullptr);
  PlantU32(kDeviceCell, 0);
  ctx().r3.u64 = 0;
  ctx().r4.u64 = 1;
  ctx().r5.u64 = 0x200;
  ctx().r6.u64 = 0x123456789ull;
  ctx().r7.u64 = kDeviceCell;
  ctx().r8.u64 = 0;
  select(ctx(), base());
  EXPECT_EQ(ctx().r3.u32, 0u);
  EXPECT_EQ(ReadU32(kDeviceCell), 1u);
}

}  // namespace
