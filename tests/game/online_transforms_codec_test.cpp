// The compression codec: its framing (kind 0 stored, 1..255 one zlib stream with the size hint)
// for empty, incompressible and repetitive payloads, the compression-off setting, refused
// decodes (empty, truncated, too small a hint, past the largest message), the in-place decode,
// and the text stored through an owner's transform.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>

#include "game/online_fixture.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/serialisation/codecs/payload_codecs.h"
#include "online/shared_objects/compression/compressed_codec.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kCodec = 0x82600000;  // 92 bytes
constexpr uint32_t kSource = 0x82601000;
constexpr uint32_t kTarget = 0x82601100;
constexpr uint32_t kPlain = 0x82601200;
constexpr uint32_t kOwner = 0x82602000;  // {class, transform}
constexpr uint32_t kOwnerTable = 0x82602100;
constexpr uint32_t kCipher = 0x82603000;
constexpr uint32_t kKeyArray = 0x82604000;  // a byte array over 01 02 03 04 05
constexpr uint32_t kDoubleAddress = ser::kCipherRun.Address(63);

// Bytes no compressor shortens: a fixed linear congruential sequence's high bytes.
Bytes Noise(size_t count) {
  // The seed is fixed, so every run gets the same bytes.
  Bytes bytes(count);
  uint32_t x = 12345;
  for (auto& b : bytes) {
    // Unsigned arithmetic wraps at 2^32, which the sequence relies on. The high byte is taken
    // because the low bits of such a sequence repeat after short periods.
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

// The zlib stream (RFC 1950, default level, 32 KB window, memory level 8) of the bytes.
Bytes ZlibStream(const Bytes& plain) {
  // Tests compare this stream with the codec's output byte for byte, so these parameters have to
  // match the ones the codec uses; another level or window could give a different but equally
  // valid stream.
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // compressBound gives room for the worst case, which lets a single deflate call with Z_FINISH
  // reach the end of the stream.
  Bytes out(compressBound(static_cast<uLong>(plain.size())));
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

class OnlineTransformsCodecTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ser::CompressionCodecInit(kCodec);
  }
  void TearDown() override {
    ser::CompressionCodecDestroy(kCodec);
    // The message limit is a library setting that outlives the test, so it goes back to 1,048,576
    // bytes after the one that lowers it.
    vdk::cvar::Library().net_max_message_size.Set(1u << 20);
    OnlineTest::TearDown();
  }
  // The capacity equals the content exactly, with no spare room, and is 0 for an empty payload.
  void MakeBuffer(uint32_t buffer, const Bytes& bytes) {
    so::PooledBufferCreate(buffer, static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty()) PlantBytes(ReadU32(buffer + 8), bytes);
    PlantU32(buffer + 12, static_cast<uint32_t>(bytes.size()));
  }
  Bytes Content(uint32_t buffer) { return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12)); }
  // Both buffers are left alive for the test to read and then destroy.
  uint32_t Compress(const Bytes& plain) {
    MakeBuffer(kSource, plain);
    // Starting at capacity 0 makes the codec grow the target for even the shortest output.
    so::PooledBufferCreate(kTarget, 0);
    return so::CompressBuffer(kCodec, kSource, kTarget);
  }
  // Decodes `framed` into kPlain (created with capacity 0).
  uint32_t Decompress(const Bytes& framed) {
    MakeBuffer(kSource, framed);
    so::PooledBufferCreate(kPlain, 0);
    return so::DecompressBuffer(kCodec, kSource, kPlain);
  }
  void DestroyBuffers(std::initializer_list<uint32_t> buffers) {
    for (const uint32_t buffer : buffers)
      so::PooledBufferDestroy(buffer);
  }
};

