// The URL record's parsing and composition, percent-escaping and decoding, the text sink and the
// timed table's sweep.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_clock_fixture.h"
#include "game/online_fixture.h"
#include "online/collections/container_trees.h"
#include "online/collections/id_tables.h"
#include "online/collections/socket_slots.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/text/builder.h"
#include "online/shared_objects/shared_objects_api.h"
#include "online/shared_objects/shared_objects_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;

// Fixed guest addresses that the tests pass to the functions under test; inputs are planted there
// and results read back as words or texts. The record's nine words are scheme at 0, user at 4,
// password at 8, host at 12, the port number at 16, path at 20, parameters at 24, query at 28 and
// fragment at 32. Each of them but the port is a FrameworkString.
constexpr uint32_t kRecord = 0x82600000;  // nine words
// One scratch place for C texts: Build, Source and Add write over it, so a test that needs several
// texts at once spreads them by offsets such as kText + 16.
constexpr uint32_t kText = 0x82601000;
constexpr uint32_t kOut = 0x82602000;
// Only 16 bytes behind kOut, which is enough because a FrameworkString is a single word that
// points to its characters.
constexpr uint32_t kSource = 0x82602010;
constexpr uint32_t kSink = 0x82603000;

class OnlineHttpUrlTest : public OnlineTest {
 protected:
  // A zero word reads as "<null>", so an expectation of "" passes only for a string that really
  // points to an empty text.
  std::string Str(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string("<null>") : ReadString(chars);
  }
  std::string Field(uint32_t offset) const { return Str(kRecord + offset); }
  // Initialises the record in place over whatever it held, so a test that builds twice calls
  // UrlRecordDestroy in between.
  void Build(const std::string& text) {
    PlantString(kText, text);
    so::UrlRecordInit(kRecord, kText);
  }
  std::string Composed() {
    so::ComposeUrlText(kOut, kRecord);
    return Str(kOut);
  }
  std::string Tail() {
    so::UrlRecordComposeTail(kOut, kRecord);
    return Str(kOut);
  }
  // A FrameworkString at kSource holding the text.
  void Source(const std::string& text) {
    tavo::online::strings::DuplicateString(kSource, 0);
    PlantString(kText, text);
    tavo::online::strings::DuplicateString(kSource, kText);
  }
};

// The expected record for one text, in the order of the record's words. The port is compared as
// the stored 32-bit word, so a negative number appears in its two's complement form.
struct ParseCase {
  const char* text;
  const char* scheme;
  const char* user;
  const char* password;
  const char* host;
  uint32_t port;
  const char* path;
  const char* parameters;
  const char* query;
  const char* fragment;
};

// The delimiters belong to no field: in the first case the path is "a/b" without its leading slash
// and the query "q=2" without its question mark. The port is read as a signed number with leading
// blanks accepted, so " -7" is stored as 2^32 - 7 = 0xFFFFFFF9, and 99999999999 stops at the
// largest signed value, 0x7FFFFFFF.
TEST_F(OnlineHttpUrlTest, ParsingFillsEveryFieldFromItsPart) {
  const ParseCase cases[] = {
      {"https://u:pw@game.example:8443/a/b;p=1?q=2#f", "https", "u", "pw", "game.example", 8443,
       "a/b", "p=1", "q=2", "f"},
      // No user information: the authority is host and port.
      {"https://host:80/x", "https", "", "", "host", 80, "x", "", "", ""},
      // A missing port and an empty port both give 0; trailing letters leave the leading number.
      {"https://host/x", "https", "", "", "host", 0, "x", "", "", ""},
      {"https://host:/x", "https", "", "", "host", 0, "x", "", "", ""},
      {"https://host:12ab/x", "https", "", "", "host", 12, "x", "", "", ""},
      {"https://host: -7/x", "https", "", "", "host", 0xFFFFFFF9u, "x", "", "", ""},
      {"https://host:99999999999/x", "https", "", "", "host", 0x7FFFFFFFu, "x", "", "", ""},
      // An empty scheme part gives the default scheme.
      {"://host/x", "https", "", "", "host", 0, "x", "", "", ""},
      // Only a fragment; separators inside the fragment stay there.
      {"https://h/p#frag?q;r", "https", "", "", "h", 0, "p", "", "", "frag?q;r"},
      // A text without the scheme delimiter is all scheme.
      {"nothing-else", "nothing-else", "", "", "", 0, "", "", "", ""},
      // The user without a password.
      {"https://me@h/", "https", "me", "", "h", 0, "", "", "", ""},
  };
  for (const ParseCase& c : cases) {
    // Names the text in each failure message, since all cases share the same expectations.
    SCOPED_TRACE(c.text);
    Build(c.text);
    EXPECT_EQ(Field(0), c.scheme);
    EXPECT_EQ(Field(4), c.user);
    EXPECT_EQ(Field(8), c.password);
    EXPECT_EQ(Field(12), c.host);
    EXPECT_EQ(ReadU32(kRecord + 16), c.port);
    EXPECT_EQ(Field(20), c.path);
    EXPECT_EQ(Field(24), c.parameters);
    EXPECT_EQ(Field(28), c.query);
    EXPECT_EQ(Field(32), c.fragment);
    // The next round initialises the same address again, so this round's strings are released
    // first.
    so::UrlRecordDestroy(kRecord);
  }
}

