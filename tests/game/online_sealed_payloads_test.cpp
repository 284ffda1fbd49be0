// Sealing: the keyed transform pair (its members against RFC 6229's RC4 keystreams and RFC
// 2202's HMAC-MD5 vectors, the keys both members take), sealed payloads (the ciphertext and its
// digest, every changed or missing byte refused, the key lengths), and the sealed ticket.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/client_proxies/sealed_payloads.h"
#include "online/client_proxies/sealed_ticket.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/protocol_types/dual_keyed_transform.h"
#include "online/serialisation/hashers.h"
#include "online/serialisation/keyed_cipher.h"
#include "online/shared_objects/pooled_buffer.h"
#include "online/strings/hmac_md5.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;

// The pair: the cipher (its key array at +4) in 560 bytes, then the HMAC-MD5 digest (its key
// array at +8 of the digest): 736 bytes.
constexpr uint32_t kPair = 0x82600000;
constexpr uint32_t kPairCipherKey = kPair + 4;
constexpr uint32_t kPairDigest = kPair + 560;
constexpr uint32_t kPairDigestKey = kPairDigest + 8;
constexpr uint32_t kHmac = 0x82600400;  // 176 bytes
constexpr uint32_t kKeyArray = 0x82601000;
constexpr uint32_t kKeyBytes = 0x82601100;
constexpr uint32_t kInput = 0x82602000;
constexpr uint32_t kOutput = 0x82602020;
constexpr uint32_t kOpened = 0x82602040;
constexpr uint32_t kValueArray = 0x82602060;
constexpr uint32_t kValueBytes = 0x82602100;
constexpr uint32_t kTicket = 0x82603000;     // 60 bytes
constexpr uint32_t kReceived = 0x82603100;   // 60 bytes
constexpr uint32_t kTicketSealed = 12;       // the sealed buffer
constexpr uint32_t kTicketWord = 32;
constexpr uint32_t kTicketTag = 36;
constexpr uint32_t kTicketValue = 40;        // the value's byte array

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}
// 1, 2, ..., n.
std::vector<uint8_t> CountingKey(uint32_t n) {
  std::vector<uint8_t> key;
  for (uint32_t k = 1; k <= n; ++k) key.push_back(static_cast<uint8_t>(k));
  return key;
}
std::vector<uint8_t> Part(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
          bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

class OnlineSealedPayloadsTest : public OnlineTest {
 protected:
  void MakeKey(const std::vector<uint8_t>& key) {
    PlantBytes(kKeyBytes, key);
    cr::ByteArrayFromBytes(kKeyArray, kKeyBytes, static_cast<uint32_t>(key.size()));
  }
  bool SetPairKey(const std::vector<uint8_t>& key) {
    MakeKey(key);
    const bool taken = pt::SetDualKey(kPair, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
    return taken;
  }
  void MakeBuffer(uint32_t buffer, const std::vector<uint8_t>& bytes) {
    so::PooledBufferCreate(buffer, 1024);
    if (!bytes.empty()) PlantBytes(ReadU32(buffer + 8), bytes);
    PlantU32(buffer + 12, static_cast<uint32_t>(bytes.size()));
  }
  std::vector<uint8_t> Content(uint32_t buffer) {
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }
  std::vector<uint8_t> ArrayBytes(uint32_t array) {
    const uint32_t first = ReadU32(array + 8);
    return ReadBytes(first, ReadU32(array + 12) - first);
  }
  // Seals `plain` with `key` (true when sealed); the sealed bytes in `sealed`.
  bool Seal(const std::vector<uint8_t>& plain, const std::vector<uint8_t>& key,
            std::vector<uint8_t>& sealed) {
    MakeBuffer(kInput, plain);
    MakeBuffer(kOutput, {});
    MakeKey(key);
    const bool done = cp::SealWithKey(kInput, kOutput, kKeyArray);
    sealed = Content(kOutput);
    cr::ByteArrayDestroy(kKeyArray);
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    return done;
  }
  // Opens `sealed` with `key` into a buffer holding "untouched" first; its bytes in `plain`.
  bool Open(const std::vector<uint8_t>& sealed, const std::vector<uint8_t>& key,
            std::vector<uint8_t>& plain) {
    MakeBuffer(kInput, sealed);
    MakeBuffer(kOutput, Bytes("untouched"));
    MakeKey(key);
    const bool done = cp::OpenWithKey(kInput, kOutput, kKeyArray);
    EXPECT_EQ(Content(kInput), sealed);  // the caller's input is never changed
    plain = Content(kOutput);
    cr::ByteArrayDestroy(kKeyArray);
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    return done;
  }
  // The HMAC-MD5 of `bytes` under `key` by a hasher of its own.
  std::vector<uint8_t> Hmac(const std::vector<uint8_t>& key, const std::vector<uint8_t>& bytes) {
    strings::HmacMd5HasherInit(kHmac);
    PlantBytes(kKeyBytes, key);
    strings::HmacMd5SetKey(kHmac, kKeyBytes, kKeyBytes + static_cast<uint32_t>(key.size()));
    MakeBuffer(kInput, bytes);
    MakeBuffer(kOutput, {});
    se::HasherCompute(kHmac, kInput, kOutput);
    std::vector<uint8_t> digest = Content(kOutput);
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    strings::HmacMd5HasherDestroy(kHmac);
    return digest;
  }
};

// --- The pair ---------------------------------------------------------------------------------

TEST_F(OnlineSealedPayloadsTest, ThePairTakesOnlyKeysBothMembersAccept) {
  const std::array<uint8_t, 5> default_key = se::DefaultKeyValue();
  const std::vector<uint8_t> built_in(default_key.begin(), default_key.end());
  struct Case {
    uint32_t length;
    bool taken;
  };
  // 5 to 7 bytes suit the cipher alone: neither member may change.
  for (const Case c : {Case{4, false}, Case{5, false}, Case{6, false}, Case{7, false},
                       Case{8, true}, Case{16, true}, Case{64, true}, Case{65, false}}) {
    pt::CreateDualKeyedTransform(kPair);
    ASSERT_EQ(ArrayBytes(kPairCipherKey), built_in);
    EXPECT_EQ(SetPairKey(CountingKey(c.length)), c.taken) << c.length;
    EXPECT_EQ(ArrayBytes(kPairCipherKey), c.taken ? CountingKey(c.length) : built_in) << c.length;
    EXPECT_EQ(ArrayBytes(kPairDigestKey),
              c.taken ? CountingKey(c.length) : std::vector<uint8_t>{})
        << c.length;
    EXPECT_EQ(se::HasherIsReady(kPairDigest), c.taken) << c.length;
    pt::DestroyDualKeyedTransform(kPair);
  }
  // A refused key after a taken one leaves both members with the taken one.
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(CountingKey(16)));
  EXPECT_FALSE(SetPairKey(CountingKey(6)));
  EXPECT_EQ(ArrayBytes(kPairCipherKey), CountingKey(16));
  EXPECT_EQ(ArrayBytes(kPairDigestKey), CountingKey(16));
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineSealedPayloadsTest, ThePairsCipherGivesThePublishedRc4Keystreams) {
  struct Case {
    uint32_t key_length;
    std::vector<uint8_t> at0;
    std::vector<uint8_t> at240;
  };
  const Case kCases[] = {
      {8,
       {0x97, 0xab, 0x8a, 0x1b, 0xf0, 0xaf, 0xb9, 0x61, 0x32, 0xf2, 0xf6, 0x72, 0x58, 0xda, 0x15,
        0xa8},
       {0x96, 0x36, 0xeb, 0xc9, 0x84, 0x19, 0x26, 0xf4, 0xf7, 0xd1, 0xf3, 0x62, 0xbd, 0xdf, 0x6e,
        0x18}},
      {16,
       {0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7, 0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b,
        0x97},
       {0x06, 0x59, 0x02, 0xe4, 0xb6, 0x20, 0xf6, 0xcc, 0x36, 0xc8, 0x58, 0x9f, 0x66, 0x43, 0x2f,
        0x2b}},
  };
  for (const Case& c : kCases) {
    pt::CreateDualKeyedTransform(kPair);
    ASSERT_TRUE(SetPairKey(CountingKey(c.key_length)));
    MakeBuffer(kInput, std::vector<uint8_t>(256, 0));
    MakeBuffer(kOutput, {});
    EXPECT_EQ(se::KeyedCipherEncryptTo(kPair, kInput, kOutput), 0u);
    const std::vector<uint8_t> stream = Content(kOutput);
    ASSERT_EQ(stream.size(), 256u);
    EXPECT_EQ(Part(stream, 0, 16), c.at0) << c.key_length;
    EXPECT_EQ(Part(stream, 240, 16), c.at240) << c.key_length;
    so::PooledBufferDestroy(kInput);
    so::PooledBufferDestroy(kOutput);
    pt::DestroyDualKeyedTransform(kPair);
  }
}

TEST_F(OnlineSealedPayloadsTest, ThePairsDigestGivesThePublishedHmacMd5Values) {
  struct Case {
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
    std::vector<uint8_t> digest;  // empty: the key is refused
  };
  const std::vector<Case> cases = {
      {std::vector<uint8_t>(16, 0x0b), Bytes("Hi There"),
       {0x92, 0x94, 0x72, 0x7a, 0x36, 0x38, 0xbb, 0x1c, 0x13, 0xf4, 0x8e, 0xf8, 0x15, 0x8b, 0xfc,
        0x9d}},
      {Bytes("Jefe"), Bytes("what do ya want for nothing?"), {}},
      {std::vector<uint8_t>(16, 0xaa), std::vector<uint8_t>(50, 0xdd),
       {0x56, 0xbe, 0x34, 0x52, 0x1d, 0x14, 0x4c, 0x88, 0xdb, 0xb8, 0xc7, 0x33, 0xf0, 0xe8, 0xb3,
        0xf6}},
      {CountingKey(25), std::vector<uint8_t>(50, 0xcd),
       {0x69, 0x7e, 0xaf, 0x0a, 0xca, 0x3a, 0x3a, 0xea, 0x3a, 0x75, 0x16, 0x47, 0x46, 0xff, 0xaa,
        0x79}},
      {std::vector<uint8_t>(16, 0x0c), Bytes("Test With Truncation"),
       {0x56, 0x46, 0x1e, 0xf2, 0x34, 0x2e, 0xdc, 0x00, 0xf9, 0xba, 0xb9, 0x95, 0x69, 0x0e, 0xfd,
        0x4c}},
      {std::vector<uint8_t>(80, 0xaa), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       {}},
  };
  for (const Case& c : cases) {
    pt::CreateDualKeyedTransform(kPair);
    EXPECT_EQ(SetPairKey(c.key), !c.digest.empty()) << c.key.size();
    if (!c.digest.empty()) {
      MakeBuffer(kInput, c.data);
      MakeBuffer(kOutput, {});
      se::HasherCompute(kPairDigest, kInput, kOutput);
      EXPECT_EQ(Content(kOutput), c.digest) << c.key.size();
      so::PooledBufferDestroy(kInput);
      so::PooledBufferDestroy(kOutput);
    }
    pt::DestroyDualKeyedTransform(kPair);
  }
}

TEST_F(OnlineSealedPayloadsTest, ThePairsDestructionWipesBothKeys) {
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(std::vector<uint8_t>(16, 0x5A)));
  const uint32_t cipher_key = ReadU32(kPairCipherKey + 8);
  const uint32_t digest_key = ReadU32(kPairDigestKey + 8);
  pt::DestroyDualKeyedTransform(kPair);
  // The key storage went back wiped; the pads and permutations lie in the pair and are zeroed.
  EXPECT_EQ(ReadBytes(kPairDigest + 36, 130), std::vector<uint8_t>(130, 0));
  EXPECT_NE(ReadBytes(cipher_key, 16), std::vector<uint8_t>(16, 0x5A));
  EXPECT_NE(ReadBytes(digest_key, 16), std::vector<uint8_t>(16, 0x5A));
}

