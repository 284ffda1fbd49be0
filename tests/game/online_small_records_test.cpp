// Small records and classes: the stamped state record, the first key pair's id as text, the
// 16-bit per-instance variable's destruction, the composite state under its other names, and the
// destructors of the file holder, the three-member owner and the plain and counted bases.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>

#include "game/online_driven_clock.h"
#include "game/online_records_fixture.h"
#include "online/collections/shared_class_destructors.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/global_registry.h"
#include "online/strings/lifecycle_children.h"
#include "online/strings/per_instance_variables.h"
#include "online/strings/registered_keys.h"
#include "online/strings/stamped_state.h"
#include "platform/files_temp_tree.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;

constexpr uint32_t kRecord = 0x82600000;
constexpr uint32_t kOther = 0x82600100;
constexpr uint32_t kCategoryObject = 3, kCategoryLibrary = 10;

using OnlineRecordsSmallTest = OnlineRecordsTest;

TEST_F(OnlineRecordsSmallTest, AStampedStateRecordStartsInState2AtItsCreationTime) {
  DrivenCounter clock;
  clock.SetFrameworkTime(777);
  PlantBytes(kRecord, std::vector<uint8_t>(40, 0xEE));
  EXPECT_EQ(str::StampedStateRecordInit(kRecord), kRecord);
  EXPECT_EQ(ReadU32(kRecord), str::StampedStateRecordTable());
  EXPECT_EQ(ReadU32(kRecord + 4), 0xEEEEEEEEu);  // the owner's word is not written
  EXPECT_EQ(ReadU64(kRecord + 8), 0u);
  EXPECT_EQ(ReadU64(kRecord + 16), 777u);
  EXPECT_EQ(ReadU64(kRecord + 24), 0u);
  EXPECT_EQ(ReadU32(kRecord + 32), 0u);
  EXPECT_EQ(ReadU32(kRecord + 36), 2u);
  clock.Advance(5);
  str::StampedStateRecordInit(kOther);
  EXPECT_GE(ReadU64(kOther + 16), ReadU64(kRecord + 16));

  const uint32_t heap = core::FrameworkNew(40, 0, 0);
  str::StampedStateRecordInit(heap);
  ForgetCalls();
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, heap, 0u)), heap);
  EXPECT_EQ(ReleaseCount(), 0u);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, heap, 3u)), heap);
  EXPECT_EQ(Released(kCategoryObject), (std::vector<uint32_t>{heap}));
}

TEST_F(OnlineRecordsSmallTest, TheFirstPairsIdIsTextInMemoryOrderOrNothing) {
  str::SetKeyRegistrationSwitch(0);  // listed only: nothing reaches the platform
  constexpr uint32_t kOut = 0x82600200, kPair = 0x82600300, kSecond = 0x82600400;
  PlantString(kOut, "untouched");
  EXPECT_FALSE(str::FirstKeyIdText(kOut));
  EXPECT_FALSE(str::FirstKeyText(kOut));
  EXPECT_EQ(str::FirstKeyId(), 0u);
  EXPECT_EQ(ReadString(kOut), "untouched");
  const uint8_t id[8] = {0x0A, 0x00, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9B};
  PlantBytes(kPair, id);
  PlantBytes(kPair + 8, std::vector<uint8_t>(16, 0x11));
  PlantBytes(kSecond, std::vector<uint8_t>(24, 0x22));
  ASSERT_EQ(str::RegisterKeyPair(kPair, kPair + 8), 1u);
  ASSERT_EQ(str::RegisterKeyPair(kSecond, kSecond + 8), 1u);
  EXPECT_TRUE(str::FirstKeyIdText(kOut));
  EXPECT_EQ(ReadString(kOut), "0A00FF123456789B");
  EXPECT_EQ(ReadU8(kOut + 16), 0u);
  EXPECT_TRUE(str::FirstKeyText(kOut));
  EXPECT_EQ(ReadString(kOut), std::string(32, '1'));
  EXPECT_EQ(str::FirstKey(), str::FirstKeyId() + 8);
  while (str::UnregisterFirstKeyPair() != 0) {
  }
}

