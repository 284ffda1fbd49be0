// The marshalled value records and lists: every family written and read back (golden bytes for
// one of each), equality and assignment by field, clones and type names through the class
// tables, the kind tests, the byte-content record's raw tail, the text form's order, and lists
// whose counts a message cannot hold.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "game/online_allocation_hooks.h"
#include "game/online_pooled_buffer.h"
#include "game/online_streams_fixture.h"
#include "online/client_proxies/value_records/byte_content_records.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/value_records/flag_name_id_records.h"
#include "online/client_proxies/value_records/numbers_and_names_records.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/value_records/value_record_classes.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/collections/tagged_value.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/numbers/variant_value.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/text/builder.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace value_records_test {

namespace cp = tavo::online::client_proxies;
namespace cm = tavo::online::connection_manager;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;
namespace fnd = tavo::online::foundation;
namespace col = tavo::online::collections;
namespace cr = tavo::online::core_runtime;

using Bytes = std::vector<uint8_t>;

// The test's own places: records (up to 256 bytes each), FrameworkStrings and their texts.
constexpr uint32_t kRecord = 0x82700000, kOther = 0x82700100, kThird = 0x82700200;
// A FrameworkString is one word, so 16 bytes apart is ample. kName holds an argument for the call
// at hand and kOut a returned type name; both are destroyed before they are used again.
constexpr uint32_t kName = 0x82700300, kOut = 0x82700310;
constexpr uint32_t kList = 0x82700400, kOtherList = 0x82700410;
constexpr uint32_t kAddressA = 0x82700500, kAddressB = 0x82700600;
constexpr uint32_t kKey = 0x82700700, kBuilder = 0x82700800;
// Text hands out a fresh 256-byte place on each call, so texts planted earlier in a test stay
// intact.
constexpr uint32_t kTexts = 0x82710000;  // planted C texts, 256 bytes apart

// Offsets written out from the layouts the records follow.
constexpr uint32_t kNnFirst = 4, kNnBig = 24, kNnSixth = 32, kNnName1 = 40, kNnName2 = 44;
// The id is 64 bits wide and sits on an 8-byte boundary, which leaves a gap between the name's
// word at 8 and the id at 16.
constexpr uint32_t kFniFlag = 4, kFniName = 8, kFniId = 16, kFniValue = 24;
// One pair of offsets serves the three two-word classes, which differ in their class word.
constexpr uint32_t kWordFirst = 4, kWordSecond = 8;
constexpr uint32_t kWvKey = 4, kWvValue = 8;
constexpr uint32_t kContent = 4, kTypeName = 24;
// An endpoint address takes 76 bytes, so what follows one at offset 4 begins at 80.
constexpr uint32_t kAvAddress = 4, kAvValue = 80;
// The middle is a byte list embedded in the record, between the two addresses.
constexpr uint32_t kPairFirst = 4, kPairMiddle = 80, kPairSecond = 88;

// Supplies the write, replay and compare steps the tests are made of. A test writes a record with
// NewStream and a writer, checks Written, then calls Replay and reads the same bytes into a second
// record.
class OnlineValueRecordsTest : public OnlineStreamsTest {
 protected:
  // Runs before the base class is torn down. Flag 1 destroys each buffer and also frees its block.
  void TearDown() override {
    for (uint32_t buffer : owned_buffers_)
      so::PooledBufferDeletingDestroy(buffer, 1);
    OnlineStreamsTest::TearDown();
  }
  // A fresh stream at kStream for writers (its buffer released at the end).
  void NewStream() {
    ser::MessageStreamInit(kStream);
    // The next NewStream initialises kStream again and its buffer field is replaced, so the buffer
    // is noted here for release at the end.
    owned_buffers_.push_back(ReadU32(kStream + kBufferField));
  }
  Bytes Written() const { return Wire(ReadU32(kStream + kBufferField)); }
  // Replays what was written as the input of a reader (position 0).
  void Replay() {
    // The bytes are copied out first because PlantWire then sets the same stream up for reading.
    const Bytes bytes = Written();
    PlantWire(std::span<const uint8_t>(bytes.data(), bytes.size()));
  }
  uint32_t Text(const std::string& text) {
    // Each text, with its terminating zero, has to fit the 256 bytes of its place.
    const uint32_t address = kTexts + 256 * next_text_++;
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    PlantBytes(address, bytes);
    return address;
  }
  // Constructs the string without looking at what the word held before; the test, or the record
  // that the word belongs to, destroys it.
  void MakeString(uint32_t string, const std::string& text) {
    str::StringFromCString(string, Text(text));
  }
  // Reads a null string as an empty text, so it cannot tell the two apart. It also serves a
  // variant that holds a text, whose first word points to the characters.
  std::string StringAt(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    std::string text;
    for (uint32_t i = 0; chars != 0 && ReadU8(chars + i) != 0; ++i)
      text.push_back(char(ReadU8(chars + i)));
    return text;
  }
  // A slot's code address in the record's class table (the type name slot takes its out string
  // before the record, so it is called by address).
  uint32_t Slot(uint32_t record, uint32_t slot) const {
    // The record's first word is the address of its class table, and each slot takes four bytes.
    return ReadU32(ReadU32(record) + 4 * slot);
  }
  // The expected wire form of a text: a 16-bit little-endian length that counts the terminating
  // zero, the characters, then the zero. "a" gives 2, 0, 'a', 0. The high length byte is fixed at
  // 0, so this suits texts of up to 254 characters.
  Bytes Address(const std::string& text) const {
    Bytes field{static_cast<uint8_t>(text.size() + 1), 0};
    field.insert(field.end(), text.begin(), text.end());
    field.push_back(0);
    return field;
  }
  static Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  std::vector<uint32_t> owned_buffers_;
  uint32_t next_text_ = 0;
};

