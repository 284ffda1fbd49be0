// The title servers of the online service: the setting's text read strictly, the enumeration
// (pending, then the overlapped block completed with the servers' 208-byte records; none listed:
// completed with no record), the filter's length limit, and the secure network layer's
// translation, connect and unregistration of listed servers under the reach policy.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/strings.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/title_servers.h>

#include "net_fixture.h"

namespace title_servers_test {

using vdk::be_u32;
using vdk::GuestPtr;
namespace net = vdk::net;
namespace sys = vdk::system;

// The filter text owns the 0x400 bytes up to kSize, which is the 1024 that PlantFilter passes.
constexpr uint32_t kFilter = 0x82610000;
constexpr uint32_t kSize = 0x82610400;
constexpr uint32_t kHandle = 0x82610404;
constexpr uint32_t kCount = 0x82610408;
constexpr uint32_t kBlock = 0x82610420;  // a 28-byte overlapped block
// Ten records take 10 * 208 = 2080 bytes, the size Enumerate expects to be told and hands on as
// its buffer's length.
constexpr uint32_t kList = 0x82611000;   // ten 208-byte records

// Runs each test with the network layer started. The setting lives outside the fixture, so its
// text is saved before a test and put back afterwards; otherwise one test's servers would show up
// in the next.
class TitleServersTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // Saved ahead of the assertion below: TearDown runs even when SetUp fails, and would then
    // write back an empty saved_.
    saved_ = vdk::cvar::Library().net_title_servers.Get();
    ASSERT_EQ(net::NetDll_XNetStartup(1, 0), 0);
  }
  // Undoes SetUp in reverse, with the base fixture last. It also runs after a test left early
  // through a failed ASSERT, when an enumeration may still be waiting for its frame.
  void TearDown() override {
    net::NetDll_XNetCleanup(1);
    sys::DropPendingRequests();
    vdk::cvar::Library().net_title_servers.Set(saved_);
    NetTest::TearDown();
  }
  void Setting(const std::string& text) { vdk::cvar::Library().net_title_servers.Set(text); }
  void PlantFilter(const std::string& text) { vdk::guest::WriteString(kFilter, text, 1024); }
  uint32_t Word(uint32_t address) { return *GuestPtr<be_u32>(address); }

  // Creates an enumerator for the filter and runs one enumeration to its end: the block's
  // status, with the count in *count.
  uint32_t Enumerate(uint32_t& count) {
    EXPECT_EQ(sys::CreateTitleServerEnumerator(kFilter, 10, GuestPtr<be_u32>(kSize),
                                               GuestPtr<be_u32>(kHandle)),
              0u);
    // Ten items of 208 bytes each.
    EXPECT_EQ(Word(kSize), 2080u);
    // Clears all seven words of the block, because a test may enumerate twice and the status of
    // the first run must not be taken for that of the second.
    for (uint32_t i = 0; i < 28; i += 4) *GuestPtr<be_u32>(kBlock + i) = 0;
    // 997 is ERROR_IO_PENDING: the call only starts the request, and its outcome arrives through
    // the overlapped block.
    EXPECT_EQ(sys::XamEnumerate(Word(kHandle), 0, kList, 2080, GuestPtr<be_u32>(),
                                GuestPtr<vdk::files::XOverlapped>(kBlock)),
              997u);
    *GuestPtr<be_u32>(kCount) = 0xFFFF;
    // Polls without waiting (last argument 0) and gets 996, ERROR_IO_INCOMPLETE. The count word
    // was set to 0xFFFF first, so a 0 read from it later is a count that was written and not
    // leftover memory.
    EXPECT_EQ(vdk::files::XGetOverlappedResult(GuestPtr<vdk::files::XOverlapped>(kBlock),
                                               GuestPtr<be_u32>(kCount), 0),
              996u);
    // The request completes in this step: the poll before it reports 996, the one after it the
    // final status.
    sys::AdvanceSystemFrame();
    const uint32_t status = vdk::files::XGetOverlappedResult(
        GuestPtr<vdk::files::XOverlapped>(kBlock), GuestPtr<be_u32>(kCount), 0);
    count = Word(kCount);
    vdk::kernel::CloseHandle(Word(kHandle));
    return status;
  }

  std::string saved_;
};

