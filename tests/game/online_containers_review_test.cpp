// Damaged and hostile records fed to the container accessors, the connection lookups, the
// counted-reference list, the id tables and the statistic registry: null links, links into
// memory that holds nothing, lists whose links come round in a loop under a huge count, forged
// vector bounds. Every case must end, leave guest memory outside the records alone and answer
// "nothing found" (or refuse the change).
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_allocation_hooks.h"
#include "game/online_fixture.h"
#include "online/collections/connection_lookups.h"
#include "online/collections/container_trees.h"
#include "online/collections/id_tables.h"
#include "online/containers/byte_keyed_table.h"
#include "online/containers/call_size_statistics.h"
#include "online/containers/element_rules.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "online/strings/containers/address_maps.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace collections = tavo::online::collections;
namespace containers = tavo::online::containers;
namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kMethods = MethodRun(46, MethodGroup::kDiagnostics).Address(0);
constexpr uint32_t kObject = 0x82600000;  // an object holding a list after four or five words
constexpr uint32_t kList = kObject + 20;  // {sentinel, size}
constexpr uint32_t kSentinel = 0x82600100;
constexpr uint32_t kNodes = 0x82601000;     // nodes {next, prev, value}, 0x20 apart
constexpr uint32_t kElements = 0x82602000;  // observers / handlers {table, level or key, name}
constexpr uint32_t kTable = 0x82603000;     // their method table
constexpr uint32_t kName = 0x82603800;
constexpr uint32_t kNowhere = 0x10000000;  // guest memory that holds nothing

// How a planted list of three nodes is damaged.
enum class Damage {
  kNone,
  kNullSentinel,     // the list's sentinel word is 0
  kForeignSentinel,  // the sentinel word names memory that holds nothing
  kNullLink,         // the second node's next is 0
  kForeignLink,      // the second node's next names memory that holds nothing
  kLoop,             // the third node's next is the second node; the count is huge
  kNullElement,      // the second node holds 0
  kForeignElement,   // the second node holds an address that holds nothing
  kForeignTable,     // the second element's method table names memory that holds nothing
};

struct HostileCase {
  Damage damage;
  const char* name;
};

const std::vector<HostileCase> kListCases{
    {Damage::kNone, "sound"},
    {Damage::kNullSentinel, "null sentinel"},
    {Damage::kForeignSentinel, "foreign sentinel"},
    {Damage::kNullLink, "null link"},
    {Damage::kForeignLink, "foreign link"},
    {Damage::kLoop, "loop under a huge count"},
    {Damage::kNullElement, "null element"},
    {Damage::kForeignElement, "foreign element"},
    {Damage::kForeignTable, "foreign method table"},
};

class OnlineContainersReviewTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // Slot 5 accept(key), slot 6 name(), slot 1 notify(argument).
    PlantU32(kTable + 1 * 4, kMethods);
    PlantU32(kTable + 5 * 4, kMethods + 4);
    PlantU32(kTable + 6 * 4, kMethods + 8);
    RegisterDouble<void(uint32_t, uint32_t)>(kMethods, [this](uint32_t observer, uint32_t) {
      ++calls_;
      notified_.push_back(observer);
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMethods + 4, [this](uint32_t h, uint32_t key) {
      ++calls_;
      return ReadU32(h + 4) == key ? 1u : 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kMethods + 8, [this](uint32_t h) {
      ++calls_;
      return ReadU32(h + 8);
    });
  }

  // Three nodes holding elements of levels / keys 10, 20 and 30 (named "a", "b", "c"), damaged
  // as asked. Returns the nodes.
  std::vector<uint32_t> PlantList(uint32_t list, Damage damage) {
    std::vector<uint32_t> nodes;
    PlantU32(list, kSentinel);
    PlantU32(list + 4, 3);
    uint32_t prev = kSentinel;
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t node = kNodes + i * 0x20, element = kElements + i * 0x20;
      PlantU32(element, kTable);
      PlantU32(element + 4, 10 * (i + 1));
      PlantString(kName + i * 8, std::string(1, static_cast<char>('a' + i)));
      PlantU32(element + 8, kName + i * 8);
      PlantU32(prev, node);
      PlantU32(node + 4, prev);
      PlantU32(node + 8, element);
      prev = node;
      nodes.push_back(node);
    }
    PlantU32(prev, kSentinel);
    PlantU32(kSentinel + 4, prev);
    switch (damage) {
      case Damage::kNone:
        break;
      case Damage::kNullSentinel:
        PlantU32(list, 0);
        break;
      case Damage::kForeignSentinel:
        PlantU32(list, kNowhere);
        break;
      case Damage::kNullLink:
        PlantU32(nodes[1], 0);
        break;
      case Damage::kForeignLink:
        PlantU32(nodes[1], kNowhere);
        break;
      case Damage::kLoop:
        PlantU32(nodes[2], nodes[1]);
        PlantU32(list + 4, 0xFFFFFFFF);
        break;
      case Damage::kNullElement:
        PlantU32(nodes[1] + 8, 0);
        break;
      case Damage::kForeignElement:
        PlantU32(nodes[1] + 8, kNowhere);
        break;
      case Damage::kForeignTable:
        PlantU32(kElements + 0x20, kNowhere);
        break;
    }
    return nodes;
  }

  uint32_t calls_ = 0;
  std::vector<uint32_t> notified_;
};