// The tail begins at the path, without a slash in front, and each later part brings its own lead
// back: ';' for parameters, '?' for the query and '#' for the fragment.
TEST_F(OnlineHttpUrlTest, TheTailGivesBackThePathWithItsTrailingPartsInOrder) {
  Build("https://u:pw@h:1/a/b;p?q#f");
  EXPECT_EQ(Tail(), "a/b;p?q#f");
  so::UrlRecordDestroy(kRecord);
  Build("https://h/p#f");
  EXPECT_EQ(Tail(), "p#f");  // no parameter or query lead
}

// Scheme, "://", host and the slash before the path are written even when the path is empty. The
// '@' depends on a user, the ':' on a password or a port other than 0.
TEST_F(OnlineHttpUrlTest, CompositionLeavesOutWhatIsAbsent) {
  Build("https://h/");
  EXPECT_EQ(Composed(), "https://h/");
  so::UrlRecordDestroy(kRecord);
  Build("https://u@h:8080/");
  EXPECT_EQ(Composed(), "https://u@h:8080/");
  so::UrlRecordDestroy(kRecord);
  Build("https://u:w@h/p?t");
  EXPECT_EQ(Composed(), "https://u:w@h/p?t");
  // A user of empty text: neither the terminator nor the password is written.
  PlantString(kText, "");
  // Only the user changes; the password "w" is still in the record at offset 8. Its absence from
  // the composed text shows that the password is written only behind a user.
  tavo::online::strings::StringAssignCStr(kRecord + 4, kText);
  EXPECT_EQ(Composed(), "https://h/p?t");
  // Port 1 is written; port 0 is not.
  PlantU32(kRecord + 16, 1);
  EXPECT_EQ(Composed(), "https://h:1/p?t");
}

// With no text the scheme falls back to "https" and the other parts stay empty: "https" + "://" +
// an empty host + "/" gives three slashes in a row.
TEST_F(OnlineHttpUrlTest, AnEmptyTextGivesTheDefaultSchemeAndAnEmptyHost) {
  Build("");
  EXPECT_EQ(Composed(), "https:///");
}

TEST_F(OnlineHttpUrlTest, TheUrlTextIsAppendedBehindWhatTheBuilderHolds) {
  Build("https://h:5/p");
  constexpr uint32_t kBuilder = 0x82604000;
  tavo::online::foundation::TextBuilderInit(kBuilder);
  // Writes over the text the record was parsed from. The URL still comes out whole below, so the
  // record's fields must hold characters of their own.
  PlantString(kText, "url=");
  tavo::online::foundation::TextBuilderAppendString(kBuilder, kText);
  // The builder's address is the return value, which lets appends be chained.
  EXPECT_EQ(so::TextBuilderAppendUrl(kBuilder, kRecord), kBuilder);
  EXPECT_EQ(ReadString(tavo::online::foundation::TextBuilderText(kBuilder)), "url=https://h:5/p");
}

