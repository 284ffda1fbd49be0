// The thirty-method service's value readers fed a peer's hostile bytes: list counts whose byte
// need wraps 32 bits, objects that take no bytes under a forged count, numbers and 64-bit values
// cut inside their bytes (the field keeps its value), lists whose links loop, and the list replies
// of methods 10, 14 and 25 with forged counts, which must free everything they made. Also the reply values of every
// method, as the readers take them, against the method table.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_holder_factory_double.h"
#include "game/online_stream_messages.h"
#include "game/online_wire_bytes.h"
#include "online/call_handlers/call_handlers_api.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/online_methods.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le;
using online_wire::Le32;
using online_wire::StringFieldBytes;

// Planted places. Literal offsets: a list's head node +0 and count +4; an id-string entry's
// table +0, number +4, text +8; a method-7 record's numbers +4 and +12, texts +8, +16, +40 and
// +56, values +24, +32 and +48.
constexpr uint32_t kList = 0x82800100;
constexpr uint32_t kEntry = 0x82800200;
constexpr uint32_t kRecord = 0x82800300;
constexpr uint32_t kFlag = 0x82800600;
constexpr uint32_t kSentinel = 0x5A5A5A5A;

class OnlineService30HostileTest : public WithHolderFactoryDouble<OnlineStreamTest> {
 protected:
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    WithHolderFactoryDouble<OnlineStreamTest>::TearDown();
  }
  static size_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  uint32_t NewCall(const std::vector<uint32_t>& outs) {
    namespace rt = tavo::online::core_runtime;
    const uint32_t call = rt::FrameworkAllocate(96, rt::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
    for (const uint32_t out : outs) cp::AddOutParameter(call, out);
    calls_.push_back(call);
    return call;
  }
  std::vector<uint32_t> calls_;
};

