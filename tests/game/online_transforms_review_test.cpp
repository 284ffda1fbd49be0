// Hostile records and peers' bytes against the compression codec, the keyed cipher and the
// holders: forged buffer sizes and storage, framed payloads whose first guess wraps, destinations
// larger than the largest message, key arrays whose links point nowhere, and the codec's lock
// held across an in-place decode.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>

#include "game/online_fixture.h"
#include "online/serialisation/crypto/cipher_holders.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/serialisation/codecs/payload_codecs.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/compression/compressed_codec.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/memory/owning_holders.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kCodec = 0x82600000;  // 92 bytes
constexpr uint32_t kSource = 0x82601000;
constexpr uint32_t kTarget = 0x82601100;
constexpr uint32_t kForged = 0x82601200;  // a buffer record planted field by field
constexpr uint32_t kForgedBytes = 0x82610000;
constexpr uint32_t kCipher = 0x82620000;  // 560 bytes
constexpr uint32_t kKey = 0x82621000;     // a byte array
constexpr uint32_t kKeyBytes = 0x82621100;
constexpr uint32_t kHolder = 0x82622000;
constexpr uint32_t kTestCodec = 0x82623000;  // a codec of the test's own class
constexpr uint32_t kTestCodecTable = 0x82623100;
constexpr uint32_t kDoubleAddress = ser::kCipherRun.Address(62);
// Far from the image and the heaps: room for a framed payload of more than 16 MB.
constexpr uint32_t kLargeRegion = 0x20000000;
constexpr uint32_t kLargeRegionSize = 0x01100000;

// The zlib stream (RFC 1950, default level) of the bytes.
Bytes ZlibStream(const Bytes& plain) {
  uLongf length = compressBound(static_cast<uLong>(plain.size()));
  Bytes out(length);
  EXPECT_EQ(compress(out.data(), &length, plain.data(), static_cast<uLong>(plain.size())), Z_OK);
  out.resize(length);
  return out;
}

Bytes Framed(uint8_t kind, const Bytes& stream) {
  Bytes framed{kind};
  framed.insert(framed.end(), stream.begin(), stream.end());
  return framed;
}

class OnlineTransformsReviewTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ser::CompressionCodecInit(kCodec);
  }
  void TearDown() override {
    ser::CompressionCodecDestroy(kCodec);
    vdk::cvar::Library().net_max_message_size.Set(1u << 20);
    OnlineTest::TearDown();
  }
  void MakeBuffer(uint32_t buffer, uint32_t capacity, const Bytes& bytes) {
    so::PooledBufferCreate(buffer, capacity);
    if (!bytes.empty()) PlantBytes(ReadU32(buffer + 8), bytes);
    PlantU32(buffer + 12, static_cast<uint32_t>(bytes.size()));
  }
  // A buffer record whose fields are planted as given (no storage of the allocator).
  void Forge(uint32_t data, uint32_t size, uint32_t capacity) {
    PlantU32(kForged, 0);
    PlantU32(kForged + 4, 1);
    PlantU32(kForged + 8, data);
    PlantU32(kForged + 12, size);
    PlantU32(kForged + 16, capacity);
  }
  Bytes Content(uint32_t buffer) { return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12)); }
  void PlantKey(uint32_t first, uint32_t last) {
    PlantU32(kKey, 0);
    PlantU32(kKey + 4, 1);
    PlantU32(kKey + 8, first);
    PlantU32(kKey + 12, last);
    PlantU32(kKey + 16, last);
  }
};

// A destination that already has more room than the largest message must not take a larger
// result: the decoder's output is bounded by the setting, not by the room it was handed.
TEST_F(OnlineTransformsReviewTest, ADecodeIntoARoomyDestinationStaysWithinTheLargestMessage) {
  vdk::cvar::Library().net_max_message_size.Set(100);
  struct Case {
    size_t plain;
    uint32_t result;
  };
  for (const Case c : {Case{500, 1}, Case{101, 1}, Case{100, 0}, Case{60, 0}}) {
    const Bytes plain(c.plain, 'q');
    const Bytes framed = Framed(255, ZlibStream(plain));
    MakeBuffer(kSource, static_cast<uint32_t>(framed.size()), framed);
    MakeBuffer(kTarget, 1024, {});
    PlantU32(kTarget + 12, 7);
    EXPECT_EQ(so::DecompressBuffer(kCodec, kSource, kTarget), c.result) << c.plain;
    if (c.result == 0) {
      EXPECT_EQ(Content(kTarget), plain) << c.plain;
    } else {
      EXPECT_EQ(ReadU32(kTarget + 12), 7u) << c.plain;
    }
    so::PooledBufferDestroy(kTarget);
    // The in-place decode hands the decoder a 1,024-byte temporary: the same bound holds.
    EXPECT_EQ(ser::PayloadCodecDecodeInPlace(kCodec, kSource), c.result) << c.plain;
    EXPECT_LE(ReadU32(kSource + 12), 100u) << c.plain;
    so::PooledBufferDestroy(kSource);
  }
}

