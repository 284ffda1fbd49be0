// The hasher family: the checksum, MD5 and HMAC-MD5 computes (RFC 1321, RFC 2104 and RFC 2202's
// MD5 vectors), the keyed base's key bounds and life cycle, the digest fold, signing and
// checking signed messages, repeated hashing and random byte arrays.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_buffer_bytes.h"
#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/global_random.h"
#include "online/foundation/buffers/accessors.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/serialisation/crypto/random_bytes.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/crypto/hmac_md5.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;

// Buffers: 20-byte objects; hashers: the HMAC-MD5 hasher's 176 bytes, the unkeyed ones' 8.
constexpr uint32_t kInput = 0x82600000;
// The 20-byte buffer records sit 32 bytes apart, so a write past one record's end would land in
// the gap before it reached the next.
constexpr uint32_t kOutput = 0x82600020;
constexpr uint32_t kMessage = 0x82600040;
// 176 bytes from here end at 0x826001B0, below kMd5. The two unkeyed hashers after it adjoin
// exactly: 0x82600200 + 8 = 0x82600208.
constexpr uint32_t kHmac = 0x82600100;
constexpr uint32_t kMd5 = 0x82600200;
constexpr uint32_t kChecksum = 0x82600208;
constexpr uint32_t kArray = 0x82600300;  // 20 bytes
constexpr uint32_t kKeyArray = 0x82600320;
constexpr uint32_t kBytes = 0x82601000;
constexpr uint32_t kText = 0x82602000;

std::vector<uint8_t> Bytes(std::string_view text) {
  // Takes the characters alone, with no terminating zero, so "abc" gives three bytes and the
  // digests match the published ones.
  return {text.begin(), text.end()};
}

std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  // Two digits make one byte, so "d41d" gives D4 1D. The bound i + 1 < size leaves out a last
  // unpaired digit, and std::stoul throws on a pair that does not begin with a hex digit.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// The helpers share fixed guest addresses. KeyedHmac leaves a live hasher at kHmac that the test
// has to destroy, while Compute makes and destroys its own buffers at kInput and kOutput, so a
// test must not hold a live buffer at either address when it calls Compute.
class OnlineHashersTest : public OnlineTest {
 protected:
  // An HMAC-MD5 hasher keyed with `key` (true when the key was accepted).
  bool KeyedHmac(const std::vector<uint8_t>& key) {
    // Init writes null key links, so calling this over a hasher that still holds a key would lose
    // that key's storage. Tests that want to change the key of a live hasher call SetKey instead.
    strings::HmacMd5HasherInit(kHmac);
    return SetKey(key);
  }
  bool SetKey(const std::vector<uint8_t>& key) {
    PlantBytes(kBytes, key);
    cr::ByteArrayFromBytes(kKeyArray, kBytes, static_cast<uint32_t>(key.size()));
    const bool accepted = se::KeyedHasherSetKey(kHmac, kKeyArray);
    // The source array goes away as soon as the key has been offered. The tests still read the key
    // and compute with it afterwards, so an accepted key has to be the hasher's own copy.
    cr::ByteArrayDestroy(kKeyArray);
    return accepted;
  }
  // The digest the hasher's compute appends for `input`.
  std::vector<uint8_t> Compute(uint32_t hasher, const std::vector<uint8_t>& input) {
    MakeBufferWith(kInput, input);
    // The compute appends to its output, so an empty buffer is needed for the content to be the
    // digest and nothing else.
    MakeBufferWith(kOutput, {});
    EXPECT_EQ(se::HasherCompute(hasher, kInput, kOutput), 1u);
    std::vector<uint8_t> digest = BufferContent(kOutput);
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    return digest;
  }
};

// --- Checksum hasher ------------------------------------------------------------------------