// --- Numbers and names ----------------------------------------------------------------------

TEST_F(OnlineValueRecordsTest, NumbersAndNamesGoldenBytesAndReadBack) {
  // The first five numbers lie together from offset 4, while the sixth and seventh come behind the
  // 64-bit date-time. The wire keeps that order.
  cp::ConstructNumbersAndNamesRecord(kRecord);
  for (uint32_t i = 0; i < 5; ++i)
    PlantU32(kRecord + kNnFirst + 4 * i, i + 1);
  PlantU32(kRecord + kNnSixth, 6);
  PlantU32(kRecord + kNnSixth + 4, 7);
  NewStream();
  EXPECT_TRUE(cp::WriteNumbersAndNamesRecord(kStream, kRecord));
  // 42 bytes in all: five numbers (20), the date-time (8), two numbers (8) and two empty strings
  // of three bytes each. An empty string is the length 1 followed by its zero.
  const Bytes expected{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0,
                       0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // the null date-time, 8 bytes
                       6, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 1, 0, 0};  // two empty string fields
  EXPECT_EQ(Written(), expected);

  // With names and a date-time, read back into another record: equal, the same bytes again.
  MakeString(kName, "alpha");
  // The name is destroyed right after the assignment, so the text written and compared later must
  // be the record's own copy.
  str::StringAssign(kRecord + kNnName1, kName);
  str::StringDestroy(kName);
  PlantU64(kRecord + kNnBig, 0x0102030405060708ull);
  NewStream();
  cp::WriteNumbersAndNamesRecord(kStream, kRecord);
  // Kept aside because the stream is reused for reading and then for the second writing.
  const Bytes second = Written();
  // The five numbers fill bytes 0 to 19, so the date-time takes 20 to 27, lowest byte first.
  EXPECT_EQ(Bytes(second.begin() + 20, second.begin() + 28),
            (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));  // between the fifth and sixth numbers
  Replay();
  cp::ConstructNumbersAndNamesRecord(kOther);
  EXPECT_TRUE(cp::ReadNumbersAndNamesRecord(kStream, kOther));
  // No shortfall: the reader found all the bytes it asked for.
  EXPECT_EQ(Error(), 0u);
  EXPECT_EQ(cp::NumbersAndNamesRecordsEqual(kRecord, kOther), 1u);
  EXPECT_EQ(StringAt(kOther + kNnName1), "alpha");
  NewStream();
  cp::WriteNumbersAndNamesRecord(kStream, kOther);
  // Writing the copy again covers every field on the wire, including any that the equality test
  // might overlook.
  EXPECT_EQ(Written(), second);
  cp::DestroyNumbersAndNamesRecord(kRecord);
  cp::DestroyNumbersAndNamesRecord(kOther);
}

