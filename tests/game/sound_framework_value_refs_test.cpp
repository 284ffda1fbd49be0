// Value references: a local reference and one bound to a word, and the boolean written and read
// through references of every kind (a word, a parameter reached by address, anything else).
#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "sound/framework/parameters/value_refs_api.h"
#include "support/guest_test.h"

namespace tavo::sound::framework {
namespace {

// The three addresses lie 0x100 apart, so a reference's three words and the byte at +28 of a
// target never overlap another object.
constexpr uint32_t kRef = 0x82610000;
constexpr uint32_t kWord = 0x82610100;
constexpr uint32_t kParameter = 0x82610200;
// Planted wherever a test must tell an untouched word from one that was written, even one written
// with 0.
constexpr uint32_t kSentinel = 0xDEADBEEF;

class ValueRefTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // The doubles are registered after the real functions are installed, so the calls reach them.
    // This one only records its arguments and stores nothing, which is why a parameter's target
    // word keeps the sentinel.
    RegisterDouble(kSoundParameterSetBool, [this](uint32_t parameter, uint32_t value) {
      calls_ += fmt::format("set {:X} {:X};", parameter, value);
    });
    RegisterDouble(kSoundParameterGetBoolPtr, [this](uint32_t parameter) -> uint32_t {
      calls_ += fmt::format("read {:X};", parameter);
      // The byte changes before the address is returned, so a reader that loaded it ahead of this
      // call would see the old value.
      if (refresh_) PlantU8(parameter + 28, refreshed_);  // a listener brings the value up
      return parameter + 28;
    });
  }

  // Lays out a reference as three words: the kind, the target address at +4 and the inline word at
  // +8, which starts as the sentinel.
  void PlantRef(uint32_t kind, uint32_t target) {
    PlantU32(kRef, kind);
    PlantU32(kRef + 4, target);
    PlantU32(kRef + 8, kSentinel);
  }

  static ValueRefPtr Ref() { return ValueRefPtr(kRef); }

  std::string calls_;  // the parameter calls, each ended by ';'
  bool refresh_ = false;
  uint8_t refreshed_ = 0;
};

TEST_F(ValueRefTest, ALocalReferenceNamesItsOwnClearedWord) {
  // An unrelated kind and target, with the sentinel inline, mean that the checks below pass only
  // if all three words are rewritten.
  PlantRef(7, 0x12345678);
  kInitLocalValueRef(Ref());
  EXPECT_EQ(ReadU32(kRef), 1u);
  EXPECT_EQ(ReadU32(kRef + 4), kRef + 8);
  EXPECT_EQ(ReadU32(kRef + 8), 0u);
  EXPECT_EQ(kGetValueRefBool(Ref()), 0u);

  // The writer keeps 0x1FF & 0xFF = 0xFF, not 1; the reader then turns any nonzero word into 1.
  kSetValueRefBool(Ref(), 0x1FF);
  EXPECT_EQ(ReadU32(kRef + 8), 0xFFu);
  EXPECT_EQ(kGetValueRefBool(Ref()), 1u);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ValueRefTest, ABoundReferenceNamesTheWordAndLeavesItsInlineWord) {
  // Starts as a parameter reference, so binding has to replace both kind and target; a kind left
  // at 2 would show up in calls_.
  PlantRef(2, kParameter);
  PlantU32(kWord, 5);
  kBindValueRefToWord(Ref(), kWord);
  EXPECT_EQ(ReadU32(kRef), 1u);
  EXPECT_EQ(ReadU32(kRef + 4), kWord);
  EXPECT_EQ(ReadU32(kRef + 8), kSentinel);
  EXPECT_EQ(kGetValueRefBool(Ref()), 1u);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ValueRefTest, TheWriterStoresTheLowByteInAWordOrHandsTheValueToTheParameter) {
  struct Case {
    uint32_t kind;
    uint32_t target;
    uint32_t value;
    uint32_t stored;  // the target word afterwards
    const char* call;
  };
  // A word receives only the low byte, so 0x100 is stored as 0 although it is nonzero, while a
  // parameter is handed the full 0x1FF.
  const Case cases[] = {
      {1, kWord, 0x1FF, 0x000000FF, ""},
      {1, kWord, 0x100, 0, ""},
      {1, kWord, 0xABCDEF01, 1, ""},
      {1, kWord, 0, 0, ""},
      {2, kParameter, 0x1FF, kSentinel, "set 82610200 1FF;"},
      {2, kParameter, 0, kSentinel, "set 82610200 0;"},
      {0, kWord, 1, kSentinel, ""},
      {3, kWord, 1, kSentinel, ""},
      {0x101, kWord, 1, kSentinel, ""},  // the kind is the whole word, not its low byte
      {0xFFFFFFFF, kWord, 1, kSentinel, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("kind {:X} value {:X}", c.kind, c.value));
    calls_.clear();
    PlantRef(c.kind, c.target);
    // Replanted for each case, because an earlier case may have written the same target.
    PlantU32(c.target, kSentinel);
    kSetValueRefBool(Ref(), c.value);
    EXPECT_EQ(ReadU32(c.target), c.stored);
    EXPECT_EQ(calls_, c.call);
    EXPECT_EQ(ReadU32(kRef), c.kind);  // the reference itself is never rewritten
    EXPECT_EQ(ReadU32(kRef + 4), c.target);
    EXPECT_EQ(ReadU32(kRef + 8), kSentinel);
  }
}

TEST_F(ValueRefTest, TheReaderTestsAWordAndGivesAParameterByteAsItIs) {
  struct Case {
    uint32_t kind;
    uint32_t target;
    uint32_t word;  // planted at the target (for a parameter, its byte at +28 is planted too)
    uint8_t byte;
    uint32_t result;
    const char* call;
  };
  // A word is tested whole, so 0x100 and 0x80000000 both give 1. The unknown kinds have a nonzero
  // word and byte planted, so their 0 cannot have come from the target.
  const Case cases[] = {
      {1, kWord, 0, 0, 0, ""},
      {1, kWord, 1, 0, 1, ""},
      {1, kWord, 0x100, 0, 1, ""},
      {1, kWord, 0x80000000, 0, 1, ""},
      {2, kParameter, 0, 0, 0, "read 82610200;"},
      {2, kParameter, 0, 1, 1, "read 82610200;"},
      {2, kParameter, 0, 2, 2, "read 82610200;"},  // not reduced to 1
      {2, kParameter, 0, 0xFF, 0xFF, "read 82610200;"},
      {0, kWord, 1, 1, 0, ""},
      {3, kWord, 1, 1, 0, ""},
      {0xFFFFFFFF, kWord, 1, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("kind {:X} word {:X} byte {:X}", c.kind, c.word, c.byte));
    calls_.clear();
    PlantRef(c.kind, c.target);
    PlantU32(c.target, c.word);
    PlantU8(c.target + 28, c.byte);
    EXPECT_EQ(kGetValueRefBool(Ref()), c.result);
    EXPECT_EQ(calls_, c.call);
  }
}

TEST_F(ValueRefTest, AParameterIsReadAfterItsReadersWereTold) {
  PlantRef(2, kParameter);
  // The old byte is 1 and the refreshed one 3, so the result shows which of them was loaded.
  PlantU8(kParameter + 28, 1);
  refresh_ = true;
  refreshed_ = 3;
  EXPECT_EQ(kGetValueRefBool(Ref()), 3u);
  EXPECT_EQ(calls_, "read 82610200;");
}

}  // namespace
}  // namespace tavo::sound::framework
