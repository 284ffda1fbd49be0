// The printf family over guest varargs: the console's format syntax and results, arguments in
// registers, stack slots and guest va_lists, the bounded forms and printf's output to the log.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/frame.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/format.h>

#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

using namespace vdk::crt;

// Formats guest strings by several routes and compares the text, the returned length and, for the
// bounded forms, the exact bytes left in the buffer. A table of raw 64-bit slots goes through
// FormatToString, CallWithSlots drives the registered guest entries with registers and stack laid
// out as a guest call, and other tests call the host-side functions directly. Doubles travel as
// their 64-bit patterns and strings as guest addresses. The tests share a few fixed guest
// addresses, so a format, and any marker bytes, must be planted before the call that uses them.
uint64_t Bits(double value) {
  return std::bit_cast<uint64_t>(value);
}

// The addresses leave 0x1000 bytes for a format before kBuffer and 0x1000 for output before
// kHello. An unbounded result of 4096 characters or more would run into the planted argument
// strings.
class CrtFormatTest : public GuestTest {
 protected:
  static constexpr uint32_t kFormat = 0x82600000;
  static constexpr uint32_t kBuffer = 0x82601000;
  static constexpr uint32_t kHello = 0x82602000;
  static constexpr uint32_t kAb = 0x82602010;
  static constexpr uint32_t kWide = 0x82602020;
  static constexpr uint32_t kCell = 0x82602040;
  static constexpr uint32_t kVaList = 0x82603000;
  static constexpr uint32_t kSprintfEntry = 0x82700000;
  static constexpr uint32_t kSnprintfEntry = 0x82700010;

  void SetUp() override {
    GuestTest::SetUp();
    PlantString(kHello, "hello");
    PlantString(kAb, "ab");
    // Guest wide characters are 16 bits, so the three units fill kWide to kWide + 5: 'H', 'i' and
    // a zero terminator.
    for (uint32_t i = 0; i < 3; ++i)
      PlantU16(kWide + 2 * i, i < 2 ? "Hi"[i] : 0);
    RegisterRaw(kSprintfEntry, &GuestSprintf);
    RegisterRaw(kSnprintfEntry, &GuestSnprintf);
  }

  // Takes the host route through Sprintf and checks that the returned length agrees with the
  // terminated text. A format that emits a zero character would fail that check, since the text
  // read back ends there.
  std::string Format(const std::string& format, std::initializer_list<VarArg> args) {
    PlantString(kFormat, format);
    const int32_t length = Sprintf(kBuffer, kFormat, args);
    const std::string text = ReadString(kBuffer);
    EXPECT_EQ(length, static_cast<int32_t>(text.size())) << format;
    return text;
  }

  // Calls the guest sprintf entry with the slots in registers and, from slot 9 on, on the stack
  // as a guest caller lays them out.
  int32_t CallWithSlots(uint32_t entry, const std::vector<uint64_t>& slots) {
    // The size is tested before subtracting because the difference is unsigned: 4 slots give 0, 12
    // slots give 4 and so a 32-byte argument area.
    const uint32_t stack_slots = slots.size() > 8 ? static_cast<uint32_t>(slots.size()) - 8 : 0;
    // The frame has to exist before the loop, which addresses the stack slots from r1, and as a
    // local it lasts until the call has returned.
    vdk::guest::StackFrame frame(ctx(), base(), 8 * stack_slots);
    for (size_t i = 0; i < slots.size(); ++i) {
      if (i < 8) {
        // Indexes 0 to 7 go to r3 to r10. Doubles also go here as raw bits, because variadic
        // arguments are read from the general registers.
        ctx().Gpr(static_cast<unsigned>(3 + i)).u64 = slots[i];
      } else {
        // Index 8 lands at r1 + 80 and index 11 at r1 + 104, each slot a full 8 bytes whatever the
        // argument's type.
        PlantU64(ctx().r1.u32 + 80 + 8 * static_cast<uint32_t>(i - 8), slots[i]);
      }
    }
    CallRaw(entry);
    // The signed low half of r3 is taken so that a -1 result compares as -1.
    return ctx().r3.s32;
  }
};

struct FormatCase {
  const char* format;
  // One entry for each value consumed, in order. A star width or precision takes its own entry
  // ahead of the value: "%.*f" uses 2 and then the bits of 3.14159.
  std::vector<uint64_t> slots;
  const char* expected;
};

