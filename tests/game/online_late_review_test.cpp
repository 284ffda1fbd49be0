// Hostile data and ordering checks of the pooled buffer, the buffer map, the datagram delivery,
// the shared service object, the proxy setting and the framework's start-up and exit steps:
// forged words from guest data never crash, loop or free twice, and the exit steps take the
// objects down in the reverse of their start-up order with the allocator last.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>
#include <vdk/trace.h>

#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/collections/container_trees.h"
#include "online/collections/fixed_block_pools.h"
#include "online/collections/id_tables.h"
#include "online/collections/proxy_settings.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/shared_service.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/packets/datagram_delivery.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/framework_lifetime.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/jobs/shared_service.h"
#include "online/strings/events/event_adapters.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace {

namespace collections = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace so = tavo::online::shared_objects;

// Hands forged guest words to the online code and checks that calls come back with a refusal or a
// bounded result. The fixtures build on one another: the base asserts that kForeign is unbacked,
// the sink fixture lays out two method tables over test doubles, and the buffer map fixture sets
// up a real tree and takes the block pools down afterwards. The pool tests count free storage
// blocks, so a block that is lost or given back twice shows as a number other than 32. The last
// test records probe names to compare the start-up order with the exit order.
constexpr uint32_t kMap = 0x82660000;     // {head, count}
constexpr uint32_t kSource = 0x82660100;  // a buffer record of the test's own
constexpr uint32_t kOwner = 0x82660200;   // a connection owner: its receive state at +44
// The receive state fills the end of the 84 owner bytes the tests zero: a datagram word at +0, a
// flag byte at +4 and 32 bytes at +8 make 40, and 44 + 40 = 84.
constexpr uint32_t kReceive = kOwner + 44;
constexpr uint32_t kDatagram = 0x82660400;
constexpr uint32_t kBytes = 0x82661000;
// An address no guest memory backs.
constexpr uint32_t kForeign = 0x60000000;
// A node's element lies 16 bytes in; a buffer map element is {id, buffer}.
constexpr uint32_t kElementBuffer = 16 + 4;

class OnlineLateReviewTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // If this address were backed, the refusals below would prove nothing. A fatal failure in
    // SetUp keeps the test body from running.
    ASSERT_FALSE(vdk::guest::HoldsBytes(kForeign, 20));
  }
  // Lookups and insertions that yield no entry return this node, not zero, so results are compared
  // with it.
  uint32_t End() { return tavo::online::strings::TreeEnd(kMap); }
};

// --- Datagram delivery --------------------------------------------------------------------

using OnlineLateReviewDelivery = OnlineLateReviewTest;

TEST_F(OnlineLateReviewDelivery, ADatagramWordNamingNoGuestMemoryIsNotDelivered) {
  PlantBytes(kOwner, std::vector<uint8_t>(84, 0));
  PlantU8(kReceive + 4, 0);
  // Null, an unbacked address, and one so close to the top that a field offset wraps: 0xFFFFFFF0 +
  // 16 is 0 in 32 bits.
  for (const uint32_t word : {0u, kForeign, 0xFFFFFFF0u}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(core::DeliverDatagram(kOwner, word, 0), 0u);
    // A refusal has to leave both the datagram word and the flag at zero, otherwise a reader of
    // the state would take the forged word for a delivered datagram.
    EXPECT_EQ(ReadU32(kReceive), 0u);
    EXPECT_EQ(ReadU8(kReceive + 4), 0);
  }
}

TEST_F(OnlineLateReviewDelivery, AForeignReplacedWordIsDroppedWithoutARelease) {
  PlantBytes(kOwner, std::vector<uint8_t>(84, 0));
  PlantPooledBuffer(kDatagram, kBytes, 12, 16);
  // Delivery replaces the word held here and would normally release the old datagram. This one
  // names no object, so following it to a reference count would read unbacked memory.
  PlantU32(kReceive, kForeign);  // a damaged receive state
  EXPECT_EQ(core::DeliverDatagram(kOwner, kDatagram, 0), 12u);
  EXPECT_EQ(ReadU32(kReceive), kDatagram);
  // The count of 2 includes the reference the receive state now holds for the new datagram, so
  // dropping the forged word must not cut short the rest of the delivery.
  EXPECT_EQ(ReferenceCount(kDatagram), 2u);
  EXPECT_EQ(ReadU8(kReceive + 4), 1);
  EXPECT_EQ(ReadBytes(kReceive + 8, 32), std::vector<uint8_t>(32, 0));
}

