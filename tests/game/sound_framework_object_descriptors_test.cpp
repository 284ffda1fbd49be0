// The built-in class descriptors: what each getter builds on its first call and only then, the
// exit-time routine it registers, the undoing of a build an exception leaves, and the teardown
// of a descriptor's four tables.
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/heap/allocation.h>

#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/framework/descriptors/message_tables_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "support/guest_test.h"

namespace {

namespace fw = tavo::sound::framework;
using vdk::GuestPtr;

// The doubles only hand out this address and compare it; they read nothing there, so no registry
// has to be planted in memory.
constexpr uint32_t kRegistry = 0x82C01400;
// The descriptor's fields, as the callers read them.
constexpr uint32_t kTableHeads[] = {4, 20, 36, 60};
// Both name words lie between the third table, whose count ends at +48, and the fourth, whose head
// is at +60.
constexpr uint32_t kSecondNameOffset = 52;
constexpr uint32_t kClassNameOffset = 56;

// Serves both as the record of an addition and as the expected value; the defaulted equality lets
// whole vectors be compared, so a wrong order fails as well as a wrong field.
struct Message {
  uint32_t table;
  uint32_t id;
  uint32_t name;
  uint8_t flag;
  bool operator==(const Message&) const = default;
};

// Runs the installed getters and teardowns over doubles for allocation and for the descriptor
// primitives. The doubles build working trees and record their arguments, so a test can check both
// the calls a getter makes and the tables it leaves. Every block from the sound allocator is
// counted, and the count has to be back at 0 once the exit routines have run in TearDown.
class SoundFrameworkObjectDescriptorsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    // Taken before any getter runs, because the exit list may already hold entries; the tests
    // compare against this size and not against 0.
    exit_routines_before_ = vdk::crt::ExitListSize();
    RegisterDouble(fw::kSoundAlloc, [this](uint32_t size) {
      ++blocks_;
      return vdk::crt::Malloc(size);
    });
    // A null block passes through without touching the count, so freeing an empty pointer cannot
    // hide a block that is still live.
    RegisterDouble(fw::kSoundFree, [this](uint32_t block) {
      if (block != 0) --blocks_;
      vdk::crt::Free(block);
    });
    // The descriptor primitives: the construction makes the four empty tables, the lookups and
    // additions are recorded (messages also go into the message table, ordered by id).
    RegisterDouble(fw::kSoundClassInfoConstruct, [this](GuestPtr<fw::SoundClassInfo> info,
                                                        uint32_t class_name, uint32_t table_name) {
      constructed_.push_back({info.address(), class_name, table_name});
      // The flags start at zero, so the ones a test later reads as 1 were set by the getter after
      // the construction.
      for (int i = 0; i < 3; ++i)
        PlantU8(info.address() + i, 0);
      // All four tables use the same shape as the insertions below; the two have to agree on key
      // kind and node size.
      for (const uint32_t head : kTableHeads)
        fw::SoundTreeConstruct(GuestPtr<fw::SoundTree>{info.address() + head}, kEntryShape, false);
      PlantU32(info.address() + kSecondNameOffset, table_name);
      PlantU32(info.address() + kClassNameOffset, class_name);
      return info;
    });
    RegisterDouble(fw::kGetMessageTableRegistry,
                   [] { return GuestPtr<fw::MessageTableRegistry>{kRegistry}; });
    RegisterDouble(fw::kFindRegisteredMessageTable,
                   [this](GuestPtr<fw::MessageTableRegistry> registry, uint32_t name) {
                     EXPECT_EQ(registry.address(), kRegistry);
                     looked_up_.push_back(name);
                     // Derives a different table address from each name, so the inclusions can be
                     // traced back to their lookups: 0x8200B6B4 gives 0x8210B6B4. The address is
                     // never read, since the inclusion double only records it.
                     return GuestPtr<fw::MessageTable>{name + 0x100000};
                   });
    RegisterDouble(fw::kMessageTableInclude,
                   [this](GuestPtr<fw::MessageTable> table, GuestPtr<fw::MessageTable> source) {
                     included_.emplace_back(table.address(), source.address());
                   });
    RegisterDouble(fw::kMessageTableAddMessage, [this](GuestPtr<fw::MessageTable> table,
                                                       uint32_t id, uint32_t name, uint8_t flag) {
      // Throws before anything is recorded or allocated, so a refused message leaves no trace of
      // its own and whatever remains comes from the steps before it.
      if (id == throw_at_) throw std::runtime_error("message refused");
      added_.push_back({table.address(), id, name, flag});
      // The element is staged in a block taken straight from the heap, which keeps it out of the
      // block count. It holds the id as key, then id, name and flag; the whole word at +12 is
      // cleared first because the flag fills just one byte of it. The block can be freed after the
      // insertion because the tree node holds its own copy.
      const uint32_t element = vdk::crt::Malloc(16);
      PlantU32(element, id);
      PlantU32(element + 4, id);
      PlantU32(element + 8, name);
      PlantU32(element + 12, 0);
      PlantU8(element + 12, flag);
      fw::SoundTreeInsert(GuestPtr<fw::SoundTree>{table.address()}, kEntryShape, element);
      vdk::crt::Free(element);
    });
  }
  void TearDown() override {
    // The descriptors' exit routines run here, in this test's memory, as at the title's end.
    vdk::crt::RunExitList();
    // Checked after the exit routines, which release the tables. A positive count is a block left
    // behind, a negative one a block freed more often than it was allocated.
    EXPECT_EQ(blocks_, 0) << "every block of the descriptors' tables goes back";
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // Walks the table at +4 from its first node to its end and returns the ids in tree order, which
  // is ascending whatever the order of registration.
  std::vector<uint32_t> MessageIds(uint32_t descriptor) {
    std::vector<uint32_t> ids;
    const GuestPtr<fw::SoundTree> table{descriptor + 4};
    uint32_t node = fw::SoundTreeBegin(table);
    // The bound ends the walk if damaged links never reach the end node; the largest table here
    // has 13 messages.
    for (int i = 0; i < 100 && node != fw::SoundTreeEnd(table); ++i) {
      ids.push_back(ReadU32(node + 16));
      node = fw::SoundTreeNext(node);
    }
    return ids;
  }
  // A released table has both a zero head and a zero count, the latter 8 bytes after the head. An
  // empty table that is still constructed fails this check, as it keeps its head node.
  void ExpectReleased(uint32_t descriptor) {
    for (const uint32_t head : kTableHeads) {
      EXPECT_EQ(ReadU32(descriptor + head), 0u) << "head at +" << head;
      EXPECT_EQ(ReadU32(descriptor + head + 8), 0u) << "count at +" << head + 8;
    }
  }

  struct Construction {
    uint32_t info;
    uint32_t class_name;
    uint32_t second_name;
    bool operator==(const Construction&) const = default;
  };
  static constexpr fw::SoundTreeDescriptor kEntryShape{fw::SoundTreeKeyKind::kUnsigned32, 32};

  int blocks_ = 0;
  // Matches none of the ids the getters register, so nothing throws until a test sets it.
  uint32_t throw_at_ = 0xFFFFFFFF;
  uint32_t exit_routines_before_ = 0;
  std::vector<Construction> constructed_;
  std::vector<uint32_t> looked_up_;
  std::vector<std::pair<uint32_t, uint32_t>> included_;
  std::vector<Message> added_;
};