// --- Sealed payloads ------------------------------------------------------------------------

TEST_F(OnlineSealedPayloadsTest, ASealedPayloadIsTheCiphertextFollowedByItsDigest) {
  const std::vector<uint8_t> key = CountingKey(16);
  const std::vector<uint8_t> plain = Bytes("attack at dawn, from the north side");
  std::vector<uint8_t> sealed;
  ASSERT_TRUE(Seal(plain, key, sealed));
  ASSERT_EQ(sealed.size(), plain.size() + cp::kSealDigestLength);
  // RFC 6229's keystream of the 16-byte key 01..10 from its first byte.
  const std::vector<uint8_t> stream0{0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7,
                                     0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b, 0x97};
  for (size_t i = 0; i < stream0.size(); ++i)
    EXPECT_EQ(sealed[i], plain[i] ^ stream0[i]) << i;
  const std::vector<uint8_t> ciphertext = Part(sealed, 0, plain.size());
  EXPECT_EQ(Part(sealed, plain.size(), 16), Hmac(key, ciphertext));

  std::vector<uint8_t> opened;
  ASSERT_TRUE(Open(sealed, key, opened));
  EXPECT_EQ(opened, plain);
  // The pair opens what a key sealed.
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(key));
  MakeBuffer(kInput, sealed);
  MakeBuffer(kOpened, {});
  EXPECT_TRUE(cp::OpenDualKeyed(kPair, kInput, kOpened));
  EXPECT_EQ(Content(kOpened), plain);
  so::PooledBufferDestroy(kInput);
  so::PooledBufferDestroy(kOpened);
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineSealedPayloadsTest, EveryChangedOrMissingByteIsRefusedWithTheOutputUntouched) {
  const std::vector<uint8_t> key = CountingKey(16);
  const std::vector<uint8_t> plain = Bytes("sealed bytes under test");
  std::vector<uint8_t> sealed;
  ASSERT_TRUE(Seal(plain, key, sealed));
  const size_t n = plain.size();
  std::vector<std::vector<uint8_t>> forged;
  for (const size_t at : {size_t{0}, n / 2, n - 1, n, n + 15}) {  // ciphertext and digest bytes
    std::vector<uint8_t> changed = sealed;
    changed[at] ^= 0x01;
    forged.push_back(changed);
  }
  forged.push_back(Part(sealed, 0, sealed.size() - 1));  // the last byte removed
  forged.push_back(Part(sealed, 0, 15));                 // shorter than the digest
  forged.push_back({});
  for (size_t i = 0; i < forged.size(); ++i) {
    std::vector<uint8_t> opened;
    EXPECT_FALSE(Open(forged[i], key, opened)) << i;
    EXPECT_EQ(opened, Bytes("untouched")) << i;
  }
  std::vector<uint8_t> opened;
  EXPECT_FALSE(Open(sealed, CountingKey(17), opened));  // another key
  EXPECT_EQ(opened, Bytes("untouched"));
}