// Each case makes two default records differ in a single field, so an equality test that leaves
// that field out fails by name.
TEST_F(OnlineValueRecordsTest, NumbersAndNamesEqualityTestsEveryField) {
  struct Case {
    const char* name;
    // Offset 0 is free to serve as a mark because the class word lies there, not a field.
    uint32_t offset;  // 0: the second name differs instead
    uint64_t big;
  };
  const std::vector<Case> cases{{"only the second name", 0, 0},
                                {"only the date-time", kNnBig, 9},
                                {"only the sixth number", kNnSixth, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cp::ConstructNumbersAndNamesRecord(kRecord);
    cp::ConstructNumbersAndNamesRecord(kOther);
    EXPECT_EQ(cp::NumbersAndNamesRecordsEqual(kRecord, kOther), 1u);
    if (c.offset == 0) {
      MakeString(kName, "b");
      str::StringAssign(kOther + kNnName2, kName);
      str::StringDestroy(kName);
    } else if (c.offset == kNnBig) {
      PlantU64(kOther + kNnBig, c.big);
    } else {
      PlantU32(kOther + c.offset, 1);
    }
    EXPECT_EQ(cp::NumbersAndNamesRecordsEqual(kRecord, kOther), 0u);
    // Assignment makes them equal again, each with a text of its own.
    cp::AssignNumbersAndNamesRecord(kRecord, kOther);
    // Holds only if the assignment copied the field that differed.
    EXPECT_EQ(cp::NumbersAndNamesRecordsEqual(kRecord, kOther), 1u);
    // Two separate texts are needed because both records are destroyed below, each releasing its
    // own.
    if (c.offset == 0) { EXPECT_NE(ReadU32(kRecord + kNnName2), ReadU32(kOther + kNnName2)); }
    cp::DestroyNumbersAndNamesRecord(kRecord);
    cp::DestroyNumbersAndNamesRecord(kOther);
  }
}

// Each number has a value that matches its name, so a swapped pair would show in the text. The
// date-time is left null and prints as "(no date)".
TEST_F(OnlineValueRecordsTest, TheTextFormPrintsTheFourthBeforeTheSecond) {
  cp::ConstructNumbersAndNamesRecord(kRecord);
  for (uint32_t i = 0; i < 5; ++i)
    PlantU32(kRecord + kNnFirst + 4 * i, i + 1);
  PlantU32(kRecord + kNnSixth, 6);
  PlantU32(kRecord + kNnSixth + 4, 7);
  MakeString(kRecord + kNnName1, "a");
  MakeString(kRecord + kNnName2, "b");
  fnd::TextBuilderInit(kBuilder);
  cp::AppendNumbersAndNamesText(kBuilder, kRecord);
  std::string text;
  for (uint32_t at = fnd::TextBuilderText(kBuilder); ReadU8(at) != 0; ++at)
    text.push_back(char(ReadU8(at)));
  EXPECT_EQ(text,
            "numbers and names {first 1, fourth 4, second 2, third 3, fifth 5, name2 b, stamp "
            "(no date), sixth 6, seventh 7, name1 a}");
  fnd::TextBuilderDestroy(kBuilder);
  cp::DestroyNumbersAndNamesRecord(kRecord);
}

// --- Flag, name and id ----------------------------------------------------------------------

TEST_F(OnlineValueRecordsTest, FlagNameIdWritesItsFlagAsOneByte) {
  // The wire form is the flag byte, the name, the 64-bit id and the 32-bit value: 1 + 3 + 8 + 4 =
  // 16 bytes with an empty name, and 18 with two characters. The second case uses 2 as the flag to
  // show that the byte passes through as it is and is not reduced to 1.
  struct Case {
    const char* name;
    uint8_t flag;
    std::string text;
    uint64_t id;
    uint32_t value;
    Bytes expected;
  };
  const std::vector<Case> cases{
      {"flag, empty name", 1, "", 0, 0, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"tag 2, two characters, 5, 7",
       2,
       "ab",
       5,
       7,
       {2, 3, 0, 'a', 'b', 0, 5, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cp::ConstructFlagNameIdRecord(kRecord);
    PlantU8(kRecord + kFniFlag, c.flag);
    MakeString(kName, c.text);
    // The record keeps its own copy, as kName is destroyed on the next line and used again in the
    // next round.
    str::StringAssign(kRecord + kFniName, kName);
    str::StringDestroy(kName);
    PlantU64(kRecord + kFniId, c.id);
    PlantU32(kRecord + kFniValue, c.value);
    NewStream();
    // The method form through the class table writes what the free form writes.
    EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordWriteSlot, kRecord,
                                                                    kStream)),
              1u);
    EXPECT_EQ(Written(), c.expected);
    // The read goes through the class table as well, into a record that holds only defaults.
    Replay();
    cp::ConstructFlagNameIdRecord(kOther);
    EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordReadSlot, kOther,
                                                                    kStream)),
              1u);
    EXPECT_EQ(cp::FlagNameIdRecordsEqual(kRecord, kOther), 1u);
    EXPECT_EQ(ReadU64(kOther + kFniId), c.id);
    cp::DestroyFlagNameIdRecord(kRecord);
    cp::DestroyFlagNameIdRecord(kOther);
  }
}

// The original is destroyed before the clone is read, so a name shared between them would show up
// here.
TEST_F(OnlineValueRecordsTest, AFlagNameIdCloneOwnsItsName) {
  cp::ConstructFlagNameIdRecord(kRecord);
  MakeString(kRecord + kFniName, "original");
  PlantU32(kRecord + kFniValue, 3);
  const uint32_t clone = vdk::guest::CallMethod<uint32_t(uint32_t)>(pt::kRecordCloneSlot, kRecord);
  ASSERT_NE(clone, 0u);
  EXPECT_EQ(ReadU32(clone), ReadU32(kRecord));  // the same class
  // Different character addresses: the text was copied, not just the pointer.
  EXPECT_NE(ReadU32(clone + kFniName), ReadU32(kRecord + kFniName));
  // Flag 0 destroys the record without freeing it, which a record at a fixed test address
  // requires. The clone came from the allocator and is deleted with flag 1 at the end.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordDeleteSlot, kRecord, 0);
  EXPECT_EQ(ReadU32(kRecord), pt::RecordRootTable());  // destroyed, not freed
  EXPECT_EQ(StringAt(clone + kFniName), "original");
  EXPECT_EQ(ReadU32(clone + kFniValue), 3u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordDeleteSlot, clone, 1);
}

// --- Type names and kind tests --------------------------------------------------------------

