// qsort and bsearch with guest comparators registered in the function table.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/sort.h>

#include "support/guest_test.h"

namespace {

using namespace vdk::crt;

// Sorts and searches arrays of 8-byte elements in guest memory, with a comparator registered in
// the function table that logs the address pair of each call. PlantElements writes a key and its
// starting index, and ReadElements brings them back, so tests can check order, that keys and ids
// stayed together, and that nothing was lost. The call log shows which addresses were compared and
// how often. It grows until a test clears it, which must happen before a run is examined by
// itself. The host and native forms are then held to the guest form's results.
class CrtSortTest : public GuestTest {
 protected:
  static constexpr uint32_t kArray = 0x82600000;
  static constexpr uint32_t kKey = 0x82680000;
  static constexpr uint32_t kCompareEntry = 0x82700000;
  static constexpr uint32_t kElement = 8;  // {s32 key, u32 id}

  void SetUp() override {
    GuestTest::SetUp();
    // Compares the signed keys at the two addresses; records every call.
    RegisterRawDouble(kCompareEntry, [this](vdk::PPCContext& c, uint8_t* b) {
      calls_.push_back({c.r3.u32, c.r4.u32});
      int32_t result;
      if (inconsistent_) {
        // Gives -1, 0 or 1 regardless of the keys, so answers may contradict each other. The fixed
        // seed makes the sequence repeatable.
        result = static_cast<int32_t>(noise_() % 3) - 1;
      } else {
        const auto x = static_cast<int32_t>(vdk::mem::Load32(b, c.r3.u32));
        const auto y = static_cast<int32_t>(vdk::mem::Load32(b, c.r4.u32));
        // Subtracting the keys could overflow for distant values; the two comparisons cannot.
        result = (x > y) - (x < y);
      }
      // Sign-extended to the whole register, so -1 is negative whether 32 or 64 bits are read.
      c.r3.u64 = static_cast<uint64_t>(static_cast<int64_t>(result));
    });
  }

  void PlantElements(const std::vector<int32_t>& keys) {
    for (uint32_t i = 0; i < keys.size(); ++i) {
      PlantU32(kArray + i * kElement, static_cast<uint32_t>(keys[i]));
      // The id is the element's starting index, which lets a test look up the key it had before
      // sorting.
      PlantU32(kArray + i * kElement + 4, i);
    }
  }
  std::vector<std::pair<int32_t, uint32_t>> ReadElements(size_t count) const {
    std::vector<std::pair<int32_t, uint32_t>> out;
    for (uint32_t i = 0; i < count; ++i) {
      out.push_back({static_cast<int32_t>(ReadU32(kArray + i * kElement)),
                     ReadU32(kArray + i * kElement + 4)});
    }
    return out;
  }
  // Every comparator argument was an element of the array (or the key).
  void ExpectCallsWithin(size_t count) const {
    for (const auto& [a, b] : calls_) {
      for (uint32_t address : {a, b}) {
        // The key of a search lies outside the array and is exempt from the bounds check.
        if (address == kKey) continue;
        EXPECT_GE(address, kArray);
        EXPECT_LT(address, kArray + count * kElement);
        // An address inside the array but between elements would make the comparator read half of
        // one element and half of the next.
        EXPECT_EQ((address - kArray) % kElement, 0u);
      }
    }
  }

