// Observer range notification over a planted observer list, the list end accessors (with and
// without the object's lock), byte-vector and byte-array equality and the entry release.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "online/strings/containers/container_accessors.h"

namespace {

namespace strings = tavo::online::strings;
namespace core = tavo::online::core_runtime;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kList = 0x82600000;      // {sentinel, size}
constexpr uint32_t kSentinel = 0x82600010;
constexpr uint32_t kNodes = 0x82601000;     // nodes {next, prev, value}, 0x20 apart
constexpr uint32_t kObservers = 0x82602000;  // observers {table, level}, 0x10 apart
constexpr uint32_t kTable = 0x82603000;
constexpr uint32_t kMethods = MethodRun(44, MethodGroup::kCollectionsAndValues).Address(60);

class OnlineContainersAccessorsTest : public OnlineTest {
 protected:
  // A list at `list` (sentinel at `sentinel`) whose nodes hold `values` in order.
  void PlantList(uint32_t list, uint32_t sentinel, const std::vector<uint32_t>& values) {
    PlantU32(list, sentinel);
    PlantU32(list + 4, static_cast<uint32_t>(values.size()));
    uint32_t prev = sentinel;
    for (size_t i = 0; i < values.size(); ++i) {
      const uint32_t node = kNodes + static_cast<uint32_t>(i) * 0x20;
      PlantU32(prev, node);  // prev's next
      PlantU32(node + 4, prev);
      PlantU32(node + 8, values[i]);
      prev = node;
    }
    PlantU32(prev, sentinel);
    PlantU32(sentinel + 4, prev);
  }

  // Observers of the given levels, each recording "level" when notified with kArgument.
  void PlantObservers(const std::vector<int32_t>& levels) {
    PlantU32(kTable + 4, kMethods);
    RegisterDouble<void(uint32_t, uint32_t)>(kMethods, [this](uint32_t observer, uint32_t arg) {
      EXPECT_EQ(arg, kArgument);
      notified_.push_back(static_cast<int32_t>(ReadU32(observer + 4)));
    });
    std::vector<uint32_t> values;
    for (size_t i = 0; i < levels.size(); ++i) {
      const uint32_t observer = kObservers + static_cast<uint32_t>(i) * 0x10;
      PlantU32(observer, kTable);
      PlantU32(observer + 4, static_cast<uint32_t>(levels[i]));
      values.push_back(observer);
    }
    PlantList(kList, kSentinel, values);
  }