TEST_F(OnlineHashersTest, TheChecksumAddsBigEndianGroupsAndTrailingBytes) {
  se::ChecksumHasherInit(kChecksum);
  struct Case {
    std::vector<uint8_t> input;
    uint8_t checksum;
  };
  // The expected byte is the sum of the four bytes of S and the trailing bytes, modulo 256. In the
  // first non-empty case 1 + 2 + 3 + 4 + 5 = 0x0F; with eight FF bytes, FF + FF + FF + FE = 0x3FB,
  // of which FB is kept.
  const std::vector<Case> cases = {
      {{}, 0x00},
      {{0x01, 0x02, 0x03, 0x04, 0x05}, 0x0F},                    // S = 0x01020304, then + 5
      {std::vector<uint8_t>(8, 0xFF), 0xFB},                     // S wraps to 0xFFFFFFFE
      {{0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x01}, 0x01},  // S = 0x00000100
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compute(kChecksum, c.input), std::vector<uint8_t>{c.checksum});
  }
  EXPECT_EQ(se::HasherDigestSize(kChecksum), 1u);
  // An unkeyed hasher is ready straight after its init, unlike the HMAC one, which waits for a
  // key.
  EXPECT_TRUE(se::HasherIsReady(kChecksum));
}

TEST_F(OnlineHashersTest, TheChecksumDiffersFromTheLittleEndianMessageCheck) {
  // Read little-endian the groups sum to 0xFF000000 + 0x01000000, which wraps to 0.
  const std::vector<uint8_t> input{0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x01};
  MakeBufferWith(kInput, input);
  EXPECT_EQ(tavo::online::foundation::PooledBufferChecksum(kInput, 8, 0), 0x00);
  so::PooledBufferDestroy(kInput);
  // Big-endian, the same bytes are 0xFF + 0x01 = 0x100, whose bytes add up to 1. The input is
  // chosen so that a mistaken byte order changes the result from 1 to 0.
  se::ChecksumHasherInit(kChecksum);
  EXPECT_EQ(Compute(kChecksum, input), std::vector<uint8_t>{0x01});
}

// --- MD5 hasher -----------------------------------------------------------------------------