// n x kind in 32 bits wraps for a framed payload of more than 16 MB: 0x01010102 x 255 would be
// 0x1000000FE, whose low word 254 guesses far too little for 2,000 plain bytes.
TEST_F(OnlineTransformsReviewTest, TheFirstGuessOfAHugePayloadDoesNotWrap) {
  Commit(kLargeRegion, kLargeRegionSize);
  const Bytes plain(2000, 'w');
  const Bytes framed = Framed(255, ZlibStream(plain));
  PlantBytes(kLargeRegion, framed);
  Forge(kLargeRegion, 0x01010102, 0x01010102);
  so::PooledBufferCreate(kTarget, 0);
  EXPECT_EQ(so::DecompressBuffer(kCodec, kForged, kTarget), 0u);
  EXPECT_EQ(Content(kTarget), plain);
  so::PooledBufferDestroy(kTarget);
}

// Forged source records: the decoder and encoder stay inside the bytes the record can hold.
TEST_F(OnlineTransformsReviewTest, ForgedSourcesAreReadOnlyWithinTheirStorage) {
  Bytes varied(300);
  for (size_t i = 0; i < varied.size(); ++i)
    varied[i] = static_cast<uint8_t>(i * 7 % 251);
  const Bytes stream = ZlibStream(varied);
  ASSERT_GT(stream.size(), 40u);
  struct Case {
    const char* name;
    uint32_t data, size, capacity;
    Bytes planted;
    uint32_t decoded;  // the decode's result
    uint32_t stored;   // the encoder's framed size (0: nothing)
  };
  const Bytes short_stored{0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<Case> cases{
      // The size lies above the capacity: cut to the capacity's 4 bytes (kind 0 and 1 2 3).
      {"size above capacity", kForgedBytes, 0xFFFFFFFF, 4, short_stored, 0, 5},
      // A zlib stream cut by the capacity is truncated: refused.
      {"stream cut by capacity", kForgedBytes, 0xFFFFFFFF, 20, Framed(9, stream), 1, 21},
      {"storage outside memory", 0xFFFFFF00, 0x200, 0x200, {}, 1, 0},
      {"no storage, a size", 0, 16, 16, {}, 1, 0},
      {"empty", kForgedBytes, 0, 0, {}, 1, 1},
      {"storage wrapping the address space", 0xFFFFFFF0, 0x40, 0x40, {}, 1, 0},
  };
  for (const Case& c : cases) {
    if (!c.planted.empty()) PlantBytes(kForgedBytes, c.planted);
    Forge(c.data, c.size, c.capacity);
    so::PooledBufferCreate(kTarget, 0);
    PlantU32(kTarget + 12, 0);
    EXPECT_EQ(so::DecompressBuffer(kCodec, kForged, kTarget), c.decoded) << c.name;
    if (c.decoded == 0) {
      EXPECT_EQ(Content(kTarget), (Bytes{1, 2, 3})) << c.name;
    } else {
      EXPECT_EQ(ReadU32(kTarget + 12), 0u) << c.name;
    }
    so::PooledBufferDestroy(kTarget);
    Forge(c.data, c.size, c.capacity);
    so::PooledBufferCreate(kTarget, 0);
    EXPECT_EQ(so::CompressBuffer(kCodec, kForged, kTarget), 0u) << c.name;
    EXPECT_EQ(ReadU32(kTarget + 12), c.stored) << c.name;
    so::PooledBufferDestroy(kTarget);
  }
}

// Forged destinations: storage outside guest memory, or the source itself, is refused.
TEST_F(OnlineTransformsReviewTest, ForgedDestinationsAreRefused) {
  const Bytes framed = Framed(20, ZlibStream(Bytes(300, 'k')));
  MakeBuffer(kSource, static_cast<uint32_t>(framed.size()), framed);
  for (const uint32_t data : {0xFFFFFF00u, 0u}) {
    Forge(data, 5, 0x10000);
    EXPECT_EQ(so::DecompressBuffer(kCodec, kSource, kForged), 1u) << data;
    EXPECT_EQ(ReadU32(kForged + 12), 5u) << data;
    // The encoder writes nothing there either: the destination is left empty.
    EXPECT_EQ(so::CompressBuffer(kCodec, kSource, kForged), 0u) << data;
    EXPECT_EQ(ReadU32(kForged + 12), 0u) << data;
  }
  EXPECT_EQ(so::DecompressBuffer(kCodec, kSource, kSource), 1u);
  EXPECT_EQ(Content(kSource), framed);
  EXPECT_EQ(so::CompressBuffer(kCodec, kSource, kSource), 0u);
  EXPECT_EQ(Content(kSource), framed);
  so::PooledBufferDestroy(kSource);
}

// A codec record whose stream block is missing or foreign stores what it encodes and refuses
// compressed payloads, and still decodes stored ones.
TEST_F(OnlineTransformsReviewTest, ACodecWithoutItsStreamsStoresAndRefuses) {
  const uint32_t streams = ReadU32(kCodec + 88);
  const Bytes plain(400, 'r');
  const Bytes framed = Framed(30, ZlibStream(plain));
  for (const uint32_t block : {0u, 0xFFFFFFF8u, kForgedBytes}) {
    PlantU32(kForgedBytes, 0x7777);  // handles no stream has
    PlantU32(kForgedBytes + 4, 0x7778);
    PlantU32(kCodec + 88, block);
    MakeBuffer(kSource, static_cast<uint32_t>(plain.size()), plain);
    so::PooledBufferCreate(kTarget, 0);
    EXPECT_EQ(so::CompressBuffer(kCodec, kSource, kTarget), 0u) << block;
    EXPECT_EQ(ReadU8(ReadU32(kTarget + 8)), 0u) << block;
    EXPECT_EQ(ReadU32(kTarget + 12), plain.size() + 1) << block;
    so::PooledBufferDestroy(kSource);
    MakeBuffer(kSource, static_cast<uint32_t>(framed.size()), framed);
    PlantU32(kTarget + 12, 2);
    EXPECT_EQ(so::DecompressBuffer(kCodec, kSource, kTarget), 1u) << block;
    EXPECT_EQ(ReadU32(kTarget + 12), 2u) << block;
    so::PooledBufferDestroy(kSource);
    so::PooledBufferDestroy(kTarget);
  }
  PlantU32(kCodec + 88, streams);
}

// Retries double the first guess at most twice: with the hint 1 the decoder tries n, 2n and 4n
// bytes (n the framed length), so L plain bytes decode exactly when L <= 4n.
TEST_F(OnlineTransformsReviewTest, TheDecoderTriesTheFirstGuessAndTwoDoublings) {
  int fitting = 0, refused = 0;
  for (uint32_t length = 1; length <= 300; ++length) {
    const Bytes plain(length, 0);
    const Bytes framed = Framed(1, ZlibStream(plain));
    const auto n = static_cast<uint32_t>(framed.size());
    const bool fits = length <= 4 * n;
    (fits ? fitting : refused) += 1;
    MakeBuffer(kSource, n, framed);
    so::PooledBufferCreate(kTarget, 0);
    EXPECT_EQ(so::DecompressBuffer(kCodec, kSource, kTarget), fits ? 0u : 1u) << length;
    if (fits) {
      EXPECT_EQ(Content(kTarget), plain) << length;
    }
    so::PooledBufferDestroy(kSource);
    so::PooledBufferDestroy(kTarget);
  }
  EXPECT_GT(fitting, 0);
  EXPECT_GT(refused, 0);
}

// The codec's lock is held (entered once by this thread) while its decode runs in place.
TEST_F(OnlineTransformsReviewTest, TheInPlaceDecodeRunsUnderTheCodecsLock) {
  ser::PayloadCodecBaseInit(kTestCodec);
  PlantU32(kTestCodec, kTestCodecTable);
  PlantU32(kTestCodecTable + 8, kDoubleAddress);
  int decodes = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kDoubleAddress, [&](uint32_t codec, uint32_t, uint32_t) {
        ++decodes;
        const uint32_t section = ReadU32(codec + 12);
        EXPECT_EQ(ReadU32(section + 20), 1u);  // the recursion count
        EXPECT_NE(ReadU32(section + 24), 0u);  // an owner
        return 1u;
      });
  MakeBuffer(kSource, 16, Bytes{1, 2, 3});
  EXPECT_EQ(ser::PayloadCodecDecodeInPlace(kTestCodec, kSource), 1u);
  EXPECT_EQ(decodes, 1);
  EXPECT_EQ(ReadU32(kSource + 12), 0u);
  const uint32_t section = ReadU32(kTestCodec + 12);
  EXPECT_EQ(ReadU32(section + 20), 0u);  // left again
  so::PooledBufferDestroy(kSource);
  ser::PayloadCodecDestroy(kTestCodec);
}

