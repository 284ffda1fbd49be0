// The HTTP clients and URL texts against hostile records and texts, the lock order around a
// polled client's completion, the worker join of a threaded client's teardown, the holder of a
// text-and-number record and the request's URL set from a URL record.
#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "game/online_http_client_fixture.h"
#include "game/online_http_fixture.h"
#include "game/online_https_peer.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/http/transfer_setters.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/text/builder.h"
#include "online/online_methods.h"
#include "online/serialisation/serialisation_api.h"
#include "online/serialisation/serialisation_records.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/shared_objects_api.h"
#include "online/shared_objects/shared_objects_records.h"
#include "online/strings/text/framework_string.h"
#include "support/test_gate.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

// The test's own method addresses, past the ones the clients and their other tests use.
constexpr vdk::own::Block kRun = tavo::online::MethodRun(48, tavo::online::MethodGroup::kHttp);
constexpr uint32_t kRequestDelete = kRun.Address(60);
constexpr uint32_t kCallback = kRun.Address(61);
constexpr uint32_t kWorkerBody = kRun.Address(62);
constexpr uint32_t kReleaseHook = kRun.Address(63);
constexpr std::array<uint32_t, 1> kRequestSlots{kRequestDelete};
constinit const tavo::online::foundation::FrameworkClass kRequestClass{"ReviewRequest",
                                                                       kRequestSlots};

constexpr uint32_t kCall = 0x82640000;  // call id at +48
constexpr uint32_t kOut = 0x82640100;   // two 64-bit outputs
constexpr uint32_t kOperation = 0x82640200;
constexpr uint32_t kRequest = 0x82640300;  // first word, easy handle, last result
constexpr uint32_t kNode = 0x82640400;     // a forged tree node and its {key, value}
constexpr uint32_t kWords = 0x82640800;    // forged record vectors' storage
constexpr uint32_t kName = 0x82641000;
// Four mebibytes of zero words: forged vectors' storage walked to the walks' limit.
constexpr uint32_t kZeroes = 0x9C000000;
// A page of its own with no guest memory after it: a text planted at its end runs out.
constexpr uint32_t kLonePage = 0x9E000000;

// Client offsets: the records vector {first, last, end}, the request table {head, size}, the
// polled client's pending operation, the threaded client's worker thread and stop byte.
constexpr uint32_t kRecordsFirst = 8;
constexpr uint32_t kRecordsLast = 12;
constexpr uint32_t kRecordsEnd = 16;
constexpr uint32_t kTableHead = 80;
constexpr uint32_t kTableSize = 84;
constexpr uint32_t kPending = 92;
constexpr uint32_t kWorker = 112;
constexpr uint32_t kStop = 124;

class OnlineHttpReviewTest : public OnlineHttpClientFixture {
 protected:
  void SetUp() override {
    OnlineHttpClientFixture::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kRequestDelete, [](uint32_t request, uint32_t) { return request; });
  }
};

// --- Lock order -------------------------------------------------------------------------------

TEST_F(OnlineHttpReviewTest, TheLastRequestsCompletionRunsOutsideTheRequestLock) {
  // The callback may take the master lock, which comes before any object lock.
  std::vector<bool> under_object_lock;
  RegisterDouble<void(uint32_t, uint32_t)>(kCallback, [&](uint32_t op, uint32_t) {
    EXPECT_EQ(op, kOperation);
    under_object_lock.push_back(core::HoldsLockOfRank(core::LockRank::kObject));
  });
  core::AsyncOperationInit(kOperation, 0);
  PlantU32(kOperation + 16, kCallback);
  const uint32_t client = NewClient(ser::kPolledHttpClientKind);
  PlantU32(client + kPending, kOperation);
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 1, 1, 0, 0));
  ser::FinishSingleRequest(client, 1);
  EXPECT_EQ(under_object_lock, std::vector<bool>{false});
  EXPECT_EQ(ReadU32(kOperation + 28), 5u);
  EXPECT_EQ(ReadU32(client + kPending), 0u);
  Delete(client);
}

