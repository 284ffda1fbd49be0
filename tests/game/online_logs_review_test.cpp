// Logs, meters and texts against hostile data: secrets in every form a line may carry them, trace
// logs and messages outside guest memory or without a terminator, command lines at and past their
// bounds, the level meters across channels and resets, and cuts, dates and caches with forged
// counts.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/collections/container_lists.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/builder.h"
#include "online/online_methods.h"
#include "online/shared_objects/launcher/command_line_launcher.h"
#include "online/shared_objects/texts/date_time_text.h"
#include "online/shared_objects/logging/log_channels.h"
#include "online/shared_objects/texts/string_utilities.h"
#include "online/serialisation/statistics/meter_registry_queries.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/shared_objects/logging/trace_ring.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/registries/registry_walks.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;

// An address no test commits.
constexpr uint32_t kUncommitted = 0x7F000000;

TEST(OnlineLogsReviewRedaction, SecretsInEveryFormAreScrubbed) {
  struct Case {
    std::string in, out;
  } cases[] = {
      // Keys whose name carries a secret's word among others.
      {"proxy_password=hunter2 next", "proxy_password=*** next"},
      {"hmac_key=00ff77", "hmac_key=***"},
      {"HmacKey=00ff77;x=1", "HmacKey=***;x=1"},
      {"api-key=abc,ok", "api-key=***,ok"},
      {"net.proxy.user=bob", "net.proxy.user=***"},
      {"PROXYPASSWORD=pw", "PROXYPASSWORD=***"},
      {"access_token=t0k&n=2", "access_token=***&n=2"},
      {"client_credentials=abc", "client_credentials=***"},
      // Quoted values and JSON members.
      {"password=\"hunter 2\" next", "password=\"***\" next"},
      {"{\"user\": \"bob\", \"proxy_password\":\"a, b\", \"n\": 1}",
       "{\"user\": \"***\", \"proxy_password\":\"***\", \"n\": 1}"},
      {"{\"token\": abc}", "{\"token\": ***}"},
      {"pwd = 'x y'", "pwd = '***'"},
      {"f(secret=abc) [key=def]", "f(secret=***) [key=***]"},
      // A login without a scheme, as a proxy setting holds it.
      {"proxy bob:hunter2@10.0.0.1:8080 up", "proxy ***@10.0.0.1:8080 up"},
      {"proxy=bob:hunter2@10.0.0.1:8080", "proxy=***@10.0.0.1:8080"},
      // A 32-digit key text in capitals, and one run holding an identifier and a key.
      {"k 0123456789ABCDEF0123456789ABCDEF.", "k ***."},
      {"pair " + std::string(48, 'F'), "pair ***"},
      // Left alone: mail addresses, words that only end like a secret, short ids, times.
      {"mail bob@example.com", "mail bob@example.com"},
      {"monkey=1 hockey=2", "monkey=1 hockey=2"},
      {"id 0123456789abcdef at 12:30", "id 0123456789abcdef at 12:30"},
      {"", ""},
      {"=@:", "=@:"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string line = c.in;
    EXPECT_EQ(so::RedactSecrets(line), c.in != c.out);
    EXPECT_EQ(line, c.out);
  }
}

TEST(OnlineLogsReviewRedaction, ALongLineFullOfSecretsIsScrubbedWhole) {
  // The longest line a channel writes, made of items, logins, URLs and key texts only.
  struct Case {
    std::string unit, scrubbed;
  } cases[] = {
      {"key=a&", "key=***&"},
      {"u:p@", "***@"},
      {"x://u@", "x://***@"},
      {"://", "://"},
      {std::string(32, 'a') + "-", "***-"},
      {"@", "@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    std::string line;
    std::string expected;
    while (line.size() + c.unit.size() <= 131070) {
      line += c.unit;
      expected += c.scrubbed;
    }
    so::RedactSecrets(line);
    if (c.unit == "u:p@") expected = "***@";  // one token: its login runs to its last '@'
    EXPECT_EQ(line, expected);
  }
}

constexpr uint32_t kLog = 0x82600000;
constexpr uint32_t kSlots = 0x82600100;
constexpr uint32_t kMessage = 0x82600300;
constexpr uint32_t kText = 0x82600400;
constexpr uint32_t kOut = 0x82600380;

class OnlineLogsReviewTraceTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
    counter_->SetFrameworkTime(77);
    for (uint32_t k = 0; k < 40; ++k)
      PlantU32(kSlots + 4 * k, 0);
    PlantRing(kSlots, kSlots + 16, 0);
  }
  void TearDown() override {
    for (uint32_t k = 0; k < 4; ++k)
      str::StringDestroy(kSlots + 4 * k);
    counter_.reset();
    OnlineTest::TearDown();
  }
  void PlantRing(uint32_t first, uint32_t last, uint32_t next) {
    PlantU32(kLog, first);
    PlantU32(kLog + 4, last);
    PlantU32(kLog + 8, last);
    PlantU32(kLog + 12, next);
  }
  std::string Slot(uint32_t k) const { return ReadString(ReadU32(kSlots + 4 * k), 1u << 12); }
  std::optional<DrivenCounter> counter_;
};