TEST_F(OnlineRecordsSmallTest, APerInstanceVariableLeavesTheChainAndFreesItsArray) {
  constexpr uint32_t kInitial = 0x82600200;
  PlantU16(kInitial, 0x1234);
  fnd::SetGlobalRegistryInstanceCount(3);
  str::PerInstanceVariable16Init(kRecord, kInitial);
  const uint32_t values = ReadU32(kRecord + 8);
  ASSERT_NE(values, 0u);
  fnd::SetGlobalRegistryInstanceCount(1);
  str::PerInstanceVariable16Init(kOther, kInitial);  // a single instance: no array
  EXPECT_EQ(ReadU32(kOther + 8), 0u);
  EXPECT_EQ(fnd::GlobalRegistryCount(), 2u);

  ForgetCalls();
  EXPECT_EQ(str::PerInstanceVariable16Delete(kRecord, 0), kRecord);
  EXPECT_EQ(Released(kCategoryLibrary), (std::vector<uint32_t>{values}));
  EXPECT_EQ(ReadU32(kRecord + 8), 0u);
  EXPECT_EQ(ReadU32(kRecord), fnd::RegistryEntryTable());
  EXPECT_EQ(fnd::GlobalRegistryIndexOf(kRecord), 0xFFFFu);
  EXPECT_EQ(fnd::GlobalRegistryCount(), 1u);

  ForgetCalls();
  str::PerInstanceVariable16Destroy(kOther);
  EXPECT_EQ(ReleaseCount(), 0u);  // only unregistered
  EXPECT_EQ(fnd::GlobalRegistryCount(), 0u);

  // Slot 0 with flag 1 frees the variable itself too.
  const uint32_t heap = core::FrameworkNew(16, 0, 0);
  str::PerInstanceVariable16Init(heap, kInitial);
  ForgetCalls();
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, heap, 1u)), heap);
  EXPECT_EQ(Released(kCategoryObject), (std::vector<uint32_t>{heap}));
  EXPECT_EQ(fnd::GlobalRegistryCount(), 0u);
}

// Composite lifecycle objects under their other names: children answer their state (slot 16).
constexpr uint32_t kComposite = 0x82620000, kSentinel = 0x82620100, kNodes = 0x82620200,
                   kChildren = 0x82630000, kChildTable = 0x82640000,
                   kStateSlotCode = tavo::online::MethodBlockOf(45).Address(710);

class OnlineRecordsCompositeTest : public OnlineRecordsTest {
 protected:
  void SetUp() override {
    OnlineRecordsTest::SetUp();
    PlantU32(kChildTable + 4 * 16, kStateSlotCode);
    RegisterDouble<uint32_t(uint32_t)>(kStateSlotCode,
                                       [this](uint32_t child) { return ReadU32(child + 12); });
  }
  void MakeComposite(const std::vector<uint32_t>& states, uint32_t mode) {
    PlantU32(kComposite + 12, 4);
    PlantU32(kComposite + 24, mode);
    PlantU32(kComposite + 28, kSentinel);
    PlantU32(kComposite + 32, static_cast<uint32_t>(states.size()));
    uint32_t prev = kSentinel;
    for (size_t k = 0; k < states.size(); ++k) {
      const uint32_t node = kNodes + 12 * static_cast<uint32_t>(k);
      const uint32_t child = kChildren + 32 * static_cast<uint32_t>(k);
      PlantU32(child, kChildTable);
      PlantU32(child + 12, states[k]);
      PlantU32(node + 4, prev);
      PlantU32(node + 8, child);
      PlantU32(prev, node);
      prev = node;
    }
    PlantU32(prev, kSentinel);
    PlantU32(kSentinel + 4, prev);
  }
};

TEST_F(OnlineRecordsCompositeTest, TheCompositeStateFollowsTheModeWord) {
  struct Case {
    std::vector<uint32_t> children;
    uint32_t plain;
    uint32_t moded;
  };
  const Case kCases[] = {
      {{4, 8}, 4, 8}, {{4, 16}, 16, 32}, {{128}, 128, 256}, {{1, 64}, 256, 256}, {{}, 4, 8}};
  for (const Case& c : kCases) {
    MakeComposite(c.children, 0);
    EXPECT_EQ(str::CombinedChildStates(kComposite),
              c.children.empty() ? 0u : c.children[0] | c.children.back());
    EXPECT_EQ(str::CompositeState(kComposite), c.plain);
    MakeComposite(c.children, 1);
    EXPECT_EQ(str::CompositeState(kComposite), c.moded);
  }
}