// What one getter is expected to do: where its descriptor and guard lie, the names it passes on,
// the tables it looks up and includes, in that order, and the flags at +0 to +2.
struct BuiltCase {
  const char* what;
  uint32_t (*get)();
  uint32_t descriptor;
  uint32_t guard;
  uint32_t class_name;
  uint32_t second_name;
  std::vector<uint32_t> properties;
  std::vector<std::pair<uint32_t, uint32_t>> messages;  // in the order of registration
  std::vector<uint32_t> ids_in_order;
  uint8_t flags[3];
};

// These wrappers exist because the case tables hold plain function pointers of type uint32_t
// (*)().
uint32_t Get1004() {
  return fw::kGetClassInfoWithMessages1004();
}
uint32_t GetNone() {
  return fw::kGetClassInfoNoMessages();
}
uint32_t Get1009() {
  return fw::kGetClassInfoWithMessages1009();
}
uint32_t GetKeyed() {
  return fw::kGetKeyedSelectorClassInfo();
}

// In the third case 1014 is registered third, between 1003 and 1004, but comes last in the walk;
// this tells registration order and tree order apart.
std::vector<BuiltCase> BuiltCases() {
  return {
      {"messages 1004 and 1005",
       Get1004,
       0x82887A90,
       0x82887ADC,
       0x8200B6C0,
       0x8200B6D0,
       {0x8200B6B4, 0x8200B6AC, 0x8200B6A0},
       {{1004, 0x8200B67C}, {1005, 0x8200B668}},
       {1004, 1005},
       {1, 0, 1}},
      {"no messages",
       GetNone,
       0x82887AE0,
       0x82887B2C,
       0x8200B748,
       0x8200B758,
       {},
       {},
       {},
       {0, 0, 0}},
      {"messages 1002 to 1014",
       Get1009,
       0x82887C70,
       0x82887CBC,
       0x8200BD2C,
       0x8200BD3C,
       {0x8200B6B4, 0x8200B6AC},
       {{1002, 0x8200BD14},
        {1003, 0x8200BCF0},
        {1014, 0x8200BCC8},
        {1004, 0x8200BCB0},
        {1005, 0x8200BC9C},
        {1006, 0x8200BC60},
        {1007, 0x8200BC34},
        {1008, 0x8200BBFC},
        {1009, 0x8200BBD0},
        {1010, 0x8200BB98},
        {1011, 0x8200BB6C},
        {1012, 0x8200BB34},
        {1013, 0x8200BB08}},
       {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014},
       {1, 0, 1}},
      {"keyed selector",
       GetKeyed,
       0x82887CF0,
       0x82887D3C,
       0x8200BEA0,
       0x8200BEB0,
       {0x8200B6B4, 0x8200B6AC},
       {},
       {},
       {1, 0, 1}},
  };
}

