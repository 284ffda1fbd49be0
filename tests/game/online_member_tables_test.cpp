// Member lists and keyed tables of shared objects, snapshots of the rate-meter registry and the
// derived-result cache's lookup.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/sockets/address_block_order.h"
#include "online/online_methods.h"
#include "online/serialisation/registries/derived_results.h"
#include "online/serialisation/statistics/meter_registry_queries.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/shared_objects/collections/member_tables.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;
namespace col = tavo::online::collections;
namespace cr = tavo::online::core_runtime;

// Plants guest records at fixed addresses, runs the library's methods over them, then reads the
// guest words back to check what changed. The base fixture supplies the list and map builders, the
// readers that turn a container into a vector, and a release double whose calls collect in
// released_; the meter and cache fixtures build on it. Elements are assembled in a scratch record
// and inserted from there, so the next insert may overwrite it. Addresses are reused between
// structures, which is why a test destroys a container before another one takes its place.
constexpr uint32_t kRelease =
    tavo::online::MethodRun(47, tavo::online::MethodGroup::kDiagnostics).Address(60);
constexpr uint32_t kMemberTable = 0x82600000;
constexpr uint32_t kMembers = 0x82600040;  // 16-byte members
constexpr uint32_t kGroup = 0x82600200;    // the list at +24
constexpr uint32_t kOwner = 0x82600300;
constexpr uint32_t kElement = 0x82600400;
constexpr uint32_t kKey = 0x82600500;

class OnlineLogsMemberTablesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // A member's first word names its table, and the word at +8 in that table is the method that
    // releases it. Pointing that word at kRelease makes every release of a planted member arrive
    // at the double registered below.
    PlantU32(kMemberTable + 8, kRelease);
    for (uint32_t k = 0; k < 4; ++k)
      PlantU32(Member(k), kMemberTable);
    RegisterDouble<void(uint32_t)>(kRelease,
                                   [this](uint32_t member) { released_.push_back(member); });
  }
  static uint32_t Member(uint32_t k) { return kMembers + 16 * k; }
  // Inserting at the head node, which is also the end position, appends, so the list keeps the
  // order of `words`. The element is four bytes taken from kElement.
  void MakeWordList(uint32_t list, const std::vector<uint32_t>& words) {
    ASSERT_TRUE(col::ContainerListInit(list));
    for (uint32_t word : words) {
      PlantU32(kElement, word);
      col::ContainerListInsert(list, ReadU32(list), kElement, 4);
    }
  }
  // A node is {next, prev, value}, and the head node marks the end of the circular list. The bound
  // of 64 lets the walk finish even when damaged links never lead back to the head.
  std::vector<uint32_t> Words(uint32_t list) const {
    std::vector<uint32_t> words;
    const uint32_t head = ReadU32(list);
    for (uint32_t node = ReadU32(head); node != head && words.size() < 64; node = ReadU32(node))
      words.push_back(ReadU32(node + 8));
    return words;
  }
  // A word-keyed map element {key, value} inserted.
  void InsertWord(uint32_t map, uint32_t key, uint32_t value) {
    PlantU32(kElement, key);
    PlantU32(kElement + 4, value);
    // The two predicates place the key on either side of an existing element; when neither holds
    // the keys are equal, and a unique insert adds nothing.
    col::ContainerTreeInsertUnique(
        map, kElement, 8, [this, key](uint32_t e) { return key < ReadU32(e); },
        [this, key](uint32_t e) { return ReadU32(e) < key; });
  }
  // The head's first word is the leftmost node, so stepping with ContainerTreeNext yields the keys
  // in ascending order whatever the insertion order. Elements start 16 bytes into a node, behind
  // the links and flags.
  std::vector<uint32_t> Keys(uint32_t map) const {
    std::vector<uint32_t> keys;
    const uint32_t head = ReadU32(map);
    for (uint32_t node = ReadU32(head); node != head && keys.size() < 64;
         node = col::ContainerTreeNext(map, node))
      keys.push_back(ReadU32(node + 16));
    return keys;
  }
  // Releases in call order, accumulated over the whole test, so later expectations include the
  // earlier calls.
  std::vector<uint32_t> released_;
};