TEST_F(OnlineValueRecordsTest, EveryClassNamesItselfAndPassesTheKindTestForTwoNames) {
  // Holds each class's own name with its constructor and destructor, so one body can run over all
  // nine classes.
  struct Case {
    const char* own;
    uint32_t (*construct)(uint32_t);
    void (*destroy)(uint32_t);
  };
  // The three classes made of two plain words are destroyed through the record root, as they own
  // no text or buffer.
  const std::vector<Case> cases{
      {"numbers and names record", &cp::ConstructNumbersAndNamesRecord,
       &cp::DestroyNumbersAndNamesRecord},
      {"flag name id record", &cp::ConstructFlagNameIdRecord, &cp::DestroyFlagNameIdRecord},
      {"two word record", &cp::ConstructDefaultTwoWordRecord, &pt::RecordRootDestroy},
      {"word pair record", &cp::ConstructWordPairRecord, &pt::RecordRootDestroy},
      {"second two word record", &cp::ConstructTwoWordRecordC, &pt::RecordRootDestroy},
      {"word variant record", &cp::ConstructWordVariantRecord, &cp::DestroyWordVariantRecord},
      {"address value record", &cp::ConstructAddressValueRecord, &cp::DestroyAddressValueRecord},
      {"byte content", &cp::ConstructByteContentRecord, &cp::DestroyByteContentRecord},
      {"address pair record", &cp::ConstructAddressPairRecord, &cp::DestroyAddressPairRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own);
    c.construct(kRecord);
    // The argument order here is the out string, then the record. CallMethod passes the object
    // first, so this slot is looked up and called by address.
    const uint32_t type_name = Slot(kRecord, pt::kRecordTypeNameSlot);
    vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(type_name, kOut, kRecord);
    EXPECT_EQ(StringAt(kOut), c.own);
    // What the two name tests should answer. The type test accepts the class's own name alone; the
    // kind test also accepts the name of the data record, the common base.
    struct Probe {
      std::string name;
      uint32_t is_type, is_kind;
    };
    for (const Probe& probe : {Probe{c.own, 1, 1}, Probe{pt::kDataRecordTypeName, 0, 1},
                               Probe{"another record", 0, 0}}) {
      SCOPED_TRACE(probe.name);
      MakeString(kName, probe.name);
      EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordIsTypeSlot,
                                                                      kRecord, kName)),
                probe.is_type);
      EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordIsKindOfSlot,
                                                                      kRecord, kName)),
                probe.is_kind);
      str::StringDestroy(kName);
    }
    str::StringDestroy(kOut);
    c.destroy(kRecord);
  }
}

// --- Two words and a word with a variant ----------------------------------------------------

TEST_F(OnlineValueRecordsTest, TwoWordRecordsOfThreeClassesShareOneWireForm) {
  cp::ConstructTwoWordRecord(kRecord, 0, 20);
  EXPECT_EQ(ReadU32(kRecord + kWordSecond), 20u);
  PlantU32(kRecord + kWordFirst, 0x01020304);
  NewStream();
  EXPECT_TRUE(cp::WriteTwoWordRecord(kStream, kRecord));
  EXPECT_EQ(Written(), (Bytes{4, 3, 2, 1, 20, 0, 0, 0}));
  // Each round replays the same eight bytes. Replay copies the whole buffer, so the position the
  // previous read reached makes no difference.
  for (uint32_t (*construct)(uint32_t) :
       {&cp::ConstructWordPairRecord, &cp::ConstructTwoWordRecordC}) {
    Replay();
    construct(kOther);
    // The class words differ here, yet the records compare equal once the words have been read.
    EXPECT_NE(ReadU32(kOther), ReadU32(kRecord));
    // Unequal beforehand, which shows that the equality further down comes from the reading.
    EXPECT_EQ(cp::TwoWordRecordsEqual(kRecord, kOther), 0u);
    EXPECT_TRUE(cp::ReadTwoWordRecord(kStream, kOther));
    EXPECT_EQ(cp::TwoWordRecordsEqual(kRecord, kOther), 1u);
    // A clone keeps its class.
    const uint32_t clone = cp::CloneValueRecord(kOther);
    ASSERT_NE(clone, 0u);
    EXPECT_EQ(ReadU32(clone), ReadU32(kOther));
    EXPECT_EQ(ReadU32(clone + kWordFirst), 0x01020304u);
    // Flag 1 also frees the block, as the clone was allocated.
    cp::DeleteTwoWordRecord(clone, 1);
  }
  // Short: the second number keeps its value, the flag records the shortfall.
  PlantWire({9, 0, 0, 0, 1, 2});
  cp::ConstructDefaultTwoWordRecord(kOther);
  // A marker value: the six bytes hold one whole number and half of the next, and a reader that
  // stored the partial number would change it.
  PlantU32(kOther + kWordSecond, 77);
  EXPECT_FALSE(cp::ReadTwoWordRecord(kStream, kOther));
  EXPECT_EQ(ReadU32(kOther + kWordFirst), 9u);
  EXPECT_EQ(ReadU32(kOther + kWordSecond), 77u);
  // The first number stays read even though the whole read reports failure.
  EXPECT_EQ(Error(), 1u);
}

