// The two single-method services served: requests routed to a serving endpoint whose dispatcher
// is the service's and whose operations are doubles; the record read in wire order, the caller
// values of the first service from the connection's registration words, the reply exactly the
// number 0x8001, method words read by their low 16 bits, other numbers not served, and a record
// that does not read whole answered with the default failure without calling the service.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_proxy_calls_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/call_handlers/services/service_facade_methods.h"
#include "online/call_handlers/services/single_method_services.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"

namespace {

namespace on = tavo::online;
namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;

using online_wire::Concat;
using online_wire::Le32;
using online_wire::StringFieldBytes;

constexpr uint16_t kServiceId = 45;

// The service operations: doubles of the facades' test run.
constexpr uint32_t Op(uint32_t n) {
  return ch::kServiceFacadeMethods.Address(ch::kFirstServiceFacadeTestEntry + n);
}

// What a service operation saw: the caller values (first service only), the record's words in
// wire order and its text.
struct Seen {
  uint32_t first_caller = 0;
  uint32_t second_caller = 0;
  std::vector<uint32_t> words;
  std::string text;
  bool operator==(const Seen&) const = default;
};

class OnlineSingleMethodServicesTest : public OnlineProxyCallsTest {
 protected:
  void Serve(uint32_t dispatcher) { ServeWith(kServiceId, dispatcher, {Op(1), Op(2)}); }
  // The record as the service sees it (the posted record: words at +4..+16, text at +20, the
  // last word at +24).
  Seen Read(uint32_t record) const {
    const uint32_t chars = ReadU32(record + 20);
    return {0, 0,
            {ReadU32(record + 4), ReadU32(record + 8), ReadU32(record + 12), ReadU32(record + 16),
             ReadU32(record + 24)},
            chars == 0 ? std::string("<none>") : ReadString(chars)};
  }
  void RecordFirstService() {
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        Op(2), [this](uint32_t, uint32_t first, uint32_t second, uint32_t record) {
          Seen seen = Read(record);
          seen.first_caller = first;
          seen.second_caller = second;
          seen_.push_back(seen);
        });
  }
  void RecordSecondService() {
    RegisterDouble<void(uint32_t, uint32_t)>(
        Op(1), [this](uint32_t, uint32_t record) { seen_.push_back(Read(record)); });
  }
  Bytes Call(uint32_t method, const Bytes& inputs) { return Served(kServiceId, method, inputs); }
  static Bytes ServedBare() { return ServedReply(kServiceId, Le32(0x8001)); }
  static Bytes Failed(uint32_t code) { return FailedReply(kServiceId, code); }
  static Bytes RecordBytes(const Bytes& text) {
    return Concat({Le32(11), Le32(12), Le32(13), Le32(14), text, Le32(15)});
  }

  // Records cut inside and at the end of each field, and a text count beyond the bytes left, are
  // answered with status 0 and the default failure, the service not called; the whole record is
  // served after them.
  void ExpectShortRecordsRefused();

  std::vector<Seen> seen_;
};

TEST_F(OnlineSingleMethodServicesTest, TheFirstServiceHandsTheCallerValuesAndTheRecordToItsSecondOperation) {
  Serve(ch::kDispatchSingleMethodCallEntry.kAddress);
  RecordFirstService();
  struct Case {
    uint32_t word;
    Bytes text;
    std::string seen;
  };
  const std::vector<Case> cases{
      {0x00000001, StringFieldBytes("abc"), "abc"},
      {0x00010001, StringFieldBytes("abc"), "abc"},
      {1, {0x01, 0x00, 0x00}, ""},  // count 1: the terminating zero alone
      {1, {0x00, 0x00}, ""},        // count 0: the text stays as constructed (empty)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    seen_.clear();
    EXPECT_EQ(Call(c.word, RecordBytes(c.text)), ServedBare());
    EXPECT_EQ(Outcome(), 0x00010001u);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].first_caller, 0x51u);
    EXPECT_EQ(seen_[0].second_caller, 0x52u);
    EXPECT_EQ(seen_[0].words, (std::vector<uint32_t>{11, 12, 13, 14, 15}));
    if (c.seen.empty()) {
      EXPECT_TRUE(seen_[0].text.empty() || seen_[0].text == "<none>");
    } else {
      EXPECT_EQ(seen_[0].text, c.seen);
    }
  }
}