TEST_F(OnlineSealedPayloadsTest, AnEmptyInputSealsToItsDigestAlone) {
  const std::vector<uint8_t> key(8, 0x33);
  std::vector<uint8_t> sealed;
  ASSERT_TRUE(Seal({}, key, sealed));
  EXPECT_EQ(sealed, Hmac(key, {}));
  std::vector<uint8_t> opened;
  ASSERT_TRUE(Open(sealed, key, opened));
  EXPECT_TRUE(opened.empty());
}

TEST_F(OnlineSealedPayloadsTest, OnlyKeysOfEightToSixtyFourBytesSeal) {
  const std::vector<uint8_t> plain = Bytes("key length");
  for (const uint32_t length : {5u, 6u, 7u, 8u, 64u, 65u}) {
    const bool usable = length >= 8 && length <= 64;
    std::vector<uint8_t> sealed;
    EXPECT_EQ(Seal(plain, CountingKey(length), sealed), usable) << length;
    if (!usable) continue;
    std::vector<uint8_t> opened;
    EXPECT_TRUE(Open(sealed, CountingKey(length), opened)) << length;
    EXPECT_EQ(opened, plain) << length;
  }
  std::vector<uint8_t> opened;
  EXPECT_FALSE(Open(std::vector<uint8_t>(32, 0), CountingKey(7), opened));
  EXPECT_EQ(opened, Bytes("untouched"));
}