TEST_F(OnlineHashersTest, TheMd5HasherAppendsTheRfc1321Digest) {
  se::Md5HasherInit(kMd5);
  // Offset 4 holds the signature length. Zero means that it is not fixed yet; the first successful
  // signing then sets it to the digest size.
  EXPECT_EQ(ReadU8(kMd5 + 4), 0u);
  EXPECT_EQ(se::HasherDigestSize(kMd5), 16u);
  EXPECT_TRUE(se::HasherIsReady(kMd5));
  EXPECT_EQ(Compute(kMd5, {}), FromHex("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_EQ(Compute(kMd5, Bytes("abc")), FromHex("900150983cd24fb0d6963f7d28e17f72"));
}

TEST_F(OnlineHashersTest, TheMd5DigestGrowsTheOutputByDoubling) {
  se::Md5HasherInit(kMd5);
  MakeBufferWith(kInput, {});
  // Three bytes in a capacity of four: the digest has to go behind them, and the storage has to
  // grow on the way.
  MakeBufferWith(kOutput, {7, 8, 9}, 4);
  EXPECT_EQ(se::Md5HasherCompute(kMd5, kInput, kOutput), 1u);
  EXPECT_EQ(ReadU32(kOutput + 12), 19u);
  // 3 + 16 = 19 bytes do not fit in 4, 8 or 16, so doubling stops at 32.
  EXPECT_EQ(ReadU32(kOutput + 16), 32u);
  std::vector<uint8_t> expected{7, 8, 9};
  const std::vector<uint8_t> digest = FromHex("d41d8cd98f00b204e9800998ecf8427e");
  expected.insert(expected.end(), digest.begin(), digest.end());
  EXPECT_EQ(BufferContent(kOutput), expected);
  so::PooledBufferDestroy(kInput);
  so::PooledBufferDestroy(kOutput);
}

TEST_F(OnlineHashersTest, AnInputSizeAboveTheCapacityIsLoweredToIt) {
  se::Md5HasherInit(kMd5);
  MakeBufferWith(kInput, Bytes("abc"), 3);
  // The size word now claims 50 bytes where the storage has 3. The compute must lower it before
  // reading, or bytes beyond the storage would enter the digest and it would no longer be that of
  // "abc".
  PlantU32(kInput + 12, 50);
  MakeBufferWith(kOutput, {});
  se::Md5HasherCompute(kMd5, kInput, kOutput);
  // The lowered size is written back to the input's record, so computing a digest can change its
  // input.
  EXPECT_EQ(ReadU32(kInput + 12), 3u);
  EXPECT_EQ(BufferContent(kOutput), FromHex("900150983cd24fb0d6963f7d28e17f72"));
  so::PooledBufferDestroy(kInput);
  so::PooledBufferDestroy(kOutput);
}

// --- HMAC-MD5 hasher and the keyed base -----------------------------------------------------

TEST_F(OnlineHashersTest, AFreshHmacHasherHasAnEmptyKeyAndIsNotReady) {
  // A non-zero byte is planted first so that the zero read below proves that init writes the
  // field, not that the memory happened to be clear.
  PlantU8(kHmac + 4, 9);
  strings::HmacMd5HasherInit(kHmac);
  EXPECT_EQ(ReadU32(kHmac), strings::HmacMd5HasherTable());
  EXPECT_EQ(ReadU8(kHmac + 4), 0u);
  // The key is a 20-byte array object embedded at offset 8: table at 8, count at 12, first and
  // last links at 16 and 20. The key bounds follow it at 28 and 32, here 8 and 64 bytes.
  EXPECT_EQ(ReadU32(kHmac + 8), cr::ByteArrayTable());
  EXPECT_EQ(ReadU32(kHmac + 12), 1u);
  EXPECT_EQ(ReadU32(kHmac + 16), 0u);
  EXPECT_EQ(ReadU32(kHmac + 20), 0u);
  EXPECT_EQ(ReadU32(kHmac + 28), 8u);
  EXPECT_EQ(ReadU32(kHmac + 32), 64u);
  // An empty key is below the lower bound of 8, so the hasher is not ready, though its digest size
  // is already known.
  EXPECT_FALSE(se::HasherIsReady(kHmac));
  EXPECT_EQ(se::HasherDigestSize(kHmac), 16u);
}

TEST_F(OnlineHashersTest, TheHmacHasherReproducesRfc2202) {
  struct Vector {
    std::vector<uint8_t> key;
    std::vector<uint8_t> message;
    std::string digest;
  };
  // The key of this vector is the 25 bytes 01 to 19 in hex.
  std::vector<uint8_t> counting(25);
  for (uint32_t i = 0; i < 25; ++i)
    counting[i] = static_cast<uint8_t>(i + 1);
  const std::vector<Vector> vectors = {
      {std::vector<uint8_t>(16, 0x0b), Bytes("Hi There"), "9294727a3638bb1c13f48ef8158bfc9d"},
      {std::vector<uint8_t>(16, 0xAA), std::vector<uint8_t>(50, 0xDD),
       "56be34521d144c88dbb8c733f0e8b3f6"},
      {counting, std::vector<uint8_t>(50, 0xCD), "697eaf0aca3a3aea3a75164746ffaa79"},
      {std::vector<uint8_t>(16, 0x0c), Bytes("Test With Truncation"),
       "56461ef2342edc00f9bab995690efd4c"},
  };
  for (const Vector& v : vectors) {
    ASSERT_TRUE(KeyedHmac(v.key));
    EXPECT_TRUE(se::HasherIsReady(kHmac));
    EXPECT_EQ(Compute(kHmac, v.message), FromHex(v.digest)) << v.digest;
    // The next round initialises the same address again, so this key has to be released first.
    strings::HmacMd5HasherDestroy(kHmac);
  }
}

TEST_F(OnlineHashersTest, KeysAreAcceptedOnlyWithinTheBounds) {
  struct Case {
    uint32_t length;
    bool accepted;
  };
  // Both bounds are inclusive: 8 and 64 are taken, while their neighbours 7 and 65 are refused.
  for (const Case c : {Case{0, false}, Case{4, false}, Case{7, false}, Case{8, true},
                       Case{64, true}, Case{65, false}, Case{80, false}}) {
    strings::HmacMd5HasherInit(kHmac);
    // The key set-up writes its derived bytes from offset 36 on. A copy taken before the key is
    // offered lets a refused key be shown to have changed none of these 130 bytes.
    const std::vector<uint8_t> pads_before = ReadBytes(kHmac + 36, 130);
    EXPECT_EQ(SetKey(std::vector<uint8_t>(c.length, 0x42)), c.accepted) << c.length;
    EXPECT_EQ(se::HasherIsReady(kHmac), c.accepted) << c.length;
    if (c.accepted) {
      EXPECT_EQ(ByteArrayContent(kHmac + 8), std::vector<uint8_t>(c.length, 0x42));
      // 0x36 is the inner pad byte of RFC 2104, so a key byte of 0x42 leaves 0x42 ^ 0x36 = 0x74
      // here.
      EXPECT_EQ(ReadU8(kHmac + 36), 0x42 ^ 0x36);  // the key set-up ran
    } else {
      EXPECT_EQ(ReadU32(kHmac + 16), 0u);
      EXPECT_EQ(ReadBytes(kHmac + 36, 130), pads_before);  // the key set-up did not run
    }
    strings::HmacMd5HasherDestroy(kHmac);
  }
}

TEST_F(OnlineHashersTest, ARefusedKeyLeavesTheAcceptedOneInForce) {
  ASSERT_TRUE(KeyedHmac(std::vector<uint8_t>(16, 0x0b)));
  EXPECT_FALSE(SetKey(std::vector<uint8_t>(65, 0x11)));
  // The stored key and the bytes derived from it are held separately, so both are checked: the key
  // here, and the derived bytes through the digest on the next line.
  EXPECT_EQ(ByteArrayContent(kHmac + 8), std::vector<uint8_t>(16, 0x0b));
  EXPECT_EQ(Compute(kHmac, Bytes("Hi There")), FromHex("9294727a3638bb1c13f48ef8158bfc9d"));
  strings::HmacMd5HasherDestroy(kHmac);
}

TEST_F(OnlineHashersTest, DestroyingAKeyedHasherWipesItsKeyAndLeavesTheRootClass) {
  ASSERT_TRUE(KeyedHmac(std::vector<uint8_t>(16, 0x5A)));
  // The link has to be read before the destructor runs, because the destructor clears it.
  const uint32_t key = ReadU32(kHmac + 16);
  // Flag 0 tears the object down without giving its memory back. kHmac is a fixed address and not
  // a heap block, so flag 1 would be wrong here.
  se::KeyedHasherDelete(kHmac, 0);
  EXPECT_EQ(ReadU32(kHmac), se::HasherTable());
  EXPECT_EQ(ReadU32(kHmac + 12), 0u);
  EXPECT_EQ(ReadU32(kHmac + 16), 0u);
  // The storage has already been released and the pool may have written to it, so it is compared
  // with the old key and not with zeros.
  EXPECT_NE(ReadBytes(key, 16), std::vector<uint8_t>(16, 0x5A));
}

TEST_F(OnlineHashersTest, TheDeletingDestructorsFreeTheObjectOnFlagOne) {
  const uint32_t hmac = cr::FrameworkAllocate(176, cr::AllocationCategory::kObject);
  ASSERT_NE(hmac, 0u);
  strings::HmacMd5HasherInit(hmac);
  // Slot 0 of the object's own table is its deleting destructor, reached as a virtual call. With
  // flag 1 it also frees the object, so the object must come from the framework's allocator and
  // must not be read afterwards.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, hmac, 1u);
  const uint32_t md5 = cr::FrameworkAllocate(8, cr::AllocationCategory::kObject);
  ASSERT_NE(md5, 0u);
  se::Md5HasherInit(md5);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, md5, 1u);
}

// --- Fold and signatures --------------------------------------------------------------------

TEST_F(OnlineHashersTest, FoldingKeepsTheLeadingBytesAndXorsTheRestIntoTheLast) {
  // The sixteen bytes 03, 14, 25 up to F1 and 02 all differ, so a byte kept or folded at the wrong
  // place shows.
  std::vector<uint8_t> digest(16);
  for (uint32_t i = 0; i < 16; ++i)
    digest[i] = static_cast<uint8_t>(0x11 * i + 3);
  for (const uint32_t length : {4u, 15u}) {
    // No key is set: folding depends on the signature length at offset 4 and the buffer's bytes
    // alone.
    strings::HmacMd5HasherInit(kHmac);
    PlantU8(kHmac + 4, static_cast<uint8_t>(length));
    MakeBufferWith(kOutput, digest, 16);
    se::HasherFoldDigest(kHmac, kOutput);
    std::vector<uint8_t> expected(digest.begin(), digest.begin() + length);
    // For length 15 a single byte is folded: F1 ^ 02 = F3 becomes the last one. For length 4,
    // twelve bytes go into the byte at index 3.
    for (uint32_t i = length; i < 16; ++i)
      expected[length - 1] ^= digest[i];
    EXPECT_EQ(BufferContent(kOutput), expected) << length;
    so::PooledBufferDestroy(kOutput);
  }
}

TEST_F(OnlineHashersTest, AShortDigestIsFoldedOnlyOverItsOwnBytes) {
  strings::HmacMd5HasherInit(kHmac);
  PlantU8(kHmac + 4, 4);
  // The hasher's digest size is 16 but this buffer holds 6 bytes, so the fold has to stop at the
  // buffer's size. The last byte becomes 4 ^ 5 ^ 6 = 7. Capacity equals size, so growth caused by
  // touching byte 6 would show in the capacity.
  MakeBufferWith(kOutput, {1, 2, 3, 4, 5, 6}, 6);
  se::HasherFoldDigest(kHmac, kOutput);
  EXPECT_EQ(BufferContent(kOutput), (std::vector<uint8_t>{1, 2, 3, 4 ^ 5 ^ 6}));
  EXPECT_EQ(ReadU32(kOutput + 16), 6u);  // nothing created past the digest's bytes
  so::PooledBufferDestroy(kOutput);
}

TEST_F(OnlineHashersTest, SigningWithTheChecksumAppendsOneByte) {
  se::ChecksumHasherInit(kChecksum);
  MakeBufferWith(kMessage, {1, 2, 3, 4, 5});
  EXPECT_TRUE(se::HasherSign(kChecksum, kMessage));
  EXPECT_EQ(BufferContent(kMessage), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0x0F}));
  // Signing found the length at zero and fixed it to the checksum's digest size.
  EXPECT_EQ(ReadU8(kChecksum + 4), 1u);
  so::PooledBufferDestroy(kMessage);
}

