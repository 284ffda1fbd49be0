// Hostile input to the endpoint address and option texts: words outside guest memory, texts
// without a terminator at the end of committed memory, over-long texts, values out of range and
// byte-block texts that do not describe their bytes.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/texts/option_set.h"
#include "online/connections/core/framework_core.h"

namespace {

namespace cm = tavo::online::connection_manager;

// A page of its own with nothing committed after it, and an address nothing is committed at.
constexpr uint32_t kPage = 0x70000000;
constexpr uint32_t kPageEnd = kPage + 0x1000;
constexpr uint32_t kUncommitted = 0x10000000;

constexpr uint32_t kSet = 0x82600000;  // 16 bytes
constexpr uint32_t kAddress = 0x82600040;  // 76 bytes
constexpr uint32_t kWord = 0x82600100;
constexpr uint32_t kRecord = 0x82600120;  // an option record, 16 bytes
constexpr uint32_t kWords = 0x82600200;
constexpr uint32_t kOut = 0x82600300;
constexpr uint32_t kCopy = 0x82600400;  // 76 bytes
constexpr uint32_t kTexts = 0x82601000;

using OptionList = std::vector<std::pair<std::string, std::vector<std::string>>>;

class OnlineAddressTextsHostileTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    Commit(kPage, 0x1000);
    cm::ConstructOptionSet(kSet);
  }
  void TearDown() override {
    cm::DestroyOptionSet(kSet);
    if (address_made_) cm::DestroyEndpointAddress(kAddress);
    if (copy_made_) cm::DestroyEndpointAddress(kCopy);
    OnlineNetTest::TearDown();
  }
  uint32_t Text(const std::string& text) {
    const uint32_t at = kTexts + next_text_;
    PlantString(at, text);
    next_text_ += static_cast<uint32_t>(text.size()) + 1;
    return at;
  }
  // The characters without their terminator, ending at the page's last byte.
  uint32_t AtPageEnd(const std::string& text) {
    const uint32_t at = kPageEnd - static_cast<uint32_t>(text.size());
    for (uint32_t i = 0; i < text.size(); ++i)
      PlantU8(at + i, static_cast<uint8_t>(text[i]));
    return at;
  }
  void FromText(const std::string& text) {
    if (address_made_) cm::DestroyEndpointAddress(kAddress);
    cm::ConstructEndpointAddressFromText(kAddress, Text(text));
    address_made_ = true;
  }
  // The option records at their literal offsets: name at +0, values vector at +4.
  OptionList Read() {
    OptionList out;
    for (uint32_t record = ReadU32(kSet + 4); record < ReadU32(kSet + 8); record += 16) {
      std::vector<std::string> values;
      for (uint32_t v = ReadU32(record + 4); v < ReadU32(record + 8); v += 4)
        values.push_back(ReadString(ReadU32(v)));
      out.emplace_back(ReadString(ReadU32(record)), std::move(values));
    }
    return out;
  }
  uint32_t Text0() const { return text0_; }
  uint32_t Text1() const { return text1_; }
  uint32_t text0_ = 0, text1_ = 0;
  uint32_t next_text_ = 0;
  bool address_made_ = false;
  bool copy_made_ = false;
};

TEST_F(OnlineAddressTextsHostileTest, OptionWordsOutsideGuestMemoryReadAsEmptyWords) {
  // Word 1 names no memory, word 2 runs unterminated to the end of committed memory.
  PlantU32(kWords + 0, Text("program"));
  PlantU32(kWords + 4, Text("-a"));
  PlantU32(kWords + 8, kUncommitted);
  PlantU32(kWords + 12, AtPageEnd("tail"));
  PlantU32(kWords + 16, Text("-b"));
  cm::ParseOptionWords(kSet, kWords, 5);
  EXPECT_EQ(Read(), (OptionList{{"-a", {"", "tail"}}, {"-b", {}}}));
}