// --- The sealed ticket ------------------------------------------------------------------------

TEST_F(OnlineSealedPayloadsTest, ATicketSealedWithAKeyOpensWithAPairKeyedAlike) {
  const std::vector<uint8_t> key = CountingKey(16);
  std::vector<uint8_t> value = CountingKey(20);  // more than 16 bytes: the first 16 travel
  for (uint8_t& b : value) b = static_cast<uint8_t>(b * 7);
  PlantBytes(kValueBytes, value);
  cr::ByteArrayFromBytes(kValueArray, kValueBytes, static_cast<uint32_t>(value.size()));
  cp::ConstructTicketToSeal(kTicket, 0xA1B2C3D4, 77, kValueArray);
  cr::ByteArrayDestroy(kValueArray);
  EXPECT_TRUE(cp::IsTicketOpened(kTicket));
  EXPECT_EQ(ReadU32(kTicket + 4), 1u);  // reference count
  MakeKey(key);
  cp::SealTicket(kTicket, kKeyArray);
  cr::ByteArrayDestroy(kKeyArray);
  const std::vector<uint8_t> sealed = Content(kTicket + kTicketSealed);
  ASSERT_EQ(sealed.size(), cp::kTicketPlainLength + cp::kSealDigestLength);
  // The plain form: the word least significant byte first, then the value's first 16 bytes.
  std::vector<uint8_t> plain;
  ASSERT_TRUE(Open(sealed, key, plain));
  std::vector<uint8_t> expected{0xD4, 0xC3, 0xB2, 0xA1};
  expected.insert(expected.end(), value.begin(), value.begin() + 16);
  EXPECT_EQ(plain, expected);

  // The receiving side.
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(key));
  cp::ConstructReceivedTicket(kReceived, kTicket + kTicketSealed, 99);
  EXPECT_FALSE(cp::IsTicketOpened(kReceived));
  cp::OpenTicket(kReceived, kPair);
  EXPECT_TRUE(cp::IsTicketOpened(kReceived));
  EXPECT_EQ(ReadU32(kReceived + kTicketWord), 0xA1B2C3D4u);
  EXPECT_EQ(ReadU32(kReceived + kTicketTag), 99u);  // the tag is not sealed
  EXPECT_EQ(ArrayBytes(kReceived + kTicketValue), Part(value, 0, 16));
  cp::ClearTicketValueIfOpened(kReceived);
  EXPECT_TRUE(ArrayBytes(kReceived + kTicketValue).empty());
  cp::DeleteTicket(kReceived, 0);
  pt::DestroyDualKeyedTransform(kPair);
  cp::DeleteTicket(kTicket, 0);
}

