// The keyed cipher object: its classes, construction with the default key from the setting, key
// acceptance within 5..64 bytes, the published ARCFOUR keystream restarted for every transform,
// the copying and in-place buffer transforms, and destruction.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/cipher/keyed_transform.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/strings_machine_methods.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;

using Bytes = std::vector<uint8_t>;

// The fixed records lie far enough apart for the longest contents used here: the 65-byte key at
// kKeyBytes ends well before kSource.
constexpr uint32_t kCipher = 0x82600000;  // 560 bytes
constexpr uint32_t kKey = 0x82601000;     // a byte array
constexpr uint32_t kKeyBytes = 0x82601100;
constexpr uint32_t kSource = 0x82602000;  // pooled buffers
constexpr uint32_t kTarget = 0x82602100;
constexpr uint32_t kObject = 0x82603000;  // a test transform: its table at kObjectTable
constexpr uint32_t kObjectTable = 0x82603100;
// An address of the cipher run no function of the program takes, for test doubles.
constexpr uint32_t kDoubleAddress = ser::kCipherRun.Address(63);

// Record offsets of the cipher.
constexpr uint32_t kKeyFirst = 4 + 8, kKeyLast = 4 + 12, kMinimum = 24, kMaximum = 28;
// The saved permutation fills +32 to +287; the word at +548 holds the address of the lock object,
// not the lock itself.
constexpr uint32_t kSaved = 32, kLockWord = 548;

// RFC 6229: key 01 02 03 04 05, keystream from offset 0.
const Bytes kVectorKey{0x01, 0x02, 0x03, 0x04, 0x05};
// The expected bytes come from a published vector, so the cipher is also checked against something
// other than the helpers below.
const Bytes kVectorStream{0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27,
                          0xcc, 0xc3, 0x52, 0x4a, 0x0a, 0x11, 0x18, 0xa8};

// The standard key schedule, for the permutation a key must leave.
std::array<uint8_t, 256> Schedule(const Bytes& key) {
  // The key must not be empty, since its size is the divisor below. The refused zero-length key
  // never gets here: that case computes its stream from the default key.
  std::array<uint8_t, 256> s{};
  for (int i = 0; i < 256; ++i)
    s[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    // The cast keeps j modulo 256. With key 01 02 03 04 05, step 0 gives j = 0 + 0 + 1 = 1 and
    // swaps entries 0 and 1; step 1 then finds 0 in s[1] and gives j = 1 + 0 + 2 = 3.
    j = static_cast<uint8_t>(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  return s;
}

// The standard keystream of a key.
Bytes Keystream(const Bytes& key, size_t count) {
  // Each call builds a new permutation and starts at offset 0, matching a cipher that restarts its
  // stream for every transform.
  auto s = Schedule(key);
  Bytes out;
  uint8_t i = 0, j = 0;
  for (size_t n = 0; n < count; ++n) {
    // The index moves before it is used, so the first output byte is drawn after touching s[1],
    // not s[0].
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    // The sum of two entries can reach 510, so it is cut to a byte before it indexes the 256
    // entries.
    out.push_back(s[static_cast<uint8_t>(s[i] + s[j])]);
  }
  return out;
}

class OnlineTransformsCipherTest : public OnlineTest {
 protected:
  // The setting belongs to the library and outlives a test, so the default is put back for tests
  // that expect 5A 3C 96 E1 0F.
  void TearDown() override {
    vdk::cvar::Library().net_default_key.Set("5A3C96E10F");
    OnlineTest::TearDown();
  }

  // A byte array at kKey holding `bytes` (planted: count 1, storage at kKeyBytes).
  void PlantKey(const Bytes& bytes) {
    // The array's words are a count at +4, the first byte's address at +8, the address past the
    // last byte at +12 and the end of storage at +16. For five bytes, +12 and +16 both hold
    // kKeyBytes + 5; for an empty key they equal +8, a length of 0.
    PlantU32(kKey, 0);
    PlantU32(kKey + 4, 1);
    PlantBytes(kKeyBytes, bytes);
    PlantU32(kKey + 8, kKeyBytes);
    PlantU32(kKey + 12, kKeyBytes + static_cast<uint32_t>(bytes.size()));
    PlantU32(kKey + 16, kKeyBytes + static_cast<uint32_t>(bytes.size()));
  }
  Bytes StoredKey() {
    // The key's length isn't stored; it is the distance between the two addresses, and so 0 when
    // they are equal.
    const uint32_t first = ReadU32(kCipher + kKeyFirst);
    return ReadBytes(first, ReadU32(kCipher + kKeyLast) - first);
  }
  // A pooled buffer of the given capacity holding `bytes`.
  void MakeBuffer(uint32_t buffer, uint32_t capacity, const Bytes& bytes) {
    // The capacity is separate from the content, so a test can leave spare room; `bytes` must fit
    // within it.
    so::PooledBufferCreate(buffer, capacity);
    PlantBytes(ReadU32(buffer + 8), bytes);
    PlantU32(buffer + 12, static_cast<uint32_t>(bytes.size()));
  }
  Bytes Content(uint32_t buffer) { return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12)); }
  void DestroyBuffers() {
    so::PooledBufferDestroy(kSource);
    so::PooledBufferDestroy(kTarget);
  }
};