TEST_F(SoundFrameworkObjectDescriptorsTest,
       EachGetterBuildsItsDescriptorOnceAndRegistersItsTeardown) {
  for (const BuiltCase& c : BuiltCases()) {
    SCOPED_TRACE(c.what);
    // All four cases share one fixture, so the records of the previous getter must go before the
    // exact comparisons below.
    constructed_.clear();
    looked_up_.clear();
    included_.clear();
    added_.clear();
    const uint32_t routines = vdk::crt::ExitListSize();
    EXPECT_EQ(c.get(), c.descriptor);
    // The second call has to return the same address without building: one recorded construction
    // and one more exit routine after both calls show that.
    EXPECT_EQ(c.get(), c.descriptor);
    EXPECT_EQ(ReadU32(c.guard) & 1, 1u);
    EXPECT_EQ(vdk::crt::ExitListSize(), routines + 1);
    ASSERT_EQ(constructed_.size(), 1u);
    EXPECT_EQ(constructed_[0], (Construction{c.descriptor, c.class_name, c.second_name}));
    EXPECT_EQ(ReadU32(c.descriptor + kClassNameOffset), c.class_name);
    EXPECT_EQ(ReadU32(c.descriptor + kSecondNameOffset), c.second_name);
    EXPECT_EQ(looked_up_, c.properties);
    ASSERT_EQ(included_.size(), c.properties.size());
    for (size_t i = 0; i < included_.size(); ++i) {
      // Inclusions go into the table at +4, the same one that receives the getter's own messages.
      EXPECT_EQ(included_[i].first, c.descriptor + 4);
      EXPECT_EQ(included_[i].second, c.properties[i] + 0x100000);
    }
    std::vector<Message> expected;
    for (const auto& [id, name] : c.messages)
      expected.push_back({c.descriptor + 4, id, name, 0});
    EXPECT_EQ(added_, expected);
    EXPECT_EQ(MessageIds(c.descriptor), c.ids_in_order);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ReadU8(c.descriptor + i), c.flags[i]) << "flag " << i;
  }
  // The exit routines release the four descriptors' tables.
  vdk::crt::RunExitList();
  for (const BuiltCase& c : BuiltCases())
    ExpectReleased(c.descriptor);
}