TEST_F(OnlineTransformsCodecTest, TheCodecHasItsClassAndBothStreams) {
  const uint32_t table = ReadU32(kCodec);
  EXPECT_EQ(table, ser::CompressionCodecTable());
  EXPECT_EQ(ReadU32(table), ser::kCompressionCodecDeletingDestroyEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 4), so::kCompressBufferEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 8), so::kDecompressBufferEntry.kAddress);
  EXPECT_EQ(ReadU32(kCodec + 4), 0u);
  EXPECT_EQ(ReadU32(kCodec + 8), 0u);
  EXPECT_EQ(ReadU32(kCodec + 20), 0x20000000u);  // the lock's tag
  // The word at +88 is the address of a pair of words, one for each stream, and both must be set
  // once the codec is constructed.
  const uint32_t streams = ReadU32(kCodec + 88);
  ASSERT_NE(streams, 0u);
  EXPECT_NE(ReadU32(streams), 0u);
  EXPECT_NE(ReadU32(streams + 4), 0u);
}

TEST_F(OnlineTransformsCodecTest, AnEmptyPayloadIsTheSingleStoredKindByte) {
  // An empty payload still produces one byte, because a frame without a kind byte is refused by
  // the decoder.
  EXPECT_EQ(Compress({}), 0u);
  EXPECT_EQ(Content(kTarget), Bytes{0x00});
  EXPECT_EQ(Decompress(Bytes{0x00}), 0u);
  EXPECT_EQ(ReadU32(kPlain + 12), 0u);
  DestroyBuffers({kSource, kTarget, kPlain});
}

TEST_F(OnlineTransformsCodecTest, IncompressibleBytesAreStoredAsTheyAre) {
  const Bytes plain = Noise(300);
  EXPECT_EQ(Compress(plain), 0u);
  // A stored frame costs one byte over its payload, here 301 bytes for 300.
  Bytes expected{0x00};
  expected.insert(expected.end(), plain.begin(), plain.end());
  EXPECT_EQ(Content(kTarget), expected);
  EXPECT_EQ(Decompress(expected), 0u);
  EXPECT_EQ(Content(kPlain), plain);
  DestroyBuffers({kSource, kTarget, kPlain});
}

TEST_F(OnlineTransformsCodecTest, CompressedPayloadsCarryTheStreamAndTheSizeHint) {
  Bytes text;
  // Seven player numbers repeated over forty lines make the text compress well, though far less
  // than the run of zeros.
  for (int i = 0; i < 40; ++i) {
    const std::string line = "player " + std::to_string(i % 7) + " joined the lobby; ";
    text.insert(text.end(), line.begin(), line.end());
  }
  // Text (a hint below the ceiling) and a long run of zeros (above it: 255).
  for (const Bytes& plain : {text, Bytes(65536, 0)}) {
    const Bytes stream = ZlibStream(plain);
    // The expected frame below is the compressed form, which the codec chooses only when it pays
    // off, so the input has to shrink first.
    ASSERT_LT(stream.size(), plain.size());
    // Adding 1 before the fraction is cut keeps the hint above the true ratio. For 1,000 bytes
    // packed into 300, 3.33 + 1 is cut to 4, and 300 x 4 = 1,200 covers the payload. Above 255 the
    // value is capped to fit the byte, and that guarantee no longer holds.
    const float ratio = static_cast<float>(plain.size()) / static_cast<float>(stream.size()) + 1;
    const uint8_t hint = ratio > 255.0f ? 255 : static_cast<uint8_t>(ratio);
    EXPECT_EQ(Compress(plain), 0u);
    Bytes expected{hint};
    expected.insert(expected.end(), stream.begin(), stream.end());
    EXPECT_EQ(Content(kTarget), expected) << plain.size();
    EXPECT_EQ(Decompress(expected), 0u);
    EXPECT_EQ(Content(kPlain), plain);
    DestroyBuffers({kSource, kTarget, kPlain});
  }
}

TEST_F(OnlineTransformsCodecTest, TheCompressionOffSettingStoresEveryPayload) {
  // A hundred equal letters would normally compress, so a stored frame can only be due to the
  // setting.
  so::SetCompressionOffSetting(1);
  EXPECT_EQ(Compress(Bytes(100, 'a')), 0u);
  Bytes expected{0x00};
  expected.insert(expected.end(), 100, 'a');
  EXPECT_EQ(Content(kTarget), expected);
  DestroyBuffers({kSource, kTarget});
  // Switched back by hand, because TearDown restores only the message limit.
  so::SetCompressionOffSetting(0);
}