// The variant's text must be copied by the assignment, so the source is destroyed before the copy
// is checked.
TEST_F(OnlineValueRecordsTest, AWordVariantRecordCopiesItsText) {
  cp::ConstructWordVariantRecord(kRecord);
  PlantU32(kRecord + kWvKey, 9);
  str::VariantFromCString(kRecord + kWvValue, Text("xy"));
  NewStream();
  EXPECT_TRUE(cp::WriteWordVariantRecord(kStream, kRecord));
  // The key takes four bytes, then one byte gives the kind of value, 4 for a text, then the text
  // with its 16-bit length.
  EXPECT_EQ(Written(), (Bytes{9, 0, 0, 0, 4, 3, 0, 'x', 'y', 0}));
  Replay();
  cp::ConstructWordVariantRecord(kOther);
  EXPECT_TRUE(cp::ReadWordVariantRecord(kStream, kOther));
  EXPECT_EQ(cp::WordVariantRecordsEqual(kRecord, kOther), 1u);

  cp::ConstructWordVariantRecord(kThird);
  cp::AssignWordVariantRecord(kThird, kRecord);
  cp::DestroyWordVariantRecord(kRecord);
  EXPECT_EQ(ReadU32(kThird + kWvKey), 9u);
  EXPECT_EQ(StringAt(kThird + kWvValue), "xy");
  // The assigned copy is also compared with the record read from the wire, which ties both ways of
  // copying to the same contents.
  EXPECT_EQ(cp::WordVariantRecordsEqual(kThird, kOther), 1u);
  cp::DestroyWordVariantRecord(kOther);
  cp::DestroyWordVariantRecord(kThird);
}

// --- Byte content and opaque records --------------------------------------------------------

TEST_F(OnlineValueRecordsTest, ByteContentIsTheMessagesRawTail) {
  // This record has no length on the wire. Reading takes everything from the position to the end
  // of the message, so nothing can follow it in the same message.
  cp::ConstructByteContentRecord(kRecord);
  // The content buffer already has room for 1,024 bytes before anything is read.
  EXPECT_EQ(ReadU32(kRecord + kContent + kPooledBufferCapacity), 1024u);
  NewStream();
  EXPECT_TRUE(cp::WriteByteContentRecord(kStream, kRecord));
  EXPECT_TRUE(Written().empty());  // an empty content adds nothing

  // Read from position 2: the rest of the message, the position at its end.
  PlantWire({0xAA, 0xBB, 1, 2, 3}, 2);
  // Bytes 0xAA and 0xBB lie before the position and must not become part of the content.
  EXPECT_TRUE(cp::ReadByteContentRecord(kStream, kRecord));
  EXPECT_EQ(Position(), 5u);
  EXPECT_EQ(Wire(kRecord + kContent), (Bytes{1, 2, 3}));
  // At the end already: the content stays as it was.
  EXPECT_TRUE(cp::ReadByteContentRecord(kStream, kRecord));
  EXPECT_EQ(Wire(kRecord + kContent), (Bytes{1, 2, 3}));
  NewStream();
  EXPECT_TRUE(cp::WriteByteContentRecord(kStream, kRecord));
  EXPECT_EQ(Written(), (Bytes{1, 2, 3}));
  cp::DestroyByteContentRecord(kRecord);

  // Content longer than 1,024 bytes stays whole.
  Bytes long_content(1500);
  for (size_t i = 0; i < long_content.size(); ++i)
    long_content[i] = uint8_t(i * 7);
  // The pattern i * 7 runs through all 256 byte values before it repeats, so bytes that are lost
  // or shifted by less than 256 places show up in the comparison.
  PlantWire(std::span<const uint8_t>(long_content.data(), long_content.size()));
  cp::ConstructByteContentRecord(kRecord);
  cp::ReadByteContentRecord(kStream, kRecord);
  EXPECT_EQ(Wire(kRecord + kContent), long_content);
  cp::DestroyByteContentRecord(kRecord);
}

// Covers a record that carries bytes under a type name set at run time. Until a name is set it
// reports the byte content type.
TEST_F(OnlineValueRecordsTest, AnOpaqueRecordReportsTheTypeItStandsFor) {
  cp::ConstructOpaqueRecord(kRecord);
  vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(Slot(kRecord, pt::kRecordTypeNameSlot), kOut,
                                                 kRecord);
  EXPECT_EQ(StringAt(kOut), "byte content");
  str::StringDestroy(kOut);
  MakeString(kName, "unknown kind");
  cp::SetOpaqueRecordTypeName(kRecord, kName);
  // The name is destroyed before it is asked for again, so the record must have copied it.
  str::StringDestroy(kName);
  vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(Slot(kRecord, pt::kRecordTypeNameSlot), kOut,
                                                 kRecord);
  EXPECT_EQ(StringAt(kOut), "unknown kind");
  str::StringDestroy(kOut);

  PlantWire({5, 6});
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordReadSlot, kRecord, kStream);
  // The clone is independent, with the same content and type name.
  const uint32_t clone = vdk::guest::CallMethod<uint32_t(uint32_t)>(pt::kRecordCloneSlot, kRecord);
  ASSERT_NE(clone, 0u);
  // The clone is opaque as well, not a plain byte content record, and so keeps its settable type
  // name.
  EXPECT_EQ(ReadU32(clone), cp::OpaqueTable());
  EXPECT_EQ(cp::OpaqueRecordsEqual(clone, kRecord), 1u);
  // With the original destroyed, the checks that follow can succeed only on the clone's own name
  // and bytes.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordDeleteSlot, kRecord, 0);
  EXPECT_EQ(StringAt(clone + kTypeName), "unknown kind");
  EXPECT_EQ(Wire(clone + kContent), (Bytes{5, 6}));
  NewStream();
  // On the wire it looks like byte content: the raw bytes alone, without the type name.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordWriteSlot, clone, kStream);
  EXPECT_EQ(Written(), (Bytes{5, 6}));
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(pt::kRecordDeleteSlot, clone, 1);
}