TEST_F(OnlineContainersReviewTest, ObserverWalksEndOnDamagedLists) {
  for (const HostileCase& c : kListCases) {
    SCOPED_TRACE(c.name);
    calls_ = 0;
    notified_.clear();
    PlantList(kList, c.damage);
    strings::ObserverListNotifyRange(kList, 1, 1024, 0);
    EXPECT_LE(calls_, 3u);  // never an observer twice
    if (c.damage == Damage::kNone) {
      EXPECT_EQ(calls_, 3u);
    }
    for (uint32_t observer : notified_)
      EXPECT_NE(observer, 0u);
  }
}

TEST_F(OnlineContainersReviewTest, HandlerSearchesEndOnDamagedLists) {
  for (const HostileCase& c : kListCases) {
    SCOPED_TRACE(c.name);
    PlantList(kList, c.damage);
    calls_ = 0;
    const uint32_t by_key = collections::FindAcceptingHandler(kList, 99);  // nobody accepts 99
    EXPECT_EQ(by_key, 0u);
    EXPECT_LE(calls_, 3u);
    PlantString(0x82604000, "C");
    calls_ = 0;
    const uint32_t by_name = collections::FindHandlerByName(kList, 0x82604000);
    EXPECT_LE(calls_, 3u);
    if (c.damage == Damage::kNone) {
      EXPECT_EQ(by_name, kElements + 0x40);
    }
    PlantString(0x82604000, "zz");
    calls_ = 0;
    EXPECT_EQ(collections::FindHandlerByName(kList, 0x82604000), 0u);
    EXPECT_LE(calls_, 3u);
  }
}

TEST_F(OnlineContainersReviewTest, ListEndValuesAnswerZeroForDamagedLists) {
  constexpr uint32_t kHolder = 0x82605000;
  core::CriticalSectionHolderInit(kHolder);
  for (const HostileCase& c : kListCases) {
    SCOPED_TRACE(c.name);
    // The last value: the list after four words. The front value: the lock, the list after five.
    PlantList(kObject + 16, c.damage);
    const uint32_t last = strings::ListLastValueOrNull(kObject);
    if (c.damage == Damage::kNullSentinel || c.damage == Damage::kForeignSentinel) {
      EXPECT_EQ(last, 0u);
    }
    PlantU32(kObject, kHolder);
    PlantList(kObject + 20, c.damage);
    const uint32_t front = strings::LockedListFrontValue(kObject);
    if (c.damage == Damage::kNullSentinel || c.damage == Damage::kForeignSentinel) {
      EXPECT_EQ(front, 0u);
    }
    if (c.damage == Damage::kNone) {
      EXPECT_EQ(front, kElements);
    }
  }
  core::CriticalSectionRelease(kHolder);
}