TEST_F(OnlineHashersTest, AnHmacSignatureFoldedToFourOrFifteenBytes) {
  const std::vector<uint8_t> full = FromHex("9294727a3638bb1c13f48ef8158bfc9d");
  for (const uint32_t length : {4u, 15u}) {
    ASSERT_TRUE(KeyedHmac(std::vector<uint8_t>(16, 0x0b)));
    // A length planted before signing is kept, and the signature is folded down to it.
    PlantU8(kHmac + 4, static_cast<uint8_t>(length));
    MakeBufferWith(kMessage, Bytes("Hi There"));
    EXPECT_TRUE(se::HasherSign(kHmac, kMessage));
    std::vector<uint8_t> expected = Bytes("Hi There");
    std::vector<uint8_t> signature(full.begin(), full.begin() + length);
    // Worked out from the full digest: four bytes give 92 94 72 BD, and fifteen end in FC ^ 9D =
    // 61.
    for (uint32_t i = length; i < 16; ++i)
      signature[length - 1] ^= full[i];
    expected.insert(expected.end(), signature.begin(), signature.end());
    EXPECT_EQ(BufferContent(kMessage), expected) << length;
    // The folded signature checks and is removed.
    EXPECT_TRUE(se::VerifyAndStripSignature(kHmac, kMessage));
    EXPECT_EQ(BufferContent(kMessage), Bytes("Hi There"));
    so::PooledBufferDestroy(kMessage);
    strings::HmacMd5HasherDestroy(kHmac);
  }
}