TEST_F(OnlineTransformsCipherTest, DefaultKeyValueReadsTheSettingAndFallsBackWhenMalformed) {
  using Key = std::array<uint8_t, 5>;
  EXPECT_EQ(ser::DefaultKeyValue(), (Key{0x5A, 0x3C, 0x96, 0xE1, 0x0F}));
  // Mixed letter case is deliberate: both 0a and 0B have to parse.
  vdk::cvar::Library().net_default_key.Set("0102030a0B");
  EXPECT_EQ(ser::DefaultKeyValue(), (Key{0x01, 0x02, 0x03, 0x0A, 0x0B}));
  // Too long, too short, a digit that isn't hexadecimal, and empty. The first one shows that
  // surplus digits reject the whole value and that the leading five bytes aren't used.
  for (const char* bad : {"0102030405FF", "01020304", "0102030G05", ""}) {
    vdk::cvar::Library().net_default_key.Set(bad);
    EXPECT_EQ(ser::DefaultKeyValue(), (Key{0x5A, 0x3C, 0x96, 0xE1, 0x0F})) << bad;
  }
}

TEST_F(OnlineTransformsCipherTest, CreateBuildsTheCipherWithItsLockAndTheDefaultKey) {
  // Set before the construction, because that is when the cipher takes its default key from the
  // setting.
  vdk::cvar::Library().net_default_key.Set("0102030405");
  EXPECT_EQ(ser::KeyedCipherCreate(kCipher), kCipher);
  const uint32_t table = ReadU32(kCipher);
  EXPECT_EQ(table, ser::KeyedCipherTable());
  EXPECT_EQ(ReadU32(table), ser::kKeyedCipherDeleteEntry.kAddress);
  // Slots 1 and 3, the two in-place directions, hold the same entry. One routine can serve both
  // because XOR with the same keystream undoes itself.
  EXPECT_EQ(ReadU32(table + 4), strings::kKeyedCipherTransformBufferEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 8), ser::kKeyedCipherEncryptToEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 12), strings::kKeyedCipherTransformBufferEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 16), ser::kKeyedCipherDecryptToEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 24), strings::kKeyedCipherKeySetupEntry.kAddress);
  EXPECT_EQ(ReadU32(kCipher + kMinimum), 5u);
  EXPECT_EQ(ReadU32(kCipher + kMaximum), 64u);
  EXPECT_EQ(StoredKey(), kVectorKey);
  const auto expected = Schedule(kVectorKey);
  // Construction already runs the key schedule, so the cipher can transform before any key is set.
  EXPECT_EQ(ReadBytes(kCipher + kSaved, 256), Bytes(expected.begin(), expected.end()));
  const uint32_t lock = ReadU32(kCipher + kLockWord);
  ASSERT_NE(lock, 0u);
  EXPECT_EQ(ReadU32(lock + 8), 0x40000000u);  // the lock object's tag
  ser::KeyedCipherDelete(kCipher, 0);
}

TEST_F(OnlineTransformsCipherTest, EveryTransformRestartsThePublishedKeystream) {
  ser::KeyedCipherCreate(kCipher);
  PlantKey(kVectorKey);
  ASSERT_TRUE(ser::KeyedCipherSetKey(kCipher, kKey));
  // Enciphering zeros gives the keystream itself, since 0x00 ^ 0xb2 = 0xb2, so the result can be
  // compared directly with the published bytes.
  MakeBuffer(kSource, 64, Bytes(16, 0));
  MakeBuffer(kTarget, 64, Bytes(16, 0));
  EXPECT_EQ(ser::KeyedTransformEncryptBuffer(kCipher, kSource), 0u);
  EXPECT_EQ(Content(kSource), kVectorStream);
  // The same plaintext again gives the same bytes; a second transform restores the first.
  EXPECT_EQ(ser::KeyedTransformEncryptBuffer(kCipher, kTarget), 0u);
  EXPECT_EQ(Content(kTarget), kVectorStream);
  EXPECT_EQ(ser::KeyedTransformDecryptBuffer(kCipher, kSource), 0u);
  EXPECT_EQ(Content(kSource), Bytes(16, 0));
  // Enciphering the same buffer again brings back the zeros, 0xb2 ^ 0xb2 = 0x00, which would fail
  // if the stream had carried on from the previous transform.
  EXPECT_EQ(ser::KeyedTransformEncryptBuffer(kCipher, kTarget), 0u);
  EXPECT_EQ(Content(kTarget), Bytes(16, 0));
  DestroyBuffers();
  ser::KeyedCipherDelete(kCipher, 0);
}

