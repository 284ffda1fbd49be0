// MD5 on a context record in guest memory: the RFC 1321 test suite, block
// boundaries, the bit count, the context's byte order and the inert context
// after the final.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/cipher/md5.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kContext = 0x82600000;
constexpr uint32_t kData = 0x82601000;
// Context fields: state words at +0, bit count (low, high) at +16, digest at
// +88, finalised +104.
constexpr uint32_t kBitCount = 16;
constexpr uint32_t kDigest = 88;
constexpr uint32_t kFinalised = 104;
constexpr uint32_t kContextSize = 108;

std::string Hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

class Md5Test : public OnlineTest {
 protected:
  // The digest of `message` fed in pieces of `piece` bytes (0: one update).
  std::string Digest(std::string_view message, uint32_t piece = 0) {
    PlantString(kData, message);
    core::Md5Init(kContext);
    const auto length = static_cast<uint32_t>(message.size());
    if (piece == 0) piece = length == 0 ? 1 : length;
    for (uint32_t done = 0; done < length; done += piece) {
      core::Md5Update(kContext, kData + done, std::min(piece, length - done));
    }
    core::Md5Final(kContext);
    EXPECT_EQ(ReadU8(kContext + kFinalised), 1u);
    return Hex(ReadBytes(kContext + kDigest, 16));
  }
};

struct DigestCase {
  std::string_view message;
  std::string_view digest;
};

// RFC 1321, appendix A.5.
constexpr DigestCase kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890123"
     "4567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST_F(Md5Test, TheRfcSuiteComesOutAsPublishedWhateverTheUpdatePieces) {
  for (const DigestCase& c : kRfcSuite) {
    for (const uint32_t piece : {0u, 1u, 7u, 63u, 64u, 65u}) {
      EXPECT_EQ(Digest(c.message, piece), c.digest) << '"' << c.message << "\" piece " << piece;
    }
  }
}

TEST_F(Md5Test, MessagesAroundTheBlockAndPaddingBoundaries) {
  // Digests of n bytes 'a': 55 pads within the block, 56 to 63 need a second
  // block, 64 a further block.
  struct Case {
    uint32_t length;
    std::string_view digest;
  };
  constexpr Case kCases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},  {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"},  {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},  {119, "8a7bd0732ed6a28ce75f6dabc90e1613"},
      {120, "5f61c0ccad4cac44c75ff505e1f1e537"}, {128, "e510683b3f5ffe4093d021808bc6ff70"},
  };
  for (const Case& c : kCases) {
    const std::string message(c.length, 'a');
    EXPECT_EQ(Digest(message), c.digest) << c.length;
    EXPECT_EQ(Digest(message, 13), c.digest) << c.length << " in pieces";
  }
}

TEST_F(Md5Test, InitWritesTheInitialValuesAsBigEndianWords) {
  PlantBytes(kContext, std::vector<uint8_t>(kContextSize, 0xCC));
  core::Md5Init(kContext);
  EXPECT_EQ(ReadU32(kContext + 0), 0x67452301u);
  EXPECT_EQ(ReadU32(kContext + 4), 0xEFCDAB89u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x98BADCFEu);
  EXPECT_EQ(ReadU32(kContext + 12), 0x10325476u);
  EXPECT_EQ(ReadU64(kContext + kBitCount), 0u);
  EXPECT_EQ(ReadU8(kContext + kFinalised), 0u);
  EXPECT_EQ(ReadU8(kContext + kDigest),
            0xCCu);  // the digest is only written by the final
}

TEST_F(Md5Test, TheBitCountKeepsItsLowWordFirstAndCarriesIntoTheHighWord) {
  PlantBytes(kData, std::vector<uint8_t>(64, 'x'));
  core::Md5Init(kContext);
  core::Md5Update(kContext, kData, 55);
  EXPECT_EQ(ReadU32(kContext + kBitCount), 440u);
  EXPECT_EQ(ReadU32(kContext + kBitCount + 4), 0u);
  // A count just below 2^32 bits: 64 more bytes (512 bits) carry into the high
  // word.
  core::Md5Init(kContext);
  PlantU32(kContext + kBitCount, 0xFFFFFE00u);
  core::Md5Update(kContext, kData, 64);
  EXPECT_EQ(ReadU32(kContext + kBitCount), 0u);
  EXPECT_EQ(ReadU32(kContext + kBitCount + 4), 1u);
}

TEST_F(Md5Test, AnEmptyUpdateChangesNothing) {
  PlantString(kData, "abc");
  core::Md5Init(kContext);
  core::Md5Update(kContext, kData, 3);
  const std::vector<uint8_t> before = ReadBytes(kContext, kContextSize);
  core::Md5Update(kContext, kData, 0);
  EXPECT_EQ(ReadBytes(kContext, kContextSize), before);
}

TEST_F(Md5Test, AFinalisedContextIgnoresUpdatesAndFinals) {
  ASSERT_EQ(Digest("abc"), "900150983cd24fb0d6963f7d28e17f72");
  const std::vector<uint8_t> after_final = ReadBytes(kContext, kContextSize);
  core::Md5Update(kContext, kData, 3);
  core::Md5Final(kContext);
  EXPECT_EQ(ReadBytes(kContext, kContextSize), after_final);
}

TEST_F(Md5Test, TheTransformCompressesOneBlockReadAsLittleEndianWords) {
  // "abc" padded by hand into one block: the state is then the digest's words,
  // least significant byte first (900150983cd24fb0d6963f7d28e17f72).
  std::vector<uint8_t> block(64, 0);
  block[0] = 'a';
  block[1] = 'b';
  block[2] = 'c';
  block[3] = 0x80;
  block[56] = 24;  // the bit count, little-endian
  PlantBytes(kData, block);
  core::Md5Init(kContext);
  core::Md5Transform(kContext, kData);
  EXPECT_EQ(ReadU32(kContext + 0), 0x98500190u);
  EXPECT_EQ(ReadU32(kContext + 4), 0xB04FD23Cu);
  EXPECT_EQ(ReadU32(kContext + 8), 0x7D3F96D6u);
  EXPECT_EQ(ReadU32(kContext + 12), 0x727FE128u);
  EXPECT_EQ(ReadU64(kContext + kBitCount),
            0u);  // the transform leaves the count alone
}

TEST_F(Md5Test, BytesAcrossThePhysicalViewEdgeAreReadAsTheConsoleReadsThem) {
  // 64 bytes from 0xDFFFFFE0: half below the physical view, half in it (a
  // further host page up).
  Commit(0xDFFFF000, 0x1000);
  Commit(0xE0000000, 0x1000);
  constexpr std::string_view kMessage =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  PlantString(0xDFFFFFE0, kMessage);
  core::Md5Init(kContext);
  core::Md5Update(kContext, 0xDFFFFFE0, static_cast<uint32_t>(kMessage.size()));
  core::Md5Final(kContext);
  EXPECT_EQ(Hex(ReadBytes(kContext + kDigest, 16)), "d174ab98d277d9f5a5611c2c9f419d9f");
}

}  // namespace