TEST_F(OnlineHashersTest, AnUnkeyedHmacHasherNeitherSignsNorChecks) {
  strings::HmacMd5HasherInit(kHmac);
  // At 19 bytes the message is longer than a 16-byte signature, so the check cannot fail merely
  // because the message is short.
  MakeBufferWith(kMessage, Bytes("0123456789abcdefXYZ"));
  EXPECT_FALSE(se::HasherSign(kHmac, kMessage));
  EXPECT_FALSE(se::VerifyAndStripSignature(kHmac, kMessage));
  EXPECT_EQ(BufferContent(kMessage), Bytes("0123456789abcdefXYZ"));
  // A refused signing does not fix the signature length either.
  EXPECT_EQ(ReadU8(kHmac + 4), 0u);
  ASSERT_TRUE(SetKey(std::vector<uint8_t>(16, 0x0b)));
  EXPECT_TRUE(se::HasherSign(kHmac, kMessage));
  EXPECT_EQ(ReadU32(kMessage + 12), 19u + 16u);
  // The length fixed by the first signing stays.
  EXPECT_EQ(ReadU8(kHmac + 4), 16u);
  // Signing again adds a second signature behind the first instead of replacing it: 19, then 35,
  // then 51 bytes.
  EXPECT_TRUE(se::HasherSign(kHmac, kMessage));
  EXPECT_EQ(ReadU32(kMessage + 12), 19u + 32u);
  so::PooledBufferDestroy(kMessage);
  strings::HmacMd5HasherDestroy(kHmac);
}