// Entries are separated by semicolons, each a dotted address with an optional name behind an
// equals sign. One bad entry refuses the whole text.
TEST_F(TitleServersTest, TheSettingIsReadStrictly) {
  std::vector<sys::ListedTitleServer> servers;
  EXPECT_TRUE(sys::ParseTitleServerList("", servers));
  EXPECT_TRUE(servers.empty());
  // Spaces around an entry are dropped while the one inside the name stays, and a single semicolon
  // may close the list.
  ASSERT_TRUE(sys::ParseTitleServerList(" 127.0.0.1 ; 10.1.2.3=brisko main ;", servers));
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].address, 0x7F000001u);
  EXPECT_EQ(servers[0].info, "");
  EXPECT_EQ(servers[1].address, 0x0A010203u);
  EXPECT_EQ(servers[1].info, "brisko main");
  // One character and, below, one entry past the limits of 199 and 32.
  const std::string too_long(200, 'x');
  std::string too_many;
  for (int i = 0; i < 33; ++i) too_many += "10.0.0." + std::to_string(i + 1) + ";";
  // Among these are an octet over 255, too few and too many octets, the zero address, an empty
  // entry in the middle, a second equals sign and a control character. The last text splits at its
  // semicolon, which leaves "rm -rf" standing where an address must be.
  for (const std::string& bad :
       {std::string("256.0.0.1"), std::string("1.2.3"), std::string("1.2.3.4.5"),
        std::string("0.0.0.0"), std::string("1.2.3.4;;5.6.7.8"), std::string("01234.1.1.1"),
        std::string("1.2.3.4=a=b"), std::string("1.2.3.4=tab\there"), std::string("host.example"),
        "1.2.3.4=" + too_long, too_many, std::string("1.2.3.4=/../x;rm -rf")}) {
    // Gives the parser something to clear, so the empty vector below shows that a refusal also
    // discards what the caller passed in.
    servers.push_back({});
    EXPECT_FALSE(sys::ParseTitleServerList(bad, servers)) << bad;
    EXPECT_TRUE(servers.empty()) << bad;
  }
  // A name of 199 characters is the longest kept.
  EXPECT_TRUE(sys::ParseTitleServerList("1.2.3.4=" + std::string(199, 'y'), servers));
}

// An empty result is a success: status 0 with a count of 0, not an error code for "no more items".
TEST_F(TitleServersTest, NoServerListedCompletesTheEnumerationWithNoRecord) {
  Setting("");
  PlantFilter("brisko");
  uint32_t count = 0;
  EXPECT_EQ(Enumerate(count), 0u);
  EXPECT_EQ(count, 0u);
  // A setting that does not read lists none either.
  Setting("not a server");
  EXPECT_EQ(Enumerate(count), 0u);
  EXPECT_EQ(count, 0u);
}

// The name is what the filter is matched against, so the middle server drops out and the two
// others move together in the order of the setting.
TEST_F(TitleServersTest, ListedServersArriveAsRecordsOfTheirAddressFlagsAndName) {
  Setting("127.0.0.1=brisko;10.0.0.7=other;127.0.0.2=brisko");
  PlantFilter("brisko");
  uint32_t count = 0;
  EXPECT_EQ(Enumerate(count), 0u);
  ASSERT_EQ(count, 2u);
  // A record is the address at 0, the flags at 4 and the name at 8 with 200 bytes, 208 in all; the
  // next record follows without a gap.
  EXPECT_EQ(Word(kList), 0x7F000001u);
  EXPECT_EQ(Word(kList + 4), 0u);
  EXPECT_EQ(vdk::guest::ReadString(kList + 8, 200), "brisko");
  EXPECT_EQ(Word(kList + 208), 0x7F000002u);
  // An empty filter lists every server.
  PlantFilter("");
  EXPECT_EQ(Enumerate(count), 0u);
  EXPECT_EQ(count, 3u);
}