TEST_F(CrtFormatTest, FormatsAsTheConsolePrints) {
  const double kInf = std::numeric_limits<double>::infinity();
  // Integer rows put stray high bits in the slot to pin the narrowing: %hd of 0x12345 keeps
  // 0x2345, which is 9029, and %hhd of 0x1FF keeps 0xFF, which is -1. Infinity is rounded as if
  // the characters of 1.#INF were digits: at two places the 'N' after "#I" is above '5', so 'I'
  // becomes 'J'; at one place '#' becomes '$'; at none '#' is below '5' and the 1 stays.
  const FormatCase cases[] = {
      {"plain", {}, "plain"},
      {"100%%", {}, "100%"},
      {"%d|%5d|%-5d|%05d", {42, 42, 42, 42}, "42|   42|42   |00042"},
      {"%+d % d %d %i", {5, 5, static_cast<uint64_t>(-5), 9}, "+5  5 -5 9"},
      {"%x %X %#x %#X %o %#o", {255, 255, 255, 255, 8, 8}, "ff FF 0xff 0XFF 10 010"},
      {"%#x", {0}, "0x0"},
      {"%.3d|%.0d|%5.3d|%05.3d", {7, 0, 7, 7}, "007||  007|  007"},
      {"%hd %hu %hhd", {0x12345, 0x18000, 0x1FF}, "9029 32768 -1"},
      {"%lld %I64x %llu",
       {static_cast<uint64_t>(-1234567890123LL), 0x123456789ABCDEF0, UINT64_MAX},
       "-1234567890123 123456789abcdef0 18446744073709551615"},
      {"%u %d", {0xFFFFFFFFFFFFFFFF, 0x00000001FFFFFFFF}, "4294967295 -1"},
      {"%ld %I32d %Id", {1, 2, 3}, "1 2 3"},
      {"%c%c|%3c|%-3c|", {'o', 'k', 'x', 'y'}, "ok|  x|y  |"},
      {"%s|%8s|%-8s|%.2s|%.0s|",
       {kHello, kHello, kHello, kHello, kHello},
       "hello|   hello|hello   |he||"},
      {"%05s", {kAb}, "000ab"},
      {"%s %.3s", {0, 0}, "(null) (nu"},
      {"%S|%ls|%ws|%hs", {kWide, kWide, kWide, kAb}, "Hi|Hi|Hi|ab"},
      {"%C%lc", {0x41, 0x263A}, "A?"},
      {"%p %#p", {0x82001234, 0xAB}, "82001234 0X000000AB"},
      {"%*d|%-*d|%.*f|%*d",
       {5, 42, 4, 7, 2, Bits(3.14159), static_cast<uint64_t>(-4), 1},
       "   42|7   |3.14|1   "},
      {"%.*d", {static_cast<uint64_t>(-1), 0}, "0"},  // a negative precision counts as none
      {"%f %.2f %.0f %.0f",
       {Bits(1.5), Bits(3.14159), Bits(2.5), Bits(0.5)},
       "1.500000 3.14 3 1"},  // halves round up
      {"%.2f %.1f %.3f", {Bits(0.125), Bits(0.25), Bits(1.0625)}, "0.13 0.3 1.063"},
      {"%e %E %.0e %#.0e",
       {Bits(12345.678), Bits(0.00012), Bits(5e10), Bits(5e10)},
       "1.234568e+004 1.200000E-004 5e+010 5.e+010"},
      {"%g %G %g %g %g %g",
       {Bits(0.0001), Bits(1e20), Bits(100000), Bits(1e6), Bits(0.0), Bits(1e-5)},
       "0.0001 1E+020 100000 1e+006 0 1e-005"},
      {"%#g %g %.3g", {Bits(1.5), Bits(123.456), Bits(0.0012345)}, "1.50000 123.456 0.00123"},
      {"%8.3f|%-8.2f|%+.1f|%08.2f|% .1f",
       {Bits(3.14159), Bits(2.5), Bits(1.25), Bits(-1.5), Bits(2.0)},
       "   3.142|2.50    |+1.3|-0001.50| 2.0"},
      {"%f|%.3e", {Bits(-0.0), Bits(0.0)}, "-0.000000|0.000e+000"},
      {"%f", {Bits(1e20)}, "100000000000000000000.000000"},
      {"%.20f", {Bits(0.1)}, "0.10000000000000001000"},  // 17 significant digits, then zeros
      {"%.1f", {Bits(9.96)}, "10.0"},
      {"%f %f", {Bits(kInf), Bits(-kInf)}, "1.#INF00 -1.#INF00"},
      {"%.2f|%.1f|%.0f|%e|%g",
       {Bits(kInf), Bits(kInf), Bits(kInf), Bits(kInf), Bits(kInf)},
       "1.#J|1.$|1|1.#INF00e+000|1.#INF"},
      {"%f %f", {0x7FF8000000000000, 0xFFF8000000000000}, "1.#QNAN0 -1.#IND00"},
      {"%f", {0x7FF0000000000001}, "1.#SNAN0"},
      {"%10.3f|", {Bits(kInf)}, "     1.#IO|"},
      {"[%k]", {}, "[k]"},  // an unknown conversion prints its character
      {"cut %", {}, "cut "},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    PlantString(kFormat, c.format);
    // A new argument list for each case starts reading at its first slot.
    GuestVarArgs args = GuestVarArgs::FromSlots(c.slots);
    EXPECT_EQ(FormatToString(kFormat, args), c.expected);
  }
}

