// Review cases of the hasher family and signed messages: buffer records whose bytes are null or
// lie outside guest memory, stored sizes above the capacity, messages that are only a signature
// or shorter than one, and the scratch storage of repeated hashing wiped before it goes back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/online_methods.h"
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
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kInput = 0x82600000;  // 20-byte buffer objects
constexpr uint32_t kOutput = 0x82600020;
constexpr uint32_t kMessage = 0x82600040;
constexpr uint32_t kHmac = 0x82600100;  // 176 bytes
constexpr uint32_t kMd5 = 0x82600200;   // 8 bytes
constexpr uint32_t kChecksum = 0x82600208;
constexpr uint32_t kCounting = 0x82600210;  // the test's hasher: 8 bytes
constexpr uint32_t kCountingTable = 0x82600220;
constexpr uint32_t kArray = 0x82600300;
constexpr uint32_t kKeyArray = 0x82600320;
constexpr uint32_t kBytes = 0x82601000;
constexpr uint32_t kPattern = 0x82601800;
// An address no test commits.
constexpr uint32_t kForeign = 0x10000000;

constexpr vdk::own::Block kRun = MethodRun(48, MethodGroup::kCipherAndStateMachines);

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// The MD5 of no bytes, and the HMAC-MD5 of no bytes under sixteen bytes 0B.
const std::vector<uint8_t> kMd5OfNothing = FromHex("d41d8cd98f00b204e9800998ecf8427e");
const std::vector<uint8_t> kHmacOfNothing = FromHex("c9e99a43cd8fa24a840aa85c7cca0061");
// RFC 2202 case 1: key sixteen bytes 0B, "Hi There".
const std::vector<uint8_t> kHmacHiThere = FromHex("9294727a3638bb1c13f48ef8158bfc9d");

class OnlineHashersReviewTest : public OnlineTest {
 protected:
  void MakeBuffer(uint32_t buffer, const std::vector<uint8_t>& bytes, uint32_t capacity = 1024) {
    so::PooledBufferCreate(buffer, capacity);
    if (!bytes.empty()) PlantBytes(ReadU32(buffer + 8), bytes);
    PlantU32(buffer + 12, static_cast<uint32_t>(bytes.size()));
  }
  // A buffer record planted by hand: count 1, the given data link, size and capacity.
  void PlantRecord(uint32_t buffer, uint32_t data, uint32_t size, uint32_t capacity) {
    PlantU32(buffer, so::PooledBufferTable());
    PlantU32(buffer + 4, 1);
    PlantU32(buffer + 8, data);
    PlantU32(buffer + 12, size);
    PlantU32(buffer + 16, capacity);
  }
  std::vector<uint8_t> Content(uint32_t buffer) {
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }
  void KeyedHmac() {
    strings::HmacMd5HasherInit(kHmac);
    PlantBytes(kBytes, std::vector<uint8_t>(16, 0x0b));
    cr::ByteArrayFromBytes(kKeyArray, kBytes, 16);
    ASSERT_TRUE(se::KeyedHasherSetKey(kHmac, kKeyArray));
    cr::ByteArrayDestroy(kKeyArray);
  }
};

// A record's data link that is null or names memory outside the guest's gives the digest of no
// bytes; nothing is read through it.
TEST_F(OnlineHashersReviewTest, DigestsOfAForeignOrNullDataLinkAreDigestsOfNoBytes) {
  ASSERT_FALSE(vdk::guest::HoldsBytes(kForeign, 64));
  KeyedHmac();
  se::Md5HasherInit(kMd5);
  se::ChecksumHasherInit(kChecksum);
  struct Case {
    const char* name;
    uint32_t data;
    uint32_t size;
    uint32_t capacity;
  };
  const Case cases[] = {
      {"null data", 0, 5, 8},
      {"foreign data", kForeign, 16, 16},
      {"foreign data, size above capacity", kForeign, 0xFFFFFFFF, 64},
      {"data running off guest memory", 0xFFFFFF00, 0x100, 0x100},
  };
  struct Hasher {
    uint32_t object;
    const std::vector<uint8_t>* digest;
  };
  const std::vector<uint8_t> zero{0};
  const Hasher hashers[] = {{kMd5, &kMd5OfNothing}, {kHmac, &kHmacOfNothing}, {kChecksum, &zero}};
  for (const Case& c : cases) {
    for (const Hasher& h : hashers) {
      PlantRecord(kInput, c.data, c.size, c.capacity);
      MakeBuffer(kOutput, {});
      EXPECT_EQ(se::HasherCompute(h.object, kInput, kOutput), 1u) << c.name;
      EXPECT_EQ(Content(kOutput), *h.digest) << c.name << " " << h.object;
      so::PooledBufferDestroy(kOutput);
    }
  }
  strings::HmacMd5HasherDestroy(kHmac);
}

