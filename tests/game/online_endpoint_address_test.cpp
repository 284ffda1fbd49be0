// Endpoint addresses: texts parsed into the record (the grammar's table of texts), the text built
// again, construction and copy, host and port, the parameter maps and their named and
// byte-block parameters, the secrets' wipe and the master lock's refusal of name lookups.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/online_methods.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace st = tavo::online::strings;

// Fixed guest addresses the tests plant their data at. Records sit 0x80 bytes apart, so a 76-byte
// record at kAddress ends before kCopy. The words are 16 bytes apart, and kTexts comes last
// because planted texts grow upwards from it.
constexpr uint32_t kAddress = 0x82600000;  // 76-byte records
constexpr uint32_t kCopy = 0x82600080;
constexpr uint32_t kWord = 0x82600100;  // FrameworkString words
constexpr uint32_t kKeyWord = 0x82600110;
constexpr uint32_t kValueWord = 0x82600120;
constexpr uint32_t kResult = 0x82600130;
constexpr uint32_t kBytes = 0x82600200;  // byte blocks
constexpr uint32_t kOut = 0x82600300;
constexpr uint32_t kTexts = 0x82601000;
// Record fields: block, kind, the maps at 8 / 28 / 48, the text word at 68 and its bytes.
constexpr uint32_t kKind = 4, kValues = 8, kParameters = 28, kExtra = 48, kText = 68, kParsed = 72,
                   kTextCurrent = 73, kValid = 74;
const auto kDoubles = tavo::online::MethodRun(50, tavo::online::MethodGroup::kSockets);

// Answers every name with one address, listing the names asked.
class ListingResolver final : public vdk::net::HostResolver {
 public:
  explicit ListingResolver(std::optional<std::vector<uint32_t>> answer)
      : answer_(std::move(answer)) {}
  // The name is listed before the answer is given, so a lookup that fails (an answer of nullopt)
  // is recorded too. The lock covers the list against a names() call from another thread.
  std::optional<std::vector<uint32_t>> Resolve(const std::string& name) override {
    std::lock_guard lock(mutex_);
    names_.push_back(name);
    return answer_;
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex_);
    return names_;
  }

 private:
  std::mutex mutex_;
  std::optional<std::vector<uint32_t>> answer_;
  std::vector<std::string> names_;
};

using TextMap = std::map<std::string, std::string>;

class OnlineEndpointAddressTest : public OnlineNetTest {
 protected:
  // Records still constructed are destroyed while the base fixture is up. A test that constructs a
  // record without FromText or Default must enter it in made_ itself, or destroy it itself as the
  // key-wipe test does.
  void TearDown() override {
    for (const uint32_t address : {kAddress, kCopy}) {
      if (made_.count(address) != 0) cm::DestroyEndpointAddress(address);
    }
    OnlineNetTest::TearDown();
  }
  uint32_t Text(const std::string& text) {
    const uint32_t at = kTexts + next_text_;
    PlantString(at, text);
    next_text_ += static_cast<uint32_t>(text.size()) + 1;
    return at;
  }
  // A FrameworkString word naming a planted text.
  uint32_t Word(uint32_t word, const std::string& text) {
    // The word points straight at planted bytes, not at a heap string, so it must not be passed to
    // FreeStringBuffer. Words filled by the address getters are different: the tests free those.
    PlantU32(word, Text(text));
    return word;
  }
  void FromText(uint32_t address, const std::string& text) {
    // A second use of the same record destroys the old one first, since constructing over it would
    // lose the blocks it owns. The insert below then changes nothing, as the key is already there.
    if (made_.count(address) != 0) cm::DestroyEndpointAddress(address);
    cm::ConstructEndpointAddressFromText(address, Text(text));
    made_.insert({address, true});
  }
  void Default(uint32_t address) {
    if (made_.count(address) != 0) cm::DestroyEndpointAddress(address);
    cm::ConstructEndpointAddress(address);
    made_.insert({address, true});
  }
  // The map's {key, value} elements, text values read as texts and numbers in decimal.
  TextMap MapOf(uint32_t address, uint32_t map, bool text_values) {
    TextMap out;
    // A tree node keeps its key at +16 and its value at +20. In the text maps the value is a
    // pointer to characters; in the number map it is the number itself, so 17 is returned as "17".
    st::ForEachInTree(address + map, [&](uint32_t node) {
      const uint32_t key = ReadU32(node + 16);
      const uint32_t value = ReadU32(node + 20);
      out[ReadString(key)] = text_values ? ReadString(value) : std::to_string(value);
    });
    return out;
  }
  uint32_t Ipv4(uint32_t address) { return ReadU32(ReadU32(address) + 4); }
  uint16_t Port(uint32_t address) { return ReadU16(ReadU32(address) + 2); }
  // Goes through the getter, which renders a stale text again. Tests that want the stored text as
  // it stands read the word at kText instead.
  std::string TextOf(uint32_t address) { return ReadString(cm::GetAddressText(address)); }
  // The test shares ownership of the resolver, so it can ask for the names after handing it over.
  // Install it before the address is parsed, because the parse is what looks a name up.
  std::shared_ptr<ListingResolver> Install(std::optional<std::vector<uint32_t>> answer) {
    auto resolver = std::make_shared<ListingResolver>(std::move(answer));
    vdk::net::SetHostResolver(resolver);
    return resolver;
  }

