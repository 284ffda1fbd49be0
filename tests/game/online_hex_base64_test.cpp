// Hexadecimal and Base64 text: the worked examples, the size checks, RFC 4648's
// test vectors and the bounds of the decoder's output.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/text/hex_base64.h"

namespace {

namespace fnd = tavo::online::foundation;

constexpr uint32_t kIn = 0x82600000;
constexpr uint32_t kOut = 0x82600100;
constexpr uint32_t kSize = 0x82600200; // a u32 size cell

using Bytes = std::vector<uint8_t>;

class HexBase64Test : public OnlineTest {
protected:
  void Fill(uint32_t address, size_t count) {
    PlantBytes(address, Bytes(count, 0xEE));
  }
  Bytes AsBytes(const std::string &text) {
    return Bytes(text.begin(), text.end());
  }
};

TEST_F(HexBase64Test,
       BytesToHexWritesUpperCasePairsOnlyWhenTheOutputHoldsThem) {
  PlantBytes(kIn, Bytes{0x00, 0xAF});
  Fill(kOut, 8);
  EXPECT_EQ(fnd::BytesToHex(kIn, 2, kOut, 5), 1u);
  EXPECT_EQ(ReadString(kOut), "00AF");
  Fill(kOut, 8);
  EXPECT_EQ(fnd::BytesToHex(kIn, 2, kOut, 4), 0u);
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  EXPECT_EQ(fnd::BytesToHex(kIn, 0, kOut, 1), 1u);
  EXPECT_EQ(ReadU8(kOut), 0u);
  // 2 x count + 1 wraps in 32 bits for this count: still refused.
  EXPECT_EQ(fnd::BytesToHex(kIn, 0x80000000u, kOut, 1), 0u);
}

TEST_F(HexBase64Test, HexToBytesReadsPairsAndChecksTheOutputSize) {
  PlantString(kIn, "0AF1");
  Fill(kOut, 4);
  EXPECT_EQ(fnd::HexToBytes(kIn, kOut, 2), 1u);
  EXPECT_EQ(ReadBytes(kOut, 3), (Bytes{0x0A, 0xF1, 0xEE}));
  Fill(kOut, 4);
  EXPECT_EQ(fnd::HexToBytes(kIn, kOut, 1), 0u);
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  PlantString(kIn, "0AF"); // the unpaired last character is ignored
  Fill(kOut, 4);
  EXPECT_EQ(fnd::HexToBytes(kIn, kOut, 4), 1u);
  EXPECT_EQ(ReadBytes(kOut, 2), (Bytes{0x0A, 0xEE}));
  PlantString(kIn, "");
  EXPECT_EQ(fnd::HexToBytes(kIn, kOut, 0), 1u);
}

TEST_F(HexBase64Test, DigitValuesAndTheCountedForms) {
  EXPECT_EQ(fnd::HexDigitValue('F'), 15u);
  EXPECT_EQ(fnd::HexDigitValue('7'), 7u);
  EXPECT_EQ(fnd::HexDigitValue('a'), 49u);
  EXPECT_EQ(fnd::HexDigitValue('!'), 0xF1u); // (0x21 - 0x30) as a byte
  EXPECT_EQ(fnd::HexDigitValueW(u'C'), 12u);
  EXPECT_EQ(fnd::HexDigitValueW(0x0139), 9u); // (0x139 - 0x30) as a byte

  PlantString(kIn, "A17FZZ");
  Fill(kOut, 4);
  fnd::HexToBytesN(kIn, kOut, 2);
  EXPECT_EQ(ReadBytes(kOut, 3), (Bytes{0xA1, 0x7F, 0xEE}));
  const char16_t units[] = u"C30B";
  for (uint32_t i = 0; i < 4; ++i)
    PlantU16(kIn + 2 * i, units[i]);
  Fill(kOut, 4);
  fnd::HexToBytesW(kIn, kOut, 2);
  EXPECT_EQ(ReadBytes(kOut, 3), (Bytes{0xC3, 0x0B, 0xEE}));

  PlantBytes(kIn, Bytes{0x0F, 0xA0, 0x5C});
  Fill(kOut, 16);
  EXPECT_EQ(fnd::FormatBytes(kIn, kOut, 3), 6u);
  EXPECT_EQ(ReadString(kOut), "0FA05C");
  Fill(kOut, 16);
  EXPECT_EQ(fnd::FormatBytesW(kIn, kOut, 2), 4u);
  EXPECT_EQ(ReadU16(kOut), u'0');
  EXPECT_EQ(ReadU16(kOut + 2), u'F');
  EXPECT_EQ(ReadU16(kOut + 4), u'A');
  EXPECT_EQ(ReadU16(kOut + 6), u'0');
  EXPECT_EQ(ReadU16(kOut + 8), 0u);
}

TEST_F(HexBase64Test, Base64EncodeMatchesTheStandardVectorsAndReportsItsSize) {
  struct Vector {
    std::string bytes;
    std::string text;
  };
  const Vector vectors[] = {{"", ""},
                            {"f", "Zg=="},
                            {"fo", "Zm8="},
                            {"foo", "Zm9v"},
                            {"foob", "Zm9vYg=="},
                            {"fooba", "Zm9vYmE="},
                            {"foobar", "Zm9vYmFy"}};
  for (const Vector &v : vectors) {
    PlantBytes(kIn, AsBytes(v.bytes + "?"));
    PlantU32(kSize, 0);
    const auto count = static_cast<uint32_t>(v.bytes.size());
    fnd::Base64Encode(kIn, count, 0, kSize);
    EXPECT_EQ(ReadU32(kSize), v.text.size() + 1) << v.bytes;
    Fill(kOut, 16);
    fnd::Base64Encode(kIn, count, kOut, kSize);
    EXPECT_EQ(ReadString(kOut), v.text);
    EXPECT_EQ(ReadU8(kOut + static_cast<uint32_t>(v.text.size()) + 1), 0xEEu);
  }
  EXPECT_EQ(fnd::Base64EncodedSize(1), 5u);
  EXPECT_EQ(fnd::Base64EncodedSize(3), 5u);
  EXPECT_EQ(fnd::Base64EncodedSize(0), 1u);
  EXPECT_EQ(fnd::Base64EncodedSize(0xFFFFFFFFu), 0u); // beyond 32 bits
  // A room below the size needed writes only an empty text.
  PlantString(kIn, "foo");
  PlantU32(kSize, 4);
  Fill(kOut, 8);
  fnd::Base64Encode(kIn, 3, kOut, kSize);
  EXPECT_EQ(ReadBytes(kOut, 2), (Bytes{0x00, 0xEE}));
}

TEST_F(HexBase64Test,
       Base64DecodeUndoesTheVectorsAndSizesFromTheTextAndItsPadding) {
  struct Vector {
    std::string text;
    std::string bytes;
  };
  const Vector vectors[] = {{"Zg==", "f"},           {"Zm8=", "fo"},
                            {"Zm9v", "foo"},         {"Zm9vYg==", "foob"},
                            {"Zm9vYmE=", "fooba"},   {"Zm9vYmFy", "foobar"},
                            {"+/+/", "\xFB\xFF\xBF"}};
  for (const Vector &v : vectors) {
    PlantString(kIn, v.text);
    const auto length = static_cast<uint32_t>(v.text.size() + 1);
    PlantU32(kSize, 0);
    EXPECT_EQ(fnd::Base64Decode(kIn, length, 0, kSize), 1u);
    EXPECT_EQ(ReadU32(kSize), v.bytes.size()) << v.text;
    Fill(kOut, 16);
    EXPECT_EQ(fnd::Base64Decode(kIn, length, kOut, kSize), 1u);
    EXPECT_EQ(ReadBytes(kOut, v.bytes.size() + 1), AsBytes(v.bytes + "\xEE"))
        << v.text;
  }
  // The worked sizes: four characters with two '=' report 1, eight without
  // report 6.
  PlantString(kIn, "QQ==");
  EXPECT_EQ(fnd::Base64Decode(kIn, 5, 0, kSize), 1u);
  EXPECT_EQ(ReadU32(kSize), 1u);
  PlantString(kIn, "QUJDREVG");
  EXPECT_EQ(fnd::Base64Decode(kIn, 9, 0, kSize), 1u);
  EXPECT_EQ(ReadU32(kSize), 6u);
  // Padding only: the size does not go below 0.
  PlantString(kIn, "====");
  EXPECT_EQ(fnd::Base64Decode(kIn, 5, 0, kSize), 1u);
  EXPECT_EQ(ReadU32(kSize), 0u);
  EXPECT_EQ(fnd::Base64Decode(kIn, 0, 0, kSize), 1u);
  EXPECT_EQ(ReadU32(kSize), 0u);
}

TEST_F(HexBase64Test,
       Base64DecodeRefusesHighCharactersAndNeverWritesPastItsRoom) {
  PlantBytes(kIn, Bytes{'Q', 'U', 'J', 'D', 0xC3, 'Q', 0});
  Fill(kOut, 8);
  EXPECT_EQ(fnd::Base64Decode(kIn, 7, kOut, 0), 0u);
  EXPECT_EQ(ReadBytes(kOut, 4),
            (Bytes{'A', 'B', 'C', 0xEE})); // the group before it stays
  // Five characters without padding: the terminator joins the last group,
  // giving one more byte than the size the text announces. With that size as
  // the room nothing goes past it.
  PlantString(kIn, "QUJDR");
  PlantU32(kSize, 0);
  EXPECT_EQ(fnd::Base64Decode(kIn, 6, 0, kSize), 1u);
  EXPECT_EQ(ReadU32(kSize), 3u);
  Fill(kOut, 8);
  EXPECT_EQ(fnd::Base64Decode(kIn, 6, kOut, kSize), 0u);
  EXPECT_EQ(ReadBytes(kOut, 4), (Bytes{'A', 'B', 'C', 0xEE}));
}

} // namespace