TEST_F(OnlineContainersReviewTest, AReferenceListEraseThroughDamagedLinksChangesNothing) {
  for (Damage damage : {Damage::kNullLink, Damage::kForeignLink}) {
    const std::vector<uint32_t> nodes = PlantList(kList, damage);
    // The second node's next leads nowhere: its erase would write through it.
    EXPECT_EQ(containers::ReferenceListErase(kList, nodes[1]), kSentinel);
    EXPECT_EQ(ReadU32(kList + 4), 3u);
    EXPECT_EQ(ReadU32(nodes[0]), nodes[1]);
    EXPECT_EQ(calls_, 0u);
  }
  for (Damage damage : {Damage::kNullSentinel, Damage::kForeignSentinel}) {
    const std::vector<uint32_t> nodes = PlantList(kList, damage);
    EXPECT_EQ(containers::ReferenceListErase(kList, nodes[1]), ReadU32(kList));
    EXPECT_EQ(ReadU32(kList + 4), 3u);
  }
  // An element whose method table cannot be read: unlinked and freed, no release called.
  {
    std::vector<uint32_t> nodes = PlantList(kList, Damage::kForeignTable);
    const uint32_t node = core::FrameworkAllocate(12, core::AllocationCategory::kContainer);
    PlantU32(nodes[0], node);
    PlantU32(node, nodes[2]);
    PlantU32(node + 4, nodes[0]);
    PlantU32(node + 8, kElements + 0x20);
    PlantU32(nodes[2] + 4, node);
    EXPECT_EQ(containers::ReferenceListErase(kList, node), nodes[2]);
    EXPECT_EQ(ReadU32(kList + 4), 2u);
    EXPECT_EQ(ReadU32(nodes[0]), nodes[2]);
    PlantU32(0x82604800 + 8, kElements + 0x20);
    strings::ReleaseEntryObject(0, 0x82604800);
    EXPECT_EQ(calls_, 0u);
  }
  // A position that holds nothing.
  PlantList(kList, Damage::kNone);
  EXPECT_EQ(containers::ReferenceListErase(kList, 0), kSentinel);
  EXPECT_EQ(containers::ReferenceListErase(kList, kNowhere), kSentinel);
  EXPECT_EQ(ReadU32(kList + 4), 3u);
}

TEST_F(OnlineContainersReviewTest, TheFrontValueIsReadUnderTheObjectsLock) {
  constexpr uint32_t kHolder = 0x82605000;
  core::CriticalSectionHolderInit(kHolder);
  PlantU32(kObject, kHolder);
  const std::vector<uint32_t> nodes = PlantList(kObject + 20, Damage::kNone);
  const uint32_t section = ReadU32(kHolder);
  core::FrameworkLock(kHolder);  // this thread holds the object's lock
  std::atomic<bool> done{false};
  std::atomic<uint32_t> value{0};
  std::thread reader([&] {
    vdk::runtime::GuestThreadScope guest;
    value.store(strings::LockedListFrontValue(kObject));
    done.store(true);
  });
  // The critical section's lock count rises above 0 once the reader waits for it.
  auto waiting = [&] {
    return static_cast<int32_t>(static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(section + 16))) >
           0;
  };
  while (!done.load() && !waiting())
    std::this_thread::yield();
  const bool waited = !done.load();
  PlantU32(nodes[0] + 8, 0x1234);  // the front value changes while the lock is held
  core::FrameworkUnlock(kHolder);
  reader.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(value.load(), 0x1234u);
  core::CriticalSectionRelease(kHolder);
}

TEST_F(OnlineContainersReviewTest, AnObserverThatUnlinksItselfLeavesTheOthersNotified) {
  const std::vector<uint32_t> nodes = PlantList(kList, Damage::kNone);
  // The first observer takes its node out of the list when notified (the node itself keeps its
  // links, so the walk's next read still leads on).
  RegisterDouble<void(uint32_t, uint32_t)>(kMethods, [&, this](uint32_t observer, uint32_t) {
    notified_.push_back(observer);
    if (observer != kElements) return;
    PlantU32(kSentinel, nodes[1]);
    PlantU32(nodes[1] + 4, kSentinel);
    PlantU32(kList + 4, 2);
  });
  strings::ObserverListNotifyRange(kList, 1, 1024, 0);
  EXPECT_EQ(notified_, (std::vector<uint32_t>{kElements, kElements + 0x20, kElements + 0x40}));
}

// --- Id tables with forged bounds ---------------------------------------------------------

