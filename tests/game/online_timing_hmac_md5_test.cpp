// HMAC-MD5 key set-up against the test vectors of RFC 2104 (and RFC 2202's block-size keys), the
// pads of empty, 64-byte and 65-byte keys, the wipe of the pads, and the digest text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/cipher/md5.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/crypto/hmac_md5.h"
#include "online/strings/crypto/keyed_cipher_entries.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace strings = tavo::online::strings;

constexpr uint32_t kHasher = 0x82600000;    // 176 bytes
// Each pad is 64 key-dependent bytes and a 65th that stays 0, so the outer pad starts at 36 + 65 =
// 101.
constexpr uint32_t kInner = kHasher + 36;   // 65 bytes
constexpr uint32_t kOuter = kHasher + 101;  // 65 bytes
constexpr uint32_t kKey = 0x82601000;
constexpr uint32_t kMessage = 0x82602000;
constexpr uint32_t kContext = 0x82603000;  // 108 bytes; the digest at +88, finalised at +104
constexpr uint32_t kInnerDigest = 0x82603100;

// SetKey leaves the two pads in the hasher at kHasher. Hmac then performs the two hashing passes
// over them with plain MD5 calls, so a wrong pad shows up as a wrong digest.
class OnlineTimingHmacTest : public OnlineTest {
 protected:
  // The key is passed as a start and an exclusive end. The hasher is initialised anew on each
  // call, so one key's state does not carry over to the next.
  void SetKey(const std::vector<uint8_t>& key) {
    strings::HmacMd5HasherInit(kHasher);
    PlantBytes(kKey, key);
    strings::HmacMd5SetKey(kHasher, kKey, kKey + static_cast<uint32_t>(key.size()));
  }

  // MD5 of the 64 bytes at `pad` and then `length` bytes at `data`, its digest at `out`.
  void PadHash(uint32_t pad, uint32_t data, uint32_t length, uint32_t out) {
    cr::Md5Init(kContext);
    cr::Md5Update(kContext, pad, 64);
    cr::Md5Update(kContext, data, length);
    cr::Md5Final(kContext);
    // The digest is copied out of the context, since the next pass starts by initialising that
    // same context.
    PlantBytes(out, ReadBytes(kContext + 88, 16));
  }