TEST_F(OnlineHttpReviewTest, ARequestIsForgottenUnderTheRequestLock) {
  std::vector<bool> under_lock;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kRequestDelete, [&](uint32_t request, uint32_t) {
    under_lock.push_back(core::HoldsLockOfRank(core::LockRank::kObject));
    return request;
  });
  const uint32_t client = NewClient(ser::kPolledHttpClientKind);
  PlantU32(kRequest, kRequestClass.Table());
  PlantU32(kRequest + 4, 0);
  ASSERT_TRUE(ser::SetHttpRequest(client, 6, kRequest));
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 1, 6, 0, 0));
  ser::TransferTableRemove(client, 6);
  EXPECT_EQ(under_lock, std::vector<bool>{true});
  EXPECT_EQ(ser::FindHttpRequest(client, 6), 0u);
  EXPECT_EQ(ser::HttpRequestRecordCount(client), 0u);
  Delete(client);
}

// --- Hostile records ------------------------------------------------------------------------

TEST_F(OnlineHttpReviewTest, ProgressOutputsNamingNoGuestMemoryAreNotWritten) {
  const uint32_t client = NewClient(ser::kPolledHttpClientKind);
  PlantU32(kCall + 48, 3);
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 3, 9, 0, 0));
  for (const uint32_t out : {0xFFFFFFF8u, 0x9E100000u}) {
    ASSERT_FALSE(vdk::guest::HoldsBytes(out, 8));
    EXPECT_EQ(ser::GetTransferProgress(client, kCall, out, out), 0u);
    EXPECT_EQ(ser::TransferTableUploadProgress(client, kCall, out, kOut), 0u);
    EXPECT_EQ(ReadU64(kOut), 0u);
  }
  Delete(client);
}

struct ForgedVector {
  const char* what;
  uint32_t first;
  uint32_t last;
  uint32_t count;  // what the walks take of it
};

TEST_F(OnlineHttpReviewTest, ForgedRecordVectorsAreWalkedWithinTheirBounds) {
  // Words naming no record: the top of the address space, 0, a page nobody committed.
  PlantU32(kWords, 0xFFFFFF00u);
  PlantU32(kWords + 4, 0);
  PlantU32(kWords + 8, 0x9E100000u);
  const ForgedVector cases[] = {
      {"reversed", kWords + 8, kWords, 0},
      {"storage in no guest memory", 0xFFFF0000u, 0xFFFF0010u, 0},
      {"storage wrapping the address space", 0xFFFFFFF0u, 0xFFFFFFFCu, 0},
      {"records naming nothing", kWords, kWords + 12, 3},
      {"a last word cut in two", kWords, kWords + 6, 1},
      {"a count far past any real one", kZeroes, kZeroes + 0x10000000u, 1u << 20},
  };
  Commit(kZeroes, 4u << 20);
  PlantU32(kCall + 48, 0);
  for (const ForgedVector& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t client = NewClient(ser::kPolledHttpClientKind);
    PlantU32(client + kRecordsFirst, c.first);
    PlantU32(client + kRecordsLast, c.last);
    PlantU32(client + kRecordsEnd, c.last);
    EXPECT_EQ(ser::HttpRequestRecordCount(client), c.count);
    EXPECT_EQ(ser::GetTransferProgress(client, kCall, kOut, kOut + 8), 2u);
    EXPECT_EQ(ser::TransferTableUploadProgress(client, kCall, kOut, kOut + 8), 2u);
    ser::RemoveTransferRequest(client, 0);
    ser::FinishSingleRequest(client, 0);
    ser::FinishRequestAndCheckAll(client, 0);
    ser::TransferTableRemove(client, 0);
    EXPECT_EQ(ser::HttpRequestRecordCount(client), c.count);
    EXPECT_EQ(ReadU32(kWords), 0xFFFFFF00u);
    EXPECT_EQ(ReadU32(kWords + 8), 0x9E100000u);
    // The forged storage is not the allocator's: the vector is emptied before the teardown.
    for (const uint32_t at : {kRecordsFirst, kRecordsLast, kRecordsEnd})
      PlantU32(client + at, 0);
    Delete(client);
  }
}