class OnlineContainersReviewIdTablesTest : public OnlineTest {
 protected:
  static constexpr uint32_t kIdTable = 0x82610000;  // {first, last, end of storage}
  static constexpr uint32_t kEntries = 0x82610100;
  static constexpr uint32_t kEntry = 0x82610080;
  void PlantTable(uint32_t first, uint32_t last, uint32_t end) {
    PlantU32(kIdTable, first);
    PlantU32(kIdTable + 4, last);
    PlantU32(kIdTable + 8, end);
  }
};

TEST_F(OnlineContainersReviewIdTablesTest, ForgedBoundsFindNothingAndRefuseChanges) {
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU8(kEntries + 8 * i, static_cast<uint8_t>(i * 2));
    PlantU32(kEntries + 8 * i + 4, 0x100 + i);
  }
  struct Case {
    const char* name;
    uint32_t first, last, end;
  };
  const std::vector<Case> cases{
      {"reversed", kEntries + 32, kEntries, kEntries + 32},
      {"entries past memory", kEntries, kNowhere, kNowhere},
      {"storage past memory", kEntries, kEntries + 32, 0xF0000000},
      {"used past the storage", kEntries, kEntries + 32, kEntries + 16},
      {"no storage but entries", 0, 0x800, 0x800},
      {"wrapping end", 0xFFFFFFF8, 0x10, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTable(c.first, c.last, c.end);
    EXPECT_EQ(containers::FindByteKeyedEntry(kIdTable, 4), c.last);
    EXPECT_EQ(collections::ByteIdTableLowerBound(kIdTable, 4) == c.last ||
                  collections::ByteIdTableLowerBound(kIdTable, 4) == c.first,
              true);
    PlantU32(kEntry, 0x05000000);
    PlantU32(kEntry + 4, 0x55);
    const auto [position, inserted] = containers::InsertByteKeyedEntry(kIdTable, kEntry);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(position, c.last);
    EXPECT_EQ(collections::IdTableInsertCopies(kIdTable, c.first, 2, kEntry), c.last);
    EXPECT_EQ(containers::RemoveByteKeyedEntry(kIdTable, 2), 0u);
    EXPECT_EQ(ReadU32(kIdTable), c.first);  // the table as it was
    EXPECT_EQ(ReadU32(kIdTable + 4), c.last);
    EXPECT_EQ(ReadU32(kIdTable + 8), c.end);
  }
}

TEST_F(OnlineContainersReviewIdTablesTest, AHugeCountOfCopiesIsRefused) {
  PlantU8(kEntries, 1);
  PlantU32(kEntries + 4, 0x11);
  PlantTable(kEntries, kEntries + 8, kEntries + 8);
  PlantU32(kEntry, 0x02000000);
  PlantU32(kEntry + 4, 0x22);
  for (uint32_t count : {0xFFFFFFFFu, 0x20000000u, 0x1FFFFFFFu}) {
    EXPECT_EQ(collections::IdTableInsertCopies(kIdTable, kEntries + 8, count, kEntry),
              kEntries + 8);
    EXPECT_EQ(ReadU32(kIdTable), kEntries);
    EXPECT_EQ(ReadU32(kIdTable + 4), kEntries + 8);
  }
}

// --- The statistic registry ---------------------------------------------------------------

TEST_F(OnlineContainersReviewTest, DestroyingAnUnlistedRecordWithStaleLinksLeavesTheRegistry) {
  constexpr uint32_t kA = 0x82620000, kB = 0x82620100, kStray = 0x82620200;
  constexpr uint32_t kText = 0x82620300, kNameWord = 0x82620400;
  PlantString(kText, "stat");
  PlantU32(kNameWord, kText);
  containers::NamedStatisticInit(kA, kNameWord);
  containers::NamedStatisticInit(kB, kNameWord);
  const uint32_t registry = containers::GetStatisticRegistry();
  // A record that was never registered, its links left from a copy of B's.
  containers::NamedStatisticInit(kStray, kNameWord);
  containers::NamedStatisticDestroy(kStray);
  PlantU32(kStray, 0);
  PlantU32(kStray + 4, kA);
  PlantU32(kStray + 8, 0);  // its name already released
  containers::NamedStatisticDestroy(kStray);
  EXPECT_EQ(ReadU32(registry + 12), 2u);
  EXPECT_EQ(ReadU32(registry), kA);
  EXPECT_EQ(ReadU32(registry + 4), kB);
  EXPECT_EQ(ReadU32(kA), kB);
  EXPECT_EQ(ReadU32(kB + 4), kA);
  containers::NamedStatisticDestroy(kB);
  containers::NamedStatisticDestroy(kA);
  EXPECT_EQ(ReadU32(registry + 12), 0u);
}