TEST_F(OnlineLogsReviewTraceTest, ProxyLoginsAndNamedKeysNeverSitInASlot) {
  PlantString(kText, "via bob:pw@proxy:8080 hmac_key=0011");
  str::DuplicateString(kMessage, kText);
  so::TraceLogAppend(kLog, kMessage);
  str::StringDestroy(kMessage);
  const std::string line = Slot(0);
  EXPECT_EQ(line.find("pw@"), std::string::npos) << line;
  EXPECT_EQ(line.find("0011"), std::string::npos) << line;
  EXPECT_NE(line.find("via ***@proxy:8080 hmac_key=***"), std::string::npos) << line;
}

TEST_F(OnlineLogsReviewTraceTest, HostileRingsTakeNoLineAndHarmNothing) {
  ASSERT_FALSE(vdk::guest::HoldsBytes(kUncommitted, 16));
  struct Case {
    const char* name;
    uint32_t log, first, last, next;
  } cases[] = {
      {"log at 0", 0, kSlots, kSlots + 16, 0},
      {"log outside guest memory", kUncommitted, kSlots, kSlots + 16, 0},
      {"log at the last word of guest space", 0xFFFFFFF8u, kSlots, kSlots + 16, 0},
      {"empty ring", kLog, kSlots, kSlots, 0},
      {"slots outside guest memory", kLog, kUncommitted, kUncommitted + 16, 0},
      {"slots wrapping the address space", kLog, 0xFFFFFFF0u, 0x00000010u, 0},
      {"a ring of half a slot", kLog, kSlots, kSlots + 6, 0},
      {"a huge ring", kLog, kSlots, kSlots + 0x40000000u, 0},
  };
  PlantString(kText, "hostile");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantRing(c.first, c.last, c.next);
    str::DuplicateString(kMessage, kText);
    so::TraceLogAppend(c.log, kMessage);
    so::TraceLogReadSlot(kOut, c.log, 0);
    EXPECT_EQ(ReadString(ReadU32(kOut)), "(no trace line)");
    str::StringDestroy(kOut);
    str::StringDestroy(kMessage);
    EXPECT_EQ(ReadU32(kSlots), 0u);
  }
  // A next index at the 32-bit wrap starts again at next modulo the count.
  PlantRing(kSlots, kSlots + 12, 0xFFFFFFFFu);
  str::DuplicateString(kMessage, kText);
  so::TraceLogAppend(kLog, kMessage);
  str::StringDestroy(kMessage);
  EXPECT_NE(Slot(0), "");  // 0xFFFFFFFF mod 3 = 0
  EXPECT_EQ(ReadU32(kLog + 12), 1u);
}

TEST_F(OnlineLogsReviewTraceTest, AMessageEndsWithItsBlockAndWithGuestMemory) {
  // Characters without a terminator in their block of four, a neighbour's text after them.
  constexpr uint32_t kBlock = 0x82600500;
  PlantU32(kBlock, 4);
  PlantString(kBlock + 4, "abcdneighbour secret");
  PlantU32(kMessage, kBlock + 4);
  so::TraceLogAppend(kLog, kMessage);
  EXPECT_TRUE(Slot(0).ends_with(": abcd")) << Slot(0);
  // Characters that run to the end of committed memory, under a forged count word.
  constexpr uint32_t kPage = 0x70000000;
  ASSERT_FALSE(vdk::guest::HoldsBytes(kPage, 1));
  Commit(kPage, 4096);
  ASSERT_FALSE(vdk::guest::HoldsBytes(kPage + 4096, 1));
  PlantU32(kPage + 4096 - 12, 0xFFFFFFFFu);
  for (uint32_t k = 0; k < 8; ++k)
    PlantU8(kPage + 4096 - 8 + k, 'z');
  PlantU32(kMessage, kPage + 4096 - 8);
  so::TraceLogAppend(kLog, kMessage);
  EXPECT_TRUE(Slot(1).ends_with(": zzzzzzzz")) << Slot(1);
}

