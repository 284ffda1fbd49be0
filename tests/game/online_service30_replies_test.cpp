// The thirty-method service's replies as its client reads them: for each method the golden
// reply body (its values after the reply word 0x8000 | n, in the order of the service's method
// table) read through the proxy's reply reader into every out-parameter and into none; fewer
// out-parameters than values; replies cut at each value boundary (the call Failed with the
// default failure, the values after the cut untouched); oversized list counts; reply words the
// call cannot take (Failed with 0x80010002, nothing read).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_holder_factory_double.h"
#include "game/online_protocol_host_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/call_handlers/thirty_method_service/method7_records.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;
using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le;
using online_wire::Le32;
using online_wire::StringFieldBytes;

// The reply values' kinds, as the service's reply readers list them per method.
enum class V { kResult, kBool, kU32, kU64, kString, kRecord, kObject, kObjectList, kEntryList };

struct MethodValues {
  uint32_t method;
  std::vector<V> values;
};
// The reader of each method: the values read, in order (out-parameter 0, 1, 2).
const std::vector<MethodValues>& ReaderTable() {
  static const std::vector<MethodValues> table = {
      {1, {V::kResult}},
      {3, {V::kResult}},
      {4, {V::kBool}},
      {5, {V::kBool}},
      {6, {V::kString}},
      {7, {V::kResult, V::kRecord}},
      {8, {V::kBool, V::kObject}},
      {9, {V::kBool, V::kObject}},
      {10, {V::kBool, V::kObjectList}},
      {11, {V::kResult}},
      {12, {V::kResult}},
      {13, {V::kResult}},
      {14, {V::kEntryList}},
      {18, {V::kString}},
      {19, {V::kU64, V::kU64, V::kU64}},
      {20, {V::kBool}},
      {22, {V::kRecord, V::kObject, V::kObject}},
      {25, {V::kEntryList}},
      {26, {V::kU32}},
      {27, {V::kU32}},
      {28, {V::kResult}},
      {29, {V::kBool}},
      {30, {V::kBool}},
  };
  return table;
}
// The methods whose reply carries nothing after the reply word.
const std::vector<uint32_t> kMethodsWithoutReader = {2, 15, 16, 17, 21, 23, 24};

// The golden bytes of value `i` of a reply (distinct per index where the kind allows).
Bytes GoldenValue(V kind, uint32_t i) {
  switch (kind) {
    case V::kResult: return Le32(0x80030064);
    case V::kBool: return {0x02};  // any non-zero byte reads as true
    case V::kU32: return Le32(0x11223344);
    case V::kU64: return Le(0x0102030405060708ull + i, 8);
    case V::kString: return StringFieldBytes("ab");
    case V::kRecord:
      return Concat({Le32(7), StringFieldBytes("one"), Le32(9), StringFieldBytes("two"),
                     Le(0x1111, 8), Le(0x2222, 8), StringFieldBytes("three"), Le(0x3333, 8),
                     StringFieldBytes("four")});
    case V::kObject: return Le32(0x55 + i);
    case V::kObjectList: return Concat({Le32(2), Le32(7), Le32(8)});
    case V::kEntryList:
      return Concat({Le32(2), Le32(3), StringFieldBytes("abc"), Le32(9), StringFieldBytes("")});
  }
  return {};
}

// Planted places. Literal offsets: a result's code +0, location +4, line +8; a string's
// characters word +0; a method-7 record's first number +4, first text +8, second number +12,
// second text +16, values +24, +32 and +48, third text +40, fourth text +56; a holder's object +4;
// a list's head +0 and count +4; an id-string entry's number +4 and text +8.
constexpr uint32_t kReply = 0x82930000;
constexpr uint32_t kTargets = 0x82931000;
constexpr uint32_t kTargetStride = 0x100;
constexpr uint32_t kSentinel = 0xDEADBEEF;
constexpr uint16_t kProtocol = 12;
// The call of a client call: literal offset of the recorded request method.
constexpr uint32_t kRequestMethod = 60;