  // The compute step over the hasher's pads, as hexadecimal.
  std::string Hmac(const std::vector<uint8_t>& message) {
    PlantBytes(kMessage, message);
    PadHash(kInner, kMessage, static_cast<uint32_t>(message.size()), kInnerDigest);
    // Input and output share an address. This works because the inner digest has been hashed and
    // the context finalised before PadHash writes the result.
    PadHash(kOuter, kInnerDigest, 16, kInnerDigest);
    std::string hex;
    for (const uint8_t byte : ReadBytes(kInnerDigest, 16)) {
      static constexpr char kDigits[] = "0123456789abcdef";
      // High half first: a byte of 0x92 becomes "92".
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    return hex;
  }

  // The view of a literal leaves out its terminator, so "Jefe" gives a key of four bytes.
  static std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
};

TEST_F(OnlineTimingHmacTest, ReproducesTheVectorsOfRfc2104And2202) {
  struct Vector {
    std::vector<uint8_t> key;
    std::vector<uint8_t> message;
    std::string digest;
  };
  // The first three keys fit in a 64-byte block and are used directly; the 80-byte keys are hashed
  // first. The last message, at 73 bytes, is itself longer than a block.
  const std::vector<Vector> vectors = {
      {std::vector<uint8_t>(16, 0x0b), Bytes("Hi There"), "9294727a3638bb1c13f48ef8158bfc9d"},
      {Bytes("Jefe"), Bytes("what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738"},
      {std::vector<uint8_t>(16, 0xAA), std::vector<uint8_t>(50, 0xDD),
       "56be34521d144c88dbb8c733f0e8b3f6"},
      {std::vector<uint8_t>(80, 0xAA),
       Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {std::vector<uint8_t>(80, 0xAA),
       Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       "6f630fad67cda0ee1fb1f562db3aa53e"},
  };
  for (const Vector& v : vectors) {
    SetKey(v.key);
    EXPECT_EQ(Hmac(v.message), v.digest) << v.digest;
  }
}

TEST_F(OnlineTimingHmacTest, AnEmptyKeyGivesThePlainPads) {
  // A stray byte planted before initialisation: if it survived, the comparison with 0x36 below
  // would fail at index 10.
  PlantU8(kInner + 10, 0x99);
  strings::HmacMd5HasherInit(kHasher);
  strings::HmacMd5SetKey(kHasher, kKey, kKey);
  // An empty key counts as 64 zero bytes, and zero XOR 0x36 is 0x36.
  EXPECT_EQ(ReadBytes(kInner, 64), std::vector<uint8_t>(64, 0x36));
  EXPECT_EQ(ReadBytes(kOuter, 64), std::vector<uint8_t>(64, 0x5C));
  EXPECT_EQ(ReadU8(kInner + 64), 0u);
  EXPECT_EQ(ReadU8(kOuter + 64), 0u);
  // A range whose end is below its start holds no bytes either.
  strings::HmacMd5SetKey(kHasher, kKey + 8, kKey);
  // The hasher was not initialised again, so this also shows that setting a key rebuilds the pads.
  // XORing into the old ones would give 0x36 ^ 0x36 = 0.
  EXPECT_EQ(ReadBytes(kInner, 64), std::vector<uint8_t>(64, 0x36));
}

// 64 bytes is the longest key that goes into the pads unhashed; the next test takes one byte more.
TEST_F(OnlineTimingHmacTest, ASixtyFourByteKeyIsUsedAsItIs) {
  std::vector<uint8_t> key(64);
  // The values run from 1 to 190 without repeating, so a shifted or swapped byte would be noticed.
  for (uint32_t i = 0; i < 64; ++i)
    key[i] = static_cast<uint8_t>(i * 3 + 1);
  SetKey(key);
  for (uint32_t i = 0; i < 64; ++i) {
    EXPECT_EQ(ReadU8(kInner + i), key[i] ^ 0x36) << i;
    EXPECT_EQ(ReadU8(kOuter + i), key[i] ^ 0x5C) << i;
  }
}

TEST_F(OnlineTimingHmacTest, ASixtyFiveByteKeyIsReplacedByItsDigest) {
  const std::vector<uint8_t> key(65, 0x41);
  PlantBytes(kMessage, key);
  cr::Md5Init(kContext);
  cr::Md5Update(kContext, kMessage, 65);
  cr::Md5Final(kContext);
  // The expected key is worked out with MD5 directly, independently of the hasher under test.
  const std::vector<uint8_t> digest = ReadBytes(kContext + 88, 16);
  SetKey(key);
  for (uint32_t i = 0; i < 64; ++i) {
    // The digest fills only 16 bytes; the other 48 count as zero and leave the bare pad constants.
    const uint8_t k = i < 16 ? digest[i] : 0;
    EXPECT_EQ(ReadU8(kInner + i), k ^ 0x36) << i;
    EXPECT_EQ(ReadU8(kOuter + i), k ^ 0x5C) << i;
  }
}

TEST_F(OnlineTimingHmacTest, ReleasingTheHasherWipesItsPads) {
  // This hasher comes from the allocator, unlike the one at kHasher, because the deleting
  // destructor at the end frees it.
  const uint32_t hasher = cr::FrameworkAllocate(176, cr::AllocationCategory::kObject);
  ASSERT_NE(hasher, 0u);
  strings::HmacMd5HasherInit(hasher);
  PlantBytes(kKey, std::vector<uint8_t>(20, 0x5A));
  strings::HmacMd5SetKey(hasher, kKey, kKey + 20);
  // 0x5A ^ 0x36 is 0x6C, so the pad is known to be non-zero before the wipe is checked.
  EXPECT_EQ(ReadU8(hasher + 36), 0x5A ^ 0x36);
  EXPECT_EQ(ReadU32(hasher), strings::HmacMd5HasherTable());
  // The destructor body leaves zeros where the key was.
  strings::HmacMd5HasherDestroy(hasher);
  // 130 bytes are both pads of 65, from +36 up to +166. The destructor body does not free the
  // block, so it can still be read and initialised again.
  EXPECT_EQ(ReadBytes(hasher + 36, 130), std::vector<uint8_t>(130, 0));
  // The deleting destructor (slot 0, flag 1) frees it with its allocation's category.
  strings::HmacMd5HasherInit(hasher);
  strings::HmacMd5SetKey(hasher, kKey, kKey + 20);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, hasher, 1u);
}

TEST_F(OnlineTimingHmacTest, DigestTextOfAFinishedContext) {
  PlantString(kMessage, "abc");
  cr::Md5Init(kContext);
  cr::Md5Update(kContext, kMessage, 3);
  cr::Md5Final(kContext);
  const uint32_t text = strings::Md5HexDigest(kContext);
  // Stops the test here if the literal came back, since the lines below read and release the block
  // in front of the text.
  ASSERT_NE(text, tavo::online::foundation::EmptyStringLiteral());
  // The length word counts the terminator: 32 digits and one zero byte make 33.
  EXPECT_EQ(ReadU32(text - 4), 33u);
  EXPECT_EQ(ReadString(text), "900150983cd24fb0d6963f7d28e17f72");
  cr::FrameworkRelease(text - 4, cr::AllocationCategory::kText);
}

TEST_F(OnlineTimingHmacTest, AnUnfinishedContextGivesTheEmptyText) {
  // Md5Final is left out on purpose: the context is started but never marked as finalised.
  cr::Md5Init(kContext);
  EXPECT_EQ(strings::Md5HexDigest(kContext), tavo::online::foundation::EmptyStringLiteral());
}

TEST_F(OnlineTimingHmacTest, ATransformOfNoBytesTouchesNeitherObjectNorData) {
  // Neither address names a cipher or bytes: a length of 0 must not reach them.
  strings::KeyedTransformApply(0, 0, 0);
}

}  // namespace