// The old and the new datagram are the same object with a single reference. Releasing the old one
// before holding the new one would take the count from 1 to 0 and destroy the buffer in the middle
// of its own delivery.
TEST_F(OnlineLateReviewDelivery, TheDatagramItHoldsAloneSurvivesBeingDeliveredAgain) {
  PlantBytes(kOwner, std::vector<uint8_t>(84, 0));
  const uint32_t datagram = so::PooledBufferObjectAlloc();
  ASSERT_NE(datagram, 0u);
  so::PooledBufferCreate(datagram, 16);
  // The buffer is created with a capacity of 16; the size is set by hand so that delivery has 8
  // bytes to report.
  PlantU32(datagram + kPooledBufferSize, 8);
  const uint32_t data = ReadU32(datagram + kPooledBufferData);
  // The receive state holds the only reference.
  PlantU32(kReceive, datagram);
  EXPECT_EQ(core::DeliverDatagram(kOwner, datagram, 0), 8u);
  EXPECT_EQ(ReadU32(kReceive), datagram);
  EXPECT_EQ(ReferenceCount(datagram), 1u);
  // An unchanged table word and data pointer show that the object was not torn down and rebuilt on
  // the way.
  EXPECT_EQ(ReadU32(datagram), so::PooledBufferTable());
  EXPECT_EQ(ReadU32(datagram + kPooledBufferData), data);
  fw::RefCountedReleaseCall(datagram);  // the state's reference: the buffer goes
  // The pools go last: 16 bytes of storage are below the 1,024 limit for pooled blocks, so the
  // buffer has to be back in its pool before the pools are destroyed.
  collections::DestroyFixedBlockPools();
}

// A sink with two halves, the intake at +0 and the member at +8, both starting with a table word.
// Tests either damage those words or register doubles at the code addresses the tables hold.
class OnlineLateReviewSink : public OnlineLateReviewTest {
 protected:
  static constexpr uint32_t kSink = 0x82660600;  // intake table word at +0, member's at +8
  static constexpr uint32_t kIntakeTable = 0x82660700;
  static constexpr uint32_t kMemberTable = 0x82660740;
  static constexpr uint32_t kOut = 0x82660800;
  static constexpr uint32_t kCode = 0x82100500;  // doubles at + 4 n
  void SetUp() override {
    OnlineLateReviewTest::SetUp();
    PlantU32(kSink, kIntakeTable);
    PlantU32(kSink + 8, kMemberTable);
    // The tables share one run of eight code addresses. Slot 2 of the intake holds kCode + 4,
    // while slot 2 of the member holds kCode + 16 + 4 = kCode + 20, so a double's address tells
    // which half was called.
    for (uint32_t slot = 1; slot <= 4; ++slot) {
      PlantU32(kIntakeTable + 4 * slot, kCode + 4 * (slot - 1));
      PlantU32(kMemberTable + 4 * slot, kCode + 16 + 4 * (slot - 1));
    }
  }
};