TEST_F(OnlineHttpReviewTest, ARequestTableWhoseLinksCycleEndsItsLookups) {
  const uint32_t client = NewClient(ser::kPolledHttpClientKind);
  const uint32_t head = ReadU32(client + kTableHead);
  const uint32_t root = ReadU32(head + 4);
  // One node with key 5 whose children are itself, as the table's root; a forged count.
  PlantU32(kNode, kNode);
  PlantU32(kNode + 4, head);
  PlantU32(kNode + 8, kNode);
  PlantU8(kNode + 12, 1);
  PlantU8(kNode + 13, 0);
  PlantU32(kNode + 16, 5);
  PlantU32(kNode + 20, kRequest);
  PlantU32(head + 4, kNode);
  PlantU32(client + kTableSize, 0xFFFFFFFFu);
  EXPECT_EQ(ser::FindHttpRequest(client, 5), kRequest);
  EXPECT_EQ(ser::FindHttpRequest(client, 7), 0u);
  EXPECT_EQ(ser::FindHttpRequest(client, 3), 0u);
  // A record whose request the cycle hides has no easy handle to read or take out.
  PlantU32(kCall + 48, 4);
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 4, 7, 0, 0));
  EXPECT_EQ(ser::GetTransferProgress(client, kCall, kOut, kOut + 8), 0u);
  ser::RemoveTransferRequest(client, 7);
  // The table as it was, for its teardown.
  PlantU32(head + 4, root);
  PlantU32(client + kTableSize, 0);
  Delete(client);
}

TEST_F(OnlineHttpReviewTest, HandlesAfterTheWrapPassOverTheOnesInUse) {
  constexpr uint32_t kRegistry = 0x82640600;  // 48 bytes
  ser::ConstructTransferRegistry(kRegistry);
  const uint32_t a = NewClient(ser::kPolledHttpClientKind);
  const uint32_t b = NewClient(ser::kPolledHttpClientKind);
  const uint32_t c = NewClient(ser::kPolledHttpClientKind);
  EXPECT_EQ(ser::RegisterTransfer(kRegistry, ser::kPolledHttpClientKind, a), 0u);
  PlantU32(kRegistry + 24, 0xFFFFFFFFu);  // the next handle at the top of the range
  EXPECT_EQ(ser::RegisterTransfer(kRegistry, ser::kPolledHttpClientKind, b), 0xFFFFFFFFu);
  // Handle 0 is still a's: c gets the next free one.
  EXPECT_EQ(ser::RegisterTransfer(kRegistry, ser::kPolledHttpClientKind, c), 1u);
  EXPECT_EQ(ReadU32(kRegistry + 24), 2u);
  EXPECT_EQ(ser::FindTransferByHandle(kRegistry, 0), a);
  EXPECT_EQ(ser::FindTransferByHandle(kRegistry, 0xFFFFFFFFu), b);
  EXPECT_EQ(ser::FindTransferByHandle(kRegistry, 1), c);
  // The registry lets its references go; the test's own go after.
  ser::DestroyTransferRegistry(kRegistry);
  for (const uint32_t client : {a, b, c})
    tavo::online::foundation::RefCountedReleaseCall(client);
}

// --- The threaded client's worker join ------------------------------------------------------

TEST_F(OnlineHttpReviewTest, AWorkerStartedButNotYetMarkedRunningIsJoinedToo) {
  TestGate started;
  TestGate release;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kWorkerBody, [&](uint32_t, uint32_t) {
    started.Open();
    release.WaitOpen();
    return 0u;
  });
  PlantString(kName + 16, "review worker");
  str::StringFromCString(kName, kName + 16);
  const uint32_t thread = core::FrameworkAllocate(40, core::AllocationCategory::kObject);
  so::FunctionThreadInit(thread, kName, 0);
  PlantU32(thread + 28, kWorkerBody);
  PlantU32(thread + 32, 0);
  PlantU32(thread + 36, 0);
  const uint32_t client = NewClient(ser::kThreadedHttpClientKind);
  PlantU32(client + kWorker, thread);
  ASSERT_TRUE(so::ThreadObjectStart(thread));
  ASSERT_TRUE(started.WaitOpen());
  // The moment between the start and the body's first step: the running byte still clear.
  PlantU8(thread + 26, 0);
  so::SetJoinLimit(0);
  EXPECT_FALSE(ser::DestroyThreadedTransfer(client));
  EXPECT_EQ(ReadU8(client + kStop), 1);
  EXPECT_EQ(ReadU32(client + kWorker), thread);  // not deleted under the running worker
  EXPECT_NE(ReadU32(client + 20), 0u);
  so::SetJoinLimit(so::kDefaultJoinLimitMs);
  release.Open();
  EXPECT_EQ(ser::DeleteTransferB(client, 1), client);
  str::StringDestroy(kName);
}