class OnlineService30RepliesTest : public WithHolderFactoryDouble<OnlineProtocolHostTest> {
 protected:
  void SetUp() override {
    WithHolderFactoryDouble<OnlineProtocolHostTest>::SetUp();
    proxy_ = NewProxy(kProtocol);
    PlantU32(ReadU32(proxy_) + 4 * 22, rc::kDispatchReplyReaderEntry.kAddress);
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(1), [this](uint32_t call, uint32_t) {
      ++ends_[call];
    });
  }
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    if (message_built_) on::foundation::DetachAndReleaseHeld(kReply);
    WithHolderFactoryDouble<OnlineProtocolHostTest>::TearDown();
  }

  // A client call with `outs` registered, begun (registered, InProgress, bound to no connection
  // and the proxy's protocol, the request method `method` recorded) when `begun`.
  uint32_t NewCall(const std::vector<uint32_t>& outs, uint32_t method = 0, bool begun = false) {
    const uint32_t call = Allocate(96);
    cp::ConstructClientCall(call, 0);
    for (const uint32_t out : outs) EXPECT_TRUE(cp::AddOutParameter(call, out));
    if (begun) {
      EXPECT_TRUE(on::connections::BeginCall(call));
      on::connections::BindCallToConnection(call, 0, kProtocol);
      on::shared_objects::AddCompletionCallback(call, DoubleAddress(1), kResult, true);
    }
    PlantU32(call + kRequestMethod, method);
    calls_.push_back(call);
    return call;
  }

  // The reply message holding `bytes`, read from its start.
  void Build(const Bytes& bytes) {
    if (message_built_) on::foundation::DetachAndReleaseHeld(kReply);
    ser::CallMessageInit(kReply);
    message_built_ = true;
    if (!bytes.empty()) { ASSERT_TRUE(ser::StreamWriteHostBytes(kReply, bytes)); }
  }
  uint32_t Unread() const {
    return on::foundation::MessageStreamSize(kReply) -
           on::foundation::MessageStreamGetPosition(kReply);
  }
  uint8_t Error() const { return ReadU8(kReply); }

  // The body after the reply header delivered on the reply path: status success, the call's id.
  void Deliver(uint32_t call, const Bytes& body) {
    Build(Concat({{0x01}, Le32(ReadU32(call + kCallId)), body}));
    cp::HandleProxyReply(proxy_, kReply, 0);
  }

  // The targets of `values`, each made as its caller would: a result and the numbers planted
  // with sentinels, a string empty, a record constructed, a holder empty, a list constructed.
  std::vector<uint32_t> MakeTargets(const std::vector<V>& values) {
    std::vector<uint32_t> targets;
    for (size_t i = 0; i < values.size(); ++i) {
      const uint32_t at = kTargets + kTargetStride * static_cast<uint32_t>(i);
      for (uint32_t w = 0; w < kTargetStride; w += 4) PlantU32(at + w, kSentinel);
      switch (values[i]) {
        case V::kString: str::StringInitEmpty(at); break;
        case V::kRecord: ch::ConstructMethod7Record(at); break;
        case V::kObject: pt::ConstructOwningPointer(at, 0); break;
        case V::kObjectList: EXPECT_TRUE(rc::ConstructHolderList(at)); break;
        case V::kEntryList: EXPECT_TRUE(rc::ConstructIdStringList(at)); break;
        default: break;
      }
      targets.push_back(at);
    }
    return targets;
  }
  void ReleaseTargets(const std::vector<V>& values, const std::vector<uint32_t>& targets) {
    for (size_t i = 0; i < values.size(); ++i) {
      switch (values[i]) {
        case V::kString: str::StringDestroy(targets[i]); break;
        case V::kRecord: ch::DestroyMethod7Record(targets[i]); break;
        case V::kObject: pt::DestroyOwningPointer(targets[i]); break;
        case V::kObjectList: rc::DestroyHolderList(targets[i]); break;
        case V::kEntryList: rc::DestroyIdStringList(targets[i]); break;
        default: break;
      }
    }
  }

  std::string Text(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? "" : ReadString(chars);
  }
  // Whether the target of value `i` holds the golden value.
  void ExpectGolden(V kind, uint32_t i, uint32_t at) {
    SCOPED_TRACE(testing::Message() << "value " << i);
    switch (kind) {
      case V::kResult:
        EXPECT_EQ(ReadU32(at), 0x80030064u);
        EXPECT_EQ(ReadU32(at + 8), 27u);
        break;
      case V::kBool: EXPECT_EQ(ReadU8(at), 1); break;
      case V::kU32: EXPECT_EQ(ReadU32(at), 0x11223344u); break;
      case V::kU64: EXPECT_EQ(ReadU64(at), 0x0102030405060708ull + i); break;
      case V::kString: EXPECT_EQ(Text(at), "ab"); break;
      case V::kRecord:
        EXPECT_EQ(ReadU32(at + 4), 7u);
        EXPECT_EQ(Text(at + 8), "one");
        EXPECT_EQ(ReadU32(at + 12), 9u);
        EXPECT_EQ(Text(at + 16), "two");
        EXPECT_EQ(ReadU64(at + 24), 0x1111u);
        EXPECT_EQ(ReadU64(at + 32), 0x2222u);
        EXPECT_EQ(Text(at + 40), "three");
        EXPECT_EQ(ReadU64(at + 48), 0x3333u);
        EXPECT_EQ(Text(at + 56), "four");
        break;
      case V::kObject: EXPECT_EQ(HeldId(at), 0x55 + i); break;
      case V::kObjectList: {
        std::vector<uint32_t> ids;
        for (const uint32_t holder : rc::HolderListElements(at)) ids.push_back(HeldId(holder));
        EXPECT_EQ(ids, (std::vector<uint32_t>{7, 8}));
        break;
      }
      case V::kEntryList: {
        const std::vector<uint32_t> entries = rc::IdStringListEntries(at);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(ReadU32(entries[0] + 4), 3u);
        EXPECT_EQ(Text(entries[0] + 8), "abc");
        EXPECT_EQ(ReadU32(entries[1] + 4), 9u);
        EXPECT_EQ(Text(entries[1] + 8), "");
        break;
      }
    }
  }
  // Whether the target of value `i` is as MakeTargets made it.
  void ExpectUntouched(V kind, uint32_t i, uint32_t at) {
    SCOPED_TRACE(testing::Message() << "untouched value " << i);
    switch (kind) {
      case V::kResult:
        EXPECT_EQ(ReadU32(at), kSentinel);
        EXPECT_EQ(ReadU32(at + 8), kSentinel);
        break;
      case V::kBool: EXPECT_EQ(ReadU8(at), 0xDE); break;
      case V::kU32: EXPECT_EQ(ReadU32(at), kSentinel); break;
      case V::kU64: EXPECT_EQ(ReadU64(at), 0xDEADBEEFDEADBEEFull); break;
      case V::kString: EXPECT_EQ(Text(at), ""); break;
      case V::kRecord:
        EXPECT_EQ(ReadU32(at + 4), 0u);
        EXPECT_EQ(Text(at + 8), "");
        EXPECT_EQ(ReadU64(at + 48), 0u);
        EXPECT_EQ(Text(at + 56), "");
        break;
      case V::kObject: EXPECT_EQ(ReadU32(at + 4), 0u); break;
      case V::kObjectList:
      case V::kEntryList: EXPECT_EQ(ReadU32(at + 4), 0u); break;
    }
  }

  uint32_t proxy_ = 0;
  bool message_built_ = false;
  std::vector<uint32_t> calls_;
  std::map<uint32_t, int> ends_;
};