TEST_F(CrtFormatTest, SprintfReadsRegisterAndStackSlotsOfMixedArguments) {
  // 12 slots: buffer, format, then 10 variadic arguments; slots 9 to 12 lie on the stack, among
  // them a double and a string.
  PlantString(kFormat, "%d %s %.2f %x %c %u|%s %.1f %d %lld");
  // Six values fit in r5 to r10, up to 40000, and the bar in the format marks where the stack
  // slots begin. The last value needs all 64 bits: its low half alone would print as 1.
  const int32_t length =
      CallWithSlots(kSprintfEntry, {kBuffer, kFormat, static_cast<uint64_t>(-7), kHello, Bits(2.5),
                                    0xBEEF, 'Q', 40000, kAb, Bits(-0.25), 99, 0x7000000000000001});
  const std::string expected = "-7 hello 2.50 beef Q 40000|ab -0.3 99 8070450532247928833";
  EXPECT_EQ(ReadString(kBuffer), expected);
  EXPECT_EQ(length, static_cast<int32_t>(expected.size()));
}

// A result that is not negative does not promise a terminator. For "hello", a count of 6 stores
// the zero too, 5 returns 5 without it, and 3 stores "hel" and returns -1.
TEST_F(CrtFormatTest, SnprintfTruncatesWithoutTerminatorAndReturnsMinusOne) {
  struct Case {
    uint32_t count;
    int32_t result;
    // The rows with a zero inside pass the length 7 explicitly, since construction from a plain
    // literal would stop at that zero.
    std::string buffer;  // the first 7 bytes afterwards ('X' untouched)
  };
  const Case cases[] = {
      {10, 5, std::string("hello\0X", 7)},
      {6, 5, std::string("hello\0X", 7)},
      {5, 5, "helloXX"},  // exactly fits: no terminator, the length
      {3, -1, "helXXXX"},
      {0, -1, "XXXXXXX"},
  };
  PlantString(kFormat, "%s");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Replanted for each case so that bytes from the previous output cannot pass for untouched
    // ones.
    PlantString(kBuffer, "XXXXXXXXXX");
    EXPECT_EQ(CallWithSlots(kSnprintfEntry, {kBuffer, c.count, kFormat, kHello}), c.result);
    // Read as raw bytes because the presence or absence of the terminator is itself under test.
    const std::vector<uint8_t> bytes = ReadBytes(kBuffer, 7);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.buffer);
  }
}