// --- Texts that run out of guest memory -----------------------------------------------------

class OnlineHttpReviewTextTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    Commit(kLonePage, 0x1000);
    ASSERT_FALSE(vdk::guest::HoldsBytes(kLonePage + 0x1000, 1));
  }
  std::string Str(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string("<null>") : ReadString(chars);
  }
  // Letters and digits stay, every other byte takes three characters.
  static size_t EscapedLength(const std::string& text) {
    size_t length = 0;
    for (const char ch : text)
      length += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? 1 : 3;
    return length;
  }
  // `text` planted to end at the page's last byte, with no terminator.
  uint32_t PlantAtEnd(const std::string& text) {
    const uint32_t at = kLonePage + 0x1000 - static_cast<uint32_t>(text.size());
    PlantBytes(at, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return at;
  }
  static constexpr uint32_t kRecord = 0x82640000;
  static constexpr uint32_t kString = 0x82640100;
  static constexpr uint32_t kOutString = 0x82640104;
  static constexpr uint32_t kSink = 0x82640200;
};

TEST_F(OnlineHttpReviewTextTest, AUrlRunningOutOfGuestMemoryIsParsedUpToItsEnd) {
  const struct {
    const char* text;
    const char* host;
    uint32_t port;
    const char* path;
    const char* query;
  } cases[] = {
      {"https://h:44/p?q", "h", 44, "p", "q"},
      {"https://u:pw@h:", "h", 0, "", ""},
      {"https://h/p?", "h", 0, "p", ""},
      {"https://h:12", "h", 12, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    so::UrlRecordInit(kRecord, PlantAtEnd(c.text));
    EXPECT_EQ(Str(kRecord + 12), c.host);
    EXPECT_EQ(ReadU32(kRecord + 16), c.port);
    EXPECT_EQ(Str(kRecord + 20), c.path);
    EXPECT_EQ(Str(kRecord + 28), c.query);
    so::UrlRecordDestroy(kRecord);
  }
}

TEST_F(OnlineHttpReviewTextTest, EscapesAndSinksStopWhereGuestMemoryEnds) {
  const std::pair<std::string, std::string> decodings[] = {
      {"a%41", "aA"}, {"a%4", "a%4"}, {"ab%", "ab%"}, {"%", "%"}, {"x%2", "x%2"}};
  for (const auto& [text, decoded] : decodings) {
    SCOPED_TRACE(text);
    PlantU32(kString, PlantAtEnd(text));
    so::PercentDecode(kOutString, kString);
    EXPECT_EQ(Str(kOutString), decoded);
    str::StringDestroy(kOutString);
    so::UrlEscape(kOutString, kString);
    EXPECT_EQ(Str(kOutString).size(), EscapedLength(text));
    str::StringDestroy(kOutString);
  }
  // A sink asked for more bytes than guest memory holds appends nothing.
  so::TextSinkInit(kSink);
  EXPECT_TRUE(so::TextSinkAppend(kSink, PlantAtEnd("tail"), 8));
  EXPECT_TRUE(so::TextSinkAppend(kSink, PlantAtEnd("tail"), 4));
  EXPECT_EQ(ReadString(tavo::online::foundation::TextBuilderText(kSink + 4)), "tail");
  so::TextSinkDestroy(kSink);
}

TEST_F(OnlineHttpReviewTextTest, EveryBranchOfTheSplitsFillsItsFields) {
  const struct {
    const char* text;
    const char* user;
    const char* password;
    const char* host;
    uint32_t port;
    const char* path;
    const char* parameters;
    const char* query;
  } cases[] = {
      // User information without a host: it becomes the host and port, user and password empty.
      {"https://u:pw@/x", "", "", "u", 0, "x", "", ""},
      // The first "@" ends the user information.
      {"https://a@b@c/x", "a", "", "b@c", 0, "x", "", ""},
      // No path slash: the whole rest is the authority.
      {"https://h:9", "", "", "h", 9, "", "", ""},
      // A parameter lead inside the query stays in the query.
      {"https://h/p?a;b", "", "", "h", 0, "p", "", "a;b"},
      // A sign and leading white space are taken; a hexadecimal prefix stops at its "x".
      {"https://h:+12/", "", "", "h", 12, "", "", ""},
      {"https://h:\t 7/", "", "", "h", 7, "", "", ""},
      {"https://h:0x10/", "", "", "h", 0, "", "", ""},
      {"https://h:-2147483649/", "", "", "h", 0x80000000u, "", "", ""},
      // Only the scheme delimiter: the default scheme and an empty authority.
      {"://", "", "", "", 0, "", "", ""},
      // The password keeps the second ":" of the user information.
      {"https://u:p:q@h/", "u", "p:q", "h", 0, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PlantString(kString + 0x100, c.text);
    so::UrlRecordInit(kRecord, kString + 0x100);
    EXPECT_EQ(Str(kRecord), "https");
    EXPECT_EQ(Str(kRecord + 4), c.user);
    EXPECT_EQ(Str(kRecord + 8), c.password);
    EXPECT_EQ(Str(kRecord + 12), c.host);
    EXPECT_EQ(ReadU32(kRecord + 16), c.port);
    EXPECT_EQ(Str(kRecord + 20), c.path);
    EXPECT_EQ(Str(kRecord + 24), c.parameters);
    EXPECT_EQ(Str(kRecord + 28), c.query);
    so::UrlRecordDestroy(kRecord);
  }
}

TEST_F(OnlineHttpReviewTextTest, ALoginReplacedByAParseIsWipedBeforeItsBlockGoes) {
  // A release hook of the test's own sees each block's characters as they are when it goes.
  std::map<uint32_t, std::string> released;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kReleaseHook, [&](uint32_t block, uint32_t pointer, uint32_t) {
        released[pointer + 4] = ReadString(pointer + 4);
        core::FrameworkRawRelease(0, block);
      });
  core::SetFrameworkReleaseHook(kReleaseHook);
  PlantString(kString + 0x100, "https://someone:secret@h/");
  so::UrlRecordInit(kRecord, kString + 0x100);
  core::SetFrameworkReleaseHook(0);
  const uint32_t user = ReadU32(kRecord + 4);
  const uint32_t password = ReadU32(kRecord + 8);
  const uint32_t host = ReadU32(kRecord + 12);
  ASSERT_EQ(ReadString(user), "someone");
  ASSERT_EQ(ReadString(password), "secret");
  PlantString(kString + 0x100, "https://h/");
  so::UrlRecordParse(kRecord, kString + 0x100);
  ASSERT_EQ(released.count(user), 1u);
  ASSERT_EQ(released.count(password), 1u);
  EXPECT_EQ(released[user], "");
  EXPECT_EQ(released[password], "");
  EXPECT_EQ(released[host], "h");  // not a login: freed as it is
  so::UrlRecordDestroy(kRecord);
}

// --- The text-and-number holder ---------------------------------------------------------------

TEST_F(OnlineHttpReviewTextTest, TheHolderForwardsToItsRecord) {
  constexpr uint32_t kHolder = 0x82640300;
  constexpr uint32_t kPair = 0x82640310;
  constexpr uint32_t kTexts = 0x82640400;
  for (uint32_t i = 0; i < 16; i += 4)
    PlantU32(kPair + i, 0);
  PlantU32(kHolder, kPair);
  PlantString(kTexts, "first");
  PlantString(kTexts + 16, "second");
  PlantString(kTexts + 32, "third");
  so::TextNumberHolderSet(kHolder, kTexts, 77, kTexts + 16, kTexts + 32);
  EXPECT_EQ(Str(kPair), "first");
  EXPECT_EQ(ReadU32(kPair + 4), 77u);
  EXPECT_EQ(Str(kPair + 8), "second");
  EXPECT_EQ(Str(kPair + 12), "third");

  // The setters copy another string's text; the very same characters copy and free nothing.
  PlantString(kTexts + 48, "other");
  str::StringFromCString(kString, kTexts + 48);
  so::TextNumberHolderSetSecond(kHolder, kString);
  EXPECT_EQ(Str(kPair + 8), "other");
  EXPECT_NE(ReadU32(kPair + 8), ReadU32(kString));
  so::TextNumberHolderSetThird(kHolder, kString);
  EXPECT_EQ(Str(kPair + 12), "other");
  const uint32_t third = ReadU32(kPair + 12);
  PlantU32(kOutString, third);
  so::TextNumberHolderSetThird(kHolder, kOutString);
  EXPECT_EQ(ReadU32(kPair + 12), third);
  const uint32_t second = ReadU32(kPair + 8);
  PlantU32(kOutString, second);
  so::TextNumberHolderSetSecond(kHolder, kOutString);
  EXPECT_EQ(ReadU32(kPair + 8), second);
  EXPECT_EQ(ReadU32(kPair + 12), third);

  so::TextNumberHolderClear(kHolder);
  EXPECT_EQ(Str(kPair), "");
  EXPECT_EQ(ReadU32(kPair + 4), 0u);
  EXPECT_EQ(Str(kPair + 8), "");
  EXPECT_EQ(Str(kPair + 12), "");

  // A holder naming no record, and a source naming no string, change nothing.
  PlantU32(kHolder, 0x9E100000u);
  so::TextNumberHolderSet(kHolder, kTexts, 1, kTexts, kTexts);
  so::TextNumberHolderClear(kHolder);
  so::TextNumberHolderSetSecond(kHolder, kString);
  PlantU32(kHolder, kPair);
  so::TextNumberHolderSetThird(kHolder, 0x9E100000u);
  so::TextNumberHolderSetSecond(kHolder, 0);
  EXPECT_EQ(Str(kPair + 8), "");
  EXPECT_EQ(Str(kPair + 12), "");
  for (const uint32_t at : {kPair, kPair + 8, kPair + 12, kString})
    str::StringDestroy(at);
}

// --- A request's URL from a URL record --------------------------------------------------------

class OnlineHttpReviewUrlTest : public HttpTransferTestBase {
 protected:
  static constexpr uint32_t kRecord = 0x82640000;
  static constexpr uint32_t kUrlText = 0x82640100;
  void Record(const std::string& text) {
    PlantString(kUrlText, text);
    so::UrlRecordInit(kRecord, kUrlText);
  }
};

TEST_F(OnlineHttpReviewUrlTest, TheComposedUrlIsTheOneTheRequestFetches) {
  HttpsPeer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  Record("https://127.0.0.1:" + std::to_string(server.port()) + "/set/url;v?x=1#top");
  ASSERT_TRUE(SetText(CURLOPT_PROXY, ""));
  ASSERT_TRUE(SetWord(CURLOPT_NOSIGNAL, 1));
  ASSERT_TRUE(core::HttpTransferSetWriteCallback(kTransfer, 0, 0));  // the body is dropped
  EXPECT_TRUE(so::HttpRequestSetUrl(kTransfer, kRecord));
  EXPECT_EQ(LastResult(), 0u);
  EXPECT_EQ(Perform(), CURLE_OK);
  EXPECT_EQ(server.request().rfind("GET /set/url;v?x=1 HTTP/1.1\r\n", 0), 0u) << server.request();
  so::UrlRecordDestroy(kRecord);
}

TEST_F(OnlineHttpReviewUrlTest, AUrlOfPlainHttpIsNeverFetched) {
  HttpsPeer plain;
  Record("http://127.0.0.1:" + std::to_string(plain.port()) + "/");
  ASSERT_TRUE(SetText(CURLOPT_PROXY, ""));
  EXPECT_TRUE(so::HttpRequestSetUrl(kTransfer, kRecord));
  EXPECT_EQ(Perform(), CURLE_UNSUPPORTED_PROTOCOL);
  EXPECT_FALSE(plain.accepted());
  so::UrlRecordDestroy(kRecord);
}

TEST_F(OnlineHttpReviewUrlTest, AUrlTheRequestRefusesGivesFalse) {
  Record("https://h/p");
  // A host and a path longer together than any option text the request takes.
  const std::string host(60000, 'h');
  const std::string path(20000, 'p');
  PlantString(kUrlText, host);
  str::StringAssignCStr(kRecord + 12, kUrlText);
  PlantString(kUrlText, path);
  str::StringAssignCStr(kRecord + 20, kUrlText);
  EXPECT_FALSE(so::HttpRequestSetUrl(kTransfer, kRecord));
  EXPECT_EQ(LastResult(), static_cast<uint32_t>(CURLE_BAD_FUNCTION_ARGUMENT));
  so::UrlRecordDestroy(kRecord);
}

}  // namespace