TEST_F(SoundFrameworkObjectDescriptorsTest,
       ABuildLeftByAnExceptionIsUndoneAndTheNextCallBuildsAgain) {
  // 1004 is already in the table when 1005 throws, so the undoing has a message node to free
  // besides the table heads.
  throw_at_ = 1005;
  EXPECT_THROW(fw::kGetClassInfoWithMessages1004(), std::runtime_error);
  EXPECT_EQ(ReadU32(0x82887ADC) & 1, 0u);
  ExpectReleased(0x82887A90);
  EXPECT_EQ(blocks_, 0);
  // A failed build registers no teardown; only the completed one below adds a routine.
  EXPECT_EQ(vdk::crt::ExitListSize(), exit_routines_before_);
  throw_at_ = 0xFFFFFFFF;
  EXPECT_EQ(fw::kGetClassInfoWithMessages1004(), 0x82887A90u);
  EXPECT_EQ(MessageIds(0x82887A90), (std::vector<uint32_t>{1004, 1005}));
  EXPECT_EQ(vdk::crt::ExitListSize(), exit_routines_before_ + 1);
}

TEST_F(SoundFrameworkObjectDescriptorsTest, TeardownReleasesEveryTableAndIsHarmlessTwice) {
  const uint32_t descriptor = fw::kGetClassInfoWithMessages1009();
  // Four blocks would be just the table heads. Requiring more makes sure message nodes exist, so
  // the count of 0 after the teardown covers them too.
  ASSERT_GT(blocks_, 4);
  fw::kSoundClassInfoDestroy(descriptor);
  ExpectReleased(descriptor);
  EXPECT_EQ(blocks_, 0);
  // The names and flags stay as they were.
  EXPECT_EQ(ReadU32(descriptor + kClassNameOffset), 0x8200BD2Cu);
  EXPECT_EQ(ReadU8(descriptor), 1u);
  // The second teardown meets zero heads and must free nothing again; TearDown would see a block
  // count below 0.
  fw::kSoundClassInfoDestroy(descriptor);
  ExpectReleased(descriptor);
}

TEST_F(SoundFrameworkObjectDescriptorsTest, TheTablesTeardownReleasesTheThreeTablesOfABlock) {
  const uint32_t descriptor = fw::kGetClassInfoWithMessages1004();
  // The argument is the address of the first table, not of the descriptor, so the tables released
  // lie at +0, +16 and +32 from it. The fourth is left to the exit routine in TearDown.
  fw::kSoundClassInfoTablesDestroy(descriptor + 4);
  for (const uint32_t head : {4u, 20u, 36u})
    EXPECT_EQ(ReadU32(descriptor + head), 0u);
  EXPECT_NE(ReadU32(descriptor + 60), 0u) << "the fourth table is not part of the block";
}

TEST_F(SoundFrameworkObjectDescriptorsTest, TheCompanionStepsUndoAndDestroyTheirDescriptor) {
  struct Step {
    uint32_t address;
    uint32_t (*get)();
    uint32_t descriptor;
    uint32_t guard;  // 0: the step destroys the descriptor instead
  } steps[] = {
      {0x821580BC, Get1004, 0x82887A90, 0},          {0x82158168, Get1004, 0x82887A90, 0x82887ADC},
      {0x82158250, GetNone, 0x82887AE0, 0x82887B2C}, {0x8215C700, Get1009, 0x82887C70, 0},
      {0x8215C7A8, Get1009, 0x82887C70, 0x82887CBC}, {0x8215CFF8, GetKeyed, 0x82887CF0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.address);
    EXPECT_EQ(s.get(), s.descriptor);
    vdk::guest::Call<void()>(s.address);
    // A step with a guard only clears bit 0, which makes the next getter call build again; the
    // tables need the separate teardown call.
    if (s.guard != 0) {
      EXPECT_EQ(ReadU32(s.guard) & 1, 0u);
      fw::kSoundClassInfoDestroy(s.descriptor);  // as the unwind's other step does
    }
    ExpectReleased(s.descriptor);
  }
  // Unlike the steps above, these take the descriptor as an argument, so one descriptor serves for
  // all of them.
  for (const uint32_t destructor : {0x82157FD8u, 0x82158188u, 0x8215C530u, 0x8215CF60u}) {
    SCOPED_TRACE(destructor);
    const uint32_t descriptor = fw::kGetClassInfoNoMessages();
    vdk::guest::Call<void(uint32_t)>(destructor, descriptor);
    ExpectReleased(descriptor);
  }
}

}  // namespace