TEST_F(OnlineSingleMethodServicesTest, TheFirstServiceServesNoOtherMethod) {
  Serve(ch::kDispatchSingleMethodCallEntry.kAddress);
  RecordFirstService();
  for (const uint32_t word : {0u, 2u, 0x00010002u, 0x8001u}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(Call(word, RecordBytes(StringFieldBytes("x"))).empty());
    EXPECT_EQ(Outcome(), 0x80010002u);
  }
  EXPECT_TRUE(seen_.empty());
}

TEST_F(OnlineSingleMethodServicesTest, AFirstServiceRecordThatDoesNotReadWholeIsAnsweredWithTheDefaultFailure) {
  Serve(ch::kDispatchSingleMethodCallEntry.kAddress);
  RecordFirstService();
  ExpectShortRecordsRefused();
}

TEST_F(OnlineSingleMethodServicesTest, ASecondServiceRecordThatDoesNotReadWholeIsAnsweredWithTheDefaultFailure) {
  Serve(cp::kDispatchRecordPostCallEntry.kAddress);
  RecordSecondService();
  ExpectShortRecordsRefused();
  EXPECT_EQ(Outcome(), 0x00010001u);
}

TEST_F(OnlineSingleMethodServicesTest, ShortRecordsOfTheSecondServiceLeaveNoBlockBehind) {
  Serve(cp::kDispatchRecordPostCallEntry.kAddress);
  RecordSecondService();
  const Bytes short_record = Concat({Le32(1), Le32(2), Le32(3), Le32(4), StringFieldBytes("abc")});
  // The first call makes what the serving side keeps for later calls; the rounds after it
  // must leave the count where it was.
  EXPECT_EQ(Call(1, short_record), Failed(0x80010001));
  const size_t before = vdk::heap::ProcessHeap()->Stats().live_blocks;
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Call(1, short_record), Failed(0x80010001));
  }
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, before);
  EXPECT_TRUE(seen_.empty());
}

void OnlineSingleMethodServicesTest::ExpectShortRecordsRefused() {
  const Bytes whole = RecordBytes(StringFieldBytes("abc"));
  // Cut inside and at the end of each field: the four words, the text's count, its bytes, the
  // last word.
  for (const size_t keep : {0u, 2u, 4u, 8u, 12u, 15u, 16u, 17u, 18u, 21u, 22u, 25u}) {
    SCOPED_TRACE(keep);
    ASSERT_LT(keep, whole.size());
    EXPECT_EQ(Call(1, Bytes(whole.begin(), whole.begin() + keep)), Failed(0x80010001));
  }
  EXPECT_TRUE(seen_.empty());
  // A text count beyond the bytes left.
  EXPECT_EQ(Call(1, Concat({Le32(1), Le32(2), Le32(3), Le32(4), {0xFF, 0xFF, 'a'}})),
            Failed(0x80010001));
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(Call(1, whole), ServedBare());
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(OnlineSingleMethodServicesTest, TheSecondServiceHandsTheRecordToTheOperationAfterItsDispatcher) {
  Serve(cp::kDispatchRecordPostCallEntry.kAddress);
  RecordSecondService();
  EXPECT_EQ(Call(0x00010001, RecordBytes(StringFieldBytes("second"))), ServedBare());
  EXPECT_EQ(Call(1, RecordBytes({0x01, 0x00, 0x00})), ServedBare());
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].words, (std::vector<uint32_t>{11, 12, 13, 14, 15}));
  EXPECT_EQ(seen_[0].text, "second");
  EXPECT_TRUE(seen_[1].text.empty() || seen_[1].text == "<none>");
  EXPECT_TRUE(Call(2, RecordBytes(StringFieldBytes("x"))).empty());
  EXPECT_EQ(Outcome(), 0x80010002u);
  EXPECT_EQ(seen_.size(), 2u);
}

