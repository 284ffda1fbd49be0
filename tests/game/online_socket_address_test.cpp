// Socket addresses, address blocks, the address-and-port pair, key pairs, network address records
// and address schemes: the records read and written at their literal offsets.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/strings.h>

#include "game/online_fixture.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/net_address_record.h"

namespace {

namespace fn = tavo::online::foundation;
namespace cr = tavo::online::core_runtime;

// Records are planted or built in guest memory, passed to the address routines by address and
// checked byte by byte, texts included. The formatters report success as 1 and refusal as 0, while
// the scheme parser writes a result record whose first word is the code. Output areas are filled
// with a marker where a test has to show how far a write went. kText and kInput are shared by the
// steps of a test, so they are planted again when old contents would matter.
constexpr uint32_t kA = 0x82600000;  // socket addresses / blocks (32 bytes each)
constexpr uint32_t kB = 0x82600040;
constexpr uint32_t kText = 0x82600100;    // output texts
constexpr uint32_t kRecord = 0x82600300;  // a 56-byte network address record
constexpr uint32_t kInput = 0x82600400;   // input bytes and texts
constexpr uint32_t kResult = 0x82600500;  // a FrameworkResult

class SocketAddressTest : public OnlineTest {
 protected:
  // Writes the first eight bytes only: the family 2 at +0, the port at +2 and the address at +4.
  // Whatever lies behind them stays.
  void PlantAddress(uint32_t at, uint32_t address, uint16_t port) {
    PlantU16(at, 2);
    PlantU16(at + 2, port);
    PlantU32(at + 4, address);
  }
  // The limit bounds the read when a text has been cut without a terminator.
  std::string Text(uint32_t at, size_t max = 200) { return vdk::guest::ReadString(at, max); }
};

TEST_F(SocketAddressTest, InitClearsTheAddressAndSetsTheFamily) {
  // Filled first, so the zeros found later are the work of the init, including the padding from +8
  // to +15.
  for (uint32_t i = 0; i < 16; ++i)
    PlantU8(kA + i, 0xAB);
  fn::SockAddrInit(kA);
  EXPECT_EQ(ReadU16(kA), 2u);
  EXPECT_EQ(fn::SockAddrGetPort(kA), 0u);
  EXPECT_EQ(fn::SockAddrGetAddress(kA), 0u);
  for (uint32_t i = 8; i < 16; ++i)
    EXPECT_EQ(ReadU8(kA + i), 0u) << i;
  EXPECT_EQ(fn::SockAddrSize(), 16u);
}

TEST_F(SocketAddressTest, FieldsAreStoredInNetworkOrderAsTheyStand) {
  fn::SockAddrInit(kA);
  fn::SockAddrSetPort(kA, 9104);
  fn::SockAddrSetAddress(kA, 0xC0A80001);
  EXPECT_EQ(ReadU8(kA + 2), 0x23u);  // 9104 = 0x2390
  EXPECT_EQ(ReadU8(kA + 3), 0x90u);
  EXPECT_EQ(ReadU8(kA + 4), 192u);
  EXPECT_EQ(ReadU8(kA + 7), 1u);
  // The address takes the high 32 bits and the port the low 16, with zeros between: 0xC0A80001,
  // 0000, 0x2390.
  EXPECT_EQ(fn::SockAddrKey(kA), 0xC0A8000100002390ull);
}

TEST_F(SocketAddressTest, LoopbackFormatsWithinTheSizeThresholds) {
  fn::SockAddrInit(kA);
  EXPECT_EQ(fn::SockAddrSetLoopback(kA), 1u);
  EXPECT_EQ(fn::SockAddrFormatAddress(kA, kText, 15), 0u);
  EXPECT_EQ(fn::SockAddrFormatAddress(kA, kText, 16), 1u);
  EXPECT_EQ(Text(kText), "127.0.0.1");
  // This formatter asks for 17 bytes, one more than the socket address's own, so the same 16 that
  // passed above is refused here.
  EXPECT_EQ(fn::FormatIpv4(0xC0A80001, kText, 16), 0u);
  EXPECT_EQ(fn::FormatIpv4(0xFFFFFFFF, kText, 17), 1u);
  EXPECT_EQ(Text(kText), "255.255.255.255");
}

TEST_F(SocketAddressTest, PortTextIsDecimalAndCutToTheSize) {
  PlantAddress(kA, 0, 65535);
  PlantString(kText, "zzzzzzzz");
  EXPECT_EQ(fn::SockAddrFormatPort(kA, kText, 16), 1u);
  EXPECT_EQ(Text(kText), "65535");
  PlantString(kText, "zzzzzzzz");
  // The cut still reports 1, so the result does not tell a caller that digits are missing.
  EXPECT_EQ(fn::SockAddrFormatPort(kA, kText, 3), 1u);
  EXPECT_EQ(Text(kText, 8), "655zzzzz");  // three bytes, no room for the terminator
}

TEST_F(SocketAddressTest, OrderIsByAddressThenPort) {
  struct Case {
    uint32_t address_a;
    uint16_t port_a;
    uint32_t address_b;
    uint16_t port_b;
    bool less;
    bool equal;
  };
  const Case cases[] = {
      {0x0A000001, 100, 0x0A000001, 200, true, false},
      {0x0A000001, 200, 0x0A000001, 100, false, false},
      {0x0A000001, 65535, 0x0A000002, 0, true, false},
      {0x0A000002, 0, 0x0A000001, 65535, false, false},
      {0x0A000001, 7, 0x0A000001, 7, false, true},
      {0x0A000001, 65535, 0xC0A80001, 0, true, false},  // compared unsigned
      {0xC0A80001, 0, 0x0A000001, 65535, false, false},
  };
  for (const Case& c : cases) {
    PlantAddress(kA, c.address_a, c.port_a);
    PlantAddress(kB, c.address_b, c.port_b);
    EXPECT_EQ(fn::SockAddrLess(kA, kB), c.less) << c.address_a << ":" << c.port_a;
    EXPECT_EQ(fn::SockAddrEquals(kA, kB), c.equal) << c.address_a << ":" << c.port_a;
  }
}

TEST_F(SocketAddressTest, DiffersComparesAddressAndPortNotTheFamily) {
  PlantAddress(kA, 0x7F000001, 80);
  PlantAddress(kB, 0x7F000001, 80);
  // The families now differ, 2 against 23, and the records must still count as the same.
  PlantU16(kB, 23);
  EXPECT_EQ(fn::SocketAddressDiffers(kA, kB), 0u);
  PlantU16(kB + 2, 81);
  EXPECT_EQ(fn::SocketAddressDiffers(kA, kB), 1u);
  EXPECT_EQ(fn::IsLoopbackAddress(kA), 1u);
  PlantU32(kA + 4, 0x7F000002);
  EXPECT_EQ(fn::IsLoopbackAddress(kA), 0u);
}

TEST_F(SocketAddressTest, AddressBlocksCopyAllThirtyTwoBytes) {
  // Values start at 1, so a byte that was not copied would show as 0 in untouched memory.
  for (uint32_t i = 0; i < 32; ++i)
    PlantU8(kA + i, static_cast<uint8_t>(i + 1));
  fn::CopyAddressBlock(kB, kA);
  for (uint32_t i = 0; i < 32; ++i)
    EXPECT_EQ(ReadU8(kB + i), i + 1) << i;
}

TEST_F(SocketAddressTest, AddressPortPairAndKeyPair) {
  fn::NetAddressPortSet(kA, 0x0A000001, 9150);
  EXPECT_EQ(ReadU32(kA), 0x0A000001u);
  EXPECT_EQ(ReadU16(kA + 4), 9150u);
  fn::NetAddressPortSetPort(kA, 1);
  fn::NetAddressPortSetAddress(kA, 2);
  EXPECT_EQ(fn::NetAddressPortGetPort(kA), 1u);
  EXPECT_EQ(fn::NetAddressPortGetAddress(kA), 2u);

  for (uint32_t i = 0; i < 24; ++i)
    PlantU8(kInput + i, static_cast<uint8_t>(0xA0 + i));
  // The first 8 bytes come from one source and the next 16 from the other. The sources are
  // neighbours in kInput, so the result must equal the 24 input bytes in a row.
  fn::XNetKeyPairInit(kB, kInput, kInput + 8);
  for (uint32_t i = 0; i < 24; ++i)
    EXPECT_EQ(ReadU8(kB + i), 0xA0 + i) << i;
}

TEST_F(SocketAddressTest, NetworkAddressRecordFieldsAndTexts) {
  fn::NetAddressRecordSetA(kRecord, 0xC0A80001);
  fn::NetAddressRecordSetB(kRecord, 0x0A000002);
  fn::NetAddressRecordSetC(kRecord, 0x7F000001);
  EXPECT_EQ(ReadU32(kRecord + 0), 0xC0A80001u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0x0A000002u);
  EXPECT_EQ(ReadU32(kRecord + 8), 0x7F000001u);
  EXPECT_EQ(fn::NetAddressRecordFormatB(kRecord, kText, 16), 0u);
  EXPECT_EQ(fn::NetAddressRecordFormatB(kRecord, kText, 17), 1u);
  EXPECT_EQ(Text(kText), "10.0.0.2");

  fn::NetAddressRecordSetFlags(kRecord, 0);
  PlantString(kText, "x");
  EXPECT_EQ(fn::NetAddressRecordFormatFlags(kRecord, kText, 64), 1u);
  EXPECT_EQ(Text(kText), "");
  // 7 sets bits 0, 1 and 2. Each name is followed by a space, the last one too.
  fn::NetAddressRecordSetFlags(kRecord, 7);
  EXPECT_EQ(fn::NetAddressRecordFormatFlags(kRecord, kText, 64), 1u);
  EXPECT_EQ(Text(kText), "online local secure ");  // bits 0, 2, 1 in that order
  PlantString(kText, "zzzzzzzzzz");
  // "online " is seven characters and fills the room, so the terminator replaces its space and the
  // eighth byte keeps its z.
  EXPECT_EQ(fn::NetAddressRecordFormatFlags(kRecord, kText, 7), 1u);  // "online " fills it
  EXPECT_EQ(ReadBytes(kText, 8), (std::vector<uint8_t>{'o', 'n', 'l', 'i', 'n', 'e', 0, 'z'}));

  // No name has been set: the pointer at +16 is still 0, and formatting then answers 0.
  EXPECT_EQ(fn::NetAddressRecordGetName(kRecord), 0u);
  EXPECT_EQ(fn::NetAddressRecordFormatName(kRecord, kText, 64), 0u);
  PlantString(kInput, "peer-one");
  // The record holds only a pointer to the name, so the text in kInput has to stay in place while
  // the record is used.
  PlantU32(kRecord + 16, kInput);
  PlantString(kText, "zzzzzzzzzz");
  // Room for 4 gives three characters and a terminator. Unlike the port text, a cut name is ended.
  EXPECT_EQ(fn::NetAddressRecordFormatName(kRecord, kText, 4), 1u);
  EXPECT_EQ(ReadBytes(kText, 6), (std::vector<uint8_t>{'p', 'e', 'e', 0, 'z', 'z'}));  // cut, ended
  EXPECT_EQ(fn::NetAddressRecordFormatName(kRecord, kText, 0), 1u);  // no room: nothing written
  EXPECT_EQ(ReadBytes(kText, 4), (std::vector<uint8_t>{'p', 'e', 'e', 0}));
  EXPECT_EQ(fn::NetAddressRecordFormatName(kRecord, kText, 64), 1u);
  EXPECT_EQ(Text(kText), "peer-one");
}

TEST_F(SocketAddressTest, ConsoleAddressIsCopiedAndWrittenAsHex) {
  // 35 x 7 is 245, so no product overflows a byte and all 36 values differ: a swapped or missing
  // byte would show.
  for (uint32_t i = 0; i < 36; ++i)
    PlantU8(kInput + i, static_cast<uint8_t>(i * 7));
  fn::NetAddressRecordSetConsoleAddress(kRecord, kInput);
  // The address starts at +20 and its 36 bytes run to the end of the 56-byte record.
  EXPECT_EQ(fn::NetAddressRecordConsoleAddress(kRecord), kRecord + 20);
  EXPECT_EQ(ReadU8(kRecord + 20 + 35), 245u);
  // 36 bytes make 72 hex digits, and the terminator needs one more.
  EXPECT_EQ(fn::NetAddressRecordFormatConsoleAddress(kRecord, kText, 72), 0u);
  EXPECT_EQ(fn::NetAddressRecordFormatConsoleAddress(kRecord, kText, 73), 1u);
  EXPECT_EQ(Text(kText),
            "00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9E0E7EEF5");
}

TEST_F(SocketAddressTest, RecordListsAddressFiftySixBytesApart) {
  fn::NetAddressRecordListInit(kA);
  EXPECT_EQ(fn::NetAddressRecordListCount(kA), 0u);
  EXPECT_EQ(ReadU32(kA + 4), 0u);
  PlantU32(kA, 3);
  PlantU32(kA + 4, 0x82610000);
  EXPECT_EQ(fn::NetAddressRecordListCount(kA), 3u);
  // Entry 2 lies 2 x 56 = 112 bytes in. Only the address is computed, so nothing has to be planted
  // at 0x82610000.
  EXPECT_EQ(fn::NetAddressRecordListAt(kA, 2), 0x82610000u + 112);
}

TEST_F(SocketAddressTest, SchemeExtractionResults) {
  struct Case {
    const char* text;
    uint32_t capacity;
    uint32_t code;
    const char* scheme;
  };
  // A scheme needs at least one character, holds only the characters allowed, and must be followed
  // by "://". The capacity counts the terminator: "abcd" fails with 4 and fits with 5. A malformed
  // scheme is reported before a lack of room, as the two rows with capacity 0 show.
  const Case cases[] = {
      {"udp://host:9104", 64, 0x00010001, "udp"},
      {"Secure_1-x://a", 64, 0x00010001, "Secure_1-x"},
      {"://host", 64, 0x80050003, nullptr},      // the separator first
      {"udp:/host", 64, 0x80050003, nullptr},    // no separator
      {"u.dp://host", 64, 0x80050003, nullptr},  // a character a scheme cannot hold
      {"udp", 64, 0x80050003, nullptr},
      {"udps://a://b", 64, 0x00010001, "udps"},  // only the first separator counts
      {"abcd://x", 4, 0x8001000F, nullptr},      // no room for the terminator
      {"abcd://x", 0, 0x8001000F, nullptr},      // no room at all: the copy refuses it
      {"ab.d://x", 0, 0x80050003, nullptr},      // the scheme is judged before the room
      {"abcd://x", 5, 0x00010001, "abcd"},
  };
  for (const Case& c : cases) {
    PlantString(kInput, c.text);
    PlantString(kText, "----------");
    cr::ParseAddressScheme(kResult, kInput, kText, c.capacity);
    EXPECT_EQ(ReadU32(kResult), c.code) << c.text;
    // The word at +8 is the same on success and on failure, so only the first word tells them
    // apart.
    EXPECT_EQ(ReadU32(kResult + 8), 27u) << c.text;
    if (c.scheme != nullptr) {
      EXPECT_EQ(Text(kText), c.scheme) << c.text;
    }
  }
  PlantU8(kInput, 'a');
  // A byte above 0x7F is no scheme character. It is negative as a signed char, so a character test
  // must not use it as a plain index.
  PlantU8(kInput + 1, 0x80);
  PlantString(kInput + 2, "://x");
  cr::ParseAddressScheme(kResult, kInput, kText, 64);
  EXPECT_EQ(ReadU32(kResult), 0x80050003u);
  cr::ParseAddressScheme(kResult, 0, kText, 64);
  EXPECT_EQ(ReadU32(kResult), 0x8001000Cu);
  // kInput still holds the bad scheme, yet the answer is the code for a missing output: the
  // pointers are checked before the text.
  cr::ParseAddressScheme(kResult, kInput, 0, 64);
  EXPECT_EQ(ReadU32(kResult), 0x8001000Au);
}

TEST_F(SocketAddressTest, ExtractionReadsTheAddressObjectsText) {
  // The object's first word points to its text. When it is 0 the answer is the same code as for a
  // null text.
  PlantU32(kA, 0);
  cr::ExtractAddressScheme(kResult, kA, kText, 64);
  EXPECT_EQ(ReadU32(kResult), 0x8001000Cu);
  PlantString(kInput, "http://x");
  PlantU32(kA, kInput);
  cr::ExtractAddressScheme(kResult, kA, kText, 64);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  EXPECT_EQ(Text(kText), "http");
}

TEST_F(SocketAddressTest, SchemeKinds) {
  // Kinds match the exact lower-case name, so "UDP" is 0. A well-formed but unknown scheme and a
  // text that does not parse give 0 as well.
  const std::pair<const char*, uint32_t> cases[] = {
      {"udp://a", 1}, {"udps://a", 2}, {"http://a", 3}, {"UDP://a", 0},
      {"ftp://a", 0}, {"udp", 0},      {"u+p://a", 0},
  };
  for (const auto& [text, kind] : cases) {
    PlantString(kInput, text);
    EXPECT_EQ(cr::GetAddressSchemeKind(kInput), kind) << text;
  }
}

}  // namespace