  std::vector<std::pair<uint32_t, uint32_t>> calls_;
  bool inconsistent_ = false;
  std::mt19937 noise_{12345};
};

TEST_F(CrtSortTest, SortsEveryCountAndKeepsTheElementsTogether) {
  std::mt19937 random(7);
  for (uint32_t count : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 16u, 50u, 333u}) {
    SCOPED_TRACE(count);
    std::vector<int32_t> keys(count);
    for (int32_t& k : keys)
      k = static_cast<int32_t>(random() % 20) - 10;  // many equal keys, negatives
    PlantElements(keys);
    calls_.clear();
    Qsort(kArray, count, kElement, kCompareEntry);
    const auto sorted = ReadElements(count);
    // Starting at 1 lets empty and one-element arrays pass without reading an element before the
    // first.
    for (size_t i = 1; i < sorted.size(); ++i)
      EXPECT_LE(sorted[i - 1].first, sorted[i].first);
    for (const auto& [key, id] : sorted)
      EXPECT_EQ(key, keys[id]);  // each key still travels with its id
    std::vector<uint32_t> ids;
    for (const auto& element : sorted)
      ids.push_back(element.second);
    // Sorted ids must be exactly 0 to count - 1, which rules out a lost or duplicated element; the
    // key order alone would not.
    std::sort(ids.begin(), ids.end());
    for (uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(ids[i], i);
    ExpectCallsWithin(count);
    // With fewer than two elements there is nothing to compare, so the comparator must not run.
    if (count < 2) {
      EXPECT_TRUE(calls_.empty());
    }
  }
}

TEST_F(CrtSortTest, AnInconsistentComparatorEndsWithAPermutationInBounds) {
  inconsistent_ = true;
  std::vector<int32_t> keys(500);
  for (int32_t i = 0; i < 500; ++i)
    keys[static_cast<size_t>(i)] = i;
  PlantElements(keys);
  // Order cannot be checked here, since the comparator defines none. What remains is termination,
  // intact elements and addresses within the array.
  Qsort(kArray, 500, kElement, kCompareEntry);
  std::vector<uint32_t> ids;
  for (const auto& [key, id] : ReadElements(500)) {
    EXPECT_EQ(key, keys[id]);
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  for (uint32_t i = 0; i < 500; ++i)
    EXPECT_EQ(ids[i], i);
  ExpectCallsWithin(500);
  // Caps the work at under 250000 calls, so contradictory answers cannot make the sort run on
  // almost without end.
  EXPECT_LT(calls_.size(), 500u * 500u);
}

TEST_F(CrtSortTest, ZeroSizeAndArraysPastTheAddressSpaceDoNothing) {
  Qsort(kArray, 5, 0, kCompareEntry);
  // Four elements of 8 bytes from 0xFFFFFFF0 would end at 0x100000010, past the 32-bit address
  // space, so the array is refused before the first comparison.
  Qsort(0xFFFFFFF0, 4, 8, kCompareEntry);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Bsearch(kKey, 0xFFFFFFF0, 4, 8, kCompareEntry), 0u);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(CrtSortTest, BsearchFindsPresentKeysPassingTheKeyFirst) {
  std::vector<int32_t> keys;
  for (int32_t i = 0; i < 101; ++i)
    keys.push_back(2 * i);
  PlantElements(keys);
  for (uint32_t count : {0u, 1u, 2u, 100u, 101u}) {
    // Keys are the even numbers from 0, so the range tries present keys, odd gaps, and values
    // below and above the array.
    for (int32_t wanted = -1; wanted <= 202; ++wanted) {
      SCOPED_TRACE(std::to_string(count) + ": " + std::to_string(wanted));
      PlantU32(kKey, static_cast<uint32_t>(wanted));
      calls_.clear();
      const uint32_t found = Bsearch(kKey, kArray, count, kElement, kCompareEntry);
      // The index is half the key: with a count of 100 the last key is 198 at index 99, and 200 is
      // absent although it is still in memory just after the searched part.
      const bool present =
          wanted >= 0 && wanted % 2 == 0 && wanted / 2 < static_cast<int32_t>(count);
      EXPECT_EQ(found, present ? kArray + static_cast<uint32_t>(wanted / 2) * kElement : 0u);
      for (const auto& call : calls_)
        EXPECT_EQ(call.first, kKey);
      ExpectCallsWithin(count);
      // Halving 101 elements takes at most 7 comparisons, so the limit of 8 excludes a linear
      // scan.
      EXPECT_LE(calls_.size(), 8u);
    }
  }
}

// A host comparator sorts and searches exactly as the same comparator called through the table:
// the same calls in the same order, the same result.
TEST_F(CrtSortTest, HostComparatorsMakeTheGuestComparatorsCalls) {
  std::mt19937 random(11);
  std::vector<int32_t> keys(200);
  for (int32_t& k : keys)
    k = static_cast<int32_t>(random() % 30) - 15;
  std::vector<std::pair<uint32_t, uint32_t>> host_calls;
  // Reads the same keys and applies the same rule as the registered comparator, so a difference in
  // the call lists must come from the sort or search.
  const HostComparator compare = [&](uint32_t a, uint32_t b) {
    host_calls.push_back({a, b});
    const auto x = static_cast<int32_t>(ReadU32(a));
    const auto y = static_cast<int32_t>(ReadU32(b));
    return static_cast<int32_t>((x > y) - (x < y));
  };
  PlantElements(keys);
  Qsort(kArray, 200, kElement, kCompareEntry);
  const auto guest_sorted = ReadElements(200);
  // The first sort reordered the array, so the same input is planted again for the second.
  PlantElements(keys);
  QsortHost(kArray, 200, kElement, compare);
  EXPECT_EQ(ReadElements(200), guest_sorted);
  // Equal lists mean the same address pairs in the same order, which matters to a comparator with
  // side effects.
  EXPECT_EQ(host_calls, calls_);

  // The keys range from -15 to 14, so -16 and 15 are absent on either side. For repeated keys both
  // searches must settle on the same one of the equal elements.
  for (int32_t wanted : {-16, -15, 0, 3, 14, 15}) {
    SCOPED_TRACE(wanted);
    PlantU32(kKey, static_cast<uint32_t>(wanted));
    calls_.clear();
    host_calls.clear();
    EXPECT_EQ(BsearchHost(kKey, kArray, 200, kElement, compare),
              Bsearch(kKey, kArray, 200, kElement, kCompareEntry));
    EXPECT_EQ(host_calls, calls_);
  }
  // One element, an array past the address space and a count of 0 must all return without calling
  // the host comparator.
  host_calls.clear();
  QsortHost(kArray, 1, kElement, compare);
  QsortHost(0xFFFFFFF0, 4, 8, compare);
  EXPECT_EQ(BsearchHost(kKey, kArray, 0, kElement, compare), 0u);
  EXPECT_TRUE(host_calls.empty());
}

// The host-memory form runs the same algorithm: on tables full of equal keys it leaves the same
// order as the guest form (which is not the order a stable sort would give).
TEST_F(CrtSortTest, TheNativeFormLeavesTiesInTheGuestFormsOrder) {
  struct Element {
    int32_t key;
    uint32_t id;
  };
  const auto compare = [](const void* a, const void* b) {
    const int32_t x = static_cast<const Element*>(a)->key;
    const int32_t y = static_cast<const Element*>(b)->key;
    return (x > y) - (x < y);
  };
  std::mt19937 random(23);
  // Set once equal keys are seen out of their starting order. Without it the test would also pass
  // if both forms were stable, and would say nothing about how ties are placed.
  bool unstable = false;
  // Each pair is a count and the number of possible key values. A spread of 1 makes all 64 keys
  // equal, so the algorithm alone decides the final order.
  for (const auto& [count, spread] : std::vector<std::pair<uint32_t, uint32_t>>{
           {2, 1}, {8, 2}, {9, 2}, {17, 3}, {64, 1}, {100, 4}, {256, 5}, {333, 40}}) {
    SCOPED_TRACE(std::to_string(count) + " keys of " + std::to_string(spread));
    std::vector<int32_t> keys(count);
    for (int32_t& k : keys)
      k = static_cast<int32_t>(random() % spread);
    std::vector<Element> native;
    for (uint32_t i = 0; i < count; ++i)
      native.push_back({keys[i], i});
    QsortNative(native.data(), native.size(), sizeof(Element), compare);
    PlantElements(keys);
    Qsort(kArray, count, kElement, kCompareEntry);
    const auto guest = ReadElements(count);
    for (uint32_t i = 0; i < count; ++i) {
      EXPECT_EQ(native[i].key, guest[i].first) << i;
      // Matching ids, and not just keys, prove that ties ended up in the same places.
      EXPECT_EQ(native[i].id, guest[i].second) << i;
      // Ids were handed out in ascending order, so equal neighbours with a descending id show a
      // tie that changed places.
      if (i > 0 && guest[i - 1].first == guest[i].first && guest[i - 1].second > guest[i].second)
        unstable = true;
    }
  }
  EXPECT_TRUE(unstable);
  Element one{5, 0};
  QsortNative(&one, 1, sizeof one, compare);
  // A null array returns at once even with a count of 4.
  QsortNative(nullptr, 4, sizeof one, compare);
  EXPECT_EQ(one.key, 5);
}

}  // namespace