class OnlineTransformsReviewCipherTest : public OnlineTest {
 protected:
  void PlantKey(uint32_t first, uint32_t last) {
    PlantU32(kKey, 0);
    PlantU32(kKey + 4, 1);
    PlantU32(kKey + 8, first);
    PlantU32(kKey + 12, last);
    PlantU32(kKey + 16, last);
  }
  Bytes StoredKey(uint32_t cipher) {
    const uint32_t first = ReadU32(cipher + 12);
    return ReadBytes(first, ReadU32(cipher + 16) - first);
  }
};

// Key arrays whose links lie, wrap or point outside guest memory are refused; the default key
// stays, and a holder given one reports the refusal.
TEST_F(OnlineTransformsReviewCipherTest, KeyArraysWithForgedLinksAreRefused) {
  const Bytes fallback{0x5A, 0x3C, 0x96, 0xE1, 0x0F};
  struct Case {
    const char* name;
    uint32_t first, last;
  };
  for (const Case c : {Case{"last below first", kKeyBytes + 8, kKeyBytes},
                       Case{"outside memory", 0xFFFFFF00, 0xFFFFFF10},
                       Case{"null first", 0, 10},
                       Case{"wrapping", 0xFFFFFFFC, 0x00000006},
                       Case{"huge", kKeyBytes, kKeyBytes + 0x7FFFFFF0}}) {
    PlantKey(c.first, c.last);
    ser::KeyedCipherCreate(kCipher);
    EXPECT_FALSE(ser::KeyedCipherSetKey(kCipher, kKey)) << c.name;
    EXPECT_EQ(StoredKey(kCipher), fallback) << c.name;
    ser::KeyedCipherDelete(kCipher, 0);
    ser::ClearSystemError();
    EXPECT_EQ(ser::CreateCipherHolder(kHolder, kKey), kHolder) << c.name;
    ASSERT_NE(ReadU32(kHolder + 4), 0u);
    EXPECT_EQ(StoredKey(ReadU32(kHolder + 4)), fallback) << c.name;
    EXPECT_EQ(ser::GetLastSystemError(), ser::kSystemErrorOutOfRange) << c.name;
    strings::CipherHolderDelete(kHolder, 0);
  }
  // The cipher's own key array given back to it is accepted and stays what it was.
  ser::KeyedCipherCreate(kCipher);
  EXPECT_TRUE(ser::KeyedCipherSetKey(kCipher, kCipher + 4));
  EXPECT_EQ(StoredKey(kCipher), fallback);
  ser::KeyedCipherDelete(kCipher, 0);
}