// Every byte that is not an ASCII letter or digit becomes '%' and two upper-case hex digits,
// including '-', '.', '_' and '~', which many URL encoders leave alone. The byte 0xE9 is escaped
// by itself, without regard to any character encoding.
TEST_F(OnlineHttpUrlTest, EscapingLeavesOnlyLettersAndDigits) {
  const std::pair<std::string, std::string> cases[] = {
      {"Abc019xyz", "Abc019xyz"},
      {"a b-c.d", "a%20b%2Dc%2Ed"},
      {"\xE9", "%E9"},
      {"_~", "%5F%7E"},
      {"", ""},
  };
  for (const auto& [text, escaped] : cases) {
    Source(text);
    so::UrlEscape(kOut, kSource);
    EXPECT_EQ(Str(kOut), escaped) << text;
  }
}

// An escape needs two characters behind the '%', else it is copied as it stands ("100%", "ab%4").
// A character that is no hex digit counts as 0: "%4g" gives 0x40, which is '@', and "%zz" gives a
// zero byte that ends the text at once, as "%00" does behind the 'x'. A '+' stays a '+'.
TEST_F(OnlineHttpUrlTest, DecodingFollowsTheEscapeRules) {
  const std::pair<std::string, std::string> cases[] = {
      {"a%20b", "a b"}, {"%41%42", "AB"}, {"100%", "100%"}, {"ab%4", "ab%4"},
      {"%zz", ""},      {"a+b", "a+b"},   {"%4g1", "@1"},   {"x%00y", "x"},
  };
  for (const auto& [text, decoded] : cases) {
    Source(text);
    EXPECT_EQ(so::PercentDecode(kOut, kSource), kOut);
    EXPECT_EQ(Str(kOut), decoded) << text;
  }
}

// The record is four words: a text, a number and two more texts.
TEST_F(OnlineHttpUrlTest, TheTextNumberRecordIsSetAndClearedInFull) {
  constexpr uint32_t kPair = 0x82605000;
  PlantString(kText, "one");
  PlantString(kText + 16, "two");
  PlantString(kText + 32, "three");
  // Zeroes the four words, so the record starts from null strings and the number 0.
  for (uint32_t i = 0; i < 16; i += 4)
    PlantU32(kPair + i, 0);
  so::TextNumberRecordSet(kPair, kText, 42, kText + 16, kText + 32);
  EXPECT_EQ(Str(kPair), "one");
  EXPECT_EQ(ReadU32(kPair + 4), 42u);
  EXPECT_EQ(Str(kPair + 8), "two");
  EXPECT_EQ(Str(kPair + 12), "three");
  // Clearing leaves empty strings, not null ones: Str would show "<null>" for a zero word.
  so::TextNumberRecordClear(kPair);
  EXPECT_EQ(Str(kPair), "");
  EXPECT_EQ(ReadU32(kPair + 4), 0u);
  EXPECT_EQ(Str(kPair + 8), "");
  EXPECT_EQ(Str(kPair + 12), "");
}

class OnlineHttpTextSinkTest : public OnlineTest {};

