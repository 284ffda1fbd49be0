// The platform file on a real file: positioned reads and writes, its size, its close.
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>

#include "game/online_members_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/classes/platform_file.h"
#include "platform/files_temp_tree.h"

namespace {

namespace fw = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
using namespace tavo::test::online_members;

class PlatformFileTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    MembersTest::TearDown();
  }
  uint32_t Open(std::string_view name) {
    PlantString(kText, "z:\\" + std::string(name));
    return vdk::files::CreateFileA(kText, 0xC0000000, 0, 0, vdk::files::kOpenExisting, 0, 0);
  }
  tavo::test::TempTree tree_;
};

TEST_F(PlatformFileTest, ReadsAndWritesAtOffsetsAndReportsTheSize) {
  tree_.Write("cache/utility/data.bin", "0123456789");
  const uint32_t handle = Open("data.bin");
  ASSERT_NE(handle, 0xFFFFFFFFu);
  const uint32_t file = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  EXPECT_EQ(fw::PlatformFileInit(file, handle), file);
  EXPECT_EQ(ReadU32(file), fw::PlatformFileTable());
  EXPECT_EQ(ReadU32(file + 4), handle);

  EXPECT_EQ(fw::PlatformFileReadAt(file, 3, 4, kObject), 4u);
  EXPECT_EQ(ReadString(kObject, 4), "3456");
  // Past the end: the bytes there are.
  EXPECT_EQ(fw::PlatformFileReadAt(file, 7, 8, kObject), 3u);
  EXPECT_EQ(ReadString(kObject, 3), "789");
  PlantString(kOther, "AB");
  EXPECT_EQ(fw::PlatformFileWriteAt(file, 1, 2, kOther), 2u);
  EXPECT_EQ(fw::PlatformFileGetSize(file), 10u);
  // Through the class's slots, as callers reach them.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t)>(3, file)), 10u);
  EXPECT_TRUE(fw::CloseAndDeleteFile(0, file));
  EXPECT_EQ(tree_.Read("cache/utility/data.bin"), "0AB3456789");
}

TEST_F(PlatformFileTest, AFailedCloseStillDeletesTheWrapperAndReportsTheFailure) {
  const uint32_t file = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::PlatformFileInit(file, 0x7777);  // no such handle
  EXPECT_EQ(fw::PlatformFileReadAt(file, 0, 4, kObject), 0u);
  EXPECT_EQ(fw::PlatformFileWriteAt(file, 0, 4, kObject), 0u);
  EXPECT_FALSE(fw::CloseAndDeleteFile(0, file));
  // The wrapper's block went back: the checking heap reports nothing at the end of the case.
}

}  // namespace