TEST_F(TitleServersTest, AFilterOf200CharactersIsRefusedAnd199Accepted) {
  PlantFilter(std::string(200, 'n'));
  // 199 characters and their terminator just fill 200 bytes. 87 is ERROR_INVALID_PARAMETER.
  EXPECT_EQ(sys::CreateTitleServerEnumerator(kFilter, 10, GuestPtr<be_u32>(kSize),
                                             GuestPtr<be_u32>(kHandle)),
            87u);
  PlantFilter(std::string(199, 'n'));
  ASSERT_EQ(sys::CreateTitleServerEnumerator(kFilter, 10, GuestPtr<be_u32>(kSize),
                                             GuestPtr<be_u32>(kHandle)),
            0u);
  // Only an accepted call yields a handle, so the refused ones here have nothing to close.
  vdk::kernel::CloseHandle(Word(kHandle));
  // No filter, no items, too many items, no handle word.
  EXPECT_EQ(sys::CreateTitleServerEnumerator(0, 10, GuestPtr<be_u32>(), GuestPtr<be_u32>(kHandle)),
            87u);
  EXPECT_EQ(sys::CreateTitleServerEnumerator(kFilter, 0, GuestPtr<be_u32>(),
                                             GuestPtr<be_u32>(kHandle)),
            87u);
  // 0xFFFFFFFF * 208 does not fit 32 bits (its low word is 0xFFFFFF30), so the count has to be
  // refused before a buffer size is derived from it.
  EXPECT_EQ(sys::CreateTitleServerEnumerator(kFilter, 0xFFFFFFFF, GuestPtr<be_u32>(),
                                             GuestPtr<be_u32>(kHandle)),
            87u);
  EXPECT_EQ(sys::CreateTitleServerEnumerator(kFilter, 10, GuestPtr<be_u32>(), GuestPtr<be_u32>()),
            87u);
}

TEST_F(TitleServersTest, AListedReachableServerTranslatesAndConnectsAtOnce) {
  Setting("127.0.0.1=brisko;10.0.0.7=brisko");
  *GuestPtr<be_u32>(kOutWord) = 0;
  // Translation gives back the server's own address, and the status is already connected right
  // after the connect call, with no frame advanced between them.
  EXPECT_EQ(net::NetDll_XNetServerToInAddr(1, 0x7F000001, 0x555307EF, GuestPtr<be_u32>(kOutWord)),
            0);
  EXPECT_EQ(Word(kOutWord), 0x7F000001u);
  EXPECT_EQ(net::NetDll_XNetConnect(1, 0x7F000001), 0);
  EXPECT_EQ(net::NetDll_XNetGetConnectStatus(1, 0x7F000001), net::kConnectStatusConnected);
  EXPECT_EQ(net::NetDll_XNetUnregisterInAddr(1, 0x7F000001), 0);
  // Listed but beyond the policy (loopback alone), and not listed at all.
  EXPECT_EQ(net::NetDll_XNetServerToInAddr(1, 0x0A000007, 0, GuestPtr<be_u32>(kOutWord)),
            static_cast<int32_t>(net::kWsaEnetunreach));
  EXPECT_EQ(net::NetDll_XNetConnect(1, 0x0A000007), static_cast<int32_t>(net::kWsaEnetunreach));
  // Address 0 gets the same answer as a server beyond the policy.
  EXPECT_EQ(net::NetDll_XNetConnect(1, 0), static_cast<int32_t>(net::kWsaEnetunreach));
  EXPECT_EQ(net::NetDll_XNetServerToInAddr(1, 0x7F000009, 0, GuestPtr<be_u32>(kOutWord)),
            static_cast<int32_t>(net::kWsaEinval));
  EXPECT_EQ(net::NetDll_XNetServerToInAddr(1, 0x7F000001, 0, GuestPtr<be_u32>()),
            static_cast<int32_t>(net::kWsaEfault));
  // The refused translations left the output word alone, so it still holds the first result.
  EXPECT_EQ(Word(kOutWord), 0x7F000001u);
}