TEST_F(CrtFormatTest, VaListFormsReadEightByteSlotsFromGuestMemory) {
  PlantU64(kVaList, static_cast<uint64_t>(-3));
  PlantU64(kVaList + 8, Bits(0.5));
  PlantU64(kVaList + 16, kHello);
  PlantString(kFormat, "%d %.1f %s");
  // "-3 0.5 hello" is 2 + 1 + 3 + 1 + 5 = 12 characters, terminator not counted. The list is
  // passed by address, so the later calls read the same three slots from the start.
  EXPECT_EQ(Vsprintf(kBuffer, kFormat, kVaList), 12);
  EXPECT_EQ(ReadString(kBuffer), "-3 0.5 hello");
  PlantString(kBuffer, "XXXXXXXXXXXXXXXX");
  EXPECT_EQ(Vsnprintf(kBuffer, 4, kFormat, kVaList), -1);
  // Four characters are stored and the fifth byte is still the marker, so no terminator was
  // written past the count.
  EXPECT_EQ(ReadString(kBuffer).substr(0, 5), "-3 0X");
  EXPECT_EQ(Vscprintf(kFormat, kVaList), 12);
}

TEST_F(CrtFormatTest, PercentNIsRefusedAndWritesNothing) {
  PlantU32(kCell, 0x11111111);
  // The refused %n prints nothing but still uses up its slot. If it did not, %d would print
  // kCell's address instead of 5.
  EXPECT_EQ(Format("a%nb%d", {kCell, 5}), "ab5");
  EXPECT_EQ(ReadU32(kCell), 0x11111111u);
}

TEST_F(CrtFormatTest, HostCallersPassArgumentsAsSlots) {
  EXPECT_EQ(Format("%d %u %.1f %s %c", {-2, 3u, 1.25f, kHello, 'z'}), "-2 3 1.3 hello z");
  PlantString(kFormat, "%lld");
  // 2 to the power 40 has 13 digits, well inside the count of 64, so the text is terminated and
  // can be read back.
  EXPECT_EQ(Snprintf(kBuffer, 64, kFormat, {int64_t{1} << 40}), 13);
  EXPECT_EQ(ReadString(kBuffer), "1099511627776");
}

TEST_F(CrtFormatTest, HugeWidthsPadWithoutHostBuffers) {
  PlantString(kFormat, "%*d");
  // The first slot is the star width, the second the value: 99999 blanks and then the digit 1.
  GuestVarArgs args = GuestVarArgs::FromSlots({100000, 1});
  uint64_t produced = 0;
  const std::string text = FormatToString(kFormat, args, &produced);
  EXPECT_EQ(produced, 100000u);
  EXPECT_EQ(text.size(), 100000u);
  EXPECT_EQ(text.back(), '1');
  PlantString(kBuffer, "XXXX");
  GuestVarArgs big = GuestVarArgs::FromSlots({0x7FFFFFFF, 1});
  // The width is the largest signed 32-bit value, yet just three blanks may reach the buffer; the
  // surviving fourth X shows the bound holds during padding as well.
  EXPECT_EQ(FormatToBufferN(kBuffer, 3, kFormat, big), -1);
  EXPECT_EQ(ReadString(kBuffer), "   X");
}

// printf's text is one info line of the "crt" category, without its final line feeds; an empty
// text writes no line; the result is the count of characters produced.
TEST_F(CrtFormatTest, PrintfWritesItsTextAsALogLine) {
  tavo::test::ScopedLogLevel level(vdk::RegisterLogCategory("crt"), spdlog::level::info);
  struct Case {
    const char* format;
    int32_t result;
    std::vector<std::string> lines;
  };
  // The result counts characters that the log line drops: "hello=007" and its line feed make 10.
  // In the second case the carriage return among the trailing line ends goes too, while the line
  // feed inside the text stays.
  const std::vector<Case> cases = {
      {"%s=%03d\n", 10, {"[crt] [info] hello=007"}},
      {"two\nlines\r\n\n", 12, {"[crt] [info] two\nlines"}},
      {"", 0, {}},
      {"\n", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A new capture for each case keeps earlier lines out of the comparison.
    tavo::test::LogCapture log;
    PlantString(kFormat, c.format);
    GuestVarArgs args = GuestVarArgs::FromHost({kHello, 7});
    EXPECT_EQ(FormatToOutput(kFormat, args), c.result);
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines()) {
      // Lines of other categories are ignored, so unrelated logging cannot fail the test.
      if (line.starts_with("[crt]")) lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines);
  }
  GuestVarArgs none = GuestVarArgs::FromHost({});
  // A null format address gives -1, unlike an empty format, which gives 0.
  EXPECT_EQ(FormatToOutput(0, none), -1);
}

}  // namespace