Bytes GoldenBody(const MethodValues& m) {
  Bytes body = Le32(0x8000 | m.method);
  for (uint32_t i = 0; i < m.values.size(); ++i) body = Concat({body, GoldenValue(m.values[i], i)});
  return body;
}

TEST_F(OnlineService30RepliesTest, TheReadersAreTheMethodTablesReplies) {
  std::vector<uint32_t> with_values;
  for (const MethodValues& m : ReaderTable()) {
    SCOPED_TRACE(m.method);
    const rc::Service30Method& row = *rc::FindService30Method(m.method);
    EXPECT_TRUE(rc::Service30MethodHasReplyReader(m.method));
    EXPECT_EQ(rc::Service30ReplyValueCount(row), m.values.size());
    with_values.push_back(m.method);
  }
  for (const uint32_t n : kMethodsWithoutReader) EXPECT_FALSE(rc::Service30MethodHasReplyReader(n));
  EXPECT_EQ(with_values.size() + kMethodsWithoutReader.size(), 30u);
}

TEST_F(OnlineService30RepliesTest, EachReplyFillsEveryOutParameterAndSucceeds) {
  for (const MethodValues& m : ReaderTable()) {
    SCOPED_TRACE(testing::Message() << "method " << m.method);
    const std::vector<uint32_t> targets = MakeTargets(m.values);
    const uint32_t call = NewCall(targets, m.method, true);
    Deliver(call, GoldenBody(m));
    EXPECT_EQ(ReadU32(call + kState), kSucceeded);
    EXPECT_EQ(ReadU32(call + kResultCode), 0x00010001u);
    EXPECT_EQ(ends_[call], 1);
    EXPECT_EQ(Unread(), 0u);
    EXPECT_EQ(Error(), 0);
    for (uint32_t i = 0; i < m.values.size(); ++i) ExpectGolden(m.values[i], i, targets[i]);
    ReleaseTargets(m.values, targets);
  }
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(OnlineService30RepliesTest, EachReplyIsReadToItsEndIntoNoOutParameter) {
  for (const MethodValues& m : ReaderTable()) {
    SCOPED_TRACE(testing::Message() << "method " << m.method);
    const uint32_t call = NewCall({}, m.method, true);
    Deliver(call, GoldenBody(m));
    EXPECT_EQ(ReadU32(call + kState), kSucceeded);
    EXPECT_EQ(Unread(), 0u);
    EXPECT_EQ(Error(), 0);
    // Every object read into a scratch is deleted at once.
    EXPECT_EQ(LiveObjects(), 0);
  }
}

TEST_F(OnlineService30RepliesTest, ValuesPastTheRegisteredOutParametersAreReadAndDropped) {
  for (const MethodValues& m : ReaderTable()) {
    if (m.values.size() < 2) continue;
    SCOPED_TRACE(testing::Message() << "method " << m.method);
    const std::vector<uint32_t> targets = MakeTargets(m.values);
    // Only the first value has a place; a zero place for the second is the same as none.
    const uint32_t call = NewCall({targets[0], 0}, m.method, true);
    Deliver(call, GoldenBody(m));
    EXPECT_EQ(ReadU32(call + kState), kSucceeded);
    EXPECT_EQ(Unread(), 0u);
    ExpectGolden(m.values[0], 0, targets[0]);
    for (uint32_t i = 1; i < m.values.size(); ++i) ExpectUntouched(m.values[i], i, targets[i]);
    ReleaseTargets(m.values, targets);
    EXPECT_EQ(LiveObjects(), 0);
  }
}

TEST_F(OnlineService30RepliesTest, AReplyCutAtAnyValueFailsTheCallAndStoresOnlyWhatItHeld) {
  for (const MethodValues& m : ReaderTable()) {
    // Cut right after value k - 1 (k = 0: right after the reply word) and one byte into value k.
    for (uint32_t k = 0; k < m.values.size(); ++k) {
      for (const uint32_t into : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "method " << m.method << " cut at value " << k << "+"
                                        << into);
        Bytes body = Le32(0x8000 | m.method);
        for (uint32_t i = 0; i < k; ++i) body = Concat({body, GoldenValue(m.values[i], i)});
        const Bytes next = GoldenValue(m.values[k], k);
        if (into == 1 && next.size() < 2) continue;
        body.insert(body.end(), next.begin(), next.begin() + into);
        const std::vector<uint32_t> targets = MakeTargets(m.values);
        const uint32_t call = NewCall(targets, m.method, true);
        Deliver(call, body);
        EXPECT_EQ(ReadU32(call + kState), kFailed);
        EXPECT_EQ(ReadU32(call + kResultCode), 0x80010001u);
        EXPECT_EQ(ends_[call], 1);
        EXPECT_EQ(Error(), 1);
        for (uint32_t i = 0; i < k; ++i) ExpectGolden(m.values[i], i, targets[i]);
        // Neither the value cut into nor any later value is stored.
        for (uint32_t i = k; i < m.values.size(); ++i) ExpectUntouched(m.values[i], i, targets[i]);
        ReleaseTargets(m.values, targets);
        EXPECT_EQ(LiveObjects(), 0);
      }
    }
  }
}