// This test registers no doubles, so the cases are meant to be refused on the table words alone,
// before a call goes through either table.
TEST_F(OnlineLateReviewSink, QueuesWithoutReadableMethodTablesAreNotCalled) {
  struct Case {
    const char* name;
    uint32_t word;  // at +0 or +8 of the sink
    uint32_t value;
  };
  // In the last case the table word is not null, yet slot 2 would be read at 0xFFFFFFF8 + 8, which
  // wraps to address 0.
  const Case cases[] = {{"intake table outside guest memory", kSink, kForeign},
                        {"member table outside guest memory", kSink + 8, kForeign},
                        {"member table null", kSink + 8, 0},
                        {"intake table at the end of the address space", kSink, 0xFFFFFFF8u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t saved = ReadU32(c.word);
    PlantU32(c.word, c.value);
    EXPECT_EQ(tavo::online::strings::SinkReceive(kSink, kOut, kOut + 4), 0);
    // The word is put back so that the next case has only one damaged table.
    PlantU32(c.word, saved);
  }
  // An owner whose sink A names no guest memory receives nothing.
  PlantBytes(kOwner, std::vector<uint8_t>(84, 0));
  PlantU32(kOwner + 36, kForeign);
  EXPECT_EQ(tavo::online::strings::ReceivePending(kOwner), 0u);
}

TEST_F(OnlineLateReviewSink, ARecordWordNamingNoObjectIsDroppedWithoutARelease) {
  // The intake has one item due whose datagram word is forged; the member never comes due.
  uint32_t intake_due = 1;
  uint32_t pushed = 0;
  RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(kCode, [](uint32_t, uint32_t, uint64_t) {});
  // Answers from the variable at the time of the call, so the item stays due until the double at
  // kCode + 12 clears it.
  RegisterDouble<uint32_t(uint32_t, uint64_t)>(kCode + 4,
                                               [&](uint32_t, uint64_t) { return intake_due; });
  // The intake hands its item over through the result address: the datagram word first, then 32
  // bytes that are left zero here.
  RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
      kCode + 8, [this](uint32_t result, uint32_t, uint64_t) {
        PlantU32(result, kForeign);
        PlantBytes(result + 4, std::vector<uint8_t>(32, 0));
      });
  // Takes the item off the intake. The check that intake_due ends at 0 shows that a forged record
  // is still consumed; left in place, it would be met again on the next receive.
  RegisterDouble<void(uint32_t, uint32_t)>(kCode + 12, [&](uint32_t, uint32_t) { intake_due = 0; });
  RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
      kCode + 16, [&](uint32_t, uint32_t, uint64_t) { ++pushed; });
  RegisterDouble<uint32_t(uint32_t, uint64_t)>(kCode + 20, [](uint32_t, uint64_t) { return 0u; });
  EXPECT_EQ(tavo::online::strings::SinkReceive(kSink, kOut, kOut + 4), 0);
  EXPECT_EQ(intake_due, 0u);
}

// --- Pooled buffer and buffer map ---------------------------------------------------------

class OnlineLateReviewBufferMap : public OnlineLateReviewTest {
 protected:
  void SetUp() override {
    OnlineLateReviewTest::SetUp();
    ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  }
  void TearDown() override {
    collections::DestroyFixedBlockPools();
    OnlineLateReviewTest::TearDown();
  }
  // Two reads deep: the accessor's address holds the pool's address, and the pool's first word is
  // its free count. The tests expect 32 with nothing handed out and 31 with one block in use.
  uint32_t FreeStorageBlocks() { return ReadU32(ReadU32(collections::PooledBufferStoragePool())); }
};