class OnlineContainersReviewHooksTest : public FrameworkHooksTest {};

TEST_F(OnlineContainersReviewHooksTest, APairIsDestroyedReplyFirstThenRequest) {
  RegisterHooks(kMethods + 16, kMethods + 20);
  InstallHooks();
  constexpr uint32_t kPair = 0x82621000, kText = 0x82621100, kNameWord = 0x82621200;
  PlantString(kText, "p");
  PlantU32(kNameWord, kText);
  containers::CallSizeStatisticsInit(kPair, kNameWord);
  const uint32_t request_name = ReadU32(kPair + 8);
  const uint32_t reply_name = ReadU32(kPair + 28 + 8);
  releases_.clear();
  containers::CallSizeStatisticsDestroy(kPair);
  ASSERT_EQ(releases_.size(), 2u);
  EXPECT_EQ(std::get<1>(releases_[0]), reply_name - 4);  // each name's block: its count word first
  EXPECT_EQ(std::get<1>(releases_[1]), request_name - 4);
  EXPECT_EQ(std::get<2>(releases_[0]), 9u);
}

// --- Ordered trees with damaged links ------------------------------------------------------

// A tree {head, count} of three nodes under a black root, damaged as asked. Each element's first
// word is both a key and a name: the address of the text "a", "b" or "c" (ascending addresses,
// so the word order and the text order agree). The lookups and insertions of the maps must end
// and find or change nothing that the damage hides.
enum class TreeDamage {
  kNone,
  kNullHead,        // the tree's head word is 0
  kForeignHead,     // the head word names memory that holds nothing
  kNullRoot,        // the head's root link is 0
  kNullChild,       // the root's left link is 0
  kForeignChild,    // the root's left link names memory that holds nothing
  kChildIsAncestor  // the left child's left link is the root; the count is huge
};

const std::vector<std::pair<TreeDamage, const char*>> kTreeCases{
    {TreeDamage::kNone, "sound"},
    {TreeDamage::kNullHead, "null head"},
    {TreeDamage::kForeignHead, "foreign head"},
    {TreeDamage::kNullRoot, "null root"},
    {TreeDamage::kNullChild, "null child"},
    {TreeDamage::kForeignChild, "foreign child"},
    {TreeDamage::kChildIsAncestor, "child is its ancestor, huge count"},
};

class OnlineContainersReviewTreesTest : public OnlineTest {
 protected:
  static constexpr uint32_t kTree = 0x82630000;
  static constexpr uint32_t kHead = 0x82630100;
  static constexpr uint32_t kNode = 0x82630200;   // nodes 0x40 apart
  static constexpr uint32_t kTexts = 0x82635000;  // "a", "b", "c" 0x10 apart
  static constexpr uint32_t kNameWord = 0x82636000;
  uint32_t Node(uint32_t i) { return kNode + 0x40 * i; }
  uint32_t Key(uint32_t i) { return kTexts + 0x10 * i; }
  void PlantNode(uint32_t i, uint32_t left, uint32_t parent, uint32_t right, uint8_t colour) {
    const uint32_t node = Node(i);
    PlantU32(node, left);
    PlantU32(node + 4, parent);
    PlantU32(node + 8, right);
    PlantU8(node + 12, colour);
    PlantU8(node + 13, 0);
    for (uint32_t w = 16; w < 0x40; w += 4)
      PlantU32(node + w, 0);
    PlantU32(node + 16, Key(i));
    PlantU32(node + 20, i + 1);
    PlantString(Key(i), std::string(1, static_cast<char>('a' + i)));
  }
  void PlantTree(TreeDamage damage) {
    PlantU32(kTree, kHead);
    PlantU32(kTree + 4, 3);
    PlantU32(kTree + 8, 0);  // an in-order queue's expected number, when the tree is one
    PlantU32(kHead, Node(0));
    PlantU32(kHead + 4, Node(1));
    PlantU32(kHead + 8, Node(2));
    PlantU8(kHead + 12, 1);
    PlantU8(kHead + 13, 1);
    PlantNode(0, kHead, Node(1), kHead, 0);
    PlantNode(1, Node(0), kHead, Node(2), 1);
    PlantNode(2, kHead, Node(1), kHead, 0);
    switch (damage) {
      case TreeDamage::kNone:
        break;
      case TreeDamage::kNullHead:
        PlantU32(kTree, 0);
        break;
      case TreeDamage::kForeignHead:
        PlantU32(kTree, kNowhere);
        break;
      case TreeDamage::kNullRoot:
        PlantU32(kHead + 4, 0);
        break;
      case TreeDamage::kNullChild:
        PlantU32(Node(1), 0);
        break;
      case TreeDamage::kForeignChild:
        PlantU32(Node(1), kNowhere);
        break;
      case TreeDamage::kChildIsAncestor:
        PlantU32(Node(0), Node(1));
        PlantU32(kTree + 4, 0xFFFFFFFF);
        break;
    }
  }
  // A node an insertion made into the planted tree is given back (with its element's name).
  void ReleaseMade(uint32_t node, bool named) {
    if (node == ReadU32(kTree) || (node >= kNode && node < kNode + 0x100)) return;
    if (named) strings::StringDestroy(node + 16);
    strings::ContainerDeallocate(0, node);
  }
};