TEST_F(OnlineRecordsSmallTest, FileHoldersCloseTheirFileOnceAndEndAsPlainObjects) {
  tavo::test::TempTree tree;
  vdk::files::FileSystem::Get().Configure(tree.Roots());
  ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
  PlantString(0x82600400, "z:\\holder.txt");
  PlantString(0x82600500, "w");
  PlantString(0x82600600, "kept");

  EXPECT_EQ(col::FileHolderInit(kRecord), kRecord);
  EXPECT_EQ(ReadU32(kRecord), col::FileHolderTable());
  EXPECT_EQ(ReadU32(kRecord + 4), 0u);
  col::FileHolderDestroy(kRecord);  // no file: no C runtime call
  EXPECT_EQ(ReadU32(kRecord), col::FrameworkObjectTable());

  col::FileHolderInit(kRecord);
  const uint32_t file = vdk::files::Fopen(0x82600400, 0x82600500);
  ASSERT_NE(file, 0u);
  PlantU32(kRecord + 4, file);
  vdk::files::Fputs(0x82600600, file);
  EXPECT_EQ(tree.Read("cache/utility/holder.txt"), "");  // still in the stream's buffer
  col::FileHolderDestroy(kRecord);
  EXPECT_EQ(tree.Read("cache/utility/holder.txt"), "kept");  // closed, so written
  EXPECT_EQ(ReadU32(kRecord + 4), file);                     // the pointer keeps its value
  EXPECT_EQ(ReadU32(kRecord), col::FrameworkObjectTable());
  vdk::files::FileSystem::Get().Configure({});

  const uint32_t heap = core::FrameworkNew(8, 0, 0);
  col::FileHolderInit(heap);
  ForgetCalls();
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, heap, 1u)), heap);
  EXPECT_EQ(Released(kCategoryObject), (std::vector<uint32_t>{heap}));
}

TEST_F(OnlineRecordsSmallTest, TheTripleOwnerDeletesItsMembersSecondFirstThird) {
  constexpr uint32_t kMemberTable = 0x82650000;
  const uint32_t kDestructor = tavo::online::MethodBlockOf(45).Address(711);
  std::vector<std::pair<uint32_t, uint32_t>> deleted;
  PlantU32(kMemberTable, kDestructor);
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDestructor, [&](uint32_t member, uint32_t flags) {
    deleted.emplace_back(member, flags);
    return member;
  });
  const uint32_t a = 0x82650100, b = 0x82650200, c = 0x82650300;
  for (uint32_t member : {a, b, c})
    PlantU32(member, kMemberTable);
  EXPECT_EQ(col::GlobalTripleOwnerInit(kRecord), kRecord);
  EXPECT_EQ(ReadU32(kRecord + 16), 2u);
  EXPECT_EQ(ReadU8(kRecord + 20), 0u);
  PlantU32(kRecord + 4, a);
  PlantU32(kRecord + 8, b);
  PlantU32(kRecord + 12, c);
  EXPECT_EQ(col::GlobalTripleOwnerDelete(kRecord, 0), kRecord);
  EXPECT_EQ(deleted, (std::vector<std::pair<uint32_t, uint32_t>>{{b, 1}, {a, 1}, {c, 1}}));
  EXPECT_EQ(ReleaseCount(), 0u);

  // Null members are skipped; flag 1 frees the owner.
  deleted.clear();
  const uint32_t heap = core::FrameworkNew(24, 0, 0);
  col::GlobalTripleOwnerInit(heap);
  PlantU32(heap + 8, b);
  ForgetCalls();
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, heap, 1u)), heap);
  EXPECT_EQ(deleted, (std::vector<std::pair<uint32_t, uint32_t>>{{b, 1}}));
  EXPECT_EQ(Released(kCategoryObject), (std::vector<uint32_t>{heap}));
}

TEST_F(OnlineRecordsSmallTest, ThePlainAndCountedBasesFreeOnlyOnBit0) {
  struct Case {
    uint32_t flags;
    size_t released;
  };
  for (const Case c : {Case{0, 0}, Case{2, 0}, Case{1, 1}, Case{0xFFFFFFFF, 1}}) {
    const uint32_t plain = core::FrameworkNew(4, 0, 0);
    col::FrameworkObjectInit(plain);
    ForgetCalls();
    EXPECT_EQ(col::FrameworkObjectDelete(plain, c.flags), plain);
    EXPECT_EQ(Released(kCategoryObject).size(), c.released) << c.flags;
    if (c.released == 0) {
      EXPECT_EQ(ReadU32(plain), col::FrameworkObjectTable());
      core::FrameworkDelete(plain);
    }

    const uint32_t counted = core::FrameworkNew(8, 0, 0);
    fnd::RefCountedInit(counted);
    ForgetCalls();
    EXPECT_EQ(col::RefCountedDelete(counted, c.flags), counted);
    EXPECT_EQ(Released(kCategoryObject).size(), c.released) << c.flags;
    if (c.released == 0) {
      EXPECT_EQ(ReadU32(counted + 4), 0u);
      EXPECT_EQ(ReadU32(counted), fnd::RefCountedTable());
      core::FrameworkDelete(counted);
    }
  }
}

}  // namespace