TEST_F(OnlineLateReviewBufferMap, StorageOutsideGuestMemoryIsNeverGivenBack) {
  // The storage rule's threshold first: exactly 1,024 goes to the pool, 1,025 to the allocator.
  so::PooledBufferCreate(kSource, 1024);
  const uint32_t pooled = ReadU32(kSource + kPooledBufferData);
  EXPECT_EQ(FreeStorageBlocks(), 31u);
  so::PooledBufferStorageRelease(pooled, 1024);
  EXPECT_EQ(FreeStorageBlocks(), 32u);
  // Null storage with a capacity above the pool limit: there is nothing to give back, and the call
  // has to return quietly.
  so::PooledBufferStorageRelease(0, 5000);

  struct Case {
    uint32_t data;
    uint32_t capacity;
  };
  // The capacity picks the route: 5,000 is above the pool limit, 1,024 and 1 are within it. The
  // last two cases wrap: 0xFFFFFF00 + 0x1000 is 0xF00 in 32 bits, so an end computed that way lies
  // below its start.
  const Case cases[] = {{kForeign, 5000},
                        {kForeign, 1024},
                        {kForeign, 1},
                        {0xFFFFFF00u, 0x1000},
                        {0xFFFFFFFCu, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    PlantPooledBuffer(kSource, c.data, 8, c.capacity);
    so::PooledBufferDestroy(kSource);
    // The record is cleared even though its storage was refused, so destroying it again would find
    // null data. The steady count of 32 shows that the foreign address did not join the free list,
    // from where a later buffer could receive it.
    EXPECT_EQ(ReadU32(kSource + kPooledBufferData), 0u);
    EXPECT_EQ(ReadU32(kSource + kPooledBufferCapacity), 0u);
    EXPECT_EQ(FreeStorageBlocks(), 32u);
  }
}

TEST_F(OnlineLateReviewBufferMap, ForgedSourcesAreCopiedSoundlyOrRefused) {
  // Distinct non-zero bytes, so that a shifted or cleared copy cannot compare equal.
  for (uint32_t i = 0; i < 64; ++i)
    PlantU8(kBytes + i, static_cast<uint8_t>(i + 1));
  struct Case {
    const char* name;
    uint32_t data, size, capacity;
    bool inserted;
    uint32_t copied_size;
  };
  // A size above the capacity is cut to it: 0xFFFFFFFF with a capacity of 64 copies 64 bytes. Null
  // data is accepted as an empty buffer that keeps its capacity of 100. In the last row the source
  // bytes are readable, but the copy's storage cannot be had, so the entry is refused.
  const Case cases[] = {
      {"size above capacity", kBytes, 0xFFFFFFFFu, 64, true, 64},
      {"null data with a size", 0, 100, 100, true, 0},
      {"foreign data", kForeign, 8, 64, false, 0},
      {"data wrapping the address space", 0xFFFFFFF0u, 64, 64, false, 0},
      {"capacity no heap can give", kBytes, 8, 0xFFFFFFF0u, false, 0},
  };
  // The id changes with the case so that a refusal cannot be put down to a duplicate.
  uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantPooledBuffer(kSource, c.data, c.size, c.capacity);
    const auto [node, inserted] = collections::BufferMapInsert(kMap, id, kSource);
    EXPECT_EQ(inserted, c.inserted);
    if (!inserted) {
      EXPECT_EQ(node, End());
    } else {
      EXPECT_EQ(ReadU32(node + kElementBuffer + kPooledBufferSize), c.copied_size);
      EXPECT_EQ(ReadU32(node + kElementBuffer + kPooledBufferCapacity), c.capacity);
      if (c.copied_size != 0) {
        EXPECT_EQ(ReadBytes(ReadU32(node + kElementBuffer + kPooledBufferData), c.copied_size),
                  ReadBytes(kBytes, c.copied_size));
      }
    }
    ++id;
  }
  collections::BufferMapDestroy(kMap);
  // Checks both outcomes at once: the accepted copies went back with the map, and the refused ones
  // left no storage behind.
  EXPECT_EQ(FreeStorageBlocks(), 32u);
}