  static constexpr uint32_t kArgument = 0x1234;
  std::vector<int32_t> notified_;
};

TEST_F(OnlineContainersAccessorsTest, TheWalkNotifiesInRangeAndStopsAtTheFirstAboveIt) {
  struct Case {
    std::vector<int32_t> levels;
    int32_t low, high;
    std::vector<int32_t> expected;
  };
  const std::vector<Case> cases{
      {{5, 900, 2000}, 1, 1024, {5, 900}},
      {{2000, 5}, 1, 1024, {}},                 // the walk ends at the first above the range
      {{-2000, -1024, -1, 0}, -1024, -1, {-1024, -1}},  // below skipped, 0 ends the walk
      {{0, 5}, 1, 1024, {5}},                   // level 0 is in neither range
      {{}, 1, 1024, {}},
  };
  for (const Case& c : cases) {
    notified_.clear();
    PlantObservers(c.levels);
    strings::ObserverListNotifyRange(kList, c.low, c.high, kArgument);
    EXPECT_EQ(notified_, c.expected);
  }
}

TEST_F(OnlineContainersAccessorsTest, AListCountingFewerNodesThanItLinksEndsTheWalk) {
  PlantObservers({5, 6, 7});
  PlantU32(kList + 4, 1);  // a damaged count
  strings::ObserverListNotifyRange(kList, 1, 1024, kArgument);
  EXPECT_LE(notified_.size(), 2u);
}

TEST_F(OnlineContainersAccessorsTest, LastValueAndLockedFrontValueReadTheListEnds) {
  constexpr uint32_t kObject = 0x82604000;
  // Last value: the list after four words.
  PlantList(kObject + 16, kSentinel, {});
  EXPECT_EQ(strings::ListLastValueOrNull(kObject), 0u);
  PlantList(kObject + 16, kSentinel, {0x11, 0x22, 0x33});
  EXPECT_EQ(strings::ListLastValueOrNull(kObject), 0x33u);

  // Front value: the lock holder first, the list after five words.
  constexpr uint32_t kHolder = 0x82605000;
  core::CriticalSectionHolderInit(kHolder);
  PlantU32(kObject, kHolder);
  PlantList(kObject + 20, kSentinel, {});
  EXPECT_EQ(strings::LockedListFrontValue(kObject), 0u);
  PlantList(kObject + 20, kSentinel, {0x44, 0x55});
  EXPECT_EQ(strings::LockedListFrontValue(kObject), 0x44u);
  core::DisableFrameworkLocking();
  EXPECT_EQ(strings::LockedListFrontValue(kObject), 0x44u);
  core::EnableFrameworkLocking();
  core::CriticalSectionRelease(kHolder);
}

TEST_F(OnlineContainersAccessorsTest, ByteVectorsAreEqualWithTheSameLengthAndBytes) {
  constexpr uint32_t kA = 0x82606000, kB = 0x82606100;  // byte vectors
  constexpr uint32_t kBytesA = 0x82607000, kBytesB = 0x82607100;
  struct Case {
    std::vector<uint8_t> a, b;
    bool equal;
  };
  const std::vector<Case> cases{
      {{}, {}, true},
      {{1, 2, 3}, {1, 2, 3}, true},
      {{1, 2, 3}, {1, 2, 4}, false},  // only the last byte differs
      {{1, 2}, {1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    PlantBytes(kBytesA, c.a);
    PlantBytes(kBytesB, c.b);
    PlantU32(kA, kBytesA);
    PlantU32(kA + 4, kBytesA + static_cast<uint32_t>(c.a.size()));
    PlantU32(kB, kBytesB);
    PlantU32(kB + 4, kBytesB + static_cast<uint32_t>(c.b.size()));
    EXPECT_EQ(strings::ByteVectorEqual(kA, kB), c.equal);
    EXPECT_EQ(strings::ByteVectorNotEqual(kA, kB), !c.equal);
    // The same vectors inside ByteArray objects (after the table and the count).
    constexpr uint32_t kArrayA = 0x82608000, kArrayB = 0x82608100;
    for (uint32_t w = 0; w < 3; ++w) {
      PlantU32(kArrayA + 8 + 4 * w, ReadU32(kA + 4 * w));
      PlantU32(kArrayB + 8 + 4 * w, ReadU32(kB + 4 * w));
    }
    EXPECT_EQ(strings::ByteArrayNotEqual(kArrayA, kArrayB), !c.equal);
  }
}

TEST_F(OnlineContainersAccessorsTest, AReversedVectorHoldsNothing) {
  constexpr uint32_t kA = 0x82606000, kB = 0x82606100;
  PlantU32(kA, 0x82607010);
  PlantU32(kA + 4, 0x82607000);  // last below first
  PlantU32(kB, 0x82607100);
  PlantU32(kB + 4, 0x82607100);
  EXPECT_TRUE(strings::ByteVectorEqual(kA, kB));
}

TEST_F(OnlineContainersAccessorsTest, ReleaseEntryObjectReleasesTheThirdWordsObject) {
  constexpr uint32_t kEntry = 0x82609000, kObject = 0x82609100;
  std::vector<uint32_t> released;
  PlantU32(kTable + 8, kMethods + 4);  // slot 2: Release
  RegisterDouble<void(uint32_t)>(kMethods + 4,
                                 [&](uint32_t object) { released.push_back(object); });
  PlantU32(kObject, kTable);
  PlantU32(kEntry + 8, kObject);
  strings::ReleaseEntryObject(0xDEAD, kEntry);
  EXPECT_EQ(released, std::vector<uint32_t>{kObject});
  PlantU32(kEntry + 8, 0);  // an entry without an object calls nothing
  strings::ReleaseEntryObject(0, kEntry);
  EXPECT_EQ(released.size(), 1u);
}

}  // namespace