// Signed messages as a peer may shape them: every case stays inside the bytes, removes exactly
// the signature's length when the message holds one, and accepts only a matching signature.
TEST_F(OnlineHashersReviewTest, HostileSignedMessages) {
  KeyedHmac();
  std::vector<uint8_t> signed_hi = Bytes("Hi There");
  signed_hi.insert(signed_hi.end(), kHmacHiThere.begin(), kHmacHiThere.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // planted in a buffer of `capacity`
    uint32_t capacity;
    uint32_t size_word;  // the stored size
    uint8_t length;      // the hasher's signature length
    bool verified;
    uint32_t size_after;
  };
  const Case cases[] = {
      {"a signed message", signed_hi, 24, 24, 16, true, 8},
      {"size word above the capacity", signed_hi, 24, 0xFFFFFFFF, 16, true, 8},
      {"size word above the capacity, bytes beyond", signed_hi, 24, 25, 16, true, 8},
      {"only a signature", kHmacOfNothing, 16, 16, 16, true, 0},
      {"no bytes", {}, 16, 0, 16, false, 0},
      {"one byte short of a signature", std::vector<uint8_t>(15, 0xC9), 16, 15, 16, false, 15},
      {"a signature length beyond the digest", signed_hi, 24, 24, 20, false, 4},
      {"a forged signature", std::vector<uint8_t>(24, 0), 24, 24, 16, false, 8},
  };
  for (const Case& c : cases) {
    MakeBuffer(kMessage, c.bytes, c.capacity);
    PlantU32(kMessage + 12, c.size_word);
    PlantU8(kHmac + 4, c.length);
    EXPECT_EQ(se::VerifyAndStripSignature(kHmac, kMessage), c.verified) << c.name;
    EXPECT_EQ(ReadU32(kMessage + 12), c.size_after) << c.name;
    so::PooledBufferDestroy(kMessage);
  }
  // Records whose data link is null or foreign: nothing read, nothing matched.
  for (const uint32_t data : {0u, kForeign}) {
    PlantU8(kHmac + 4, 16);
    PlantRecord(kMessage, data, 24, 24);
    EXPECT_FALSE(se::VerifyAndStripSignature(kHmac, kMessage)) << data;
    EXPECT_EQ(ReadU32(kMessage + 12), 8u) << data;
  }
  strings::HmacMd5HasherDestroy(kHmac);
}

// Repeated hashing works on copies of a secret: the work and digest buffers' storage holds no
// digest byte once it has gone back. The test's hasher appends sixteen bytes A7 and records the
// storage it wrote to and read from.
TEST_F(OnlineHashersReviewTest, RepeatedHashingWipesItsScratchStorage) {
  PlantU32(kCounting, kCountingTable);
  PlantU32(kCountingTable + 4, kRun.Address(30));
  PlantU32(kCountingTable + 12, kRun.Address(31));
  PlantBytes(kPattern, std::vector<uint8_t>(16, 0xA7));
  std::vector<uint32_t> storage;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kRun.Address(30), [&](uint32_t, uint32_t input, uint32_t output) {
        storage.push_back(ReadU32(input + 8));
        so::PooledBufferWrite(output, kPattern, 16, so::kPooledBufferAppend);
        storage.push_back(ReadU32(output + 8));
        return 1u;
      });
  RegisterDouble<uint32_t(uint32_t)>(kRun.Address(31), [](uint32_t) { return 16u; });
  MakeBuffer(kInput, Bytes("a password"), 64);
  se::HashRepeatedly(kArray, kCounting, kInput, 2);
  const uint32_t first = ReadU32(kArray + 8);
  EXPECT_EQ(ReadBytes(first, 16), std::vector<uint8_t>(16, 0xA7));
  cr::ByteArrayDestroy(kArray);
  ASSERT_EQ(storage.size(), 4u);
  for (const uint32_t data : storage) {
    // The pool keeps a link in a free block's first word; the rest must be clear of the digest.
    const std::vector<uint8_t> left = ReadBytes(data + 4, 12);
    EXPECT_NE(left, std::vector<uint8_t>(12, 0xA7)) << std::hex << data;
  }
  so::PooledBufferDestroy(kInput);
}