// The sink starts on the 256-byte buffer inside itself and moves to an allocated block when the
// text outgrows it. The begin pointer at offset 4 tells which of the two is in use.
TEST_F(OnlineHttpTextSinkTest, AppendsStopAtAZeroByteAndDestructionFreesTheGrownBlock) {
  so::TextSinkInit(kSink);
  EXPECT_EQ(ReadU32(kSink), so::TextSinkTable());
  EXPECT_EQ(ReadU32(kSink + 4), kSink + 16);  // begin: the inline buffer
  EXPECT_EQ(ReadU32(kSink + 8), 256u);
  // The three bytes directly behind the inline buffer, which runs from offset 16 to 16 + 256 =
  // 272, that is 4 + 268.
  EXPECT_EQ(ReadU8(kSink + 4 + 268), 0);
  EXPECT_EQ(ReadU8(kSink + 4 + 269), 1);
  EXPECT_EQ(ReadU8(kSink + 4 + 270), 1);
  // The length given is 3, yet only the 'a' arrives because the zero byte ends the append. The
  // append of length 0 that follows also succeeds and adds nothing.
  PlantBytes(kText, std::vector<uint8_t>{'a', 0, 'b'});
  EXPECT_TRUE(so::TextSinkAppend(kSink, kText, 3));
  EXPECT_TRUE(so::TextSinkAppend(kSink, kText, 0));
  EXPECT_EQ(ReadString(ReadU32(kSink + 4)), "a");
  // Through the class's slot 1, as producers call it.
  PlantString(kText, std::string(300, 'x'));
  // The sink holds one character already, so 300 more make 301, past the 256 bytes of the inline
  // buffer. That forces the growth the expectations below look for.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(so::kTextSinkAppendSlot,
                                                                            kSink, kText, 300)),
            1u);
  EXPECT_EQ(ReadString(ReadU32(kSink + 4), 400), "a" + std::string(300, 'x'));
  EXPECT_NE(ReadU32(kSink + 4), kSink + 16);
  so::TextSinkDestroy(kSink);
  // Destruction ends in the base class, which leaves its own table in the first word.
  EXPECT_EQ(ReadU32(kSink), so::TextSinkBaseTable());
}

TEST_F(OnlineHttpTextSinkTest, ASmallSinkFreesNothingAndTheDeletingDestructorFreesTheSink) {
  // Taken from the framework's allocator and not from a fixed address, because the deleting
  // destructor gives the sink's block back.
  const uint32_t sink = tavo::online::core_runtime::FrameworkNew(sizeof(so::TextSinkRecord), 0, 0);
  ASSERT_NE(sink, 0u);
  so::TextSinkInit(sink);
  PlantString(kText, "short");
  so::TextSinkAppend(sink, kText, 5);
  // Five characters fit the inline buffer, so the sink owns no second block and its own block is
  // the only one to free.
  EXPECT_EQ(ReadU32(sink + 4), sink + 16);
  // Slot 0 with flag 1: the checking heap sees the sink's block go back with category 3.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, sink, 1);
}

// Sets up a tree whose record also carries the time of the last sweep, 64 bits at offset 8. An
// element is two words, a key and the milliseconds it has left; a sweep charges the time since the
// last one to every element.
class OnlineHttpSweepTest : public OnlineClockTest {
 protected:
  static constexpr uint32_t kTable = 0x82606000;
  void SetUp() override {
    OnlineClockTest::SetUp();
    ASSERT_TRUE(tavo::online::collections::ContainerTreeInit(kTable));
    SetTime(10000);
    // The last sweep is set equal to the clock, so a test's elapsed time is simply its new time
    // minus 10000.
    PlantU64(kTable + 8, 10000);
  }
  // Builds the eight-byte element in kText and inserts it at the point found by comparing keys,
  // which keeps the tree in ascending key order. A failed ASSERT here leaves only Add, not the
  // calling test.
  void Add(uint32_t key, uint32_t lifetime) {
    namespace coll = tavo::online::collections;
    PlantU32(kText, key);
    PlantU32(kText + 4, lifetime);
    const auto point = coll::ContainerTreeFindInsertPoint(
        kTable, [&](uint32_t element) { return key < ReadU32(element); });
    ASSERT_NE(coll::ContainerTreeInsertAt(kTable, point.parent, point.left, kText, 8), 0u);
  }
  // (key, lifetime) of every element in order.
  std::vector<std::pair<uint32_t, uint32_t>> Entries() {
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    // The element lies 16 bytes into its node: the key at 16, the remaining lifetime at 20.
    tavo::online::strings::ForEachInTree(kTable, [&](uint32_t node) {
      entries.emplace_back(ReadU32(node + 16), ReadU32(node + 20));
    });
    return entries;
  }
};

