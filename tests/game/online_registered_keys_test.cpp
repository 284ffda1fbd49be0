// The registered key pairs: registration with the secure network layer, the list's order, the
// first pair's accessors and hex texts, unregistration and wiping.
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/strings.h>

#include "game/online_net_fixture.h"
#include "online/strings/crypto/registered_keys.h"

namespace {

namespace st = tavo::online::strings;
namespace net = vdk::net;

// Registers pairs of 24 bytes, an 8-byte id followed by a 16-byte key, and compares the
// framework's own list with the count kept by the network layer. The accessors and hex texts
// describe the oldest listed pair, so unregistering it moves them on to the next one.
constexpr uint32_t kPairA = 0x82600000;  // 8-byte id, then 16-byte key
constexpr uint32_t kPairB = 0x82600020;
constexpr uint32_t kText = 0x82600100;

class RegisteredKeysTest : public OnlineNetTest {
 protected:
  void TearDown() override {
    // UnregisterFirstKeyPair answers 0 on an empty list, which ends the loop. Pairs a case leaves
    // behind are removed before the base fixture is torn down.
    while (st::UnregisterFirstKeyPair() != 0) {
    }
    OnlineNetTest::TearDown();
  }
  void PlantPair(uint32_t at, uint8_t first) {
    // The bytes count up from `first`: with 0x10 the id is 10 to 17 and the key 18 to 27 in hex.
    for (uint32_t i = 0; i < 24; ++i)
      PlantU8(at + i, static_cast<uint8_t>(first + i));
  }
};

TEST_F(RegisteredKeysTest, AnEmptyListHasNoFirstPair) {
  EXPECT_EQ(st::FirstRegisteredKeyId(), 0u);
  EXPECT_EQ(st::FirstRegisteredKey(), 0u);
  // The planted text shows that a refused hex call leaves its output buffer as it was.
  PlantString(kText, "untouched");
  EXPECT_EQ(st::FirstRegisteredKeyHex(kText), 0u);
  EXPECT_EQ(st::FirstRegisteredKeyIdHex(kText), 0u);
  EXPECT_EQ(vdk::guest::ReadString(kText, 16), "untouched");
  EXPECT_EQ(st::UnregisterFirstKeyPair(), 0u);
}

TEST_F(RegisteredKeysTest, TheFirstPairIsTheOldestUntilItIsUnregistered) {
  PlantPair(kPairA, 0x10);
  PlantPair(kPairB, 0xA0);
  ASSERT_EQ(st::RegisterKeyPair(kPairA, kPairA + 8), 1u);
  ASSERT_EQ(st::RegisterKeyPair(kPairB, kPairB + 8), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 2u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 2u);
  const uint32_t id = st::FirstRegisteredKeyId();
  ASSERT_NE(id, 0u);
  EXPECT_EQ(ReadU8(id), 0x10u);
  EXPECT_EQ(st::FirstRegisteredKey(), id + 8);
  EXPECT_EQ(ReadU8(id + 8), 0x18u);

  EXPECT_EQ(st::FirstRegisteredKeyHex(kText), 1u);
  EXPECT_EQ(vdk::guest::ReadString(kText, 64), "18191A1B1C1D1E1F2021222324252627");
  EXPECT_EQ(st::FirstRegisteredKeyIdHex(kText), 1u);
  EXPECT_EQ(vdk::guest::ReadString(kText, 64), "1011121314151617");

  EXPECT_EQ(st::UnregisterFirstKeyPair(), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 1u);
  EXPECT_EQ(ReadU8(st::FirstRegisteredKeyId()), 0xA0u);
  EXPECT_EQ(st::FirstRegisteredKeyHex(kText), 1u);
  EXPECT_EQ(vdk::guest::ReadString(kText, 64), "A8A9AAABACADAEAFB0B1B2B3B4B5B6B7");
}

TEST_F(RegisteredKeysTest, APairRegisteredBeforeIsListedOnce) {
  PlantPair(kPairA, 0x10);
  ASSERT_EQ(st::RegisterKeyPair(kPairA, kPairA + 8), 1u);
  // A repeated registration also answers 1, so the result alone does not tell a new pair from a
  // known one; the counts do.
  EXPECT_EQ(st::RegisterKeyPair(kPairA, kPairA + 8), 1u);  // already registered
  EXPECT_EQ(st::RegisteredKeyPairCount(), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 1u);
}

TEST_F(RegisteredKeysTest, WithTheSwitchOffPairsAreOnlyListed) {
  // With switch 0 the list still grows and still refuses duplicates, but the network layer's count
  // stays 0.
  st::SetKeyRegistrationSwitch(0);
  PlantPair(kPairA, 0x10);
  ASSERT_EQ(st::RegisterKeyPair(kPairA, kPairA + 8), 1u);
  EXPECT_EQ(st::RegisterKeyPair(kPairA, kPairA + 8), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 0u);
  EXPECT_EQ(st::UnregisterFirstKeyPair(), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 0u);
}

TEST_F(RegisteredKeysTest, ARegistrationThePlatformRefusesListsNothing) {
  // The layer's table holds a bounded number of pairs; one more is refused.
  for (uint32_t i = 0; i < net::kMaxRegisteredKeys; ++i) {
    // The first byte is 24 * i modulo 256, always a multiple of 8, and repeats only after 32
    // pairs.
    PlantPair(kPairA, static_cast<uint8_t>(i * 24));
    ASSERT_EQ(st::RegisterKeyPair(kPairA, kPairA + 8), 1u) << i;
  }
  PlantPair(kPairB, 0xF0);
  // 0xF0 is 24 * 10, the start of the pair planted at i = 10. 0xEE is no multiple of 8, so this id
  // differs from those registered in the loop and cannot pass as already known.
  PlantU8(kPairB, 0xEE);
  EXPECT_EQ(st::RegisterKeyPair(kPairB, kPairB + 8), 0u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), net::kMaxRegisteredKeys);
}

}  // namespace