TEST_F(OnlineHashersTest, CheckingASignedMessageRestoresItsSize) {
  ASSERT_TRUE(KeyedHmac(std::vector<uint8_t>(20, 0x33)));
  const std::vector<uint8_t> body{0x10, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
  MakeBufferWith(kMessage, body);
  ASSERT_TRUE(se::HasherSign(kHmac, kMessage));
  // The size goes from 12 to 28 on signing and back to 12 here, with the body's bytes untouched.
  EXPECT_TRUE(se::VerifyAndStripSignature(kHmac, kMessage));
  EXPECT_EQ(BufferContent(kMessage), body);
  so::PooledBufferDestroy(kMessage);
  strings::HmacMd5HasherDestroy(kHmac);
}

TEST_F(OnlineHashersTest, ShortOrAlteredMessagesFailTheCheck) {
  ASSERT_TRUE(KeyedHmac(std::vector<uint8_t>(16, 0x0b)));
  // Shorter than the signature: false, the bytes kept.
  MakeBufferWith(kMessage, std::vector<uint8_t>(10, 0xEE));
  EXPECT_FALSE(se::VerifyAndStripSignature(kHmac, kMessage));
  EXPECT_EQ(ReadU32(kMessage + 12), 10u);
  so::PooledBufferDestroy(kMessage);
  // Each altered position fails, and the last 16 bytes are gone whatever the outcome.
  for (const uint32_t position : {0u, 7u, 8u, 23u}) {
    MakeBufferWith(kMessage, Bytes("Hi There"));
    ASSERT_TRUE(se::HasherSign(kHmac, kMessage));
    // The data link is read after signing, since appending the signature may have moved the
    // storage.
    const uint32_t data = ReadU32(kMessage + 8);
    PlantU8(data + position, static_cast<uint8_t>(ReadU8(data + position) ^ 0x01));
    EXPECT_FALSE(se::VerifyAndStripSignature(kHmac, kMessage)) << position;
    EXPECT_EQ(ReadU32(kMessage + 12), 8u);
    so::PooledBufferDestroy(kMessage);
  }
  strings::HmacMd5HasherDestroy(kHmac);
}

// --- Repeated hashing -----------------------------------------------------------------------

TEST_F(OnlineHashersTest, RepeatedHashingAppliesTheDigestTheGivenNumberOfTimes) {
  se::Md5HasherInit(kMd5);
  MakeBufferWith(kInput, Bytes("abc"));
  // With a count of zero no digest is made and the array is a plain copy of the input.
  se::HashRepeatedly(kArray, kMd5, kInput, 0);
  EXPECT_EQ(ByteArrayContent(kArray), Bytes("abc"));
  cr::ByteArrayDestroy(kArray);
  se::HashRepeatedly(kArray, kMd5, kInput, 1);
  const std::vector<uint8_t> once = FromHex("900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ByteArrayContent(kArray), once);
  cr::ByteArrayDestroy(kArray);
  // The second round hashes the sixteen raw bytes of the first digest, not their hex text.
  se::HashRepeatedly(kArray, kMd5, kInput, 2);
  // The input is left as it was.
  EXPECT_EQ(BufferContent(kInput), Bytes("abc"));
  // Compute creates its own buffer at kInput, so this one has to be destroyed before the
  // comparison below calls it.
  so::PooledBufferDestroy(kInput);
  EXPECT_EQ(ByteArrayContent(kArray), Compute(kMd5, once));
  cr::ByteArrayDestroy(kArray);
}

TEST_F(OnlineHashersTest, RepeatedHashingOfACString) {
  se::Md5HasherInit(kMd5);
  PlantString(kText, "abc");
  se::HashRepeatedlyCStr(kArray, kMd5, kText, 1);
  EXPECT_EQ(ByteArrayContent(kArray), FromHex("900150983cd24fb0d6963f7d28e17f72"));
  cr::ByteArrayDestroy(kArray);
  // A null string address counts as an empty string, which gives the MD5 of no bytes.
  se::HashRepeatedlyCStr(kArray, kMd5, 0, 1);
  EXPECT_EQ(ByteArrayContent(kArray), FromHex("d41d8cd98f00b204e9800998ecf8427e"));
  cr::ByteArrayDestroy(kArray);
}

// --- Random byte arrays ---------------------------------------------------------------------

TEST_F(OnlineHashersTest, RandomByteArraysComeFromTheSecureSource) {
  se::MakeRandomByteArray(kArray, 0);
  EXPECT_EQ(ReadU32(kArray + 4), 1u);
  // A count of zero leaves the first link null, so there is no storage to release before kArray is
  // used again.
  EXPECT_EQ(ReadU32(kArray + 8), 0u);
  cr::SeedGlobalRandom(1234);
  const uint32_t next = cr::RandomBelow(256);
  // Seeding again with the same value puts the generator back to where its next draw is `next`.
  // Had the arrays below drawn from it, the last check would see a later number.
  cr::SeedGlobalRandom(1234);
  se::MakeRandomByteArray(kArray, 32);
  const std::vector<uint8_t> first = ByteArrayContent(kArray);
  EXPECT_EQ(first.size(), 32u);
  cr::ByteArrayDestroy(kArray);
  se::MakeRandomByteArray(kArray, 32);
  // Two equal runs of 32 random bytes would be a chance of 1 in 2^256, so a match means that the
  // source repeats itself.
  EXPECT_NE(ByteArrayContent(kArray), first);
  cr::ByteArrayDestroy(kArray);
  // The framework's seeded generator was not drawn from.
  EXPECT_EQ(cr::RandomBelow(256), next);
}

}  // namespace