// A buffer whose size lies above its capacity is transformed over its capacity only.
TEST_F(OnlineTransformsReviewCipherTest, ForgedBufferSizesAreCutToTheCapacity) {
  ser::KeyedCipherCreate(kCipher);
  PlantBytes(kForgedBytes, Bytes(16, 0));
  PlantU32(kForged, 0);
  PlantU32(kForged + 4, 1);
  PlantU32(kForged + 8, kForgedBytes);
  PlantU32(kForged + 12, 0xFFFFFFF0);
  PlantU32(kForged + 16, 8);
  ser::KeyedCipherEncryptInPlace(kCipher, kForged);
  EXPECT_EQ(ReadU32(kForged + 12), 8u);
  EXPECT_NE(ReadBytes(kForgedBytes, 8), Bytes(8, 0));
  EXPECT_EQ(ReadBytes(kForgedBytes + 8, 8), Bytes(8, 0));
  const Bytes enciphered = ReadBytes(kForgedBytes, 8);
  // Into another buffer: the target takes the capacity's 8 bytes.
  PlantU32(kForged + 12, 0xFFFFFFF0);
  so::PooledBufferCreate(kSource, 0);
  EXPECT_EQ(ser::KeyedCipherDecryptTo(kCipher, kForged, kSource), 0u);
  EXPECT_EQ(ReadU32(kSource + 12), 8u);
  EXPECT_EQ(ReadBytes(ReadU32(kSource + 8), 8), Bytes(8, 0));
  EXPECT_EQ(ReadBytes(kForgedBytes, 8), enciphered);
  so::PooledBufferDestroy(kSource);
  ser::KeyedCipherDelete(kCipher, 0);
}