TEST_F(OnlineLateReviewBufferMap, ATreeWhoseChildPointsAtItsAncestorEndsEveryWalk) {
  for (uint32_t id : {20u, 10u, 30u})
    ASSERT_NE(collections::BufferMapSubscript(kMap, id), End());
  // The head's word at +4 is the root; in a node, +0 is the left link and +8 the right. With 20
  // added before 10 and 30, the root is 20 and its left child is 10, the node whose links are
  // forged below.
  const uint32_t head = ReadU32(kMap);
  const uint32_t root = ReadU32(head + 4);
  const uint32_t left = ReadU32(root);
  // A link equal to the head means there is no child, so this makes sure there is a real node to
  // damage.
  ASSERT_NE(left, head);
  struct Case {
    const char* name;
    uint32_t node;    // the node whose link is forged
    uint32_t offset;  // 0 left, 8 right
    uint32_t value;
  };
  // The ids used below, 5 and 7, are smaller than both 20 and 10, so the search goes left twice
  // and meets a forged left link. With the first case it would go 20, 10, 20, 10 without end
  // unless the walk is bounded.
  const Case cases[] = {
      {"left child points at the root", left, 0, root},
      {"right child points at itself", left, 8, left},
      {"a link into memory no guest memory backs", left, 0, kForeign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t saved = ReadU32(c.node + c.offset);
    PlantU32(c.node + c.offset, c.value);
    // Lookups and insertions end; nothing is taken for a refused entry.
    const uint32_t free_blocks = FreeStorageBlocks();
    const uint32_t node = collections::BufferMapSubscript(kMap, 5);
    if (node == End()) { EXPECT_EQ(FreeStorageBlocks(), free_blocks); }
    PlantPooledBuffer(kSource, kBytes, 4, 16);
    collections::BufferMapInsert(kMap, 7, kSource);
    // The link is restored before the next case and before the final destroy, which needs a whole
    // tree to return its storage and bring the count back to 32.
    PlantU32(c.node + c.offset, saved);
    // Whatever went in is taken out again on a sound tree.
  }
  collections::BufferMapDestroy(kMap);
  EXPECT_EQ(FreeStorageBlocks(), 32u);
}

TEST_F(OnlineLateReviewBufferMap, DestroyOfALoopingTreeEnds) {
  for (uint32_t id : {20u, 10u, 30u})
    ASSERT_NE(collections::BufferMapSubscript(kMap, id), End());
  const uint32_t head = ReadU32(kMap);
  const uint32_t root = ReadU32(head + 4);
  const uint32_t left = ReadU32(root);
  // Node 10 now leads back to node 20. A teardown that simply followed left links would circle for
  // ever or release the same nodes twice.
  PlantU32(left, root);  // the left child's left child is its parent
  // Blocks behind the loop may stay allocated, so the fixture's heap check is turned off for this
  // test; what matters is that the call returns.
  expect_no_heap_reports_ = false;
  collections::BufferMapDestroy(kMap);  // ends; blocks it cannot reach soundly stay
  SUCCEED();
}

// --- Shared service object ----------------------------------------------------------------

class OnlineLateReviewSharedService : public OnlineLateReviewTest {
 protected:
  void SetUp() override {
    OnlineLateReviewTest::SetUp();
    ASSERT_NE(core::FrameworkGlobalLockAddress(), 0u);
  }
};

TEST_F(OnlineLateReviewSharedService, OnlyTheReleaseFromOneClearsTheReference) {
  const uint32_t object = so::AcquireSharedService();
  ASSERT_NE(object, 0u);
  EXPECT_EQ(so::AcquireSharedService(), object);
  // The count lies at +4 of the object. Two acquires give 2; the first release leaves 1 and keeps
  // the shared reference, and the second takes the count from 1 and clears it.
  EXPECT_EQ(ReadU32(object + 4), 2u);
  core::ReleaseSharedService();
  EXPECT_EQ(core::SharedServiceObject(), object);
  EXPECT_EQ(ReadU32(object + 4), 1u);
  core::ReleaseSharedService();
  EXPECT_EQ(core::SharedServiceObject(), 0u);
  core::ReleaseSharedService();  // none left: nothing happens
  EXPECT_EQ(core::SharedServiceObject(), 0u);
  // After the last release an acquire starts over with a count of 1. The new object is not
  // compared with the old address, since the allocator may hand the same one out again.
  const uint32_t fresh = so::AcquireSharedService();
  ASSERT_NE(fresh, 0u);
  EXPECT_EQ(ReadU32(fresh + 4), 1u);
  EXPECT_EQ(core::SharedServiceObject(), fresh);
  core::ReleaseSharedService();
  EXPECT_EQ(core::SharedServiceObject(), 0u);
}

// --- Proxy setting ------------------------------------------------------------------------

TEST(OnlineLateReviewProxyText, OnlyHostNameCharactersAreTaken) {
  struct Case {
    const char* text;
    bool taken;
  };
  // The accepted hosts use letters, digits, dots, hyphens and underscores. The port has to be
  // plain digits: +80 and -1 are refused although common number parsers read a sign, and so is a
  // line break after the port.
  const Case cases[] = {
      {"proxy-1.corp_lan:8080", true},
      {"PROXY.lan:80", true},
      {"10.1.2.3:3128", true},
      {"bad#frag:80", false},
      {"a?q=1:80", false},
      {"a%40b:80", false},
      {"[::1]:80", false},
      {"host\t:80", false},
      {"ho;st:80", false},
      {"h\xC3\xA9te:80", false},
      {"host\n:80", false},
      {"host:80\n", false},
      {"host:+80", false},
      {"host:-1", false},
      {"a,b:80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<collections::ProxySetting> setting =
        collections::ParseProxySetting(c.text, "user", "secret");
    EXPECT_EQ(setting.has_value(), c.taken);
  }
  // A text with a terminator inside it is refused, not cut at the terminator.
  const std::string inner("host\0x:80", 9);
  // The nine characters are host, the terminator, x and :80. The explicit length keeps the part
  // behind the terminator, which a plain C string would lose.
  EXPECT_FALSE(collections::ParseProxySetting(inner, nullptr, nullptr).has_value());
}

// --- Start-up and exit order --------------------------------------------------------------

std::vector<std::string>* g_steps = nullptr;

// Probe hook that keeps only the listed names. It is a plain function and cannot capture, so it
// reaches the test's list through g_steps and does nothing while that is null. Repeats in a row
// count once: getter, getter, pools is stored as getter, pools.
void RecordStep(const char* name, vdk::PPCContext*) {
  static const char* const kSteps[] = {"GetFrameworkAllocator",    "BuildFixedBlockPools",
                                       "BuildFrameworkRegistries", "BuildKindSettingsTable",
                                       "DestroyKindSettingsTable", "DestroyFrameworkRegistries",
                                       "DestroyFixedBlockPools",   "DestroyFrameworkAllocator"};
  if (g_steps == nullptr || name == nullptr) return;
  for (const char* step : kSteps) {
    if (std::strcmp(name, step) != 0) continue;
    if (g_steps->empty() || g_steps->back() != step) g_steps->push_back(step);
  }
}

using OnlineLateReviewLifetime = OnlineTest;

TEST_F(OnlineLateReviewLifetime, ExitStepsRunInTheReverseOfTheStartUpOrderWithTheAllocatorLast) {
  std::vector<std::string> steps;
  // The list is set before the hook goes in, and the hook is taken out before the list is cleared,
  // so the hook does not run against a list that is gone.
  g_steps = &steps;
  vdk::trace::SetProbeHook(&RecordStep);
  tavo::online::RunFrameworkStaticInitialisers();
  // Splits the single list: entries before this index belong to start-up, the rest to exit.
  const size_t built = steps.size();
  tavo::online::RunFrameworkExitSteps();
  vdk::trace::SetProbeHook(nullptr);
  g_steps = nullptr;
  ASSERT_GE(built, 4u);
  // Start-up: the allocator first, then the pools, the registries and the kind settings.
  const std::vector<std::string> start(steps.begin(), steps.begin() + built);
  // Keeps the first appearance of a name. Later steps may ask for the allocator again, so the raw
  // list can read getter, pools, getter, registries.
  std::vector<std::string> first_seen;
  for (const std::string& s : start) {
    bool seen = false;
    for (const std::string& f : first_seen)
      seen = seen || f == s;
    if (!seen) first_seen.push_back(s);
  }
  EXPECT_EQ(first_seen,
            (std::vector<std::string>{"GetFrameworkAllocator", "BuildFixedBlockPools",
                                      "BuildFrameworkRegistries", "BuildKindSettingsTable"}));
  // Exit: the reverse, the allocator last (lookups of the allocator on the way are not steps).
  std::vector<std::string> exit;
  // Searching backwards from position 0 can only match a prefix, so this keeps the names that
  // begin with Destroy. Duplicates are not dropped here: a teardown step that ran again after
  // another one would fail the comparison.
  for (size_t i = built; i < steps.size(); ++i)
    if (steps[i].rfind("Destroy", 0) == 0) exit.push_back(steps[i]);
  EXPECT_EQ(exit,
            (std::vector<std::string>{"DestroyKindSettingsTable", "DestroyFrameworkRegistries",
                                      "DestroyFixedBlockPools", "DestroyFrameworkAllocator"}));
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
}

}  // namespace