TEST_F(OnlineLogsReviewTraceTest, AnAppendWritesItsSlotOnlyUnderTheTraceLock) {
  namespace cr = tavo::online::core_runtime;
  const uint32_t lock = so::TraceLockAddress();
  ASSERT_NE(lock, 0u);
  const uint32_t section = ReadU32(lock);
  ASSERT_NE(section, 0u);
  // The section's lock count (+16): -1 free, 0 held once, 1 held with one thread counted in.
  auto lock_count = [this, section] {
    const auto* word = reinterpret_cast<const uint32_t*>(base() + section + 16);
    return static_cast<int32_t>(__builtin_bswap32(__atomic_load_n(word, __ATOMIC_ACQUIRE)));
  };
  PlantString(kText, "under the lock");
  str::DuplicateString(kMessage, kText);
  std::atomic<bool> done{false};
  cr::FrameworkLock(lock);
  std::thread appender([&] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    so::TraceLogAppend(kLog, kMessage);
    done.store(true);
  });
  // Until the appender waits for the lock (or, were the lock skipped, has finished).
  for (uint64_t spins = 0; lock_count() < 1 && !done.load() && spins < (uint64_t{1} << 32); ++spins)
    std::this_thread::yield();
  EXPECT_FALSE(done.load());
  EXPECT_EQ(ReadU32(kSlots), 0u);
  cr::FrameworkUnlock(lock);
  appender.join();
  EXPECT_TRUE(done.load());
  EXPECT_TRUE(Slot(0).ends_with(": under the lock")) << Slot(0);
  str::StringDestroy(kMessage);
}

// --- The command line ----------------------------------------------------------------------

constexpr uint32_t kEntry =
    tavo::online::MethodRun(47, tavo::online::MethodGroup::kText).Address(61);

class OnlineLogsReviewLauncherTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<void(int32_t, uint32_t)>(kEntry, [this](int32_t argc, uint32_t argv) {
      words_.clear();
      argc_ = argc;
      for (int32_t k = 0; k < argc && k < 64; ++k)
        words_.push_back(ReadString(ReadU32(argv + 4 * static_cast<uint32_t>(k)), 1u << 12));
    });
  }
  void TearDown() override {
    so::SetProgramCommandLine("");
    OnlineTest::TearDown();
  }
  std::vector<std::string> Words(const std::string& line) {
    so::SetProgramCommandLine(line);
    so::LaunchWithCommandLine(kEntry);
    return words_;
  }
  int32_t argc_ = -1;
  std::vector<std::string> words_;
};

std::string Numbered(int count) {
  std::string line;
  for (int k = 0; k < count; ++k)
    line += (k == 0 ? "" : " ") + std::to_string(k);
  return line;
}

TEST_F(OnlineLogsReviewLauncherTest, CharacterAndWordBoundsHold) {
  const std::string at_bound(287, 'x');
  EXPECT_EQ(Words(at_bound), (std::vector<std::string>{at_bound}));
  EXPECT_EQ(Words(at_bound + "y"), (std::vector<std::string>{at_bound}));
  // The 288th character is cut even when it starts a word.
  EXPECT_EQ(Words(std::string(286, 'x') + " y"), (std::vector<std::string>{std::string(286, 'x')}));
  EXPECT_EQ(Words(std::string(285, 'x') + " y"),
            (std::vector<std::string>{std::string(285, 'x'), "y"}));

  std::vector<std::string> expected;
  for (int k = 0; k < 32; ++k)
    expected.push_back(std::to_string(k));
  EXPECT_EQ(Words(Numbered(32)), expected);
  EXPECT_EQ(argc_, 32);
  EXPECT_EQ(Words(Numbered(33)), expected);
  EXPECT_EQ(argc_, 32);
  EXPECT_EQ(Words(Numbered(120)), expected);  // 32 words lie within 287 characters
  EXPECT_EQ(argc_, 32);

  EXPECT_TRUE(Words(std::string(1000, ' ')).empty());
  EXPECT_EQ(argc_, 0);
  EXPECT_EQ(Words(std::string("a b\0c d", 7)), (std::vector<std::string>{"a", "b"}));
  // Tabs are not separators: only the space is.
  EXPECT_EQ(Words("a\tb c"), (std::vector<std::string>{"a\tb", "c"}));
}

