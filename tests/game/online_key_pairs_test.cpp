// Key pairs: registration from hexadecimal texts (exactly 16 and 32 digits), the platform's
// already-registered answer 10037, the registration switch and its setting, the release of every
// pair and the creation of new pairs.
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>

#include "game/online_net_fixture.h"
#include "online/foundation/framework/state.h"
#include "online/strings/crypto/registered_keys.h"
#include "support/log_capture.h"

namespace {

namespace st = tavo::online::strings;
namespace net = vdk::net;

// Two records are compared throughout: the list of pairs kept by the key functions, and the
// platform layer's own table of registered keys. The registration switch decides whether
// registering and releasing reach the platform or touch only the list. Pairs enter as hexadecimal
// texts, as planted bytes or through CreateKeyPair. Both records outlive a single call, so each
// case must end with both empty.
constexpr uint32_t kIdText = 0x82600000;
constexpr uint32_t kKeyText = 0x82600040;
constexpr uint32_t kPair = 0x82600100;  // 8-byte id, then 16-byte key
constexpr uint32_t kOtherPair = 0x82600140;

constexpr const char* kId = "0123456789ABCDEF";
constexpr const char* kKey = "00112233445566778899AABBCCDDEEFF";

class OnlineKeysPairTest : public OnlineNetTest {
 protected:
  // The switch goes on before the release; with it off, only the list would be emptied and the
  // platform's keys would remain for the next case.
  void TearDown() override {
    st::SetKeyRegistrationSwitch(1);
    st::UnregisterAllKeyPairs();
    OnlineNetTest::TearDown();
  }
  uint32_t RegisterTexts(const std::string& id, const std::string& key) {
    PlantString(kIdText, id);
    PlantString(kKeyText, key);
    return st::RegisterKeyPairFromHex(kIdText, kKeyText);
  }
  // Fills id and key with 24 consecutive values: a first byte of 0x30 gives the id 0x30 to 0x37
  // and the key 0x38 to 0x47.
  void PlantPair(uint32_t at, uint8_t first) {
    for (uint32_t i = 0; i < 24; ++i)
      PlantU8(at + i, static_cast<uint8_t>(first + i));
  }
};

TEST_F(OnlineKeysPairTest, FullLengthTextsRegisterThePairTheyName) {
  ASSERT_EQ(RegisterTexts(kId, kKey), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 1u);
  const uint32_t id = st::FirstRegisteredKeyId();
  const uint8_t expected_id[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(ReadU8(id + i), expected_id[i]) << i;
  const uint32_t key = st::FirstRegisteredKey();
  // The key text repeats each digit, so byte i is i * 0x11: byte 10 is 0xAA and byte 15 is 0xFF.
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(ReadU8(key + i), i * 0x11u) << i;
}

TEST_F(OnlineKeysPairTest, LowerCaseDigitsGiveTheSameBytes) {
  ASSERT_EQ(RegisterTexts("0123456789abcdef", "00112233445566778899aabbccddeeff"), 1u);
  EXPECT_EQ(ReadU8(st::FirstRegisteredKeyId() + 5), 0xABu);
  EXPECT_EQ(ReadU8(st::FirstRegisteredKey() + 15), 0xFFu);
}

struct TextCase {
  const char* name;
  std::string id;
  std::string key;
};

class OnlineKeysTextRefusalTest : public OnlineKeysPairTest,
                                  public ::testing::WithParamInterface<TextCase> {};

TEST_P(OnlineKeysTextRefusalTest, IsRefusedWithNothingRegisteredOrListed) {
  const TextCase& c = GetParam();
  EXPECT_EQ(RegisterTexts(c.id, c.key), 0u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 0u);
  EXPECT_EQ(net::RegisteredKeyCount(), 0u);
}

// The lengths of 18 and 34 form whole bytes and are still refused, so the length must match
// exactly. The last four cases have the right length and fail on one character alone; ':' directly
// follows '9' and 'G' directly follows 'F' in ASCII, which tests the edges of the digit ranges.
INSTANTIATE_TEST_SUITE_P(
    Texts, OnlineKeysTextRefusalTest,
    ::testing::Values(TextCase{"IdOf15", "0123456789ABCDE", kKey},
                      TextCase{"IdOf17", "0123456789ABCDEF0", kKey},
                      TextCase{"IdOf18", "0123456789ABCDEF01", kKey},
                      TextCase{"KeyOf31", kId, "00112233445566778899AABBCCDDEEF"},
                      TextCase{"KeyOf33", kId, "00112233445566778899AABBCCDDEEFF0"},
                      TextCase{"KeyOf34", kId, "00112233445566778899AABBCCDDEEFF00"},
                      TextCase{"EmptyId", "", kKey}, TextCase{"EmptyKey", kId, ""},
                      TextCase{"LetterG", "0123456789ABCDEG", kKey},
                      TextCase{"Space", kId, "00112233445566778899AABB CDDEEFF"},
                      TextCase{"Sign", "+123456789ABCDEF", kKey},
                      TextCase{"Colon", kId, "00112233445566778899AABBCCDDEE:F"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(OnlineKeysPairTest, ANullTextIsRefused) {
  // The other text is valid in each call, so the null address is the only ground for refusal.
  PlantString(kKeyText, kKey);
  EXPECT_EQ(st::RegisterKeyPairFromHex(0, kKeyText), 0u);
  PlantString(kIdText, kId);
  EXPECT_EQ(st::RegisterKeyPairFromHex(kIdText, 0), 0u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 0u);
}

TEST_F(OnlineKeysPairTest, ThePairRegisteredTwiceIsListedOnceThroughThePlatformsAnswer10037) {
  ASSERT_EQ(RegisterTexts(kId, kKey), 1u);
  // The platform holds the id now and answers 10037; the list already has it.
  ASSERT_EQ(net::NetDll_XNetRegisterKey(1, st::FirstRegisteredKeyId(), st::FirstRegisteredKey()),
            10037);
  // This key starts with 0xFF, so the 0x00 read below tells which of the two keys was kept.
  EXPECT_EQ(RegisterTexts(kId, "FFEEDDCCBBAA99887766554433221100"), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 1u);
  // The first key stays: only the id is compared.
  EXPECT_EQ(ReadU8(st::FirstRegisteredKey()), 0x00u);
}

TEST_F(OnlineKeysPairTest, A10037ForAnIdNotListedListsIt) {
  PlantPair(kPair, 0x30);
  // Registering directly with the platform leaves the list empty, so the next call gets 10037 for
  // an id it has to add. The call after that finds the id listed and adds nothing.
  ASSERT_EQ(net::NetDll_XNetRegisterKey(1, kPair, kPair + 8), 0);
  EXPECT_EQ(st::RegisterKeyPair(kPair, kPair + 8), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 1u);
  EXPECT_EQ(st::RegisterKeyPair(kPair, kPair + 8), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 1u);
}

TEST_F(OnlineKeysPairTest, APlatformSuccessForAListedIdListsItAgain) {
  PlantPair(kPair, 0x30);
  // With the switch off the pair is listed without the platform learning of it.
  st::SetKeyRegistrationSwitch(0);
  ASSERT_EQ(st::RegisterKeyPair(kPair, kPair + 8), 1u);
  st::SetKeyRegistrationSwitch(1);
  // The platform has never seen the id and answers 0: no search on that path.
  EXPECT_EQ(st::RegisterKeyPair(kPair, kPair + 8), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 2u);
  EXPECT_EQ(net::RegisteredKeyCount(), 1u);
}

TEST_F(OnlineKeysPairTest, WithTheSwitchOffThePlatformIsNeverCalled) {
  st::DisableKeyRegistration();
  EXPECT_EQ(RegisterTexts(kId, kKey), 1u);
  // Without a platform answer the list itself is searched, so the repeated id is not added again.
  EXPECT_EQ(RegisterTexts(kId, kKey), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 0u);
}

TEST_F(OnlineKeysPairTest, APairOutsideGuestMemoryIsRefused) {
  // With the switch off, the refusals come from the function's own checks and not from the
  // platform.
  st::SetKeyRegistrationSwitch(0);
  EXPECT_EQ(st::RegisterKeyPair(0xFFFFFFF8u, kPair), 0u);
  EXPECT_EQ(st::RegisterKeyPair(kPair, 0), 0u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 0u);
}

TEST_F(OnlineKeysPairTest, ReleasingAnEmptyListAnswers0) {
  EXPECT_EQ(st::UnregisterAllKeyPairs(), 0u);
}

TEST_F(OnlineKeysPairTest, ReleasingThreePairsUnregistersEachWhileTheSwitchIsOn) {
  for (uint8_t i = 0; i < 3; ++i) {
    // The first bytes are 0x00, 0x40 and 0x80, so the ids differ. All three pass through the same
    // address, so the list must hold copies for the release to unregister each one.
    PlantPair(kPair, static_cast<uint8_t>(0x40 * i));
    ASSERT_EQ(st::RegisterKeyPair(kPair, kPair + 8), 1u);
  }
  ASSERT_EQ(net::RegisteredKeyCount(), 3u);
  EXPECT_EQ(st::UnregisterAllKeyPairs(), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 0u);
  EXPECT_EQ(net::RegisteredKeyCount(), 0u);
}

TEST_F(OnlineKeysPairTest, ReleasingWithTheSwitchOffLeavesThePlatformAlone) {
  for (uint8_t i = 0; i < 3; ++i) {
    PlantPair(kPair, static_cast<uint8_t>(0x40 * i));
    ASSERT_EQ(st::RegisterKeyPair(kPair, kPair + 8), 1u);
  }
  // The switch counts as it stands at release, although these pairs were registered while it was
  // on.
  st::SetKeyRegistrationSwitch(0);
  EXPECT_EQ(st::UnregisterAllKeyPairs(), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 0u);
  EXPECT_EQ(net::RegisteredKeyCount(), 3u);
  // Withdrawn here so the layer's table is empty for the next case.
  for (uint8_t i = 0; i < 3; ++i) {
    // TearDown cannot withdraw these keys because the list is already empty, so the same ids are
    // planted again.
    PlantPair(kPair, static_cast<uint8_t>(0x40 * i));
    net::NetDll_XNetUnregisterKey(1, kPair);
  }
}

TEST_F(OnlineKeysPairTest, APairListedWhileOffIsUnregisteredWhenTheSwitchIsOnAtRelease) {
  PlantPair(kPair, 0x50);
  st::SetKeyRegistrationSwitch(0);
  ASSERT_EQ(st::RegisterKeyPair(kPair, kPair + 8), 1u);
  // The platform gets the key directly, so the release has something to withdraw for a pair that
  // was listed while the switch was off.
  ASSERT_EQ(net::NetDll_XNetRegisterKey(1, kPair, kPair + 8), 0);
  st::SetKeyRegistrationSwitch(1);
  EXPECT_EQ(st::UnregisterAllKeyPairs(), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 0u);
}

TEST_F(OnlineKeysPairTest, TheSwitchStartsFromTheSettingAndReturnsToItAfterAReset) {
  auto& setting = vdk::cvar::Library().net_register_keys;
  setting.Set(false);
  // The reset is what carries the setting into the switch. Enabling by hand afterwards changes the
  // switch alone, so the next reset brings back 0.
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_EQ(st::GetKeyRegistrationSwitch(), 0u);
  st::EnableKeyRegistration();
  EXPECT_EQ(st::GetKeyRegistrationSwitch(), 1u);
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_EQ(st::GetKeyRegistrationSwitch(), 0u);
  EXPECT_EQ(RegisterTexts(kId, kKey), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 0u);
  setting.Set(true);
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_EQ(st::GetKeyRegistrationSwitch(), 1u);
}

TEST_F(OnlineKeysPairTest, KeyTextsNeverReachTheLog) {
  tavo::test::LogCapture capture;
  // The final X makes this text fail, so the log is checked over a refusal as well as a
  // registration and a release.
  EXPECT_EQ(RegisterTexts(kId, "00112233445566778899AABBCCDDEEFX"), 0u);
  ASSERT_EQ(RegisterTexts(kId, kKey), 1u);
  st::UnregisterAllKeyPairs();
  EXPECT_FALSE(capture.Contains("0123456789"));
  EXPECT_FALSE(capture.Contains("00112233"));
  EXPECT_FALSE(capture.Contains("AABBCC"));
}

TEST_F(OnlineKeysPairTest, ACreatedPairIsRegisteredAndListed) {
  EXPECT_EQ(st::CreateKeyPair(), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 1u);
}

TEST_F(OnlineKeysPairTest, WithTheSwitchOffACreatedPairIsOnlyListed) {
  st::SetKeyRegistrationSwitch(0);
  EXPECT_EQ(st::CreateKeyPair(), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), 1u);
  EXPECT_EQ(net::RegisteredKeyCount(), 0u);
}

TEST_F(OnlineKeysPairTest, ACreatedPairThePlatformRefusesIsDroppedAndStillAnswers1) {
  for (uint32_t i = 0; i < net::kMaxRegisteredKeys; ++i) {
    // The first byte advances by 24 and wraps at 256 (i = 11 gives 264, stored as 8), so ids stay
    // distinct for up to 32 pairs. A repeated id would not take up another place.
    PlantPair(kOtherPair, static_cast<uint8_t>(i * 24));
    ASSERT_EQ(st::RegisterKeyPair(kOtherPair, kOtherPair + 8), 1u) << i;
  }
  // The answer is 1 even though nothing was added, so only the count reveals that the pair was
  // dropped.
  EXPECT_EQ(st::CreateKeyPair(), 1u);
  EXPECT_EQ(st::RegisteredKeyPairCount(), net::kMaxRegisteredKeys);
}

}  // namespace