// Key byte arrays whose links are reversed, foreign or span the whole address space are
// refused, and the accepted key stays in force.
TEST_F(OnlineHashersReviewTest, HostileKeyArraysAreRefused) {
  KeyedHmac();
  struct Case {
    const char* name;
    uint32_t first;
    uint32_t last;
  };
  const Case cases[] = {
      {"reversed links", kBytes + 16, kBytes},
      {"foreign bytes", kForeign, kForeign + 16},
      {"the whole address space", 0, 0xFFFFFFFF},
      {"bytes running off guest memory", 0xFFFFFFF0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    PlantU32(kKeyArray, 0);
    PlantU32(kKeyArray + 4, 1);
    PlantU32(kKeyArray + 8, c.first);
    PlantU32(kKeyArray + 12, c.last);
    PlantU32(kKeyArray + 16, c.last);
    EXPECT_FALSE(se::KeyedHasherSetKey(kHmac, kKeyArray)) << c.name;
    EXPECT_TRUE(se::HasherIsReady(kHmac)) << c.name;
  }
  // Still the sixteen bytes 0B: RFC 2202's first case.
  MakeBuffer(kInput, Bytes("Hi There"));
  MakeBuffer(kOutput, {});
  se::HasherCompute(kHmac, kInput, kOutput);
  EXPECT_EQ(Content(kOutput), kHmacHiThere);
  so::PooledBufferDestroy(kInput);
  so::PooledBufferDestroy(kOutput);
  strings::HmacMd5HasherDestroy(kHmac);
}

// Repeated hashing of an input whose data link is foreign hashes no bytes.
TEST_F(OnlineHashersReviewTest, RepeatedHashingOfAForeignInputHashesNoBytes) {
  se::Md5HasherInit(kMd5);
  PlantRecord(kInput, kForeign, 32, 32);
  se::HashRepeatedly(kArray, kMd5, kInput, 1);
  const uint32_t first = ReadU32(kArray + 8);
  EXPECT_EQ(ReadBytes(first, ReadU32(kArray + 12) - first), kMd5OfNothing);
  cr::ByteArrayDestroy(kArray);
}

// Counts no storage can serve give an empty array.
TEST_F(OnlineHashersReviewTest, RandomByteArraysOfCountsNoStorageServesAreEmpty) {
  for (const uint32_t count : {0xFFFFFFFFu, 0xFFFFFFFCu, 0x80000000u}) {
    se::MakeRandomByteArray(kArray, count);
    EXPECT_EQ(ReadU32(kArray + 4), 1u) << count;
    EXPECT_EQ(ReadU32(kArray + 8), ReadU32(kArray + 12)) << count;
    cr::ByteArrayDestroy(kArray);
  }
}

// The keyed base's own deleting destructor (slot 0 of a keyed hasher that adds nothing to the
// base) wipes and releases the key and, on flag 1, gives the object back in its allocation's
// category (the checking heaps refuse any other).
TEST_F(OnlineHashersReviewTest, TheKeyedBaseDeletingDestructorFreesTheObjectOnFlagOne) {
  const uint32_t hasher = cr::FrameworkAllocate(36, cr::AllocationCategory::kObject);
  ASSERT_NE(hasher, 0u);
  se::KeyedHasherInit(hasher, 4, 8);
  EXPECT_EQ(ReadU32(hasher), se::KeyedHasherTable());
  // A key taken straight into the base (the base has no key set-up of its own).
  PlantBytes(kBytes, std::vector<uint8_t>(6, 0x5A));
  ASSERT_TRUE(cr::ByteArrayAssign(hasher + 8, kBytes, 6));
  EXPECT_TRUE(se::HasherIsReady(hasher));
  const uint32_t key = ReadU32(hasher + 16);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, hasher, 1u);
  EXPECT_NE(ReadBytes(key, 6), std::vector<uint8_t>(6, 0x5A));
}

}  // namespace
