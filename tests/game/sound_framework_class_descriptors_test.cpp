// Class descriptors: a fresh descriptor, the descriptor of the class answering 1100 and 1101 built
// once with the four standard tables' messages, the forward to it, and the
// creation listener.
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "sound_framework_message_fixture.h"

namespace tavo::sound::framework::test {
namespace {

using vdk::GuestPtr;

class SoundFrameworkClassDescriptors : public SoundMessageFixture {};

TEST_F(SoundFrameworkClassDescriptors, AFreshDescriptorHasClearFlagsNamesAndEmptyMaps) {
  const uint32_t info = kScratch;
  // The bytes start as 0xEE, so a zero read back below must have been written by the constructor
  // and cannot be left over from blank memory.
  PlantBytes(info, std::vector<uint8_t>(76, 0xEE));
  const uint32_t class_name = Text("Class"), table_name = Text("Table");
  EXPECT_EQ(
      kSoundClassInfoConstruct(GuestPtr<SoundClassInfo>(info), class_name, table_name).address(),
      info);
  EXPECT_EQ(ReadU8(info + 0), 0u);
  EXPECT_EQ(ReadU8(info + 1), 0u);
  EXPECT_EQ(ReadU8(info + 2), 0u);
  EXPECT_EQ(ReadU32(info + 52), table_name);  // the own table's name
  EXPECT_EQ(ReadU32(info + 56), class_name);
  // Each offset is the start of one map: its first word is the address of the head node and its
  // count lies 8 bytes further on, so the map at 4 has its count at 12. Even an empty map has a
  // head node.
  for (const uint32_t offset : {4u, 20u, 36u, 60u}) {
    EXPECT_NE(ReadU32(info + offset), 0u) << offset;
    EXPECT_EQ(ReadU32(info + offset + 8), 0u) << offset;
  }
}

TEST_F(SoundFrameworkClassDescriptors, TheDescriptorWith1100IsBuiltOnceWithAllItsMessages) {
  const GuestPtr<SoundClassInfo> info = kGetClassInfoWithMessages1100();
  // Sampled after the first call, so an allocation made by the second call would show up as a
  // difference.
  const uint32_t calls = alloc_calls_;
  EXPECT_EQ(kGetClassInfoWithMessages1100().address(), info.address());
  EXPECT_EQ(alloc_calls_, calls);
  EXPECT_EQ(ForwardClassInfoWithMessages1100(0x82600000).address(), info.address());

  // The guard word follows directly on the 76 bytes of the descriptor. Only bit 0 is compared, the
  // other bits are left open.
  EXPECT_EQ(ReadU32(info.address() + 76) & 1, 1u);  // the guard
  EXPECT_EQ(std::make_tuple(ReadU8(info.address()), ReadU8(info.address() + 1),
                            ReadU8(info.address() + 2)),
            std::make_tuple(1, 1, 1));
  // Ids 0 to 29 without 20 and 21 are 28 ids, and 1100 and 1101 make 30. The vectors are compared
  // position by position, so the list has to be ascending.
  std::vector<uint32_t> expected;
  for (uint32_t id = 0; id <= 29; ++id) {
    if (id != 20 && id != 21) expected.push_back(id);
  }
  expected.push_back(1100);
  expected.push_back(1101);
  const GuestPtr<MessageTable> table = info.Field(&SoundClassInfo::messages);
  EXPECT_EQ(Ids(table), expected);
  EXPECT_EQ(MessageTableFindMessage(table, 20).address(), 0u);
  EXPECT_NE(MessageTableFindMessage(table, 1101).address(), 0u);
  EXPECT_EQ(table.Field(&MessageTable::includes)->tree.count, 4u);
  EXPECT_EQ(ReadU32(info.address() + 56), 0x8200A3E8u);  // the class record's name text
}

TEST_F(SoundFrameworkClassDescriptors, ABuildOfThe1100DescriptorLeftByAnExceptionIsUndone) {
  bool refuse = true;
  // The double files no message at all, it only throws at 1101. The successful retry below
  // therefore shows that the build completes, and says nothing about the contents of the table.
  RegisterDouble(kMessageTableAddMessage,
                 [&](GuestPtr<MessageTable>, uint32_t id, uint32_t, uint8_t) {
                   if (refuse && id == 1101) throw std::runtime_error("message refused");
                 });
  const uint32_t routines = vdk::crt::ExitListSize();
  EXPECT_THROW(kGetClassInfoWithMessages1100(), std::runtime_error);
  const uint32_t info = kClassInfoWithMessages1100.address();
  // With the bit still set, the next call would take the released descriptor for a finished one
  // and hand it out.
  EXPECT_EQ(ReadU32(info + 76) & 1, 0u);  // the guard's bit 0 cleared
  for (const uint32_t head : {4u, 20u, 36u, 60u})
    EXPECT_EQ(ReadU32(info + head), 0u) << head;      // the partial descriptor released
  EXPECT_EQ(vdk::crt::ExitListSize(), routines + 1);  // only the registry's exit routine
  // The double holds this flag by reference, so clearing it lets the same double accept 1101 on
  // the retry.
  refuse = false;
  EXPECT_EQ(kGetClassInfoWithMessages1100().address(), info);
  EXPECT_EQ(ReadU32(info + 76) & 1, 1u);
  // One routine was already added by the failed attempt; the second is added only once the build
  // has run to its end.
  EXPECT_EQ(vdk::crt::ExitListSize(), routines + 2);
}

// The built-in descriptors include standard tables by the image's texts: the registry must file
// its tables under those very texts for the includes to find them.
TEST_F(SoundFrameworkClassDescriptors, TheBuiltInDescriptorsFindTheStandardTablesByTheImageTexts) {
  // Both ends are included, so range(6, 19) gives 14 ids.
  const auto range = [](uint32_t first, uint32_t last) {
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; ++id)
      ids.push_back(id);
    return ids;
  };
  // Parts are strung together without sorting or removing repeats, so they must be passed in the
  // order in which the table lists its ids.
  const auto join = [](std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> ids;
    for (const auto& part : parts)
      ids.insert(ids.end(), part.begin(), part.end());
    return ids;
  };
  const std::vector<uint32_t> values = join({range(6, 19), {22, 23}});
  // The descriptors are built while this array is initialised, before the first case is checked.
  // Id 5 is expected only in the case that also includes "Text"; the two cases with just
  // "Playback" and "Values" go from 4 straight to 6.
  struct Case {
    const char* what;
    uint32_t descriptor;
    std::vector<uint32_t> ids;
    std::vector<std::string> includes;
  } cases[] = {
      {"messages 1004 and 1005",
       kGetClassInfoWithMessages1004(),
       join({range(0, 5), values, {1004, 1005}}),
       {"Playback", "Text", "Values"}},
      {"messages 1002 to 1014",
       kGetClassInfoWithMessages1009(),
       join({range(0, 4), values, range(1002, 1014)}),
       {"Playback", "Values"}},
      {"keyed selector",
       kGetKeyedSelectorClassInfo(),
       join({range(0, 4), values}),
       {"Playback", "Values"}},
      {"no messages", kGetClassInfoNoMessages(), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GuestPtr<MessageTable> table(c.descriptor + 4);
    EXPECT_EQ(Ids(table), c.ids);
    std::vector<std::string> includes;
    for (const auto& [name, included] : Names(table.Field(&MessageTable::includes))) {
      includes.push_back(name);
      EXPECT_NE(included, 0u);
    }
    EXPECT_EQ(includes, c.includes);
  }
}

TEST_F(SoundFrameworkClassDescriptors, TheCreationListenerIsToldOnlyWhenInstalled) {
  // A stand-alone listener object: its first word names a method table, and slot 2 of that table
  // lies at 2 * 4 = 8 bytes.
  constexpr uint32_t kListener = kScratch + 0x100, kTable = kScratch + 0x200;
  constexpr uint32_t kSlot2 = 0x82600040;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> calls;
  PlantU32(kListener, kTable);
  PlantU32(kTable + 8, kSlot2);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kSlot2, [&](uint32_t listener, uint32_t owner, uint32_t object) {
        calls.emplace_back(listener, owner, object);
      });
  EXPECT_EQ(kSetSoundCreationListener(0), 0u);
  NotifySoundCreationListener(0x11, 0x22);
  EXPECT_TRUE(calls.empty());
  // The setter answers with the listener just installed, not with the one before it, which was
  // null here.
  EXPECT_EQ(kSetSoundCreationListener(kListener), kListener);
  EXPECT_EQ(ReadU32(0x8288B0A8), kListener);
  NotifySoundCreationListener(0x11, 0x22);
  NotifySoundCreationListener(0x11, 0);  // a failed allocation is reported too
  EXPECT_EQ(calls, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{{kListener, 0x11, 0x22},
                                                                          {kListener, 0x11, 0}}));
  // The double refers to the local vector of calls, which ends with this test, so the listener is
  // taken out again.
  kSetSoundCreationListener(0);
}

}  // namespace
}  // namespace tavo::sound::framework::test
