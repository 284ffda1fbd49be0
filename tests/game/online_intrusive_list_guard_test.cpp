// Taking an element out of a damaged intrusive list: an element whose links or whose neighbours'
// links lie outside guest memory, or whose neighbours do not link back to it, is refused with the
// list and every element left as they were (0 returned); sound lists are unlinked as before.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "game/online_fixture.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/strings/containers/intrusive_list_ranges.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;
using core::ListLinks;

constexpr ListLinks kLinks = ListLinks::kWords3And4;
constexpr uint32_t kNext = 8;
constexpr uint32_t kPrev = 12;

constexpr uint32_t kList = 0x82600000;
constexpr uint32_t kElements = 0x82600100;
constexpr uint32_t kElementSize = 32;
constexpr uint32_t kCount = 4;
// The whole region the list and its elements live in, read back to show nothing else changed.
constexpr uint32_t kRegion = 0x82600000;
constexpr uint32_t kRegionSize = 0x200;
constexpr uint32_t kForeign = 0x30000000;  // no guest memory there

constexpr uint32_t Element(uint32_t i) {
  return kElements + i * kElementSize;
}

class OnlineIntrusiveListGuardTest : public OnlineTest {
 protected:
  // Marker words everywhere, an empty list record, then elements 0..3 pushed at the tail.
  void SetUp() override {
    OnlineTest::SetUp();
    for (uint32_t offset = 0; offset < kRegionSize; offset += 4) PlantU32(kRegion + offset, 0xA5A5A5A5);
    for (uint32_t word = 0; word < 4; ++word) PlantU32(kList + 4 * word, 0);
    for (uint32_t i = 0; i < kCount; ++i) {
      PlantU32(Element(i) + kNext, 0);
      PlantU32(Element(i) + kPrev, 0);
      core::IntrusiveListPushBack<kLinks>(kList, Element(i));
    }
  }

  std::vector<uint8_t> Region() const { return ReadBytes(kRegion, kRegionSize); }
};

TEST_F(OnlineIntrusiveListGuardTest, ForeignAddressesHoldNoGuestMemory) {
  EXPECT_FALSE(vdk::guest::HoldsBytes(kForeign, 8));
}

// A forged link word of element 1 (or the position itself) and the value planted there.
struct ForgedErase {
  const char* name;
  uint32_t link;      // offset in element 1 of the forged word
  uint32_t value;     // what is planted there
  uint32_t position;  // the element erased
};

class OnlineIntrusiveListGuardForgedTest
    : public OnlineIntrusiveListGuardTest,
      public ::testing::WithParamInterface<ForgedErase> {};

TEST_P(OnlineIntrusiveListGuardForgedTest, EraseIsRefusedAndChangesNothing) {
  const ForgedErase& forged = GetParam();
  PlantU32(Element(1) + forged.link, forged.value);
  const std::vector<uint8_t> before = Region();
  EXPECT_EQ(core::IntrusiveListErase<kLinks>(kList, forged.position), 0u);
  EXPECT_EQ(Region(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OnlineIntrusiveListGuardForgedTest,
    ::testing::Values(
        ForgedErase{"NextOutside", kNext, kForeign, Element(1)},
        ForgedErase{"PrevOutside", kPrev, kForeign, Element(1)},
        ForgedErase{"NextAtTheTopOfTheAddressSpace", kNext, 0xFFFFFFFC, Element(1)},
        ForgedErase{"NextNotLinkingBack", kNext, Element(3), Element(1)},
        ForgedErase{"PrevNotLinkingBack", kPrev, Element(2), Element(1)},
        // Element 2's prev is element 1 but element 1 no longer names it as next.
        ForgedErase{"NeighbourOfAForgedElement", kNext, Element(3), Element(2)},
        ForgedErase{"ElementOutside", kNext, Element(2), kForeign}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(OnlineIntrusiveListGuardTest, PopOfAForeignHeadOrTailIsRefused) {
  PlantU32(kList, kForeign);
  PlantU32(kList + 4, kForeign);
  const std::vector<uint8_t> before = Region();
  core::IntrusiveListPopFront<kLinks>(kList);
  core::IntrusiveListPopBack<kLinks>(kList);
  EXPECT_EQ(Region(), before);
}

TEST_F(OnlineIntrusiveListGuardTest, ClearOfAForgedListEndsWhereTheLinksStopHolding) {
  PlantU32(Element(2) + kPrev, Element(0));  // element 1's next does not link back
  strings::IntrusiveListClear<kLinks>(kList);
  // Element 0 is taken out; element 1 is refused and the clear ends there.
  EXPECT_EQ(ReadU32(kList), Element(1));
  EXPECT_EQ(ReadU32(kList + 4), Element(3));
  EXPECT_EQ(ReadU32(kList + 12), 3u);
  EXPECT_EQ(ReadU32(Element(0) + kNext), 0u);
  EXPECT_EQ(ReadU32(Element(0) + kPrev), 0u);
  EXPECT_EQ(ReadU32(Element(1) + kNext), Element(2));
}

// Sound lists: each element taken out of 0..3, the following position returned, the rest linked.
struct SoundErase {
  const char* name;
  uint32_t erased;
  uint32_t result;
  std::vector<uint32_t> left;
};

class OnlineIntrusiveListGuardSoundTest
    : public OnlineIntrusiveListGuardTest,
      public ::testing::WithParamInterface<SoundErase> {};

TEST_P(OnlineIntrusiveListGuardSoundTest, EraseUnlinksAsBefore) {
  const SoundErase& sound = GetParam();
  EXPECT_EQ(core::IntrusiveListErase<kLinks>(kList, Element(sound.erased)), sound.result);
  EXPECT_EQ(ReadU32(Element(sound.erased) + kNext), 0u);
  EXPECT_EQ(ReadU32(Element(sound.erased) + kPrev), 0u);
  EXPECT_EQ(ReadU32(Element(sound.erased)), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU32(kList), Element(sound.left.front()));
  EXPECT_EQ(ReadU32(kList + 4), Element(sound.left.back()));
  EXPECT_EQ(ReadU32(kList + 8), 0u);
  EXPECT_EQ(ReadU32(kList + 12), sound.left.size());
  for (size_t i = 0; i < sound.left.size(); ++i) {
    const uint32_t element = Element(sound.left[i]);
    EXPECT_EQ(ReadU32(element + kPrev), i == 0 ? 0u : Element(sound.left[i - 1]));
    EXPECT_EQ(ReadU32(element + kNext),
              i + 1 == sound.left.size() ? 0u : Element(sound.left[i + 1]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, OnlineIntrusiveListGuardSoundTest,
    ::testing::Values(SoundErase{"Head", 0, Element(1), {1, 2, 3}},
                      SoundErase{"Second", 1, Element(2), {0, 2, 3}},
                      SoundErase{"Third", 2, Element(3), {0, 1, 3}},
                      SoundErase{"Tail", 3, 0, {0, 1, 2}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(OnlineIntrusiveListGuardTest, TheOnlyElementIsTakenOut) {
  for (uint32_t i = 1; i < kCount; ++i) core::IntrusiveListPopBack<kLinks>(kList);
  EXPECT_EQ(ReadU32(kList + 12), 1u);
  EXPECT_EQ(core::IntrusiveListErase<kLinks>(kList, Element(0)), 0u);
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_EQ(ReadU32(kList + 12), 0u);
}

}  // namespace