TEST_F(OnlineLogsMemberTablesTest, RemovingAMemberTakesTheFirstOccurrenceOnly) {
  MakeWordList(kGroup + 24, {Member(0), Member(1), Member(0)});
  EXPECT_TRUE(so::NamedObjectGroupRemove(kGroup, Member(0)));
  EXPECT_EQ(released_, (std::vector<uint32_t>{Member(0)}));
  EXPECT_EQ(Words(kGroup + 24), (std::vector<uint32_t>{Member(1), Member(0)}));
  // Member(3) has a valid table but is not in the list: the answer is false and no release is
  // made.
  EXPECT_FALSE(so::NamedObjectGroupRemove(kGroup, Member(3)));
  EXPECT_EQ(released_.size(), 1u);
  EXPECT_TRUE(so::NamedObjectGroupReleaseAll(kGroup));
  // The first entry is from the single removal above; the other two are the remaining members,
  // released from front to back.
  EXPECT_EQ(released_, (std::vector<uint32_t>{Member(0), Member(1), Member(0)}));
  // The list record is {head, count}, so a list at +24 has its count at +28.
  EXPECT_EQ(ReadU32(kGroup + 28), 0u);
  EXPECT_TRUE(so::NamedObjectGroupReleaseAll(kGroup));
  EXPECT_EQ(released_.size(), 3u);
  col::ContainerListDestroy(kGroup + 24);
}

TEST_F(OnlineLogsMemberTablesTest, ADamagedGroupEndsTheReleases) {
  MakeWordList(kGroup + 24, {Member(0), Member(1)});
  const uint32_t head = ReadU32(kGroup + 24);
  const uint32_t first = ReadU32(head);
  PlantU32(first + 4, 0x82600600);  // the front node's prev no longer names the head
  // The call still answers true, but the mismatched back link stops it before the first member is
  // released.
  EXPECT_TRUE(so::NamedObjectGroupReleaseAll(kGroup));
  EXPECT_TRUE(released_.empty());
  // The link is put back so that the destroy below walks a consistent list and can free both
  // nodes.
  PlantU32(first + 4, head);
  col::ContainerListDestroy(kGroup + 24);
}

TEST_F(OnlineLogsMemberTablesTest, WordListsLoseOneValue) {
  MakeWordList(kOwner + 4, {7, 8, 7});
  // The owner's list sits at +4. From {7, 8, 7} only the front 7 goes, leaving {8, 7}.
  EXPECT_TRUE(so::ListRemoveValue(kOwner, 7));
  EXPECT_EQ(Words(kOwner + 4), (std::vector<uint32_t>{8, 7}));
  EXPECT_FALSE(so::ListRemoveValue(kOwner, 9));
  EXPECT_EQ(Words(kOwner + 4), (std::vector<uint32_t>{8, 7}));
  col::ContainerListDestroy(kOwner + 4);
}

TEST_F(OnlineLogsMemberTablesTest, LockedTablesClearUnderTheirLockAndWordKeysGoOneByOne) {
  cr::CriticalSectionObjectInit(kOwner, 0);
  // The lock object fills the first 20 bytes of the owner and the map record {head, count}
  // follows, so the count read below is at +24.
  ASSERT_TRUE(col::ContainerTreeInit(kOwner + 20));
  so::ClearLockedTable(kOwner);  // empty: nothing else happens
  for (uint32_t key : {5u, 1u, 9u})
    InsertWord(kOwner + 20, key, key * 10);
  so::ClearLockedTable(kOwner);
  EXPECT_EQ(ReadU32(kOwner + 24), 0u);
  EXPECT_TRUE(Keys(kOwner + 20).empty());
  col::ContainerTreeDestroy(kOwner + 20);
  // The lock must be given up before the next part, which builds a map record over the same
  // address.
  cr::CriticalSectionRelease(kOwner);

  ASSERT_TRUE(col::ContainerTreeInit(kOwner));
  for (uint32_t key : {5u, 1u, 9u})
    InsertWord(kOwner, key, 0);
  so::RemoveByWordKey(kOwner, 5);
  EXPECT_EQ(Keys(kOwner), (std::vector<uint32_t>{1, 9}));
  so::RemoveByWordKey(kOwner, 4);
  EXPECT_EQ(Keys(kOwner), (std::vector<uint32_t>{1, 9}));
  col::ContainerTreeDestroy(kOwner);
}

