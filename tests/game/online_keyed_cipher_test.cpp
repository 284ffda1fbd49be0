// The keyed stream cipher: the keystream of the published test vectors, every
// transform starting afresh from the key schedule, the indexes and permutations
// in the cipher record, and the buffer entry points (trimming a size beyond the
// capacity).
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/cipher/keyed_transform.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/strings/crypto/keyed_cipher_entries.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;

constexpr uint32_t kCipher = 0x82600000;
constexpr uint32_t kKey = 0x82601000;
constexpr uint32_t kLockObject = 0x82602000;
constexpr uint32_t kData = 0x82603000;
constexpr uint32_t kBuffer =
    0x82604000;  // pooled buffer: table, count, data +8, size +12, capacity +16
constexpr uint32_t kCipherTable = 0x82605000;
// Cipher fields: the key array's first / last / end at +12 / +16 / +20, the
// saved permutation at +32, the working one at +288, i and j at +544 and +545,
// the lock object's address at +548.
constexpr uint32_t kKeyFirst = 12;
constexpr uint32_t kKeyLast = 16;
constexpr uint32_t kKeyEnd = 20;
constexpr uint32_t kSaved = 32;
constexpr uint32_t kWorking = 288;
constexpr uint32_t kIndexI = 544;
constexpr uint32_t kIndexJ = 545;
constexpr uint32_t kLock = 548;

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

class KeyedCipherTest : public OnlineTest {
 protected:
  // A cipher at kCipher holding `key`, with its lock object, after the key
  // schedule.
  void MakeCipher(const std::vector<uint8_t>& key) {
    PlantBytes(kKey, key);
    PlantU32(kCipher + kKeyFirst, kKey);
    PlantU32(kCipher + kKeyLast, kKey + static_cast<uint32_t>(key.size()));
    PlantU32(kCipher + kKeyEnd, kKey + static_cast<uint32_t>(key.size()));
    core::CriticalSectionObjectInit(kLockObject, core::kProcessLockTag);
    PlantU32(kCipher + kLock, kLockObject);
    core::KeyedTransformKeySetup(kCipher);
  }

  std::vector<uint8_t> Transform(const std::vector<uint8_t>& data) {
    PlantBytes(kData, data);
    core::KeyedTransformBytes(kCipher, kData, static_cast<uint32_t>(data.size()));
    return ReadBytes(kData, data.size());
  }
};

// RFC 6229: the keystream at offsets 0, 16 and 240 for the keys 0x01 0x02 ...
// of 5, 7, 8 and 16 bytes.
struct StreamCase {
  uint32_t key_length;
  std::vector<uint8_t> at0;
  std::vector<uint8_t> at16;
  std::vector<uint8_t> at240;
};

TEST_F(KeyedCipherTest, TheKeystreamIsThePublishedOneFromItsFirstByte) {
  const StreamCase kCases[] = {
      {5,
       {0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27, 0xcc, 0xc3, 0x52, 0x4a, 0x0a, 0x11, 0x18,
        0xa8},
       {0x69, 0x82, 0x94, 0x4f, 0x18, 0xfc, 0x82, 0xd5, 0x89, 0xc4, 0x03, 0xa4, 0x7a, 0x0d, 0x09,
        0x19},
       {0x28, 0xcb, 0x11, 0x32, 0xc9, 0x6c, 0xe2, 0x86, 0x42, 0x1d, 0xca, 0xad, 0xb8, 0xb6, 0x9e,
        0xae}},
      {7,
       {0x29, 0x3f, 0x02, 0xd4, 0x7f, 0x37, 0xc9, 0xb6, 0x33, 0xf2, 0xaf, 0x52, 0x85, 0xfe, 0xb4,
        0x6b},
       {0xe6, 0x20, 0xf1, 0x39, 0x0d, 0x19, 0xbd, 0x84, 0xe2, 0xe0, 0xfd, 0x75, 0x20, 0x31, 0xaf,
        0xc1},
       {0x91, 0x4f, 0x02, 0x53, 0x1c, 0x92, 0x18, 0x81, 0x0d, 0xf6, 0x0f, 0x67, 0xe3, 0x38, 0x15,
        0x4c}},
      {8,
       {0x97, 0xab, 0x8a, 0x1b, 0xf0, 0xaf, 0xb9, 0x61, 0x32, 0xf2, 0xf6, 0x72, 0x58, 0xda, 0x15,
        0xa8},
       {0x82, 0x63, 0xef, 0xdb, 0x45, 0xc4, 0xa1, 0x86, 0x84, 0xef, 0x87, 0xe6, 0xb1, 0x9e, 0x5b,
        0x09},
       {0x96, 0x36, 0xeb, 0xc9, 0x84, 0x19, 0x26, 0xf4, 0xf7, 0xd1, 0xf3, 0x62, 0xbd, 0xdf, 0x6e,
        0x18}},
      {16,
       {0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7, 0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b,
        0x97},
       {0x52, 0x48, 0xc4, 0x95, 0x90, 0x14, 0x12, 0x6a, 0x6e, 0x8a, 0x84, 0xf1, 0x1d, 0x1a, 0x9e,
        0x1c},
       {0x06, 0x59, 0x02, 0xe4, 0xb6, 0x20, 0xf6, 0xcc, 0x36, 0xc8, 0x58, 0x9f, 0x66, 0x43, 0x2f,
        0x2b}},
  };
  for (const StreamCase& c : kCases) {
    std::vector<uint8_t> key;
    for (uint32_t k = 1; k <= c.key_length; ++k)
      key.push_back(static_cast<uint8_t>(k));
    MakeCipher(key);
    const std::vector<uint8_t> stream = Transform(std::vector<uint8_t>(256, 0));
    EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 16), c.at0) << c.key_length;
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 16, stream.begin() + 32), c.at16)
        << c.key_length;
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 240, stream.end()), c.at240) << c.key_length;
  }
}