TEST_F(OnlineService30RepliesTest, AHolderThatHeldAnObjectDeletesItAndTakesTheOneRead) {
  for (const uint32_t method : {8u, 9u}) {
    SCOPED_TRACE(method);
    const std::vector<uint32_t> targets = MakeTargets({V::kBool, V::kObject});
    // The holder already owns an object the factory made.
    Build(Le32(0x44));
    ASSERT_TRUE(pt::FillHolderFromFactory(targets[1], kReply));
    ASSERT_EQ(HeldId(targets[1]), 0x44u);
    const uint32_t call = NewCall(targets, method, true);
    Deliver(call, Concat({Le32(0x8000 | method), {0x00}, Le32(0x56)}));
    EXPECT_EQ(ReadU32(call + kState), kSucceeded);
    EXPECT_EQ(ReadU8(targets[0]), 0);
    EXPECT_EQ(HeldId(targets[1]), 0x56u);
    EXPECT_EQ(LiveObjects(), 1);  // the old one deleted, the new one held
    ReleaseTargets({V::kBool, V::kObject}, targets);
    EXPECT_EQ(LiveObjects(), 0);
  }
}

TEST_F(OnlineService30RepliesTest, ListCountsTheReplyCannotHoldFailTheCall) {
  struct Case {
    const char* what;
    uint32_t method;
    Bytes after_word;
    std::vector<uint32_t> kept;  // object ids or entry numbers
  };
  const std::vector<Case> cases = {
      // Objects may take no bytes: the holder list reads until the stream fails.
      {"objects 0xFFFFFFFF over one", 10, Concat({{1}, Le32(0xFFFFFFFF), Le32(5)}), {5}},
      {"objects 3 over two", 10, Concat({{1}, Le32(3), Le32(5), Le32(6)}), {5, 6}},
      // Entries take at least six bytes: a count beyond the bytes left reads none.
      {"entries 0x40000000 over one", 14,
       Concat({Le32(0x40000000), Le32(3), StringFieldBytes("abc")}), {}},
      // Three entries of the least size would fit: the two there are kept.
      {"entries 3 over two", 25,
       Concat({Le32(3), Le32(3), StringFieldBytes("abc"), Le32(4), StringFieldBytes("d")}),
       {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<V> values =
        c.method == 10 ? std::vector<V>{V::kBool, V::kObjectList} : std::vector<V>{V::kEntryList};
    const std::vector<uint32_t> targets = MakeTargets(values);
    const uint32_t call = NewCall(targets, c.method, true);
    Deliver(call, Concat({Le32(0x8000 | c.method), c.after_word}));
    EXPECT_EQ(ReadU32(call + kState), kFailed);
    EXPECT_EQ(ReadU32(call + kResultCode), 0x80010001u);
    const uint32_t list = targets.back();
    std::vector<uint32_t> kept;
    if (c.method == 10) {
      EXPECT_EQ(ReadU8(targets[0]), 1);
      for (const uint32_t holder : rc::HolderListElements(list)) kept.push_back(HeldId(holder));
    } else {
      for (const uint32_t entry : rc::IdStringListEntries(list)) kept.push_back(ReadU32(entry + 4));
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(ReadU32(list + 4), c.kept.size());
    ReleaseTargets(values, targets);
  }
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(OnlineService30RepliesTest, TheReplyWordPicksTheReaderOrFailsTheCall) {
  struct Case {
    const char* what;
    uint32_t word;
    uint32_t call_method;  // 0: none recorded
    bool with_out;         // one result-shaped out-parameter registered
    bool fails;            // Failed with 0x80010002, nothing read after the word
    uint32_t unread;       // bytes left after the dispatch
    uint32_t first_word;   // the out-parameter's first word afterwards
  };
  // Each body: the word, then the four bytes 01 00 01 00 (a result code 0x00010001 where one is
  // read, a true bool byte where one is).
  const std::vector<Case> cases = {
      {"method 1", 0x00008001, 0, true, false, 0, 0x00010001},
      {"method 1, the call's own", 0x00008001, 1, true, false, 0, 0x00010001},
      {"method 30, upper half ignored", 0x0001801E, 30, true, false, 3, 0x01ADBEEF},
      {"method 2: nothing to read", 0x00008002, 2, false, false, 4, kSentinel},
      {"below the first reply word", 0x00008000, 0, true, true, 4, kSentinel},
      {"past the last reply word", 0x0000801F, 0, true, true, 4, kSentinel},
      {"a request's method number", 0x00000005, 0, true, true, 4, kSentinel},
      {"another method than the call's", 0x00008005, 4, true, true, 4, kSentinel},
      {"method 2 for a call awaiting a value", 0x00008002, 0, true, true, 4, kSentinel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint32_t> targets = MakeTargets({V::kResult});
    const uint32_t call = NewCall(c.with_out ? targets : std::vector<uint32_t>{}, c.call_method);
    Build(Concat({Le32(c.word), Le32(0x00010001)}));
    rc::DispatchReplyReader(proxy_, kReply, call);
    EXPECT_EQ(Unread(), c.unread);
    EXPECT_EQ(Error(), 0);
    EXPECT_EQ(ReadU32(targets[0]), c.first_word);
    if (c.fails) {
      EXPECT_EQ(ReadU32(call + kState), kFailed);
      EXPECT_EQ(ReadU32(call + kResultCode), 0x80010002u);
    } else {
      EXPECT_EQ(ReadU32(call + kState), 0u);  // not ended by the reader
    }
  }
  // A reply that ends inside its word reads nothing more and leaves the call to the reply path.
  const uint32_t call = NewCall({});
  Build({0x01, 0x80});
  rc::DispatchReplyReader(proxy_, kReply, call);
  EXPECT_EQ(ReadU32(call + kState), 0u);
  EXPECT_EQ(Error(), 1);
}

TEST_F(OnlineService30RepliesTest, OnTheReplyPathAnUnservedWordFailsTheCallOnce) {
  for (const uint32_t word : {0x8000u, 0x801Fu, 0xFFFFu}) {
    SCOPED_TRACE(word);
    const std::vector<uint32_t> targets = MakeTargets({V::kResult});
    // A call that recorded no request method reaches the reader with any word.
    const uint32_t call = NewCall(targets, 0, true);
    Deliver(call, Concat({Le32(word), Le32(0x00010001)}));
    EXPECT_EQ(ReadU32(call + kState), kFailed);
    EXPECT_EQ(ReadU32(call + kResultCode), 0x80010002u);
    EXPECT_EQ(ends_[call], 1);
    EXPECT_EQ(ReadU32(targets[0]), kSentinel);
  }
  // Methods without a reader: a call of one of them that awaits nothing succeeds, one that
  // registered an out-parameter fails.
  for (const uint32_t n : kMethodsWithoutReader) {
    SCOPED_TRACE(n);
    const uint32_t plain = NewCall({}, n, true);
    Deliver(plain, Le32(0x8000 | n));
    EXPECT_EQ(ReadU32(plain + kState), kSucceeded);
    const std::vector<uint32_t> targets = MakeTargets({V::kU32});
    const uint32_t awaiting = NewCall(targets, n, true);
    Deliver(awaiting, Le32(0x8000 | n));
    EXPECT_EQ(ReadU32(awaiting + kState), kFailed);
    EXPECT_EQ(ReadU32(awaiting + kResultCode), 0x80010002u);
    EXPECT_EQ(ReadU32(targets[0]), kSentinel);
  }
}

}  // namespace