TEST_F(OnlineLogsMemberTablesTest, AddressKeysMatchOnAddressPortAndKindAlone) {
  ASSERT_TRUE(col::ContainerTreeInit(kOwner));
  auto insert = [this](uint16_t port, uint32_t ip, uint8_t kind) {
    // Clears all 136 bytes of the scratch element, so that nothing from the previous insert
    // remains in fields this one does not set.
    for (uint32_t k = 0; k < 136; k += 4)
      PlantU32(kElement + k, 0);
    PlantU16(kElement, 2);
    PlantU16(kElement + 2, port);
    PlantU32(kElement + 4, ip);
    PlantU8(kElement + 128, kind);
    // The element being added is read from kElement by both predicates, so it has to be planted in
    // full before this call.
    col::ContainerTreeInsertUnique(
        kOwner, kElement, 136,
        [](uint32_t e) { return tavo::online::foundation::AddressBlockLess(kElement, e); },
        [](uint32_t e) { return tavo::online::foundation::AddressBlockLess(e, kElement); });
  };
  insert(1000, 0x0A000001, 1);
  insert(1000, 0x0A000001, 2);
  insert(1001, 0x0A000001, 1);
  // Three entries show that a differing kind or a differing port alone is enough to make a key
  // distinct.
  EXPECT_EQ(ReadU32(kOwner + 4), 3u);
  // The key differs from the first entry only in its family and trailing bytes.
  for (uint32_t k = 0; k < 32; k += 4)
    PlantU32(kKey + k, 0xEEEEEEEE);
  PlantU16(kKey + 2, 1000);
  PlantU32(kKey + 4, 0x0A000001);
  // The kind is passed as an argument rather than read from the key block. Kind 2 takes the second
  // entry; kind 3 then matches nothing, and kind 1 takes the first, leaving only the entry with
  // port 1001.
  so::RemoveByAddressKey(kOwner, kKey, 2);
  EXPECT_EQ(ReadU32(kOwner + 4), 2u);
  so::RemoveByAddressKey(kOwner, kKey, 3);
  EXPECT_EQ(ReadU32(kOwner + 4), 2u);
  so::RemoveByAddressKey(kOwner, kKey, 1);
  EXPECT_EQ(ReadU32(kOwner + 4), 1u);
  col::ContainerTreeDestroy(kOwner);
}

constexpr uint32_t kMeters = 0x82601000;  // 112-byte meters
constexpr uint32_t kNames = 0x82602000;
constexpr uint32_t kList = 0x82602100;
constexpr uint32_t kName = 0x82602110;

class OnlineLogsMeterQueriesTest : public OnlineLogsMemberTablesTest {};

TEST_F(OnlineLogsMeterQueriesTest, SnapshotsListSerialsAndNamesInRegistryOrder) {
  // The collector sets up the list record itself, even when there are no meters, so the caller
  // does not initialise it but must destroy it after each snapshot.
  ser::CollectMeterSerials(kList);
  EXPECT_TRUE(Words(kList).empty());
  col::ContainerListDestroy(kList);

  const char* names[] = {"up", "down", "up"};
  for (uint32_t k = 0; k < 3; ++k) {
    PlantString(kNames + 16 * k, names[k]);
    so::RateMeterInit(kMeters + 112 * k, kNames + 16 * k, 0, false, false);
  }
  ser::CollectMeterSerials(kList);
  const std::vector<uint32_t> serials = Words(kList);
  ASSERT_EQ(serials.size(), 3u);
  // Serials rise in the order the meters were constructed, and the snapshot keeps that order.
  EXPECT_LT(serials[0], serials[1]);
  EXPECT_LT(serials[1], serials[2]);
  col::ContainerListDestroy(kList);

  // The name is a separate copy of "up", so a match has to come from the text and not from a
  // shared pointer.
  tavo::online::strings::DuplicateString(kName, kNames);
  ser::CollectMetersByName(kList, kName);
  // Meters 0 and 2 are called "up"; the second lies at 2 * 112 = 224 bytes past the first.
  EXPECT_EQ(Words(kList), (std::vector<uint32_t>{kMeters, kMeters + 224}));
  col::ContainerListDestroy(kList);
  tavo::online::strings::StringDestroy(kName);
  for (uint32_t k = 0; k < 3; ++k)
    so::RateMeterDestroy(kMeters + 112 * k);
}

constexpr uint32_t kCache = 0x82603000;
constexpr uint32_t kStoredBytes = 0x82603100;
constexpr uint32_t kGivenBytes = 0x82603200;
constexpr uint32_t kResultBytes = 0x82603300;
constexpr uint32_t kGiven = 0x82603400;   // a PooledBuffer
constexpr uint32_t kResult = 0x82603500;  // a ByteArray
constexpr uint32_t kCacheElement = 0x82603600;