TEST_F(TitleServersTest, HostileSettingTextsListNothingAndReturn) {
  std::vector<sys::ListedTitleServer> servers;
  std::string thousand;
  for (int i = 0; i < 1000; ++i)
    thousand += "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) + ";";
  // The same server about 131,072 times: repeats are not folded into one entry.
  std::string repeated;
  while (repeated.size() < (1u << 20)) repeated += "1.2.3.4;";
  std::string garbage(1u << 20, '7');
  // Overwrites every third byte with the low byte of i * 131, so bytes 0, 3 and 6 become 0x00,
  // 0x89 and 0x12. The text is the same on every run.
  for (size_t i = 0; i < garbage.size(); i += 3) garbage[i] = static_cast<char>(i * 131);
  // Strings with a zero byte inside are built with an explicit length, since a plain literal would
  // end at that byte. 4294967297 is 2^32 + 1, which would pass as 1 if the octet were read into 32
  // bits unchecked.
  const std::vector<std::string> bad = {
      thousand, repeated, garbage, std::string(1u << 20, ';'),
      "1.2.3.4=" + std::string(200, 'n'), "1.2.3.4=" + std::string(201, 'n'),
      std::string("1.2.3.4=a\x00" "b", 11), "1.2.3.4=a\x01" "b", "1.2.3.4=a\x7F" "b",
      "1.2.3.4=a\x80" "b", "1.2.3.4=a\xFF" "b", "1.2.3.4=a\nb",
      std::string("1.2.3.4\x00", 8), "\xEF\xBB\xBF" "1.2.3.4",
      "1.2.3.4 5.6.7.8", "4294967297.0.0.1", "1.2.3.-4", "=name", "1.2.3.4==", ";1.2.3.4"};
  for (const std::string& text : bad) {
    servers.push_back({});
    // Prints 40 characters at most, as some of these texts are a mebibyte long.
    EXPECT_FALSE(sys::ParseTitleServerList(text, servers)) << text.substr(0, 40);
    EXPECT_TRUE(servers.empty());
  }
  // Nothing but spaces lists none and reads.
  EXPECT_TRUE(sys::ParseTitleServerList(std::string(1u << 20, ' '), servers));
  EXPECT_TRUE(servers.empty());
  // Thirty-two entries are the most kept.
  std::string most;
  for (int i = 0; i < 32; ++i)
    most += "10.0.0." + std::to_string(i + 1) + "=n" + std::to_string(i) + ";";
  ASSERT_TRUE(sys::ParseTitleServerList(most, servers));
  ASSERT_EQ(servers.size(), 32u);
  EXPECT_EQ(servers[31].address, 0x0A000020u);
  EXPECT_EQ(servers[31].info, "n31");
  // The huge garbage text as the setting: the enumeration lists no server.
  Setting(garbage);
  // With an empty filter no server is screened out, so a count of 0 means that the list itself is
  // empty.
  PlantFilter("");
  uint32_t count = 7;
  EXPECT_EQ(Enumerate(count), 0u);
  EXPECT_EQ(count, 0u);
}

TEST_F(TitleServersTest, TheEnumeratorKeepsToItsItemCountAndReadsNoFilterOutsideMemory) {
  // 100 items is the largest count accepted; 101 is one past it.
  EXPECT_EQ(sys::CreateTitleServerEnumerator(kFilter, 101, GuestPtr<be_u32>(kSize),
                                             GuestPtr<be_u32>(kHandle)),
            87u);
  PlantFilter("");
  ASSERT_EQ(sys::CreateTitleServerEnumerator(kFilter, 100, GuestPtr<be_u32>(kSize),
                                             GuestPtr<be_u32>(kHandle)),
            0u);
  EXPECT_EQ(Word(kSize), 100u * 208u);
  vdk::kernel::CloseHandle(Word(kHandle));
  // A filter running off the end of guest memory, or lying outside it.
  EXPECT_EQ(sys::CreateTitleServerEnumerator(0xFFFFFFF0, 10, GuestPtr<be_u32>(kSize),
                                             GuestPtr<be_u32>(kHandle)),
            87u);
  // Two items asked for, three servers listed: one batch of two records fills the buffer's
  // first 416 bytes and leaves the rest alone.
  Setting("127.0.0.1;127.0.0.2;127.0.0.3");
  ASSERT_EQ(sys::CreateTitleServerEnumerator(kFilter, 2, GuestPtr<be_u32>(kSize),
                                             GuestPtr<be_u32>(kHandle)),
            0u);
  *GuestPtr<be_u32>(kList + 416) = 0xABCDABCD;
  for (uint32_t i = 0; i < 28; i += 4) *GuestPtr<be_u32>(kBlock + i) = 0;
  // The buffer is offered with room for ten records, so what stops the batch at two is the
  // enumerator's own item count.
  EXPECT_EQ(sys::XamEnumerate(Word(kHandle), 0, kList, 2080, GuestPtr<be_u32>(),
                              GuestPtr<vdk::files::XOverlapped>(kBlock)),
            997u);
  sys::AdvanceSystemFrame();
  EXPECT_EQ(vdk::files::XGetOverlappedResult(GuestPtr<vdk::files::XOverlapped>(kBlock),
                                             GuestPtr<be_u32>(kCount), 0),
            0u);
  EXPECT_EQ(Word(kCount), 2u);
  EXPECT_EQ(Word(kList + 208), 0x7F000002u);
  // The word just behind the second record still has the value planted before the call.
  EXPECT_EQ(Word(kList + 416), 0xABCDABCDu);
  vdk::kernel::CloseHandle(Word(kHandle));
}

}  // namespace title_servers_test