// --- The level meters ----------------------------------------------------------------------

class OnlineLogsReviewMetersTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
    counter_->SetFrameworkTime(9000);
  }
  void TearDown() override {
    counter_.reset();
    OnlineTest::TearDown();
  }
  uint32_t Registered() const { return ReadU32(str::GetStaticRegistry() + 12); }
  std::optional<DrivenCounter> counter_;
};

// The channel's write front goes by both of its names.
static_assert(so::LogWrite == &so::LogAtLevel);

TEST_F(OnlineLogsReviewMetersTest, ChannelsShareTheThreeMetersBuiltOnce) {
  constexpr uint32_t kChannels = 0x82600000;
  for (uint32_t k = 0; k < 3; ++k)
    so::LogChannelInit(kChannels + 32 * k);
  EXPECT_EQ(Registered(), 3u);
  const uint32_t meters[] = {so::GetLevelMeter3(), so::GetLevelMeter4(), so::GetLevelMeter5()};
  for (uint32_t k = 0; k < 3; ++k)
    so::LogChannelDestroy(kChannels + 32 * k);
  so::LogChannelInit(kChannels);
  EXPECT_EQ(Registered(), 3u);
  EXPECT_EQ(so::GetLevelMeter3(), meters[0]);
  EXPECT_EQ(so::GetLevelMeter4(), meters[1]);
  EXPECT_EQ(so::GetLevelMeter5(), meters[2]);
  EXPECT_NE(meters[0], meters[1]);
  EXPECT_NE(meters[1], meters[2]);
  // Extreme levels are only compared with the threshold: they count nowhere.
  PlantU32(kChannels + 16, 0x7FFFFFFFu);
  so::LogAtLevel(kChannels, INT32_MIN, 0, 0);
  so::LogAtLevel(kChannels, INT32_MAX, 0, 0);
  so::LogAtLevel(kChannels, 6, 0, 0);
  so::LogAtLevel(kChannels, 2, 0, 0);
  for (const uint32_t meter : meters)
    EXPECT_EQ(tavo::online::core_runtime::RateMeterTotal(meter, 9000), 0u);
  so::LogChannelDestroy(kChannels);
  // A framework reset starts a new generation: its meters are built once again.
  fnd::ResetFrameworkState();
  EXPECT_EQ(Registered(), 0u);
  so::LogChannelInit(kChannels);
  so::LogChannelInit(kChannels + 32);
  EXPECT_EQ(Registered(), 3u);
  so::LogChannelDestroy(kChannels);
  so::LogChannelDestroy(kChannels + 32);
}

TEST_F(OnlineLogsReviewMetersTest, ALineBufferKeepsNoSecretOnTheGuestStack) {
  constexpr uint32_t kChannel = 0x82600000;
  constexpr uint32_t kFormat = 0x82600400;
  const std::string secret = "hunter2hunter2";
  so::LogChannelInit(kChannel);
  for (const uint32_t length : {100u, 5000u}) {
    SCOPED_TRACE(length);
    PlantString(kFormat, "password=" + secret + " " + std::string(length, '.'));
    so::LogWriteV(kChannel, kFormat, 0, 3);
    // The frames below the caller's stack pointer held the line while it was built.
    const uint32_t sp = ctx().r1.u32;
    constexpr uint32_t kScanned = 64 * 1024;
    ASSERT_TRUE(vdk::guest::HoldsBytes(sp - kScanned, kScanned));
    const std::string below(reinterpret_cast<const char*>(base() + sp - kScanned), kScanned);
    EXPECT_EQ(below.find(secret), std::string::npos);
  }
  so::LogChannelDestroy(kChannel);
}