TEST_F(OnlineAddressTextsHostileTest, AnOptionTextAtTheEndOfCommittedMemoryIsReadToThatEnd) {
  PlantU32(kWord, AtPageEnd("-x 1"));
  cm::ParseOptionText(kSet, kWord);
  EXPECT_EQ(Read(), (OptionList{{"-x", {"1"}}}));
  PlantU32(kWord, kUncommitted);
  cm::ParseOptionText(kSet, kWord);
  EXPECT_TRUE(Read().empty());
}

TEST_F(OnlineAddressTextsHostileTest, AnAppendedRecordWithTextsOutsideGuestMemoryCopiesThemEmpty) {
  // Name outside guest memory, one value word naming unterminated characters at the page end.
  PlantU32(kWords, AtPageEnd("v"));
  PlantU32(kRecord + 0, kUncommitted);
  PlantU32(kRecord + 4, kWords);
  PlantU32(kRecord + 8, kWords + 4);
  PlantU32(kRecord + 12, kWords + 4);
  cm::AppendOptionRecord(kSet + 4, kRecord);
  EXPECT_EQ(Read(), (OptionList{{"", {"v"}}}));
}

TEST_F(OnlineAddressTextsHostileTest, AddressTextsAtTheEdgeOfGuestMemoryAndOverLongAreSafe) {
  // A host text without a terminator at the end of committed memory resolves as its characters.
  FromText("udp://");
  EXPECT_TRUE(cm::SetAddressHost(kAddress, AtPageEnd("10.1.2.3")));
  EXPECT_EQ(ReadU32(ReadU32(kAddress) + 4), 0x0A010203u);
  EXPECT_FALSE(cm::SetAddressHost(kAddress, kUncommitted));
  // A text of 70,000 characters is invalid; so is a host name longer than a name can be.
  FromText("udp://k=" + std::string(70000, 'v'));
  EXPECT_FALSE(cm::IsAddressValid(kAddress));
  FromText("udp://address=" + std::string(300, 'h'));
  EXPECT_FALSE(cm::IsAddressValid(kAddress));
  // Ports: 32-bit overflow saturates and is no port; a sign and white space are taken.
  const std::pair<const char*, int> ports[] = {
      {"udp://port=99999999999", -1}, {"udp://port=-0", 0}, {"udp://port= +80", 80},
      {"udp://port=0x50", 0},         {"udp://port=65536", -1},
  };
  for (const auto& [text, port] : ports) {
    SCOPED_TRACE(text);
    FromText(text);
    EXPECT_EQ(cm::IsAddressValid(kAddress), port >= 0);
    if (port >= 0) {
      EXPECT_EQ(cm::GetAddressPort(kAddress), port);
    }
  }
}

TEST_F(OnlineAddressTextsHostileTest, AByteBlockTextThatIsNotItsBytesDecodesToFalse) {
  // The key id is 8 bytes: its text is 16 hexadecimal digits. Anything else leaves the output.
  const char* texts[] = {
      "AB",                  // one byte of eight
      "0123456789ABCDE",     // an odd digit count
      "0123456789ABCDEG",    // a character that is no digit
      "0123456789abcdef",    // lower case: not the form written
      "0123456789ABCDEF",    // the form written
  };
  const bool decodes[] = {false, false, false, false, true};
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(texts[i]);
    FromText(std::string("udp://keyid=") + texts[i]);
    PlantU32(kOut, 0x11111111);
    PlantU32(kOut + 4, 0x22222222);
    EXPECT_EQ(cm::DecodeKeyId(kAddress, kOut), decodes[i]);
    if (decodes[i]) {
      EXPECT_EQ(ReadU32(kOut), 0x01234567u);
      EXPECT_EQ(ReadU32(kOut + 4), 0x89ABCDEFu);
    } else {
      EXPECT_EQ(ReadU32(kOut), 0x11111111u);
      EXPECT_EQ(ReadU32(kOut + 4), 0x22222222u);
    }
  }
}