TEST_F(OnlineContainersReviewTreesTest, LookupsInDamagedTreesEndAndFindOnlyTheKeySought) {
  for (const auto& [damage, name] : kTreeCases) {
    SCOPED_TRACE(name);
    PlantTree(damage);
    const uint32_t end = ReadU32(kTree);
    for (uint32_t i = 0; i < 3; ++i) {
      for (uint32_t key : {Key(i) - 1, Key(i), Key(i) + 1}) {
        const uint32_t found = collections::WordMapFind(kTree, key);
        if (found != end) {
          EXPECT_EQ(ReadU32(found + 16), key);  // only the node of the key
        }
        if (damage == TreeDamage::kNone) {
          EXPECT_EQ(found != end, key == Key(i));
        }
        const uint32_t signed_found = collections::SignedWordMapFind(kTree, key);
        if (signed_found != end) {
          EXPECT_EQ(ReadU32(signed_found + 16), key);
        }
      }
      PlantU32(kNameWord, Key(i));
      const uint32_t named = collections::NameMapFind(kTree, kNameWord);
      if (named != end) {
        EXPECT_EQ(ReadU32(named + 16), Key(i));
      }
      if (damage == TreeDamage::kNone) {
        EXPECT_NE(named, end);
      }
    }
    collections::DeadlineQueueEqualRange(kTree, 5);
    collections::SequenceMapTakeNext(kTree);
    EXPECT_EQ(strings::AddressKindMapGet(kTree, kTexts, 0) == 0 || damage == TreeDamage::kNone,
              true);
  }
}

TEST_F(OnlineContainersReviewTreesTest, InsertionsIntoDamagedTreesAreRefused) {
  PlantString(0x82637000, "bb");
  for (const auto& [damage, name] : kTreeCases) {
    SCOPED_TRACE(name);
    PlantTree(damage);
    const uint32_t end = ReadU32(kTree);
    // Id 7 orders below every planted id (their first halfwords are alike): down the root's left.
    const uint32_t made = collections::ShortIdAddressMapSubscript(kTree, 7);
    if (damage == TreeDamage::kNone) {
      EXPECT_NE(made, end);
      EXPECT_EQ(ReadU32(kTree + 4), 4u);
    } else {
      EXPECT_EQ(made, end);  // nothing made, nothing linked
      if (damage != TreeDamage::kChildIsAncestor) {
        EXPECT_EQ(ReadU32(kTree + 4), 3u);
      }
    }
    ReleaseMade(made, false);
    // "bb" goes down the root's right, away from a damaged left link: a null link there is read
    // as a leaf (the insertion goes ahead), a foreign one makes the root unsound (refused).
    PlantTree(damage);
    PlantU32(kNameWord, 0x82637000);
    const auto [node, inserted] = collections::NameMapInsert(kTree, kNameWord, 9);
    EXPECT_EQ(inserted, damage == TreeDamage::kNone || damage == TreeDamage::kNullChild);
    if (!inserted) {
      EXPECT_EQ(node, end);
    } else {
      EXPECT_EQ(ReadString(ReadU32(node + 16)), "bb");
    }
    ReleaseMade(node, true);
  }
}