// The payload starts with a count of 1, and behind its 20-byte buffer at offset 12 come the two
// numbers at 32 and 36 and the key at 40.
TEST_F(OnlineValueRecordsTest, AKeyedPayloadCopiesItsKeyAndGoesWithItsLastReference) {
  cr::ByteArrayFromBytes(kKey, Text("0123456789abcdef"), 16);
  cp::ConstructKeyedPayload(kRecord, 11, 22, kKey);
  EXPECT_EQ(ReadU32(kRecord + 4), 1u);  // count
  EXPECT_EQ(ReadU8(kRecord + 8), 1u);   // ready
  EXPECT_EQ(ReadU32(kRecord + 12 + kPooledBufferCapacity), 1024u);
  EXPECT_EQ(ReadU32(kRecord + 32), 11u);
  EXPECT_EQ(ReadU32(kRecord + 36), 22u);
  const uint32_t copy = cr::ByteArrayData(kRecord + 40);
  ASSERT_NE(copy, 0u);
  // A copy at another address, so the caller's key can be destroyed while the payload lives on.
  EXPECT_NE(copy, cr::ByteArrayData(kKey));
  EXPECT_EQ(ReadBytes(copy, 4), (Bytes{'0', '1', '2', '3'}));
  cr::ByteArrayDestroy(kKey);
  // Slot 0 with flags 0 destroys in place: the key wiped and released.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kRecord, 0);
  EXPECT_EQ(cr::ByteArrayData(kRecord + 40), 0u);
  // The class word has gone back to the reference-counted base, so the whole chain of destructors
  // has run.
  EXPECT_EQ(ReadU32(kRecord), fnd::RefCountedTable());
}

// --- Lists ----------------------------------------------------------------------------------

TEST_F(OnlineValueRecordsTest, ByteListsCarryACountAndOneBytePerElement) {
  cp::ConstructByteList(kList);
  NewStream();
  EXPECT_TRUE(cp::WriteByteList(kStream, kList));
  EXPECT_EQ(Written(), (Bytes{0, 0, 0, 0}));
  for (uint8_t value : {7, 8, 9})
    cp::AppendByteToList(kList, value);
  NewStream();
  EXPECT_TRUE(cp::WriteByteList(kStream, kList));
  EXPECT_EQ(Written(), (Bytes{3, 0, 0, 0, 7, 8, 9}));
  // Reading replaces what the list held.
  cp::ConstructByteList(kOtherList);
  // An element that must be gone after the read: if reading appended instead, the list would hold
  // 1, 7, 8, 9.
  cp::AppendByteToList(kOtherList, 1);
  Replay();
  EXPECT_TRUE(cp::ReadByteList(kStream, kOtherList));
  EXPECT_TRUE(cp::ByteListEquals(kList, kOtherList));
  // A count of 0 is a valid message that empties the list, not a failure.
  PlantWire({0, 0, 0, 0});
  EXPECT_TRUE(cp::ReadByteList(kStream, kOtherList));
  EXPECT_EQ(cp::ByteListCount(kOtherList), 0u);
  cp::DestroyByteList(kList);
  cp::DestroyByteList(kOtherList);
}

TEST_F(OnlineValueRecordsTest, AddressListsAndAddressValueListsCarryAddressTexts) {
  // Two texts of different length, 30 and 28 characters, so that a wrong field length would shift
  // whatever comes after it.
  const std::string first = "udp://address=10.0.0.5;port=80",
                    second = "udp://address=1.2.3.4;port=9";
  cm::ConstructAddressList(kList);
  NewStream();
  EXPECT_TRUE(cp::WriteAddressList(kStream, kList));
  EXPECT_EQ(Written(), (Bytes{0, 0, 0, 0}));
  cm::ConstructEndpointAddressFromText(kAddressA, Text(first));
  cm::ConstructEndpointAddressFromText(kAddressB, Text(second));
  // The list stores copies, so kAddressA can be used again for the address-value list further
  // down.
  cm::AppendAddressCopy(kList, kAddressA);
  cm::AppendAddressCopy(kList, kAddressB);
  NewStream();
  EXPECT_TRUE(cp::WriteAddressList(kStream, kList));
  // 4 bytes of count, then 2 + 31 and 2 + 29 bytes for the two fields, 68 in all.
  const Bytes list_bytes = Concat({{2, 0, 0, 0}, Address(first), Address(second)});
  EXPECT_EQ(Written(), list_bytes);
  cm::ConstructAddressList(kOtherList);
  // The list read into already holds an address; the count of 2 below shows that it was replaced
  // and not kept.
  cm::AppendAddressCopy(kOtherList, kAddressB);
  Replay();
  EXPECT_TRUE(cp::ReadAddressList(kStream, kOtherList));
  EXPECT_EQ(cm::AddressListCount(kOtherList), 2u);
  NewStream();
  // The lists are compared through their bytes: writing the one just read must give the first
  // message again.
  cp::WriteAddressList(kStream, kOtherList);
  EXPECT_EQ(Written(), list_bytes);
  cm::DestroyAddressList(kList);
  cm::DestroyAddressList(kOtherList);

  // The address-value list: per element the address, then the value.
  cp::ConstructAddressValueList(kList);
  NewStream();
  EXPECT_TRUE(cp::WriteAddressValueList(kStream, kList));
  EXPECT_EQ(Written(), (Bytes{0, 0, 0, 0}));
  cp::ConstructAddressValueRecord(kRecord);
  // The record takes its own copy of the address, which is why record and source are destroyed
  // separately at the end.
  cm::AssignEndpointAddress(kRecord + kAvAddress, kAddressA);
  PlantU32(kRecord + kAvValue, 0x0A0B0C0D);
  cp::AppendAddressValue(kList, kRecord);
  NewStream();
  EXPECT_TRUE(cp::WriteAddressValueList(kStream, kList));
  // The value follows its address directly, lowest byte first.
  const Bytes value_bytes = Concat({{1, 0, 0, 0}, Address(first), {0x0D, 0x0C, 0x0B, 0x0A}});
  EXPECT_EQ(Written(), value_bytes);
  cp::ConstructAddressValueList(kOtherList);
  Replay();
  EXPECT_TRUE(cp::ReadAddressValueList(kStream, kOtherList));
  ASSERT_EQ(cp::AddressValueListCount(kOtherList), 1u);
  NewStream();
  cp::WriteAddressValueList(kStream, kOtherList);
  EXPECT_EQ(Written(), value_bytes);
  cp::DestroyAddressValueList(kList);
  cp::DestroyAddressValueList(kOtherList);
  cp::DestroyAddressValueRecord(kRecord);
  cm::DestroyEndpointAddress(kAddressA);
  cm::DestroyEndpointAddress(kAddressB);
}