// The cache record holds the map of inputs at +0, the map of results at +8 and the lock object at
// +16. Both maps use the same word key, so an entry is complete only when it is in both.
class OnlineLogsResultCacheTest : public OnlineLogsMemberTablesTest {
 protected:
  void SetUp() override {
    OnlineLogsMemberTablesTest::SetUp();
    ASSERT_TRUE(col::ContainerTreeInit(kCache));
    ASSERT_TRUE(col::ContainerTreeInit(kCache + 8));
    cr::CriticalSectionObjectInit(kCache + 16, 0);
    cr::ByteArrayInit(kResult);
  }
  void TearDown() override {
    cr::ByteArrayDestroy(kResult);
    col::ContainerTreeDestroy(kCache);
    col::ContainerTreeDestroy(kCache + 8);
    cr::CriticalSectionRelease(kCache + 16);
    OnlineLogsMemberTablesTest::TearDown();
  }
  // Stores `input` and `result` under `key` (elements planted as the store would leave them).
  void Store(uint32_t key, const std::vector<uint8_t>& input, uint32_t stored_size,
             const std::vector<uint8_t>& result) {
    PlantBytes(kStoredBytes, input);
    PlantBytes(kResultBytes, result);
    // An input element is the key followed by the buffer's five words, with data pointer, size and
    // capacity last. `stored_size` is separate from the input's real length so that a test can
    // plant a size of its choice.
    const uint32_t input_words[] = {key, 0, 1, kStoredBytes, stored_size, 64};
    for (uint32_t k = 0; k < 6; ++k)
      PlantU32(kCacheElement + 4 * k, input_words[k]);
    Insert(kCache, key);
    // The result is held as a byte array, which ends in first, end and capacity-end pointers
    // instead of sizes. For {9, 8} both end words are kResultBytes + 2.
    const uint32_t result_words[] = {key,
                                     0,
                                     1,
                                     kResultBytes,
                                     kResultBytes + static_cast<uint32_t>(result.size()),
                                     kResultBytes + static_cast<uint32_t>(result.size())};
    for (uint32_t k = 0; k < 6; ++k)
      PlantU32(kCacheElement + 4 * k, result_words[k]);
    Insert(kCache + 8, key);
  }
  void Insert(uint32_t map, uint32_t key) {
    col::ContainerTreeInsertUnique(
        map, kCacheElement, 24, [this, key](uint32_t e) { return key < ReadU32(e); },
        [this, key](uint32_t e) { return ReadU32(e) < key; });
  }
  // The given bytes are planted at a different address from the stored ones, so a hit depends on
  // their content.
  bool Lookup(uint32_t key, const std::vector<uint8_t>& input) {
    PlantBytes(kGivenBytes, input);
    const uint32_t words[] = {0, 1, kGivenBytes, static_cast<uint32_t>(input.size()), 64};
    for (uint32_t k = 0; k < 5; ++k)
      PlantU32(kGiven + 4 * k, words[k]);
    return ser::ResultCacheLookup(kCache, key, kGiven, kResult);
  }
  // The length is end minus first.
  std::vector<uint8_t> ResultBytes() const {
    const uint32_t first = ReadU32(kResult + 8);
    return ReadBytes(first, ReadU32(kResult + 12) - first);
  }
};

TEST_F(OnlineLogsResultCacheTest, OnlyTheSameKeyAndTheSameInputGiveTheStoredResult) {
  EXPECT_FALSE(Lookup(7, {1, 2, 3}));
  Store(7, {1, 2, 3}, 3, {9, 8});
  // The misses differ from the stored entry in one respect each: the last byte, the length, then
  // the key.
  EXPECT_FALSE(Lookup(7, {1, 2, 4}));
  EXPECT_FALSE(Lookup(7, {1, 2}));
  EXPECT_FALSE(Lookup(8, {1, 2, 3}));
  EXPECT_EQ(ReadU32(kResult + 8), 0u);  // untouched
  EXPECT_TRUE(Lookup(7, {1, 2, 3}));
  EXPECT_EQ(ResultBytes(), (std::vector<uint8_t>{9, 8}));
  EXPECT_EQ(ReadU32(kResult + 4), 1u);  // the result's count is its own
}

TEST_F(OnlineLogsResultCacheTest, AnEmptyInputMatchesOnlyAnEmptyInput) {
  Store(3, {}, 0, {5});
  // One zero byte is not the same as no bytes, so the sizes must agree before the content counts.
  EXPECT_FALSE(Lookup(3, {0}));
  EXPECT_TRUE(Lookup(3, {}));
  EXPECT_EQ(ResultBytes(), (std::vector<uint8_t>{5}));
}

TEST_F(OnlineLogsResultCacheTest, AStoredSizePastItsCapacityNeverMatches) {
  std::vector<uint8_t> big(100, 1);
  Store(4, big, 100, {6});  // capacity 64
  PlantU32(kGiven + 16, 128);
  PlantBytes(kGivenBytes, big);
  // The given buffer is written by hand because Lookup would declare a capacity of 64. With 128 it
  // is consistent and equal to the stored input in size and bytes, so the miss comes from the
  // stored record alone, where size 100 exceeds capacity 64.
  const uint32_t words[] = {0, 1, kGivenBytes, 100, 128};
  for (uint32_t k = 0; k < 5; ++k)
    PlantU32(kGiven + 4 * k, words[k]);
  EXPECT_FALSE(ser::ResultCacheLookup(kCache, 4, kGiven, kResult));
}

}  // namespace