TEST_F(OnlineContainersReviewTreesTest, DestroyingADamagedNameMapReleasesWhatItReachesOnce) {
  constexpr uint32_t kMap = 0x82638000;
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "a child linked to its ancestor" : "a null child");
    ASSERT_TRUE(collections::ContainerTreeInit(kMap));
    for (uint32_t i = 0; i < 3; ++i) {
      PlantString(Key(i), std::string(1, static_cast<char>('a' + i)));
      PlantU32(kNameWord, Key(i));
      ASSERT_TRUE(collections::NameMapInsert(kMap, kNameWord, i).second);
    }
    const uint32_t head = ReadU32(kMap);
    const uint32_t root = ReadU32(head + 4);
    const uint32_t left = ReadU32(root);
    if (loop) {
      PlantU32(left, root);  // the left child's left link is the root
      PlantU32(kMap + 4, 0xFFFFFFFF);
    } else {
      PlantU32(root, 0);  // the left child is lost to the walk: given back here
      strings::StringDestroy(left + 16);
      strings::ContainerDeallocate(0, left);
    }
    collections::NameMapDestroy(kMap);  // the checking heap reports a block given back twice
    EXPECT_EQ(ReadU32(kMap), 0u);
  }
}

TEST_F(OnlineContainersReviewTest, APairNamedByATextWithoutTerminatorIsCutAtItsLongestName) {
  constexpr uint32_t kPair = 0x82622000, kBlock = 0x82623000, kNameWord = 0x82622800;
  // A string block of capacity 4 whose characters run on for 4,000 bytes without a terminator.
  PlantU32(kBlock, 4);
  for (uint32_t i = 0; i < 4000; ++i)
    PlantU8(kBlock + 4 + i, 'x');
  PlantU8(kBlock + 4 + 4000, 0);
  PlantU32(kNameWord, kBlock + 4);
  containers::CallSizeStatisticsInit(kPair, kNameWord);
  const std::string request = ReadString(ReadU32(kPair + 8), 8000);
  EXPECT_EQ(request.size(),
            containers::kMaxCallStatisticName + sizeof(containers::kRequestSuffix) - 1);
  EXPECT_EQ(request.substr(containers::kMaxCallStatisticName), containers::kRequestSuffix);
  containers::CallSizeStatisticsDestroy(kPair);
  EXPECT_EQ(ReadU32(containers::GetStatisticRegistry() + 12), 0u);
}

TEST_F(OnlineContainersReviewTest, ForgedByteLengthsCompareUnequalAndCopyNothing) {
  constexpr uint32_t kA = 0x82624000, kB = 0x82624100, kBytes = 0x82624200;
  constexpr uint32_t kArray = 0x82624300, kMap = 0x82624400;
  for (uint32_t i = 0; i < 16; ++i)
    PlantU8(kBytes + i, static_cast<uint8_t>(i));
  // Two vectors of one forged length running past readable memory: unequal, and no fault.
  for (uint32_t v : {kA, kB}) {
    PlantU32(v, kBytes);
    PlantU32(v + 4, 0xF0000000);
    PlantU32(v + 8, 0xF0000000);
  }
  EXPECT_FALSE(strings::ByteVectorEqual(kA, kB));
  EXPECT_TRUE(strings::ByteVectorNotEqual(kA, kB));
  PlantU32(kB + 4, kBytes + 16);  // lengths differ
  EXPECT_FALSE(strings::ByteVectorEqual(kA, kB));
  // A byte array of the same forged length: the map takes no copy of it.
  PlantU32(kArray, 0x82700000);
  PlantU32(kArray + 4, 1);
  PlantU32(kArray + 8, kBytes);
  PlantU32(kArray + 12, 0xF0000000);
  PlantU32(kArray + 16, 0xF0000000);
  ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  const auto [node, inserted] = collections::ByteArrayMapInsert(kMap, 1, kArray);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(node, ReadU32(kMap));
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
  collections::ByteArrayMapDestroy(kMap);
}

}  // namespace