// Two addresses with a byte list between them. Equality needs all three parts to match, the list
// in length and in order.
TEST_F(OnlineValueRecordsTest, AddressPairRecordsCompareTheirTextsAndTheMiddleBytesInOrder) {
  cp::ConstructAddressPairRecord(kRecord);
  cp::ConstructAddressPairRecord(kOther);
  const std::string text = "udp://address=10.0.0.5;port=80";
  cm::ConstructEndpointAddressFromText(kAddressA, Text(text));
  cm::AssignEndpointAddress(kRecord + kPairFirst, kAddressA);
  const std::string second = "udp://address=1.2.3.4;port=9";
  cm::ConstructEndpointAddressFromText(kAddressB, Text(second));
  cm::AssignEndpointAddress(kRecord + kPairSecond, kAddressB);
  // Destroyed as soon as it is assigned, so the bytes checked below come from the record's own
  // second address.
  cm::DestroyEndpointAddress(kAddressB);
  for (uint8_t value : {1, 2})
    cp::AppendByteToList(kRecord + kPairMiddle, value);
  NewStream();
  EXPECT_TRUE(cp::WriteAddressPairRecord(kStream, kRecord));
  // The middle has the same form as a byte list on its own: the four-byte count 2, then the bytes
  // 1 and 2.
  const Bytes expected = Concat({Address(text), {2, 0, 0, 0, 1, 2}, Address(second)});
  EXPECT_EQ(Written(), expected);
  Replay();
  // A leftover byte that the read has to discard, or the two records would differ.
  cp::AppendByteToList(kOther + kPairMiddle, 9);
  EXPECT_TRUE(cp::ReadAddressPairRecord(kStream, kOther));
  EXPECT_EQ(cp::AddressPairRecordsEqual(kRecord, kOther), 1u);

  struct Case {
    const char* name;
    Bytes middle;
  };
  // The first case has the same bytes in another order; the second agrees for as long as the
  // shorter list lasts. A comparison of sums, or one that stops at the shorter end, would miss
  // them.
  for (const Case& c :
       {Case{"the order differs", {2, 1}}, Case{"a longer list, same prefix", {1, 2, 3}}}) {
    SCOPED_TRACE(c.name);
    cp::ClearByteList(kOther + kPairMiddle);
    for (uint8_t value : c.middle)
      cp::AppendByteToList(kOther + kPairMiddle, value);
    EXPECT_EQ(cp::AddressPairRecordsEqual(kRecord, kOther), 0u);
  }
  // The same parameters written in another order: the texts differ, so the records do.
  cp::AssignAddressPairRecord(kOther, kRecord);
  EXPECT_EQ(cp::AddressPairRecordsEqual(kRecord, kOther), 1u);
  cm::DestroyEndpointAddress(kAddressA);
  // It names the same host and port as the first text. The comparison goes by the characters, not
  // by the parsed parameters.
  cm::ConstructEndpointAddressFromText(kAddressA, Text("udp://port=80;address=10.0.0.5"));
  cm::AssignEndpointAddress(kOther + kPairFirst, kAddressA);
  EXPECT_EQ(cp::AddressPairRecordsEqual(kRecord, kOther), 0u);
  cm::DestroyEndpointAddress(kAddressA);
  // Flag 0, as both records lie at fixed addresses.
  cp::DeleteAddressPairRecord(kRecord, 0);
  cp::DeleteAddressPairRecord(kOther, 0);
}

