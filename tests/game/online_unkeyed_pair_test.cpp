// The key pair made without the cipher's default key: before its key it holds an empty key and
// the identity permutations; once its key is set it is the pair that the usual constructor and
// the same key make (permutations, indices, key bytes, and the sealed bytes of one payload); a
// key it refuses leaves it unkeyed, and it is destroyed cleanly either way.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_buffer_bytes.h"
#include "game/online_fixture.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace so = tavo::online::shared_objects;

// Two pairs of 736 bytes. Literal offsets in a pair: the cipher's key array +4 (its first and
// last byte pointers at +12 and +16), the saved permutation +32, the working one +288, i +544, j +545.
constexpr uint32_t kUsual = 0x82650000;
constexpr uint32_t kUnkeyed = 0x82650400;
constexpr uint32_t kKeyArray = 0x82651000;
constexpr uint32_t kKeyBytes = 0x82651100;
constexpr uint32_t kInput = 0x82652000;
constexpr uint32_t kOutput = 0x82652040;

class OnlineUnkeyedPairTest : public OnlineTest {
 protected:
  std::vector<uint8_t> KeyOf(uint32_t pair) const {
    const uint32_t first = ReadU32(pair + 12);
    const uint32_t last = ReadU32(pair + 16);
    return first == 0 ? std::vector<uint8_t>{} : ReadBytes(first, last - first);
  }
  bool SetKey(uint32_t pair, const std::vector<uint8_t>& key) {
    PlantBytes(kKeyBytes, key);
    cr::ByteArrayFromBytes(kKeyArray, kKeyBytes, static_cast<uint32_t>(key.size()));
    const bool taken = pt::SetDualKey(pair, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
    return taken;
  }
  std::vector<uint8_t> Sealed(uint32_t pair, const std::vector<uint8_t>& plain) {
    MakeBufferWith(kInput, plain);
    MakeBufferWith(kOutput, {});
    EXPECT_TRUE(pt::TransformAndAppendDigest(pair, kInput, kOutput));
    std::vector<uint8_t> sealed = BufferContent(kOutput);
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    return sealed;
  }
};

std::vector<uint8_t> Identity() {
  std::vector<uint8_t> bytes;
  for (uint32_t n = 0; n < 256; ++n) bytes.push_back(static_cast<uint8_t>(n));
  return bytes;
}

TEST_F(OnlineUnkeyedPairTest, BeforeItsKeyItHoldsNoKeyAndTheIdentity) {
  EXPECT_EQ(pt::CreateUnkeyedDualKeyedTransform(kUnkeyed), kUnkeyed);
  EXPECT_TRUE(KeyOf(kUnkeyed).empty());
  EXPECT_EQ(ReadBytes(kUnkeyed + 32, 256), Identity());
  EXPECT_EQ(ReadBytes(kUnkeyed + 288, 256), Identity());
  EXPECT_EQ(ReadU8(kUnkeyed + 544), 0u);
  EXPECT_EQ(ReadU8(kUnkeyed + 545), 0u);
  // A key of 4 bytes is refused by both members: nothing changes.
  EXPECT_FALSE(SetKey(kUnkeyed, {1, 2, 3, 4}));
  EXPECT_TRUE(KeyOf(kUnkeyed).empty());
  EXPECT_EQ(ReadBytes(kUnkeyed + 32, 256), Identity());
  pt::DestroyDualKeyedTransform(kUnkeyed);
}

TEST_F(OnlineUnkeyedPairTest, WithItsKeyItIsThePairTheUsualConstructorMakes) {
  const std::vector<uint8_t> plain = {'s', 'e', 'a', 'l', ' ', 'm', 'e', 0, 0xFF, 0x10};
  for (const uint32_t length : {8u, 16u, 33u, 64u}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> key;
    for (uint32_t k = 0; k < length; ++k) key.push_back(static_cast<uint8_t>(0x31 * k + 7));
    pt::CreateDualKeyedTransform(kUsual);
    pt::CreateUnkeyedDualKeyedTransform(kUnkeyed);
    ASSERT_TRUE(SetKey(kUsual, key));
    ASSERT_TRUE(SetKey(kUnkeyed, key));
    EXPECT_EQ(KeyOf(kUnkeyed), key);
    EXPECT_EQ(KeyOf(kUsual), key);
    EXPECT_EQ(ReadBytes(kUnkeyed + 32, 256), ReadBytes(kUsual + 32, 256));
    EXPECT_EQ(ReadBytes(kUnkeyed + 288, 256), ReadBytes(kUsual + 288, 256));
    EXPECT_EQ(ReadU8(kUnkeyed + 544), ReadU8(kUsual + 544));
    EXPECT_EQ(ReadU8(kUnkeyed + 545), ReadU8(kUsual + 545));
    const std::vector<uint8_t> sealed = Sealed(kUsual, plain);
    EXPECT_EQ(sealed.size(), plain.size() + 16);  // the bytes and their 16-byte digest
    EXPECT_EQ(Sealed(kUnkeyed, plain), sealed);
    pt::DestroyDualKeyedTransform(kUsual);
    pt::DestroyDualKeyedTransform(kUnkeyed);
  }
}

}  // namespace
