// The transform holders: the cipher holder keyed with the given key (a refused key reported, the
// default key kept), the owned-object holder of an HMAC-MD5 hasher keyed from the secure source,
// and both holders' deletion of what they own.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/serialisation/crypto/cipher_holders.h"
#include "online/serialisation/instances/system_error.h"
#include "online/strings/crypto/hmac_md5.h"
#include "online/strings/memory/owning_holders.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace strings = tavo::online::strings;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kHolder = 0x82600000;
constexpr uint32_t kOther = 0x82600010;
constexpr uint32_t kKey = 0x82601000;  // a byte array
constexpr uint32_t kKeyBytes = 0x82601100;

// The cipher's key (a byte array at +4: first +12, last +16); the hasher's (at +8: first +16,
// last +20) and its limits (+28, +32).
Bytes KeyOf(const GuestTest&, uint32_t first, uint32_t last) {
  Bytes bytes;
  for (uint32_t a = first; a < last; ++a)
    bytes.push_back(vdk::guest::At<uint8_t>(a));
  return bytes;
}

class OnlineTransformsHoldersTest : public OnlineTest {
 protected:
  void PlantKey(const Bytes& bytes) {
    PlantU32(kKey, 0);
    PlantU32(kKey + 4, 1);
    PlantBytes(kKeyBytes, bytes);
    PlantU32(kKey + 8, kKeyBytes);
    PlantU32(kKey + 12, kKeyBytes + static_cast<uint32_t>(bytes.size()));
    PlantU32(kKey + 16, kKeyBytes + static_cast<uint32_t>(bytes.size()));
  }
  Bytes CipherKey(uint32_t holder) {
    const uint32_t cipher = ReadU32(holder + 4);
    return KeyOf(*this, ReadU32(cipher + 12), ReadU32(cipher + 16));
  }
  Bytes HasherKey(uint32_t holder) {
    const uint32_t hasher = ReadU32(holder + 4);
    return KeyOf(*this, ReadU32(hasher + 16), ReadU32(hasher + 20));
  }
};

TEST_F(OnlineTransformsHoldersTest, TheCipherHolderUsesAnAcceptedKeyAndReportsARefusedOne) {
  struct Case {
    size_t length;
    bool accepted;
  };
  for (const Case c : {Case{4, false}, Case{5, true}, Case{64, true}, Case{65, false}}) {
    ser::ClearSystemError();
    Bytes key(c.length);
    for (size_t i = 0; i < key.size(); ++i)
      key[i] = static_cast<uint8_t>(i * 3 + 1);
    PlantKey(key);
    EXPECT_EQ(ser::CreateCipherHolder(kHolder, kKey), kHolder);
    EXPECT_EQ(ReadU32(kHolder), strings::CipherHolderTable());
    ASSERT_NE(ReadU32(kHolder + 4), 0u);
    EXPECT_EQ(ReadU32(ReadU32(kHolder + 4)), ser::KeyedCipherTable());
    if (c.accepted) {
      EXPECT_EQ(CipherKey(kHolder), key) << c.length;
      EXPECT_EQ(ser::GetLastSystemError(), 0u);
    } else {
      EXPECT_EQ(CipherKey(kHolder), (Bytes{0x5A, 0x3C, 0x96, 0xE1, 0x0F})) << c.length;
      EXPECT_EQ(ser::GetLastSystemError(), ser::kSystemErrorOutOfRange);
      EXPECT_EQ(ser::GetLastSystemErrorDetail(), c.length);
    }
    // The holder's destructor deletes the cipher (lock, key and object back to the allocator).
    EXPECT_EQ(strings::CipherHolderDelete(kHolder, 0), kHolder);
  }
  EXPECT_TRUE(core::TakeCategoryMismatches().empty());
}

TEST_F(OnlineTransformsHoldersTest, TheHasherHolderOwnsAnHmacHasherWithAFreshSixteenByteKey) {
  EXPECT_EQ(ser::CreateTimeSeededHasher(kHolder), kHolder);
  EXPECT_EQ(ser::CreateTimeSeededHasher(kOther), kOther);
  EXPECT_EQ(ReadU32(kHolder), ser::OwnedObjectHolderTable());
  const uint32_t hasher = ReadU32(kHolder + 4);
  ASSERT_NE(hasher, 0u);
  EXPECT_EQ(ReadU32(hasher), strings::HmacMd5HasherTable());
  EXPECT_EQ(ReadU32(hasher + 28), 8u);
  EXPECT_EQ(ReadU32(hasher + 32), 64u);
  const Bytes first = HasherKey(kHolder);
  const Bytes second = HasherKey(kOther);
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(second.size(), 16u);
  // Two holders made at once (the same clock reading) still hold different keys.
  EXPECT_NE(first, second);
  EXPECT_EQ(ser::OwnedObjectHolderDelete(kHolder, 0), kHolder);
  EXPECT_EQ(ReadU32(kHolder + 4), 0u);
  EXPECT_EQ(ser::OwnedObjectHolderDelete(kOther, 0), kOther);
  EXPECT_TRUE(core::TakeCategoryMismatches().empty());
}

}  // namespace