// Lifetimes around the 1000 ms that will be charged: one equal to it, one just above, one well
// below and two far above.
TEST_F(OnlineHttpSweepTest, ChargesTheTimePassedOncePerSecond) {
  Add(1, 5000);
  Add(2, 1000);
  Add(3, 1001);
  Add(4, 300);
  Add(5, 7000);
  // 999 ms have passed, which is below the one-second step. The recorded time must stay at 10000
  // as well; were it moved, these 999 ms would never be charged.
  SetTime(10999);
  so::SweepExpiredEntries(kTable);
  EXPECT_EQ(Entries().size(), 5u);  // under a second: nothing
  EXPECT_EQ(ReadU64(kTable + 8), 10000u);
  // Now 11000 - 10000 = 1000 ms are charged at once: 5000 becomes 4000, 1001 becomes 1, 7000
  // becomes 6000, and the elements with 1000 and 300 are removed.
  SetTime(11000);
  so::SweepExpiredEntries(kTable);
  // The entry equal to the time passed goes; the one a millisecond above stays with 1 ms; the
  // entry after a removed one is not skipped.
  EXPECT_EQ(Entries(), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 4000}, {3, 1}, {5, 6000}}));
  EXPECT_EQ(ReadU64(kTable + 8), 11000u);
  tavo::online::collections::ContainerTreeDestroy(kTable);
}

// The time has to advance without elements too, or one added later would be charged for time
// before it was in the table.
TEST_F(OnlineHttpSweepTest, AnEmptyTableStillRecordsTheSweepTime) {
  SetTime(12500);
  so::SweepExpiredEntries(kTable);
  EXPECT_EQ(ReadU64(kTable + 8), 12500u);
  tavo::online::collections::ContainerTreeDestroy(kTable);
}

// Lays out an endpoint address by hand: the pointer to its socket-address block at 0, three maps
// at 8, 28 and 48, the cached text at 68 and, at 73, the byte that says whether that text is
// current.
class OnlineHttpAddressTextTest : public OnlineTest {
 protected:
  static constexpr uint32_t kAddress = 0x82607000;  // 76 bytes
  static constexpr uint32_t kBlock = 0x82607100;    // its 128-byte socket-address block
  static constexpr uint32_t kBuilder = 0x82607200;
  void SetUp() override {
    OnlineTest::SetUp();
    // Zeroing the address also makes its text null and marks it stale, which is the state the test
    // starts from.
    for (uint32_t b = 0; b < 76; b += 4)
      PlantU32(kAddress + b, 0);
    for (uint32_t b = 0; b < 128; b += 4)
      PlantU32(kBlock + b, 0);
    // The block follows the IPv4 socket address layout: family 2, port 3074, then the address
    // 0x0A000001, which is 10.0.0.1.
    PlantU16(kBlock, 2);
    PlantU16(kBlock + 2, 3074);
    PlantU32(kBlock + 4, 0x0A000001);
    PlantU32(kAddress, kBlock);
    PlantU32(kAddress + 4, 1);
    for (const uint32_t map : {8u, 28u, 48u})
      ASSERT_TRUE(tavo::online::collections::ContainerTreeInit(kAddress + map));
  }
  void TearDown() override {
    tavo::online::collections::SetOptionalString(kAddress, 0);
    for (const uint32_t map : {8u, 28u, 48u})
      tavo::online::collections::NameMapDestroy(kAddress + map);
    OnlineTest::TearDown();
  }
};

