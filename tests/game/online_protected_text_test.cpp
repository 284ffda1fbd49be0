// Protected texts (stored as upper-case hexadecimal of the transformed characters and their check
// byte) decoded and encoded through a value and a keyed transform of the test's own classes, and
// the default key's bytes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/online_methods.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kValue = 0x82600000;      // {table, transform}
constexpr uint32_t kTransform = 0x82600010;  // {table}
constexpr uint32_t kValueTable = 0x82600100;
constexpr uint32_t kTransformTable = 0x82600200;
constexpr uint32_t kOut = 0x82600300;  // a FrameworkString word
constexpr uint32_t kArray = 0x82600310;
constexpr uint32_t kText = 0x82601000;
constexpr uint32_t kScratch = 0x82602000;

constexpr vdk::own::Block kRun = MethodRun(48, MethodGroup::kCipherAndStateMachines);

class OnlineHashersProtectedTextTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kValue, kValueTable);
    PlantU32(kValue + 4, kTransform);
    PlantU32(kTransform, kTransformTable);
    PlantU32(kValueTable + 4, kRun.Address(24));
    PlantU32(kValueTable + 8, kRun.Address(25));
    PlantU32(kTransformTable + 8, kRun.Address(26));
    PlantU32(kTransformTable + 16, kRun.Address(27));
    // Slot 1 of the value: its stored text, by value (the result's address first).
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kRun.Address(24),
                                                 [this](uint32_t result, uint32_t value) {
                                                   EXPECT_EQ(value, kValue);
                                                   if (stored_null_) {
                                                     PlantU32(result, 0);
                                                   } else {
                                                     PlantString(kScratch, stored_);
                                                     strings::DuplicateString(result, kScratch);
                                                   }
                                                   return result;
                                                 });
    // Slot 2 of the value: stores the text of the FrameworkString word.
    RegisterDouble<void(uint32_t, uint32_t)>(
        kRun.Address(25), [this](uint32_t, uint32_t text) { stored_ = ReadString(ReadU32(text)); });
    // Slots 2 and 4 of the transform: each byte XOR 0x5A, appended to the output.
    const auto scramble = [this](uint32_t, uint32_t input, uint32_t output) {
      ++transforms_;
      std::vector<uint8_t> bytes = ReadBytes(ReadU32(input + 8), ReadU32(input + 12));
      for (uint8_t& b : bytes)
        b ^= 0x5A;
      if (!bytes.empty()) {
        PlantBytes(kScratch + 0x800, bytes);
        so::PooledBufferWrite(output, kScratch + 0x800, static_cast<uint32_t>(bytes.size()),
                              so::kPooledBufferAppend);
      }
      outputs_.push_back(ReadU32(output + 8));
      return 0u;
    };
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(kRun.Address(26), scramble);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(kRun.Address(27), scramble);
  }

  std::string Decode() {
    se::DecodeProtectedText(kOut, kValue);
    std::string text = ReadString(ReadU32(kOut));
    strings::StringDestroy(kOut);
    return text;
  }

  std::string stored_;
  bool stored_null_ = false;
  int transforms_ = 0;
  std::vector<uint32_t> outputs_;  // each transform's output storage, after its write
};

TEST_F(OnlineHashersProtectedTextTest, AnEmptyOrNullStoredTextDecodesWithoutTheTransform) {
  stored_ = "";
  EXPECT_EQ(Decode(), "");
  stored_null_ = true;
  EXPECT_EQ(Decode(), "");
  EXPECT_EQ(transforms_, 0);
}

TEST_F(OnlineHashersProtectedTextTest, TheStoredFormIsHexOfTheTransformedTextAndCheckByte) {
  // "ab" and its check byte 0x61 + 0x62 = 0xC3, each XOR 0x5A: 3B 38 99.
  PlantString(kText, "ab");
  se::EncodeProtectedText(kValue, kText);
  EXPECT_EQ(stored_, "3B3899");
  EXPECT_EQ(Decode(), "ab");
}