TEST_F(OnlineService30HostileTest, ACountWhoseByteNeedWrapsThirtyTwoBitsReadsNothing) {
  // 0x40000001 u32 values need 0x1_0000_0004 bytes and 0x2AAAAAAC entries 0x1_0000_0008: cut to
  // 32 bits, the four or eight bytes that follow would seem enough.
  struct Case {
    const char* what;
    bool entries;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"u32 list", false, Concat({Le32(0x40000001), Le32(7)})},
      {"u32 list, count 0x40000000 over nothing", false, Le32(0x40000000)},
      {"id-string list", true, Concat({Le32(0x2AAAAAAC), Le32(7), StringFieldBytes("abc")})},
      {"id-string list, count 0x2AAAAAAB", true, Concat({Le32(0x2AAAAAAB), Le32(7), Bytes{0, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.bytes);
    const size_t live = LiveBlocks();
    ASSERT_TRUE(c.entries ? rc::ConstructIdStringList(kList) : rc::ConstructU32List(kList));
    EXPECT_FALSE(c.entries ? rc::ReadIdStringList(kMessage, kList)
                           : rc::ReadU32List(kMessage, kList));
    EXPECT_EQ(ReadU32(kList + 4), 0u);
    EXPECT_EQ(Error(), 1);
    EXPECT_EQ(Unread(), c.bytes.size() - 4);  // nothing past the count
    c.entries ? rc::DestroyIdStringList(kList) : rc::DestroyU32List(kList);
    EXPECT_EQ(LiveBlocks(), live);
  }
}

TEST_F(OnlineService30HostileTest, ObjectsThatTakeNoBytesEndTheListAtTheFirst) {
  // An object may take no bytes: a forged count cannot make the reader run on without end.
  takes_no_bytes_ = true;
  struct Case {
    uint32_t count;
    bool whole;
    uint32_t objects;
  };
  for (const Case& c : {Case{0, true, 0}, Case{1, true, 1}, Case{2, false, 1},
                        Case{0xFFFFFFFF, false, 1}}) {
    SCOPED_TRACE(c.count);
    made_ = 0;
    ASSERT_TRUE(rc::ConstructHolderList(kList));
    Build(Le32(c.count));
    EXPECT_EQ(rc::ReadHolderList(kMessage, kList), c.whole);
    EXPECT_EQ(rc::HolderListElements(kList).size(), c.objects);
    EXPECT_EQ(made_, static_cast<int>(c.objects));
    rc::DestroyHolderList(kList);
  }
}

TEST_F(OnlineService30HostileTest, ANumberCutInsideItsBytesKeepsItsValue) {
  ch::ConstructIdStringEntry(kEntry);
  PlantU32(kEntry + 4, kSentinel);
  SetText(kEntry + 8, "kept");
  for (const Bytes& bytes : {Bytes{}, Bytes{1}, Bytes{1, 2, 3}}) {
    SCOPED_TRACE(bytes.size());
    Build(bytes);
    EXPECT_FALSE(ch::ReadIdStringEntry(kMessage, kEntry));
    EXPECT_EQ(ReadU32(kEntry + 4), kSentinel);
    EXPECT_EQ(Text(kEntry + 8), "kept");
    EXPECT_EQ(Error(), 1);
  }
  ch::DestroyIdStringEntry(kEntry);
}

TEST_F(OnlineService30HostileTest, ARecordFieldCutInsideItsBytesKeepsItsValue) {
  // Each case: the wire up to a field, then part of that field's bytes; the field at `offset`
  // (its high and low words) keeps what was planted.
  const Bytes head = Concat({Le32(5), StringFieldBytes("q"), Le32(6), StringFieldBytes("r")});
  struct Case {
    const char* what;
    Bytes bytes;
    uint32_t offset;
    uint32_t high;
    uint32_t low;
  };
  const std::vector<Case> cases = {
      {"first number", Bytes{9, 9, 9}, 4, 0x11, 0x11},
      {"second number", Concat({Le32(5), StringFieldBytes("q"), Bytes{9, 9}}), 12, 0x22, 0x22},
      {"first value", Concat({head, Bytes{1, 2, 3}}), 24, 0x01020304, 0x05060708},
      {"second value", Concat({head, Le(1, 8), Bytes{1, 2, 3, 4, 5, 6, 7}}), 32, 0, 9},
      {"third value", Concat({head, Le(1, 8), Le(2, 8), StringFieldBytes(""), Bytes{1}}), 48, 0,
       0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ch::ConstructMethod7Record(kRecord);
    PlantU32(kRecord + 4, 0x11);
    PlantU32(kRecord + 12, 0x22);
    PlantU32(kRecord + 24, 0x01020304);
    PlantU32(kRecord + 28, 0x05060708);
    PlantU32(kRecord + 36, 9);
    PlantU32(kRecord + 52, 0xFF);
    SetText(kRecord + 56, "z");
    Build(c.bytes);
    EXPECT_FALSE(ch::ReadMethod7Record(kMessage, kRecord));
    EXPECT_EQ(Error(), 1);
    if (c.offset == 4 || c.offset == 12) {
      EXPECT_EQ(ReadU32(kRecord + c.offset), c.low);
    } else {
      EXPECT_EQ(ReadU32(kRecord + c.offset), c.high);
      EXPECT_EQ(ReadU32(kRecord + c.offset + 4), c.low);
    }
    EXPECT_EQ(Text(kRecord + 56), "z");  // the fields after it are not reached
    ch::DestroyMethod7Record(kRecord);
  }
}

TEST_F(OnlineService30HostileTest, ListRepliesWithForgedCountsFreeAllTheyMade) {
  // Method 10: the bool, then a holder list whose count the objects do not fill; methods 14 and
  // 25: an id-string list whose count the bytes cannot hold. With and without out-values, into
  // out-lists that already hold elements. The first pass makes what the framework makes once;
  // the later ones must end with the blocks they began with.
  const Bytes method10 = Concat({Bytes{1}, Le32(0xFFFFFFFF), Le32(7), Le32(8)});
  const Bytes method14 = Concat({Le32(0x10000), Le32(3), StringFieldBytes("abc")});
  const auto outs = [](bool registered, std::vector<uint32_t> places) {
    return registered ? places : std::vector<uint32_t>{};
  };
  for (const int pass : {0, 1, 2}) {
    const bool registered = pass != 2;
    SCOPED_TRACE(pass);
    Build(method10);
    size_t live = LiveBlocks();
    made_ = 0;
    ASSERT_TRUE(rc::ConstructHolderList(kList));
    ASSERT_TRUE(rc::AppendToHolderList(kList, 0));
    PlantU8(kFlag, 0);
    EXPECT_FALSE(rc::ReadMethod10Reply(kMessage, NewCall(outs(registered, {kFlag, kList}))));
    EXPECT_EQ(Error(), 1);
    EXPECT_EQ(Unread(), 0u);
    EXPECT_EQ(made_, 2);
    if (registered) {
      EXPECT_EQ(ReadU8(kFlag), 1);
      EXPECT_EQ(rc::HolderListElements(kList).size(), 2u);  // the objects that did read
    }
    rc::DestroyHolderList(kList);
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    calls_.clear();
    if (pass != 0) { EXPECT_EQ(LiveBlocks(), live); }

    for (const auto reader : {&rc::ReadMethod14Reply, &rc::ReadMethod25Reply}) {
      Build(method14);
      live = LiveBlocks();
      ASSERT_TRUE(rc::ConstructIdStringList(kList));
      ch::ConstructIdStringEntry(kEntry);
      SetText(kEntry + 8, "old");
      ASSERT_TRUE(rc::AppendToIdStringList(kList, kEntry));
      ch::DestroyIdStringEntry(kEntry);
      EXPECT_FALSE(reader(kMessage, NewCall(outs(registered, {kList}))));
      EXPECT_EQ(Error(), 1);
      EXPECT_EQ(Unread(), method14.size() - 4);
      EXPECT_EQ(ReadU32(kList + 4), registered ? 0u : 1u);  // emptied when it is the target
      rc::DestroyIdStringList(kList);
      for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
      calls_.clear();
      if (pass != 0) { EXPECT_EQ(LiveBlocks(), live); }
    }
  }
}

TEST_F(OnlineService30HostileTest, ALoopedListIsWrittenAndClearedOnceWithoutEnd) {
  // Three nodes whose last links back to the second (literal offsets of a node: next +0, prev +4,
  // element +8), the count claiming 100: the writers and the clearing meet each node once and
  // stop at the broken link.
  const auto loop = [this] {
    const uint32_t head = ReadU32(kList);
    const uint32_t first = ReadU32(head);
    const uint32_t second = ReadU32(first);
    const uint32_t third = ReadU32(second);
    PlantU32(third, second);
    PlantU32(kList + 4, 100);
  };
  // The first pass of each list makes what the framework makes once; the second must end with
  // the blocks it began with.
  for (const int pass : {0, 1, 2, 3}) {
    const bool entries = pass % 2 != 0;
    SCOPED_TRACE(pass);
    Build();
    const size_t live = LiveBlocks();
    ASSERT_TRUE(entries ? rc::ConstructIdStringList(kList) : rc::ConstructU32List(kList));
    for (const uint32_t value : {7u, 8u, 9u}) {
      if (entries) {
        ch::ConstructIdStringEntry(kEntry);
        PlantU32(kEntry + 4, value);
        ASSERT_TRUE(rc::AppendToIdStringList(kList, kEntry));
        ch::DestroyIdStringEntry(kEntry);
      } else {
        ASSERT_TRUE(rc::AppendToU32List(kList, value));
      }
    }
    loop();
    EXPECT_TRUE(entries ? rc::WriteIdStringList(kMessage, kList)
                        : rc::WriteU32List(kMessage, kList));
    const Bytes empty = StringFieldBytes("");
    EXPECT_EQ(Content(), entries ? Concat({Le32(3), Le32(7), empty, Le32(8), empty, Le32(9), empty})
                                 : Concat({Le32(3), Le32(7), Le32(8), Le32(9)}));
    entries ? rc::DestroyIdStringList(kList) : rc::DestroyU32List(kList);
    if (pass >= 2) { EXPECT_EQ(LiveBlocks(), live); }  // each node given back once
  }
}

// The values each method's reply carries after its word, as its reader takes them: the result
// or bool first, then the out-values ("-" for a method without reader).
constexpr const char* kReplyValues[30] = {
    "result",  "-",     "result", "bool", "bool",  "string", "result, record", "bool, object",
    "bool, object", "bool, object list", "result", "result", "result", "entry list", "-", "-",
    "-", "string", "u64, u64, u64", "bool", "-", "record, object, object", "-", "-",
    "entry list", "u32", "u32", "result", "bool", "bool",
};

const char* FormName(rc::ValueForm form) {
  switch (form) {
    case rc::ValueForm::kU32: return "u32";
    case rc::ValueForm::kU64: return "u64";
    case rc::ValueForm::kString: return "string";
    case rc::ValueForm::kObject: return "object";
    case rc::ValueForm::kMethod7Record: return "record";
    case rc::ValueForm::kHolderList: return "object list";
    case rc::ValueForm::kIdStringList: return "entry list";
    default: return "?";  // no reply carries the other forms
  }
}

TEST(OnlineService30ReplyValuesTest, EachMethodsReplyValuesAreWhatItsReaderTakes) {
  int readers = 0;
  for (uint32_t n = 1; n <= rc::kService30MethodCount; ++n) {
    const rc::Service30Method& method = rc::kService30Methods[n - 1];
    std::vector<std::string> values;
    if (method.returns == rc::ReturnForm::kResult) values.emplace_back("result");
    if (method.returns == rc::ReturnForm::kBool) values.emplace_back("bool");
    for (uint32_t i = 0; i < method.out_count; ++i) values.emplace_back(FormName(method.out[i]));
    std::string text;
    for (const std::string& value : values) text += (text.empty() ? "" : ", ") + value;
    if (text.empty()) {
      text = "-";
    } else {
      ++readers;
    }
    EXPECT_EQ(text, kReplyValues[n - 1]) << "method " << n;
  }
  EXPECT_EQ(readers, 23);
}

}  // namespace