TEST_F(OnlineTransformsCipherTest, KeysOutsideFiveToSixtyFourBytesAreRefused) {
  struct Case {
    size_t length;
    bool accepted;
  };
  // Both limits are tried from either side, 4 against 5 and 64 against 65, along with the empty
  // key.
  for (const Case c :
       {Case{4, false}, Case{5, true}, Case{64, true}, Case{65, false}, Case{0, false}}) {
    // A fresh cipher for each case means that a refused key must leave the default key in place
    // and not one from the case before.
    ser::KeyedCipherCreate(kCipher);
    Bytes key(c.length);
    // Distinct bytes expose a truncated or shifted copy. The longest key ends at 0xA0 + 64 = 0xE0,
    // so no value wraps round.
    for (size_t i = 0; i < key.size(); ++i)
      key[i] = static_cast<uint8_t>(0xA0 + i);
    PlantKey(key);
    EXPECT_EQ(ser::KeyedCipherSetKey(kCipher, kKey), c.accepted) << c.length;
    const Bytes expected_key = c.accepted ? key : Bytes{0x5A, 0x3C, 0x96, 0xE1, 0x0F};
    EXPECT_EQ(StoredKey(), expected_key) << c.length;
    // The key in force drives the transforms.
    MakeBuffer(kSource, 64, Bytes(8, 0));
    ser::KeyedTransformEncryptBuffer(kCipher, kSource);
    EXPECT_EQ(Content(kSource), Keystream(expected_key, 8)) << c.length;
    so::PooledBufferDestroy(kSource);
    ser::KeyedCipherDelete(kCipher, 0);
  }
}

TEST_F(OnlineTransformsCipherTest, AnAcceptedKeyRunsTheKeySetUpEveryTimeARefusedOneNever) {
  ser::KeyedCipherCreate(kCipher);
  int setups = 0;
  // The double counts the call and then runs the real set-up, so the cipher still ends up with a
  // usable permutation.
  RegisterDouble(strings::kKeyedCipherKeySetupEntry, [&](uint32_t cipher) {
    ++setups;
    core::KeyedTransformKeySetup(cipher);
  });
  PlantKey(kVectorKey);
  EXPECT_TRUE(ser::KeyedCipherSetKey(kCipher, kKey));
  // Setting an identical key again must not be skipped as a repeat.
  EXPECT_TRUE(ser::KeyedCipherSetKey(kCipher, kKey));
  EXPECT_EQ(setups, 2);
  // A refusal keeps the key in force, here the one accepted before it and not the default.
  PlantKey(Bytes(4, 1));
  EXPECT_FALSE(ser::KeyedCipherSetKey(kCipher, kKey));
  EXPECT_EQ(setups, 2);
  EXPECT_EQ(StoredKey(), kVectorKey);
  ser::KeyedCipherDelete(kCipher, 0);
}