  uint32_t next_text_ = 0;
  // Keyed by record address; presence alone means the record is constructed, and the bool is not
  // read.
  std::map<uint32_t, bool> made_;
};

TEST_F(OnlineEndpointAddressTest, TextsParseIntoTheirFieldsAndBuildTheirTextAgain) {
  // main is what the map at kParameters should hold, from the pairs before '#'; extra is the map
  // at kExtra, from the pairs after it. An address or port before '#' goes to the socket fields
  // and so is missing from main, while after '#' both are ordinary entries.
  struct Case {
    const char* text;
    bool valid;
    int32_t kind;
    uint32_t ipv4;
    uint16_t port;
    TextMap main, extra;
    const char* rebuilt;  // the text built from the parsed fields (valid texts)
  };
  // One trailing ';' is accepted but an empty element is not. A failed parse keeps the pairs
  // stored before the fault, so "a=1;;b=2" leaves a=1, whereas a second '#' leaves nothing. The
  // last of two equal keys wins, and keys differ by case. Ports are read as leading digits: " 42x"
  // gives 42, and "abc" gives 0, which is left out of the rebuilt text. Rebuilt pairs come out in
  // key order, "K" before "k".
  const Case cases[] = {
      {"udp://", true, 1, 0, 0, {}, {}, "udp://"},
      {"udps://address=10.0.0.5;port=80;key1=value1#key2=value2", true, 2, 0x0A000005, 80,
       {{"key1", "value1"}}, {{"key2", "value2"}},
       "udps://address=10.0.0.5;port=80;key1=value1#key2=value2"},
      {"http://b=2;a=1;", true, 3, 0, 0, {{"a", "1"}, {"b", "2"}}, {}, "http://a=1;b=2"},
      {"udp://;a=1", false, 1, 0, 0, {}, {}, nullptr},
      {"udp://a=1;;b=2", false, 1, 0, 0, {{"a", "1"}}, {}, nullptr},  // no roll-back
      {"udp://a", false, 1, 0, 0, {}, {}, nullptr},
      {"udp://=1", false, 1, 0, 0, {}, {}, nullptr},
      {"udp://a=", false, 1, 0, 0, {}, {}, nullptr},
      {"udp://a=1=2", false, 1, 0, 0, {}, {}, nullptr},
      {"udp://a=1#b=2#c=3", false, 1, 0, 0, {}, {}, nullptr},
      {"udp://a=1#", true, 1, 0, 0, {{"a", "1"}}, {}, "udp://a=1"},
      {"udp://#a=1", true, 1, 0, 0, {}, {{"a", "1"}}, "udp://#a=1"},
      {"udp://#address=1.2.3.4;port=9", true, 1, 0, 0, {}, {{"address", "1.2.3.4"}, {"port", "9"}},
       "udp://#address=1.2.3.4;port=9"},
      {"udp://address=1.2.3.4;address=5.6.7.8", true, 1, 0x05060708, 0, {}, {},
       "udp://address=5.6.7.8"},
      {"udp://k=1;k=2;K=3", true, 1, 0, 0, {{"K", "3"}, {"k", "2"}}, {}, "udp://K=3;k=2"},
      {"udp://port=65535", true, 1, 0, 65535, {}, {}, "udp://port=65535"},
      {"udp://port=abc", true, 1, 0, 0, {}, {}, "udp://"},
      {"udp://port= 42x", true, 1, 0, 42, {}, {}, "udp://port=42"},
      {"udp://port=70000", false, 1, 0, 0, {}, {}, nullptr},  // past 16 bits: invalid
      {"udp://port=-1", false, 1, 0, 0, {}, {}, nullptr},
      {"udp://address=localhost;port=3074", true, 1, 0x7F000001, 3074, {}, {},
       "udp://address=127.0.0.1;port=3074"},
      {"tcp://address=1.2.3.4", false, 0, 0, 0, {}, {}, nullptr},
      {"udp:/address=1.2.3.4", false, 0, 0, 0, {}, {}, nullptr},
      {"", false, 0, 0, 0, {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FromText(kAddress, c.text);
    // Construction stores the text and parses nothing. The validity check on the next line does
    // the parse and marks it done even for an invalid text, so this read has to come first.
    EXPECT_EQ(ReadU8(kAddress + kParsed), 0u);
    EXPECT_EQ(cm::IsAddressValid(kAddress), c.valid);
    EXPECT_EQ(ReadU8(kAddress + kParsed), 1u);
    EXPECT_EQ(cm::GetAddressSchemeKind(kAddress), c.kind);
    EXPECT_EQ(Ipv4(kAddress), c.ipv4);
    EXPECT_EQ(cm::GetAddressPort(kAddress), c.port);
    EXPECT_EQ(MapOf(kAddress, kParameters, true), c.main);
    EXPECT_EQ(MapOf(kAddress, kExtra, true), c.extra);
    // The parser files digits as text too; the number map stays empty until a parameter is read or
    // set as a number.
    EXPECT_TRUE(MapOf(kAddress, kValues, false).empty());
    // The stored text is the same after the parse.
    EXPECT_EQ(ReadString(ReadU32(kAddress + kText)), c.text);
    // A parsed text still counts as current, so the builder is called directly to make the text
    // come from the fields.
    if (c.rebuilt != nullptr) {
      so::BuildEndpointAddressText(kAddress);
      EXPECT_EQ(ReadString(ReadU32(kAddress + kText)), c.rebuilt);
    }
  }
}

TEST_F(OnlineEndpointAddressTest, AHostNameResolvesThroughTheLookupAndAFailedOneIsInvalid) {
  auto resolver = Install(std::vector<uint32_t>{0x7F000005});
  FromText(kAddress, "udp://address=peer.test;port=9");
  EXPECT_TRUE(cm::IsAddressValid(kAddress));
  EXPECT_EQ(Ipv4(kAddress), 0x7F000005u);
  EXPECT_EQ(resolver->names(), std::vector<std::string>{"peer.test"});
  // The failing resolver replaces the first one before the new address is parsed. With no answer
  // the whole address is invalid, although its port is well formed.
  Install(std::nullopt);
  FromText(kAddress, "udp://address=gone.test;port=9");
  EXPECT_FALSE(cm::IsAddressValid(kAddress));
}

TEST_F(OnlineEndpointAddressTest, UnderTheMasterLockANameIsNotLookedUp) {
  auto resolver = Install(std::vector<uint32_t>{0x7F000005});
  {
    // The validity checks must run inside this scope, because the lookup belongs to the parse and
    // not to construction. The numeric address needs no lookup and still parses under the lock,
    // and the empty name list afterwards shows the refusal comes before the resolver is asked.
    tavo::online::connections::MasterLockScope scope(0);
    FromText(kAddress, "udp://address=peer.test;port=9");
    EXPECT_FALSE(cm::IsAddressValid(kAddress));
    FromText(kCopy, "udp://address=127.0.0.7;port=9");
    EXPECT_TRUE(cm::IsAddressValid(kCopy));
    EXPECT_EQ(Ipv4(kCopy), 0x7F000007u);
  }
  EXPECT_TRUE(resolver->names().empty());
}

TEST_F(OnlineEndpointAddressTest, TheDefaultAddressIsValidKindOneAndRendersItsScheme) {
  // With no text to parse, the record starts out parsed and its text not current, so the first
  // request for the text renders it from the fields.
  Default(kAddress);
  EXPECT_EQ(ReadU8(kAddress + kParsed), 1u);
  EXPECT_EQ(ReadU8(kAddress + kTextCurrent), 0u);
  EXPECT_TRUE(cm::IsAddressValid(kAddress));
  EXPECT_EQ(ReadU16(ReadU32(kAddress)), 2u);  // family
  EXPECT_EQ(TextOf(kAddress), "udp://");
}

TEST_F(OnlineEndpointAddressTest, AFieldChangeMarksTheTextStaleAndItRendersAgain) {
  FromText(kAddress, "udp://b=2;a=1");
  EXPECT_TRUE(cm::IsAddressValid(kAddress));
  EXPECT_EQ(ReadU8(kAddress + kTextCurrent), 1u);
  cm::SetAddressPort(kAddress, 7);
  EXPECT_EQ(ReadU8(kAddress + kTextCurrent), 0u);
  // The order is fixed whatever the source text had: address, port, then the parameters by key, so
  // b=2;a=1 comes back as a=1;b=2.
  EXPECT_EQ(TextOf(kAddress), "udp://port=7;a=1;b=2");
  PlantString(kOut, "10.1.2.3");
  EXPECT_TRUE(cm::SetAddressHost(kAddress, kOut));
  cm::SetAddressSchemeKind(kAddress, 2);
  EXPECT_EQ(TextOf(kAddress), "udps://address=10.1.2.3;port=7;a=1;b=2");
  // The getter fills the word with a string the caller owns, hence the free after the comparison.
  cm::GetAddressHostText(kWord, kAddress);
  EXPECT_EQ(ReadString(ReadU32(kWord)), "10.1.2.3");
  st::FreeStringBuffer(ReadU32(kWord));
}

TEST_F(OnlineEndpointAddressTest, CopiesCarryTextOrParsedFieldsAsTheSourceHasThem) {
  // An unparsed source gives an unparsed copy that parses to the same fields.
  FromText(kAddress, "udp://address=10.0.0.1;port=5;k=v#x=y");
  cm::ConstructEndpointAddressCopy(kCopy, kAddress);
  // The copy constructor is called directly, so the record is entered here for TearDown to
  // destroy.
  made_.insert({kCopy, true});
  EXPECT_EQ(ReadU8(kCopy + kParsed), 0u);
  EXPECT_EQ(ReadString(ReadU32(kCopy + kText)), "udp://address=10.0.0.1;port=5;k=v#x=y");
  EXPECT_TRUE(cm::IsAddressValid(kCopy));
  EXPECT_EQ(Ipv4(kCopy), 0x0A000001u);
  EXPECT_EQ(MapOf(kCopy, kExtra, true), (TextMap{{"x", "y"}}));
  // A source with a stale text gives no text, text current 0 and the source's parsed fields.
  EXPECT_TRUE(cm::IsAddressValid(kAddress));
  cm::SetAddressPort(kAddress, 6);
  // The copy already holds parsed fields with port 5 and its own text, and the assignment must
  // replace both. The source's old text still says port=5, so carrying it over would disagree with
  // the fields; the copy gets a null text and renders port=6 when asked.
  cm::AssignEndpointAddress(kCopy, kAddress);
  EXPECT_EQ(ReadU32(kCopy + kText), 0u);
  EXPECT_EQ(ReadU8(kCopy + kTextCurrent), 0u);
  EXPECT_EQ(ReadU8(kCopy + kParsed), 1u);
  EXPECT_EQ(Port(kCopy), 6u);
  EXPECT_EQ(MapOf(kCopy, kParameters, true), (TextMap{{"k", "v"}}));
  EXPECT_EQ(TextOf(kCopy), "udp://address=10.0.0.1;port=6;k=v#x=y");
}

TEST_F(OnlineEndpointAddressTest, AddressesAreEqualByHostAndPortAlone) {
  FromText(kAddress, "udp://address=10.0.0.1;port=5;k=v");
  // Scheme, parameter order and both parameter maps differ here, and the addresses still compare
  // equal; changing the port alone then makes them unequal.
  FromText(kCopy, "udps://port=5;address=10.0.0.1;other=w#z=1");
  EXPECT_TRUE(cm::AddressesEqual(kAddress, kCopy));
  cm::SetAddressPort(kCopy, 4);
  EXPECT_FALSE(cm::AddressesEqual(kAddress, kCopy));
}

TEST_F(OnlineEndpointAddressTest, ATextNumberMovesToTheValueMapOnItsFirstRead) {
  FromText(kAddress, std::string("udp://a=x;") + std::string(cm::kPeerIdParameter) + "=17");
  // The count covers the text and number maps together, so it stays 2 when the peer id moves from
  // one to the other. An entry left in both would make it 3.
  EXPECT_EQ(cm::CountAddressParameters(kAddress, 0), 2u);
  EXPECT_EQ(cm::GetAddressPeerId(kAddress), 17u);
  EXPECT_EQ(cm::CountAddressParameters(kAddress, 0), 2u);
  EXPECT_EQ(MapOf(kAddress, kValues, false), (TextMap{{std::string(cm::kPeerIdParameter), "17"}}));
  EXPECT_EQ(TextOf(kAddress), std::string("udp://a=x;") + std::string(cm::kPeerIdParameter) + "=17");
}

TEST_F(OnlineEndpointAddressTest, NamedParametersKeepTheirRules) {
  FromText(kAddress, "udp://k=1");
  ASSERT_TRUE(cm::IsAddressValid(kAddress));
  // Removing an absent peer id changes nothing and keeps the text current.
  cm::SetOrRemoveAddressParameter(kAddress, 0);
  EXPECT_EQ(ReadU8(kAddress + kTextCurrent), 1u);
  // A stream number comes back as its low byte: 0x1234 is read as 0x34.
  cm::SetAddressStream(kAddress, 0x1234);
  EXPECT_EQ(cm::GetAddressStream(kAddress), 0x34u);
  // A non-zero peer id is stored and 0 removes it; an absent id also reads as 0, so 0 cannot be
  // told apart from none.
  cm::SetOrRemoveAddressParameter(kAddress, 9);
  EXPECT_EQ(cm::GetAddressPeerId(kAddress), 9u);
  cm::SetOrRemoveAddressParameter(kAddress, 0);
  EXPECT_EQ(cm::GetAddressPeerId(kAddress), 0u);
  cm::SetAddressFlags(kAddress, cm::kAddressFlagTryLast);
  EXPECT_EQ(cm::GetAddressFlags(kAddress), 2u);
  // An absent key answers the fallback and keeps the text as it is.
  FromText(kCopy, "udp://k=1");
  EXPECT_EQ(cm::GetAddressParameter(kCopy, Word(kKeyWord, "none"), 77), 77u);
  EXPECT_EQ(ReadU8(kCopy + kTextCurrent), 1u);
}

TEST_F(OnlineEndpointAddressTest, RemovingAKeyInBothMapsTakesTheTextEntryOnly) {
  FromText(kAddress, "udp://n=5");
  const uint32_t key = Word(kKeyWord, "n");
  // Storing a number drops the text entry of the same key, but storing a text leaves the number in
  // place. After the "t" below, n is in both maps, so one removal takes "t", the next takes 3, and
  // a third finds nothing and answers false.
  cm::SetAddressParameter(kResult, kAddress, key, 3);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  EXPECT_TRUE(MapOf(kAddress, kParameters, true).empty());  // storing a number takes the text
  EXPECT_TRUE(cm::SetAddressTextParameter(kAddress, key, Word(kValueWord, "t"), 0));
  EXPECT_TRUE(cm::RemoveAddressParameter(kAddress, key, 0));
  EXPECT_TRUE(MapOf(kAddress, kParameters, true).empty());
  EXPECT_EQ(MapOf(kAddress, kValues, false), (TextMap{{"n", "3"}}));
  EXPECT_TRUE(cm::RemoveAddressParameter(kAddress, key, 0));
  EXPECT_FALSE(cm::RemoveAddressParameter(kAddress, key, 0));
  // The last argument picks the part of the address: 0 for the parameters before '#', 1 for those
  // after it.
  EXPECT_TRUE(cm::SetAddressTextParameter(kAddress, key, Word(kValueWord, "e"), 1));
  EXPECT_TRUE(cm::GetAddressTextParameter(kAddress, key, kWord, 1));
  EXPECT_EQ(ReadString(ReadU32(kWord)), "e");
  st::FreeStringBuffer(ReadU32(kWord));
  EXPECT_EQ(cm::CountAddressParameters(kAddress, 1), 1u);
  EXPECT_TRUE(cm::RemoveAddressParameter(kAddress, key, 1));
  EXPECT_EQ(cm::CountAddressParameters(kAddress, 1), 0u);
  FromText(kCopy, "udp://;");
  EXPECT_EQ(cm::CountAddressParameters(kCopy, 0), 0u);  // invalid
}

TEST_F(OnlineEndpointAddressTest, StoringTheVeryCharactersAlreadyStoredCopiesNothing) {
  FromText(kAddress, "udp://k=v");
  // The parse has to happen before the tree is read, since it is what fills the map. With a single
  // entry, the root found through the header's +4 is the node of k.
  ASSERT_TRUE(cm::IsAddressValid(kAddress));
  const uint32_t node = ReadU32(ReadU32(kAddress + kParameters) + 4);  // the root
  const uint32_t stored = ReadU32(node + 20);
  // The word is given the stored pointer itself, so source and destination are the same
  // characters. The setter keeps the pointer but still marks the text stale.
  PlantU32(kValueWord, stored);
  EXPECT_TRUE(cm::SetAddressTextParameter(kAddress, Word(kKeyWord, "k"), kValueWord, 0));
  EXPECT_EQ(ReadU32(node + 20), stored);
  EXPECT_EQ(ReadU8(kAddress + kTextCurrent), 0u);
  // Other characters of the same text are copied.
  EXPECT_TRUE(cm::SetAddressTextParameter(kAddress, kKeyWord, Word(kValueWord, "v"), 0));
  EXPECT_NE(ReadU32(node + 20), stored);
  EXPECT_EQ(MapOf(kAddress, kParameters, true), (TextMap{{"k", "v"}}));
}

TEST_F(OnlineEndpointAddressTest, ByteBlocksAreUpperCaseHexAndDecodeOnlyWhenTheyFit) {
  Default(kAddress);
  // Byte i is 0xA0 + i, so a hex text shows where its bytes came from: the key id is read from
  // offset 4 and starts with A4, and the key from offset 8 starts with A8. The 36-byte secure
  // address gives 72 digits.
  for (uint32_t i = 0; i < 36; ++i)
    PlantU8(kBytes + i, static_cast<uint8_t>(0xA0 + i));
  cm::SetAddressSecureKeys(kAddress, kBytes, kBytes + 4, kBytes + 8);
  const TextMap main = MapOf(kAddress, kParameters, true);
  EXPECT_EQ(main.at(std::string(cm::kKeyIdParameter)), "A4A5A6A7A8A9AAAB");
  EXPECT_EQ(main.at(std::string(cm::kKeyParameter)), "A8A9AAABACADAEAFB0B1B2B3B4B5B6B7");
  EXPECT_EQ(main.at(std::string(cm::kSecureAddressParameter)).size(), 72u);
  EXPECT_TRUE(cm::DecodeKey(kAddress, kOut));
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(ReadU8(kOut + i), 0xA8 + i);
  // A text too long for its output is refused, the output untouched.
  cm::SetAddressHexParameter(kResult, kAddress, Word(kKeyWord, std::string(cm::kKeyIdParameter)),
                             kBytes, 9);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  PlantU32(kOut + 32, 0x11111111);
  PlantU32(kOut + 36, 0x22222222);
  EXPECT_FALSE(cm::DecodeKeyId(kAddress, kOut + 32));
  EXPECT_EQ(ReadU32(kOut + 32), 0x11111111u);
  // An absent parameter is false, the output untouched.
  FromText(kCopy, "udp://");
  EXPECT_FALSE(cm::DecodeKeyId(kCopy, kOut + 32));
  EXPECT_EQ(ReadU32(kOut + 36), 0x22222222u);
  // kKeyWord still names the key id. A block of 128 bytes is refused with an error code at
  // storing, unlike the nine bytes above.
  cm::SetAddressHexParameter(kResult, kCopy, kKeyWord, kBytes, 128);
  EXPECT_EQ(ReadU32(kResult), 0x8001000Au);
}

TEST_F(OnlineEndpointAddressTest, KeyTextsAreWipedWhenTheirStringsAreFreed) {
  // Every framework block goes back through a hook of the test's own, which reads what the
  // string held at that moment.
  const uint32_t hook = kDoubles.Address(63);
  std::vector<std::string> released;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      hook, [&](uint32_t block, uint32_t pointer, uint32_t category) {
        // For text blocks the characters start 4 bytes past the pointer. They are read before the
        // block is freed, and the hook must do that free itself because it stands in for the
        // normal release.
        if (category == static_cast<uint32_t>(cr::AllocationCategory::kText))
          released.push_back(ReadString(pointer + 4, 200));
        vdk::crt::Free(block);
      });
  cr::SetFrameworkReleaseHook(hook);
  for (uint32_t i = 0; i < 16; ++i)
    PlantU8(kBytes + i, 0xC0);
  // Constructed without FromText, so made_ does not know the record: it is destroyed below while
  // the hook is still set, and TearDown must not destroy it again.
  cm::ConstructEndpointAddressFromText(kAddress, Text("udp://address=10.0.0.1"));
  cm::SetAddressExchangeKeyHex(kAddress, kBytes);
  // Rendering puts the key into the address text as well, so that string has to be wiped on
  // release just like the parameter's own.
  EXPECT_NE(TextOf(kAddress).find("C0C0C0C0"), std::string::npos);
  cm::SetAddressExchangeKeyHex(kAddress, kBytes + 1);  // replaced: the old one goes
  cm::DestroyEndpointAddress(kAddress);
  cr::SetFrameworkReleaseHook(0);
  // Without this check the loop below would pass on an empty list if no text block had reached the
  // hook.
  ASSERT_FALSE(released.empty());
  for (const std::string& text : released)
    EXPECT_EQ(text.find("C0C0"), std::string::npos) << text;
}

}  // namespace