// Follows the cached text through its use: built while stale, then handed out unchanged by each
// later call and by the builder's append.
TEST_F(OnlineHttpAddressTextTest, AStaleTextIsBuiltOnceAndAppendedBehindTheBuildersText) {
  EXPECT_EQ(ReadU8(kAddress + 73), 0);  // stale
  so::EndpointAddressEnsureText(kAddress);
  EXPECT_EQ(ReadU8(kAddress + 73), 1);
  const uint32_t text = ReadU32(kAddress + 68);
  EXPECT_NE(ReadString(text).find("3074"), std::string::npos);
  so::EndpointAddressEnsureText(kAddress);  // current: nothing rebuilt
  // The same address as before shows that the second call kept the text.
  EXPECT_EQ(ReadU32(kAddress + 68), text);
  EXPECT_EQ(so::EndpointAddressGetText(kAddress), text);
  EXPECT_EQ(so::EndpointAddressGetText(kAddress), text);
  tavo::online::foundation::TextBuilderInit(kBuilder);
  PlantString(0x82607400, "peer ");
  tavo::online::foundation::TextBuilderAppendString(kBuilder, 0x82607400);
  EXPECT_EQ(so::TextBuilderAppendEndpointAddress(kBuilder, kAddress), kBuilder);
  EXPECT_EQ(ReadString(tavo::online::foundation::TextBuilderText(kBuilder)),
            "peer " + ReadString(text));
}

// Gives the traced object a class table of its own, in which only the description slot leads to a
// function, the double registered here. The tests then read the finished line back from the trace
// log.
class OnlineHttpTraceLineTest : public OnlineTest {
 protected:
  static constexpr vdk::own::Block kRun =
      tavo::online::MethodRun(47, tavo::online::MethodGroup::kHttp);
  static constexpr uint32_t kObject = 0x82608000;
  static constexpr uint32_t kTable = 0x82608010;  // slots 0 to 7; slot 7 the description
  static constexpr uint32_t kDescribe = kRun.Address(48);
  void SetUp() override {
    OnlineTest::SetUp();
    PlantString(kText, "object 7");
    // Stands in for the object's describe method: it takes the object and the address of a string
    // to construct, and fills that string with "object 7".
    RegisterDouble<void(uint32_t, uint32_t)>(kDescribe, [this](uint32_t object, uint32_t out) {
      EXPECT_EQ(object, kObject);
      tavo::online::strings::StringFromCString(out, kText);
    });
    // The other seven slots stay 0, since composing a trace line needs nothing but the
    // description.
    for (uint32_t slot = 0; slot < 8; ++slot)
      PlantU32(kTable + 4 * slot, slot == so::kObjectDescribeSlot ? kDescribe : 0);
    PlantU32(kObject, kTable);
  }
  // The newest line of the current trace log.
  std::string LastLine() {
    const uint32_t log = so::CurrentTraceLog();
    // The log's first two words bound an array of 4-byte slots, and the word at 12 is the index
    // the next line will go to.
    const uint32_t next = ReadU32(log + 12);
    const uint32_t count = (ReadU32(log + 4) - ReadU32(log)) / 4;
    // The newest line lies one slot before the next index, wrapping round. Adding count first
    // keeps the unsigned subtraction from passing below 0: with 8 slots and next at 0 it gives (0
    // + 8 - 1) % 8 = 7.
    so::TraceLogReadSlot(kOut, log, (next + count - 1) % count);
    const std::string line = Str(kOut);
    tavo::online::strings::StringDestroy(kOut);
    return line;
  }
  std::string Str(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string("<null>") : ReadString(chars);
  }
};

// A null text gives the description alone, with no separator behind it.
TEST_F(OnlineHttpTraceLineTest, TheLineIsTheDescriptionAndTheTextBehindASeparator) {
  so::TraceObjectMessage(kObject, 0);
  std::string line = LastLine();
  ASSERT_GE(line.size(), 8u);
  EXPECT_EQ(line.substr(line.size() - 10), ": object 7");  // the ring's own ": " then the line
  // Planted 64 bytes further on because the double still reads "object 7" from kText when the line
  // is made.
  PlantString(kText + 64, "went away");
  so::TraceObjectMessage(kObject, kText + 64);
  line = LastLine();
  // The 21 characters are the log's ": " (2), "object 7" (8), the separator ": " (2) and "went
  // away" (9).
  EXPECT_EQ(line.substr(line.size() - 21), ": object 7: went away");
}

}  // namespace