TEST_F(OnlineSealedPayloadsTest, ATicketDoesNotOpenWithAnotherKeyNorFromForgedBytes) {
  pt::CreateDualKeyedTransform(kPair);
  ASSERT_TRUE(SetPairKey(CountingKey(16)));
  // Sealed under another key; then a sealed form of a plain text that is not 20 bytes long.
  std::vector<uint8_t> other_key;
  ASSERT_TRUE(Seal(std::vector<uint8_t>(20, 0x11), CountingKey(12), other_key));
  std::vector<uint8_t> short_plain;
  ASSERT_TRUE(Seal(std::vector<uint8_t>(12, 0x11), CountingKey(16), short_plain));
  for (const std::vector<uint8_t>& sealed : {other_key, short_plain}) {
    MakeBuffer(kInput, sealed);
    cp::ConstructReceivedTicket(kReceived, kInput, 5);
    so::PooledBufferDestroy(kInput);
    cp::OpenTicket(kReceived, kPair);
    EXPECT_FALSE(cp::IsTicketOpened(kReceived));
    EXPECT_EQ(ReadU32(kReceived + kTicketWord), 0u);
    EXPECT_TRUE(ArrayBytes(kReceived + kTicketValue).empty());
    cp::ClearTicketValueIfOpened(kReceived);  // not opened: nothing
    cp::DeleteTicket(kReceived, 0);
  }
  pt::DestroyDualKeyedTransform(kPair);
}

}  // namespace