TEST_F(OnlineTransformsCipherTest, EncryptToCopiesIntoTheTargetAndLeavesTheSource) {
  ser::KeyedCipherCreate(kCipher);
  PlantKey(kVectorKey);
  ser::KeyedCipherSetKey(kCipher, kKey);
  const Bytes plain{0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  MakeBuffer(kSource, 32, plain);
  so::PooledBufferCreate(kTarget, 4);  // smaller than the source: grows to exactly its size
  // A stale size of 3 shows that the result replaces the target's content: 6 bytes afterwards,
  // where appending would leave 9.
  PlantU32(kTarget + 12, 3);
  EXPECT_EQ(ser::KeyedCipherEncryptTo(kCipher, kSource, kTarget), 0u);
  EXPECT_EQ(Content(kSource), plain);
  EXPECT_EQ(ReadU32(kTarget + 16), 6u);
  Bytes expected = plain;
  // The first byte, for example, is 0x10 ^ 0xb2 = 0xa2.
  for (size_t i = 0; i < expected.size(); ++i)
    expected[i] ^= kVectorStream[i];
  EXPECT_EQ(Content(kTarget), expected);
  // Deciphering into another buffer gives the plaintext back; source = target works in place.
  EXPECT_EQ(ser::KeyedCipherDecryptTo(kCipher, kTarget, kSource), 0u);
  EXPECT_EQ(Content(kSource), plain);
  EXPECT_EQ(Content(kTarget), expected);
  // The source holds the plaintext at this point, so deciphering it yields the enciphered bytes:
  // both directions apply the same XOR.
  EXPECT_EQ(ser::KeyedCipherDecryptTo(kCipher, kSource, kSource), 0u);
  EXPECT_EQ(Content(kSource), expected);
  DestroyBuffers();
  ser::KeyedCipherDelete(kCipher, 0);
}

TEST_F(OnlineTransformsCipherTest, ATransformThatFailsLeavesTheBufferAsItWas) {
  // A transform of the test's own class whose encrypt-into writes and then fails.
  PlantU32(kObject, kObjectTable);
  // Slot 2 is the encrypt-into method, the one the in-place encrypt reaches on this object. No
  // other slot is planted.
  PlantU32(kObjectTable + 8, kDoubleAddress);
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kDoubleAddress, [&](uint32_t, uint32_t, uint32_t output) {
        // The double overwrites its output before it fails. The source still reads 1 to 5
        // afterwards, so that output must be separate storage, copied back only when the transform
        // succeeds.
        PlantBytes(ReadU32(output + 8), Bytes{9, 9, 9});
        PlantU32(output + 12, 3);
        return 7u;
      });
  const Bytes plain{1, 2, 3, 4, 5};
  MakeBuffer(kSource, 16, plain);
  EXPECT_EQ(ser::KeyedTransformEncryptBuffer(kObject, kSource), 7u);
  EXPECT_EQ(Content(kSource), plain);
  EXPECT_EQ(ReadU32(kSource + 16), 16u);
  so::PooledBufferDestroy(kSource);
}

TEST_F(OnlineTransformsCipherTest, DeletingDestroysWithoutOrWithFreeingTheObject) {
  const uint32_t object = core::FrameworkNew(ser::kKeyedCipherObjectSize, 0, 0);
  ASSERT_NE(object, 0u);
  ser::KeyedCipherCreate(object);
  // Flag 0 keeps the storage, which is why the object can still be read below: its table is back
  // to the base class, and its lock and key addresses are cleared.
  EXPECT_EQ(ser::KeyedCipherDelete(object, 0), object);
  EXPECT_EQ(ReadU32(object), ser::KeyedTransformTable());
  EXPECT_EQ(ReadU32(object + kLockWord), 0u);
  EXPECT_EQ(ReadU32(object + kKeyFirst), 0u);
  // The destructor left the storage alone, so the test gives it back itself.
  core::FrameworkDelete(object);
  // With flag 1 the object goes back to the allocator (category 3) with its lock and key.
  const uint32_t other = core::FrameworkNew(ser::kKeyedCipherObjectSize, 0, 0);
  ser::KeyedCipherCreate(other);
  EXPECT_EQ(ser::KeyedCipherDelete(other, 1), other);
  // An empty list shows that the freeing category agreed with the one used for the allocation.
  EXPECT_TRUE(core::TakeCategoryMismatches().empty());
}

TEST_F(OnlineTransformsCipherTest, TheBaseHasNoInPlaceTransformsAndDestroysItsKey) {
  // The base takes its key limits as arguments, so values other than 5 and 64 show that they are
  // stored as passed.
  EXPECT_EQ(ser::KeyedCipherInit(kCipher, 8, 16), kCipher);
  const uint32_t table = ReadU32(kCipher);
  EXPECT_EQ(table, ser::KeyedTransformTable());
  EXPECT_EQ(ReadU32(table), ser::kKeyedTransformDeleteEntry.kAddress);
  // Slots 1 and 6, the in-place encrypt and the key set-up, are zero in the base table. An object
  // left at the base class can't have either called through its table; the derived table supplies
  // both.
  EXPECT_EQ(ReadU32(table + 4), 0u);
  EXPECT_EQ(ReadU32(table + 8), ser::kKeyedCipherEncryptToEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 24), 0u);
  EXPECT_EQ(ReadU32(kCipher + kMinimum), 8u);
  EXPECT_EQ(ReadU32(kCipher + kMaximum), 16u);
  EXPECT_EQ(ReadU32(kCipher + 8), 1u);  // the key's count
  // The key is empty although the minimum is 8: construction doesn't apply the limits.
  EXPECT_TRUE(StoredKey().empty());
  // The object is at a fixed address, so flag 0 destroys it without freeing.
  EXPECT_EQ(ser::KeyedTransformDelete(kCipher, 0), kCipher);
}

}  // namespace