TEST_F(OnlineTransformsCodecTest, RefusedDecodesLeaveTheDestinationSize) {
  const Bytes plain(5000, 'x');
  const Bytes stream = ZlibStream(plain);
  Bytes good{40};
  good.insert(good.end(), stream.begin(), stream.end());
  Bytes truncated = good;
  // The last byte belongs to the checksum that closes a zlib stream, so the data is complete but
  // the stream never reaches its end.
  truncated.pop_back();
  Bytes small_hint = good;
  small_hint[0] = 1;  // four times (n x 1) is far below 5,000 bytes
  Bytes corrupt = good;
  // Index 3 is the first byte after the hint and the two-byte zlib header, so the damage falls in
  // the compressed data itself.
  corrupt[3] ^= 0xFF;
  for (const Bytes& framed : {Bytes{}, truncated, small_hint, corrupt}) {
    MakeBuffer(kSource, framed);
    so::PooledBufferCreate(kPlain, 16);
    // A planted size of 3 acts as a marker: a refusal has to return 1 and leave it as it was.
    PlantU32(kPlain + 12, 3);
    EXPECT_EQ(so::DecompressBuffer(kCodec, kSource, kPlain), 1u) << framed.size();
    EXPECT_EQ(ReadU32(kPlain + 12), 3u);
    DestroyBuffers({kSource, kPlain});
  }
}

TEST_F(OnlineTransformsCodecTest, DecodesNeverGrowPastTheLargestMessage) {
  // The payload is 8,192 zeros, twice this limit, although its compressed frame is tiny.
  vdk::cvar::Library().net_max_message_size.Set(4096);
  const Bytes plain(8192, 0);
  const Bytes stream = ZlibStream(plain);
  Bytes framed{255};
  framed.insert(framed.end(), stream.begin(), stream.end());
  EXPECT_EQ(Decompress(framed), 1u);
  // The refusal must come before the buffer grows too far, so the capacity is checked as well as
  // the result.
  EXPECT_LE(ReadU32(kPlain + 16), 4096u);
  DestroyBuffers({kSource, kPlain});
  // The limit applies to the payload without its kind byte: 4,097 bytes are refused, and after
  // pop_back the remaining 4,096 are accepted, so the limit itself is allowed.
  Bytes stored(4098, 7);
  stored[0] = 0;  // 4,097 stored bytes
  EXPECT_EQ(Decompress(stored), 1u);
  DestroyBuffers({kSource, kPlain});
  stored.pop_back();  // exactly 4,096
  EXPECT_EQ(Decompress(stored), 0u);
  EXPECT_EQ(ReadU32(kPlain + 12), 4096u);
  DestroyBuffers({kSource, kPlain});
}

TEST_F(OnlineTransformsCodecTest, DecodeInPlaceCopiesBackWhateverTheResult) {
  const Bytes plain(3000, 'z');
  Compress(plain);
  // Copied to the host before the buffers are destroyed, since both decodes below start from it.
  const Bytes framed = Content(kTarget);
  DestroyBuffers({kSource, kTarget});
  // The buffer's capacity is just the framed size, far below 3,000 bytes, so the decoded payload
  // can't fit without growing it.
  MakeBuffer(kSource, framed);
  EXPECT_EQ(ser::PayloadCodecDecodeInPlace(kCodec, kSource), 0u);
  EXPECT_EQ(Content(kSource), plain);
  so::PooledBufferDestroy(kSource);
  // A decode that fails before writing leaves an empty buffer and reports the failure.
  Bytes truncated = framed;
  truncated.resize(framed.size() / 2);
  MakeBuffer(kSource, truncated);
  EXPECT_EQ(ser::PayloadCodecDecodeInPlace(kCodec, kSource), 1u);
  // This differs from DecompressBuffer, which leaves the destination's size alone on failure: the
  // in-place form copies its empty working buffer back regardless.
  EXPECT_EQ(ReadU32(kSource + 12), 0u);
  so::PooledBufferDestroy(kSource);
}