TEST_F(KeyedCipherTest, TextKeysGiveTheWidelyPublishedCiphertexts) {
  MakeCipher(Bytes("Key"));
  EXPECT_EQ(Transform(Bytes("Plaintext")),
            (std::vector<uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
  MakeCipher(Bytes("Secret"));
  EXPECT_EQ(Transform(Bytes("Attack at dawn")),
            (std::vector<uint8_t>{0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54,
                                  0x4B, 0x9B, 0xF5}));
}

TEST_F(KeyedCipherTest, EachTransformStartsAfreshSoASecondOneRestoresTheBytes) {
  MakeCipher(Bytes("framework"));
  const std::vector<uint8_t> plain = Bytes("the same message twice");
  const std::vector<uint8_t> first = Transform(plain);
  EXPECT_NE(first, plain);
  EXPECT_EQ(Transform(plain),
            first);                    // equal buffers in two calls: equal outputs
  EXPECT_EQ(Transform(first), plain);  // applied again: the bytes it held before
}

TEST_F(KeyedCipherTest, TheRecordKeepsTheSavedPermutationAndTheLastIndexes) {
  MakeCipher({1, 2, 3, 4, 5});
  EXPECT_EQ(ReadU8(kCipher + kIndexI), 0u);
  EXPECT_EQ(ReadU8(kCipher + kIndexJ), 0u);
  const std::vector<uint8_t> saved = ReadBytes(kCipher + kSaved, 256);
  Transform(std::vector<uint8_t>(300, 0));
  EXPECT_EQ(ReadBytes(kCipher + kSaved, 256), saved);
  EXPECT_EQ(ReadU8(kCipher + kIndexI), 300u % 256);
  EXPECT_NE(ReadBytes(kCipher + kWorking, 256), saved);
  // One byte: i = 1 and j = S[1] of the saved permutation.
  Transform({0});
  EXPECT_EQ(ReadU8(kCipher + kIndexI), 1u);
  EXPECT_EQ(ReadU8(kCipher + kIndexJ), saved[1]);
  // The working permutation is the saved one with S[1] and S[j] swapped.
  std::vector<uint8_t> working = saved;
  std::swap(working[1], working[saved[1]]);
  EXPECT_EQ(ReadBytes(kCipher + kWorking, 256), working);
}

TEST_F(KeyedCipherTest, NoBytesOrAnEmptyKeyLeaveTheDataAlone) {
  MakeCipher({9, 8, 7, 6, 5});
  PlantBytes(kData, std::vector<uint8_t>{1, 2, 3});
  core::KeyedTransformBytes(kCipher, kData, 0);
  EXPECT_EQ(ReadBytes(kData, 3), (std::vector<uint8_t>{1, 2, 3}));
  // The key schedule of an empty key leaves the identity; the transform does
  // nothing with it.
  PlantU32(kCipher + kKeyLast, kKey);
  core::KeyedTransformKeySetup(kCipher);
  EXPECT_EQ(ReadU8(kCipher + kSaved + 200), 200u);
  EXPECT_EQ(Transform({1, 2, 3}), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(KeyedCipherTest, TheTransformRunsWithLockingDisabledAndLeavesTheLockFree) {
  MakeCipher(Bytes("Key"));
  core::DisableFrameworkLocking();
  EXPECT_EQ(Transform(Bytes("Plaintext"))[0], 0xBBu);
  core::EnableFrameworkLocking();
  EXPECT_EQ(Transform(Bytes("Plaintext"))[0], 0xBBu);
  // The critical section's lock count is back to -1 (free) after the locked
  // transform.
  EXPECT_EQ(ReadU32(ReadU32(kLockObject) + 16), 0xFFFFFFFFu);
}

TEST_F(KeyedCipherTest, TheBufferMethodTrimsTheSizeToTheCapacityAndTransformsInPlace) {
  MakeCipher(Bytes("Key"));
  PlantU32(kCipherTable + 4, strings::KeyedCipherTransformBufferAddress());
  PlantU32(kCipherTable + 12, strings::KeyedCipherTransformBufferAddress());
  PlantU32(kCipherTable + 24, strings::KeyedCipherKeySetupAddress());
  PlantU32(kCipher, kCipherTable);
  PlantBytes(kData, Bytes("PlaintextXX"));
  PlantU32(kBuffer + 8, kData);
  PlantU32(kBuffer + 12, 200);  // beyond the capacity
  PlantU32(kBuffer + 16, 9);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(1, kCipher, kBuffer)), 0u);
  EXPECT_EQ(ReadU32(kBuffer + 12), 9u);
  EXPECT_EQ(ReadBytes(kData, 11),
            (std::vector<uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3, 'X', 'X'}));
  // The reverse slot is the same transform: it restores the bytes.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(3, kCipher, kBuffer)), 0u);
  EXPECT_EQ(ReadBytes(kData, 9), Bytes("Plaintext"));
  // An empty buffer is left alone.
  PlantU32(kBuffer + 12, 0);
  EXPECT_EQ(strings::KeyedCipherTransformBuffer(kCipher, kBuffer), 0u);
  EXPECT_EQ(ReadBytes(kData, 9), Bytes("Plaintext"));
}

TEST_F(KeyedCipherTest, TheKeySetupMethodRebuildsTheStateFromTheCurrentKey) {
  MakeCipher(Bytes("Key"));
  PlantU32(kCipherTable + 24, strings::KeyedCipherKeySetupAddress());
  PlantU32(kCipher, kCipherTable);
  PlantBytes(kKey, Bytes("Secret"));
  PlantU32(kCipher + kKeyLast, kKey + 6);
  vdk::guest::CallMethod<void(uint32_t)>(6, kCipher);
  EXPECT_EQ(Transform(Bytes("Attack at dawn"))[0], 0x45u);
}

TEST_F(KeyedCipherTest, BytesAcrossThePhysicalViewEdgeGetTheSameKeystream) {
  Commit(0xDFFFF000, 0x1000);
  Commit(0xE0000000, 0x1000);
  MakeCipher(Bytes("Key"));
  PlantBytes(0xDFFFFFFC, Bytes("Plaintext"));
  core::KeyedTransformBytes(kCipher, 0xDFFFFFFC, 9);
  EXPECT_EQ(ReadBytes(0xDFFFFFFC, 9),
            (std::vector<uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
}

TEST_F(KeyedCipherTest, TwoThreadsSharingACipherEachGetTheKeystreamFromItsStart) {
  MakeCipher(Bytes("Key"));
  const std::vector<uint8_t> expected{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3};
  constexpr int kRounds = 2000;
  auto work = [&](uint32_t buffer, int* mismatches) {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    for (int round = 0; round < kRounds; ++round) {
      for (uint32_t k = 0; k < 9; ++k) {
        vdk::guest::At<vdk::be_u8>(buffer + k) = static_cast<uint8_t>("Plaintext"[k]);
      }
      core::KeyedTransformBytes(kCipher, buffer, 9);
      for (uint32_t k = 0; k < 9; ++k) {
        if (vdk::guest::At<vdk::be_u8>(buffer + k) != expected[k]) ++*mismatches;
      }
    }
  };
  int first_mismatches = 0;
  int second_mismatches = 0;
  std::thread first(work, kData, &first_mismatches);
  std::thread second(work, kData + 0x100, &second_mismatches);
  first.join();
  second.join();
  EXPECT_EQ(first_mismatches, 0);
  EXPECT_EQ(second_mismatches, 0);
  EXPECT_EQ(ReadU32(ReadU32(kLockObject) + 16), 0xFFFFFFFFu);  // the lock is free again
}

}  // namespace