TEST_F(OnlineLogsReviewMetersTest, RegistryQueriesEndOnLoopedForgedAndForeignLinks) {
  namespace ser = tavo::online::serialisation;
  namespace col = tavo::online::collections;
  constexpr uint32_t kMeters = 0x82601000;  // 112-byte meters
  constexpr uint32_t kName = 0x82602000;
  constexpr uint32_t kList = 0x82602100;
  constexpr uint32_t kWanted = 0x82602110;
  PlantString(kName, "m");
  for (uint32_t k = 0; k < 3; ++k)
    so::RateMeterInit(kMeters + 112 * k, kName, 0, false, false);
  const uint32_t registry = str::GetStaticRegistry();
  ASSERT_EQ(ReadU32(registry + 12), 3u);
  str::DuplicateString(kWanted, kName);
  struct Case {
    const char* name;
    uint32_t third_next, count;
  } cases[] = {
      {"the last meter links back to the first", kMeters, 3},
      {"a loop under a huge count", kMeters + 112, 0xFFFFFFFFu},
      {"a link outside guest memory", kUncommitted, 0xFFFFFFFFu},
      {"a link into the last word of guest space", 0xFFFFFFFCu, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kMeters + 224, c.third_next);
    PlantU32(registry + 12, c.count);
    // The walk ends within twice the loop and its lead-in (a loop seen late lists a meter twice).
    ser::CollectMeterSerials(kList);
    EXPECT_LE(ReadU32(kList + 4), 6u);
    col::ContainerListDestroy(kList);
    ser::CollectMetersByName(kList, kWanted);
    EXPECT_LE(ReadU32(kList + 4), 6u);
    col::ContainerListDestroy(kList);
  }
  PlantU32(kMeters + 224, 0);
  PlantU32(registry + 12, 3);
  str::StringDestroy(kWanted);
  for (uint32_t k = 0; k < 3; ++k)
    so::RateMeterDestroy(kMeters + 112 * k);
  EXPECT_EQ(ReadU32(registry + 12), 0u);
}

// --- Cuts and dates with forged numbers ------------------------------------------------------

class OnlineLogsReviewTextTest : public OnlineTest {};

TEST_F(OnlineLogsReviewTextTest, CutsWithWrappingCountsStayInsideTheirText) {
  constexpr uint32_t kSrc = 0x82600000;
  constexpr uint32_t kOutString = 0x82600010;
  constexpr uint32_t kChars = 0x82600100;
  struct Case {
    uint32_t count, skip;
    const char* head;
    const char* rest;
  } cases[] = {
      {0xFFFFFFFFu, 0xFFFFFFFFu, "abcdef", ""},
      {2, 0xFFFFFFFFu, "ab", ""},
      {0xFFFFFFFFu, 2, "abcdef", ""},
      {6, 0, "abcdef", ""},
      {0, 0, "", "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.skip));
    PlantString(kChars, "abcdef");
    str::DuplicateString(kSrc, kChars);
    so::StringTakeHead(kOutString, kSrc, c.count, c.skip);
    EXPECT_EQ(ReadString(ReadU32(kOutString)), c.head);
    EXPECT_EQ(ReadString(ReadU32(kSrc)), c.rest);
    str::StringDestroy(kOutString);
    str::StringDestroy(kSrc);

    str::DuplicateString(kSrc, kChars);
    so::StringTakeTail(kOutString, kSrc, c.count, c.skip);
    EXPECT_EQ(ReadString(ReadU32(kOutString)), c.rest);
    EXPECT_EQ(ReadString(ReadU32(kSrc)), c.head);
    str::StringDestroy(kOutString);
    str::StringDestroy(kSrc);
  }
}

TEST_F(OnlineLogsReviewTextTest, EveryBitSetRendersAFlaggedDateWithinItsBuffer) {
  constexpr uint32_t kBuilder = 0x82600000;
  constexpr uint32_t kValue = 0x82600200;
  fnd::TextBuilderInit(kBuilder);
  PlantU64(kValue, ~uint64_t{0});
  so::AppendDateTimeText(kBuilder, kValue);
  const std::string text = ReadString(fnd::TextBuilderText(kBuilder));
  fnd::TextBuilderDestroy(kBuilder);
  EXPECT_LE(text.size(), so::kDateTimeTextCapacity - 1);
  // Year 16383, month 15, day 31, hour 31, minute 63, second 63: all six numbers appear.
  EXPECT_NE(text.find("16383"), std::string::npos) << text;
  EXPECT_NE(text.find("63"), std::string::npos) << text;
}

}  // namespace