TEST_F(OnlineHashersProtectedTextTest, EncodedTextsDecodeToThemselves) {
  for (const std::string text : {"x", "secret", "a longer text of thirty-one ch"}) {
    PlantString(kText, text);
    se::EncodeProtectedText(kValue, kText);
    EXPECT_EQ(stored_.size(), 2 * (text.size() + 1)) << text;
    EXPECT_EQ(Decode(), text);
  }
}

TEST_F(OnlineHashersProtectedTextTest, AnEmptyTextIsNotStored) {
  stored_ = "kept";
  PlantString(kText, "");
  se::EncodeProtectedText(kValue, kText);
  se::EncodeProtectedText(kValue, 0);
  EXPECT_EQ(stored_, "kept");
  EXPECT_EQ(transforms_, 0);
}

TEST_F(OnlineHashersProtectedTextTest, ADamagedTextDecodesToTheEmptyText) {
  stored_ = "3B3898";
  EXPECT_EQ(Decode(), "");
  stored_ = "3B";  // one byte: no check byte to match
  EXPECT_EQ(Decode(), "");
}

TEST_F(OnlineHashersProtectedTextTest, TheTextEndsAtAZeroByte) {
  // 61 00 62 and the check byte C3, each XOR 0x5A.
  stored_ = "3B5A3899";
  EXPECT_EQ(Decode(), "a");
}

TEST_F(OnlineHashersProtectedTextTest, TheDefaultKeyIsTheSettingsFiveBytes) {
  se::DefaultKeyBytes(kArray);
  const uint32_t first = ReadU32(kArray + 8);
  EXPECT_EQ(ReadU32(kArray + 12) - first, 5u);
  EXPECT_EQ(ReadBytes(first, 5), (std::vector<uint8_t>{0x5A, 0x3C, 0x96, 0xE1, 0x0F}));
  cr::ByteArrayDestroy(kArray);
}

// --- Review cases ---------------------------------------------------------------------------

class OnlineHashersReviewProtectedTextTest : public OnlineHashersProtectedTextTest {};

// Stored texts as damaged storage may hold them: each decodes to the given text (the transform
// XORs 5A; "A" with its check byte 41 is stored 1B1B) and leaves the heaps clean.
TEST_F(OnlineHashersReviewProtectedTextTest, HostileStoredTexts) {
  struct Case {
    const char* stored;
    const char* plain;
  };
  const Case cases[] = {
      {"1B1B", "A"},     // 41 and its check byte 41
      {"1B1B7", "A"},    // an odd last digit is ignored
      {"1", ""},         // one digit: no byte at all
      {"5A", ""},        // one byte 00: the check byte of no characters
      {"1B", ""},        // one byte 41: no check byte matches it
      {"5A5A5A5A", ""},  // zero bytes: the text ends at once
      {"1B1B1B", ""},    // 41 41 41: the check byte is 82, not 41
  };
  for (const Case& c : cases) {
    stored_ = c.stored;
    EXPECT_EQ(Decode(), c.plain) << c.stored;
  }
}

// A text longer than the 1,024-byte scratch buffers is stored and read back whole.
TEST_F(OnlineHashersReviewProtectedTextTest, ATextLongerThanTheScratchBuffersRoundTrips) {
  std::string text;
  for (int i = 0; i < 1500; ++i)
    text.push_back(static_cast<char>('a' + i % 26));
  PlantString(kText, text);
  se::EncodeProtectedText(kValue, kText);
  EXPECT_EQ(stored_.size(), 2 * (text.size() + 1));
  EXPECT_EQ(Decode(), text);
}

// The decoded plain text's scratch storage holds none of the text once it has gone back (the
// pool keeps a link in a free block's first word).
TEST_F(OnlineHashersReviewProtectedTextTest, TheDecodedTextsScratchStorageIsWiped) {
  const std::string text = "a secret of some length";
  PlantString(kText, text);
  se::EncodeProtectedText(kValue, kText);
  EXPECT_EQ(Decode(), text);
  ASSERT_EQ(outputs_.size(), 2u);
  const uint32_t plain = outputs_[1];
  const std::vector<uint8_t> left = ReadBytes(plain + 4, text.size() - 4);
  EXPECT_NE(left, std::vector<uint8_t>(text.begin() + 4, text.end()));
}

}  // namespace