TEST_F(OnlineSingleMethodServicesTest, TheRecordConstructsEmptyAndItsBaseLeavesTheWordsAlone) {
  const uint32_t record = Allocate(28);
  for (uint32_t i = 0; i < 28; i += 4) PlantU32(record + i, 0xA5A5A5A5);
  ch::ConstructSingleCallRecordBase(record);
  EXPECT_EQ(ReadU32(record + 4), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU32(record + 24), 0xA5A5A5A5u);
  ASSERT_NE(ReadU32(record + 20), 0u);  // an empty text: its characters a lone zero
  EXPECT_EQ(ReadString(ReadU32(record + 20)), "");
  EXPECT_EQ(ReadU32(record), cp::PostedRecordTable());
  ch::ConstructSingleCallRecord(record);
  for (const uint32_t offset : {4u, 8u, 12u, 16u, 24u}) EXPECT_EQ(ReadU32(record + offset), 0u);
  EXPECT_EQ(ch::DeleteSingleCallRecord(record, 1), record);  // freed: the checking heap sees it
}

TEST_F(OnlineSingleMethodServicesTest, ServedAndRefusedRequestsLeaveNoBlockBehind) {
  Serve(ch::kDispatchSingleMethodCallEntry.kAddress);
  RecordFirstService();
  auto live = [] { return vdk::heap::ProcessHeap()->Stats().live_blocks; };
  const Bytes whole = RecordBytes(StringFieldBytes("abcdef"));
  auto round = [&] {
    EXPECT_EQ(Call(1, whole), ServedBare());
    EXPECT_EQ(Call(1, Bytes(whole.begin(), whole.end() - 2)), Failed(0x80010001));
    EXPECT_TRUE(Call(2, whole).empty());
  };
  round();
  const uint32_t before = live();
  for (int i = 0; i < 3; ++i) round();
  EXPECT_EQ(live(), before);
}

}  // namespace

namespace {

// Forged records: a text whose bytes hold no terminating zero, text counts past the end, a count
// of the largest size. Each is either read whole with a bounded text or answered with the default
// failure, and nothing is left behind.
class OnlineSingleMethodForgedRecordsTest : public OnlineSingleMethodServicesTest {
 protected:
  void SendForgedRecords() {
    auto live = [] { return vdk::heap::ProcessHeap()->Stats().live_blocks; };
    EXPECT_EQ(Call(1, RecordBytes(StringFieldBytes("warm"))), ServedBare());
    const uint32_t before = live();
    const Bytes words = Concat({Le32(1), Le32(2), Le32(3), Le32(4)});
    struct Case {
      const char* what;
      Bytes inputs;
    };
    const std::vector<Case> cases{
        {"text without end", Concat({words, {0x03, 0x00, 'a', 'b', 'c'}, Le32(5)})},
        {"text without end at the request's end", Concat({words, {0x03, 0x00, 'a', 'b', 'c'}})},
        {"count one past the end", Concat({words, {0x05, 0x00, 'a', 'b', 'c', 0x00}})},
        {"largest count", Concat({words, {0xFF, 0xFF}, Bytes(32, 'z')})},
        {"count with no bytes", Concat({words, {0x10, 0x00}})},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      seen_.clear();
      const Bytes answer = Call(1, c.inputs);
      EXPECT_TRUE(answer == ServedBare() || answer == Failed(0x80010001));
      ASSERT_LE(seen_.size(), 1u);
      if (!seen_.empty()) { EXPECT_LE(seen_[0].text.size(), 3u); }
    }
    EXPECT_EQ(live(), before);
  }
};

TEST_F(OnlineSingleMethodForgedRecordsTest, TheFirstServiceStaysBoundedAndRefusesWhatDoesNotRead) {
  Serve(ch::kDispatchSingleMethodCallEntry.kAddress);
  RecordFirstService();
  SendForgedRecords();
  // The first service never sees a record that did not read whole.
  seen_.clear();
  EXPECT_EQ(Call(1, Concat({Le32(1), Le32(2), Le32(3), Le32(4), {0x05, 0x00, 'a'}})),
            Failed(0x80010001));
  EXPECT_TRUE(seen_.empty());
}

TEST_F(OnlineSingleMethodForgedRecordsTest, TheSecondServiceStaysBounded) {
  Serve(cp::kDispatchRecordPostCallEntry.kAddress);
  RecordSecondService();
  SendForgedRecords();
}

}  // namespace