// The owner is two words, its table and the address of its transform. The table's setter slot
// leads to a double that records each text, so the tests see exactly what the owner would have
// been given.
class OnlineTransformsTextTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ser::KeyedCipherCreate(kCipher);
    PlantU32(kKeyArray, 0);
    PlantU32(kKeyArray + 4, 1);
    PlantBytes(0x82605000, Bytes{1, 2, 3, 4, 5});
    PlantU32(kKeyArray + 8, 0x82605000);
    PlantU32(kKeyArray + 12, 0x82605005);
    PlantU32(kKeyArray + 16, 0x82605005);
    // With this key the keystream is the published one, which lets the tests write out their
    // expected bytes.
    ASSERT_TRUE(ser::KeyedCipherSetKey(kCipher, kKeyArray));
    PlantU32(kOwner, kOwnerTable);
    PlantU32(kOwner + 4, kCipher);
    // The slot constant is an index, so it is multiplied by 4 to give a byte offset into the
    // table.
    PlantU32(kOwnerTable + 4 * ser::kTransformedTextSetterSlot, kDoubleAddress);
    RegisterDouble<void(uint32_t, uint32_t)>(kDoubleAddress, [this](uint32_t owner, uint32_t text) {
      EXPECT_EQ(owner, kOwner);
      // The argument is the address of a word that holds the characters' address, hence the two
      // reads. The characters are copied during the call, so the record doesn't depend on how long
      // the text lives.
      texts_.push_back(ReadString(ReadU32(text)));
    });
  }
  void TearDown() override {
    ser::KeyedCipherDelete(kCipher, 0);
    OnlineTest::TearDown();
  }
  std::vector<std::string> texts_;
};

TEST_F(OnlineTransformsTextTest, TheTextAndItsCheckBytePassThroughTheTransformAsHex) {
  // 41 and its check byte 41, XORed with the keystream b2 39.
  PlantString(0x82606000, "A");
  ser::StoreTransformedText(kOwner, 0x82606000);
  ASSERT_EQ(texts_.size(), 1u);
  // 0x41 ^ 0xb2 = 0xF3 and 0x41 ^ 0x39 = 0x78. For a single character the check byte equals the
  // character.
  EXPECT_EQ(texts_[0], "F378");
  // "abcde": the group 61 62 63 64 read little-endian sums to 0x64636261; its bytes plus 65 make
  // the check byte 0x61 + 0x62 + 0x63 + 0x64 + 0x65 = 0x1EF -> EF.
  PlantString(0x82606000, "abcde");
  // The second text starts at the beginning of the keystream again, so its expected bytes don't
  // depend on the first.
  ser::StoreTransformedText(kOwner, 0x82606000);
  ASSERT_EQ(texts_.size(), 2u);
  const uint8_t plain[6] = {0x61, 0x62, 0x63, 0x64, 0x65, 0xEF};
  const uint8_t stream[6] = {0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d};
  std::string expected;
  for (int i = 0; i < 6; ++i) {
    char digits[3];
    // Two digits are needed for every byte: the third is 0x63 ^ 0x63 = 0, which must appear as 00.
    // The whole text comes to D35B006195D2.
    std::snprintf(digits, sizeof(digits), "%02X", plain[i] ^ stream[i]);
    expected += digits;
  }
  EXPECT_EQ(texts_[1], expected);
}

TEST_F(OnlineTransformsTextTest, NoTextOrAnEmptyTextCallsNothing) {
  // A zero address and an empty string are both dropped before the setter, so the owner isn't
  // handed the hex of a lone check byte.
  ser::StoreTransformedText(kOwner, 0);
  PlantString(0x82606000, "");
  ser::StoreTransformedText(kOwner, 0x82606000);
  EXPECT_TRUE(texts_.empty());
}

}  // namespace