// A holder's cipher restarts the published keystream (key 01 02 03 04 05) for every transform:
// two transforms of the same text give the same bytes.
TEST_F(OnlineTransformsReviewCipherTest, AHoldersCipherRestartsTheKeystreamEveryTransform) {
  PlantBytes(kKeyBytes, Bytes{1, 2, 3, 4, 5});
  PlantKey(kKeyBytes, kKeyBytes + 5);
  ser::CreateCipherHolder(kHolder, kKey);
  const uint32_t cipher = ReadU32(kHolder + 4);
  ASSERT_NE(cipher, 0u);
  const Bytes stream{0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27};
  for (int round = 0; round < 2; ++round) {
    so::PooledBufferCreate(kSource, 16);
    PlantBytes(ReadU32(kSource + 8), Bytes(8, 0));
    PlantU32(kSource + 12, 8);
    EXPECT_EQ(ser::KeyedTransformEncryptBuffer(cipher, kSource), 0u);
    EXPECT_EQ(ReadBytes(ReadU32(kSource + 8), 8), stream) << round;
    so::PooledBufferDestroy(kSource);
  }
  strings::CipherHolderDelete(kHolder, 0);
}

// The stored text's check byte adds the 4-byte groups as little-endian words: FF 01 01 01 and
// 01 01 01 01 sum to 0x02020300 (bytes 00 03 02 02: 7); read big-endian the carry would be lost
// (0x00020202: 6).
TEST_F(OnlineTransformsReviewCipherTest, TheStoredTextsCheckByteSumsLittleEndianGroups) {
  constexpr uint32_t kOwner = 0x82624000;
  constexpr uint32_t kOwnerTable = 0x82624100;
  constexpr uint32_t kCopier = 0x82624200;  // a transform whose encrypt-into copies
  constexpr uint32_t kCopierTable = 0x82624300;
  constexpr uint32_t kCopyAddress = ser::kCipherRun.Address(61);
  PlantU32(kOwner, kOwnerTable);
  PlantU32(kOwner + 4, kCopier);
  PlantU32(kOwnerTable + 4 * ser::kTransformedTextSetterSlot, kDoubleAddress);
  PlantU32(kCopier, kCopierTable);
  PlantU32(kCopierTable + 4 * ser::kTransformIntoSlot, kCopyAddress);
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kCopyAddress, [](uint32_t, uint32_t input, uint32_t output) {
        so::PooledBufferAssign(output, input);
        return 0u;
      });
  std::vector<std::string> texts;
  RegisterDouble<void(uint32_t, uint32_t)>(kDoubleAddress, [&](uint32_t, uint32_t text) {
    texts.push_back(ReadString(ReadU32(text), 0x30000));
  });
  PlantBytes(kKeyBytes, Bytes{0xFF, 1, 1, 1, 1, 1, 1, 1, 0});
  ser::StoreTransformedText(kOwner, kKeyBytes);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "FF0101010101010107");
  // A text with no terminator within 64 KB passes its first 65,536 bytes and their check byte.
  constexpr uint32_t kLongText = 0x82630000;
  PlantBytes(kLongText, Bytes(0x10010, 'B'));
  ser::StoreTransformedText(kOwner, kLongText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].size(), 2u * 0x10001);
  EXPECT_EQ(texts[1].substr(0, 4), "4242");
  // 0x4000 groups of 0x42424242 sum to 0x90908000 in 32 bits: 00 + 80 + 90 + 90 = A0.
  EXPECT_EQ(texts[1].substr(texts[1].size() - 4), "42A0");
}

// The permutations are the key's image: a destroyed cipher leaves neither of them behind.
TEST_F(OnlineTransformsReviewCipherTest, ADestroyedCipherLeavesNoPermutationBehind) {
  ser::KeyedCipherCreate(kCipher);
  so::PooledBufferCreate(kSource, 16);
  PlantU32(kSource + 12, 16);
  ser::KeyedCipherEncryptInPlace(kCipher, kSource);  // the working permutation is used
  so::PooledBufferDestroy(kSource);
  ASSERT_NE(ReadBytes(kCipher + 32, 256), Bytes(256, 0));
  ASSERT_NE(ReadBytes(kCipher + 288, 256), Bytes(256, 0));
  ser::KeyedCipherDelete(kCipher, 0);
  EXPECT_EQ(ReadBytes(kCipher + 32, 512), Bytes(512, 0));
}

}  // namespace