TEST_F(OnlineAddressTextsHostileTest, ACopyTakesTheSourcesValidityAndAnInvalidOneCountsNothing) {
  cm::ConstructEndpointAddress(kCopy);
  copy_made_ = true;
  // Flags at their literal offsets: text current at 73, valid at 74.
  struct Case {
    const char* text;
    bool stale;  // the source's text made stale by a port change before the copy
    uint8_t valid;
  };
  const Case cases[] = {
      {"udp://k=v", false, 1},    // parsed, text current, valid: the copy is valid
      {"udp://k=v;;", true, 0},   // parsed, invalid, text stale: the copy turns invalid
      {"udp://k=v", true, 1},
      {"udp://k=v;;", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FromText(c.text);
    EXPECT_EQ(cm::IsAddressValid(kAddress), c.valid == 1);
    if (c.stale) cm::SetAddressPort(kAddress, 9);
    cm::AssignEndpointAddress(kCopy, kAddress);
    EXPECT_EQ(ReadU8(kCopy + 73), c.stale ? 0u : 1u);
    EXPECT_EQ(ReadU8(kCopy + 74), c.valid);
    EXPECT_EQ(cm::IsAddressValid(kCopy), c.valid == 1);
    // The item applied before the failure is kept, but an invalid address counts no parameter.
    EXPECT_EQ(cm::CountAddressParameters(kCopy, 0), c.valid == 1 ? 1u : 0u);
    EXPECT_EQ(cm::CountAddressParameters(kAddress, 0), c.valid == 1 ? 1u : 0u);
    // An invalid text stays the address's text and reading it leaves the address invalid.
    if (c.valid == 0 && !c.stale) {
      EXPECT_EQ(ReadString(cm::GetAddressText(kAddress)), c.text);
      EXPECT_FALSE(cm::IsAddressValid(kAddress));
    }
    // Valid again: a valid default record copied onto it.
    cm::DestroyEndpointAddress(kCopy);
    cm::ConstructEndpointAddress(kCopy);
  }
}

TEST_F(OnlineAddressTextsHostileTest, ATextOutsideGuestMemoryBuildsAnAddressWithoutText) {
  cm::ConstructEndpointAddressFromText(kAddress, kUncommitted);
  address_made_ = true;
  EXPECT_FALSE(cm::IsAddressValid(kAddress));
  cm::DestroyEndpointAddress(kAddress);
  // Unterminated at the end of committed memory: the characters up to that end.
  cm::ConstructEndpointAddressFromText(kAddress, AtPageEnd("udp://port=7"));
  EXPECT_TRUE(cm::IsAddressValid(kAddress));
  EXPECT_EQ(cm::GetAddressPort(kAddress), 7u);
}

// Answers every name with 127.0.0.5 and counts the names asked.
class CountingResolver final : public vdk::net::HostResolver {
 public:
  std::optional<std::vector<uint32_t>> Resolve(const std::string&) override {
    ++asked;
    return std::vector<uint32_t>{0x7F000005};
  }
  std::atomic<int> asked{0};
};

TEST_F(OnlineAddressTextsHostileTest, TheMasterLockRuleIsTheCallingThreadsOwn) {
  // One thread parses under the master lock while another parses the same text outside it: only
  // the second looks the name up, every round.
  constexpr int kRounds = 100;
  auto resolver = std::make_shared<CountingResolver>();
  vdk::net::SetHostResolver(resolver);
  std::atomic<int> wrong{0};
  auto parse = [&](uint32_t address, bool locked) {
    vdk::runtime::GuestThreadScope guest;
    if (!guest.ok()) {
      ++wrong;
      return;
    }
    for (int i = 0; i < kRounds; ++i) {
      std::optional<tavo::online::connections::MasterLockScope> scope;
      if (locked) scope.emplace(0u);
      cm::ConstructEndpointAddressFromText(address, locked ? Text0() : Text1());
      const bool valid = cm::IsAddressValid(address);
      const uint32_t ipv4 = ReadU32(ReadU32(address) + 4);
      if (valid == locked || (!locked && ipv4 != 0x7F000005u)) ++wrong;
      cm::DestroyEndpointAddress(address);
    }
  };
  text0_ = Text("udp://address=peer.test;port=9");
  text1_ = Text("udp://address=peer.test;port=9");
  std::thread under(parse, kAddress, true);
  std::thread outside(parse, kCopy, false);
  under.join();
  outside.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(resolver->asked.load(), kRounds);
}

}  // namespace