// A list's count is checked against the bytes left before anything is reserved, and the reading
// stops at the first element that does not read.
TEST_F(OnlineValueRecordsTest, AListWhoseCountExceedsTheBytesLeftReadsNoElement) {
  // The kept count tells the two kinds of failure apart: 0 when the count itself is refused, 1
  // when the first element was read and the second was cut short.
  struct Case {
    const char* name;
    Bytes wire;
    uint32_t kept;  // elements in the list afterwards
  };
  // The second case is the closest miss: four one-byte elements announced and three bytes left.
  const std::vector<Case> byte_cases{
      {"count 0xFFFFFFFF, three bytes", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, 0},
      {"count 4, three bytes", {4, 0, 0, 0, 1, 2, 3}, 0},
  };
  for (const Case& c : byte_cases) {
    SCOPED_TRACE(c.name);
    cp::ConstructByteList(kList);
    // One element beforehand shows that the list ends up empty even when the count is refused.
    cp::AppendByteToList(kList, 5);
    PlantWire(std::span<const uint8_t>(c.wire.data(), c.wire.size()));
    EXPECT_FALSE(cp::ReadByteList(kStream, kList));
    EXPECT_EQ(Error(), 1u);
    EXPECT_EQ(cp::ByteListCount(kList), c.kept);
    cp::DestroyByteList(kList);
  }
  // Sizes have to be multiplied in more than 32 bits: 0x80000000 elements of at least two bytes
  // each come to 0x100000000, which would wrap to 0 and pass as fitting. In the last case the
  // second field announces 0x40 = 64 bytes but only one is there, so the first address stays in
  // the list.
  const std::vector<Case> address_cases{
      {"count 1000, one field", Concat({{0xE8, 0x03, 0, 0}, Address("a")}), 0},
      {"count 0x80000000 (a 32-bit product would wrap)", {0, 0, 0, 0x80, 1, 0, 0}, 0},
      // Room for two fields by the count, but the second field's bytes are not there.
      {"second field cut", Concat({{2, 0, 0, 0}, Address("a"), {0x40, 0, 'b'}}), 1},
  };
  for (const Case& c : address_cases) {
    SCOPED_TRACE(c.name);
    cm::ConstructAddressList(kList);
    PlantWire(std::span<const uint8_t>(c.wire.data(), c.wire.size()));
    EXPECT_FALSE(cp::ReadAddressList(kStream, kList));
    EXPECT_EQ(Error(), 1u);
    EXPECT_EQ(cm::AddressListCount(kList), c.kept);
    cm::DestroyAddressList(kList);
  }
  // An element needs at least a two-byte length and a four-byte value, so two need 12 bytes. The
  // first case has only 8 behind its count and is refused before any element is read. The second
  // has 13 and passes that check, then fails on the second value, which has one byte of its four.
  const std::vector<Case> value_cases{
      {"count 2, one element's bytes", Concat({{2, 0, 0, 0}, Address("a"), {1, 0, 0, 0}}), 0},
      {"second value cut", Concat({{2, 0, 0, 0}, Address("a"), {1, 0, 0, 0}, Address("b"), {1}}),
       1},
  };
  for (const Case& c : value_cases) {
    SCOPED_TRACE(c.name);
    cp::ConstructAddressValueList(kList);
    PlantWire(std::span<const uint8_t>(c.wire.data(), c.wire.size()));
    EXPECT_FALSE(cp::ReadAddressValueList(kStream, kList));
    EXPECT_EQ(Error(), 1u);
    EXPECT_EQ(cp::AddressValueListCount(kList), c.kept);
    cp::DestroyAddressValueList(kList);
  }
}

// A clone the allocator refuses is null and copies nothing; a record of a class that is not one of
// the value records has no clone, the empty type name and passes no name test.
class OnlineValueRecordClonesTest : public FrameworkHooksTest {
 protected:
  // The base class is set up first, then the hooks are registered and installed, so that the test
  // can turn allocations down through refuse_.
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kPbAllocHook, kPbReleaseHook);
    InstallHooks();
  }
};

TEST_F(OnlineValueRecordClonesTest, ARefusedCloneIsNullAndAForeignClassHasNone) {
  cp::ConstructNumbersAndNamesRecord(kRecord);
  // Set only after the record is constructed, so that just the clone's allocation is refused.
  refuse_ = true;
  EXPECT_EQ(cp::CloneValueRecord(kRecord), 0u);
  refuse_ = false;
  // The same call succeeds once allocations are allowed again, so the null result came from the
  // refusal and the refused attempt did the record no harm.
  const uint32_t clone = cp::CloneValueRecord(kRecord);
  ASSERT_NE(clone, 0u);
  EXPECT_EQ(cp::NumbersAndNamesRecordsEqual(clone, kRecord), 1u);
  cp::DeleteNumbersAndNamesRecord(clone, 1);
  cp::DestroyNumbersAndNamesRecord(kRecord);

  // A valid class table that belongs to no value record, which makes the lookup by class fail.
  pt::RecordInterfaceInit(kOther);  // the records' root: none of these classes
  EXPECT_EQ(cp::CloneValueRecord(kOther), 0u);
  cp::ValueRecordTypeName(kOut, kOther);
  // The name is an empty text with a terminator and not a null string, so callers can read it
  // without a check.
  EXPECT_EQ(ReadU8(ReadU32(kOut)), 0u);
  str::StringDestroy(kOut);
  // A null name as the argument: the kind test answers 0 for it.
  PlantU32(kName, 0);
  EXPECT_EQ(cp::ValueRecordIsKindOf(kOther, kName), 0u);
  EXPECT_EQ(cp::FindValueRecordClass(0), nullptr);
}

}  // namespace value_records_test
