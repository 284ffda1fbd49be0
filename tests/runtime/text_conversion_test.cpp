// The console's code-page conversions on guest memory: measuring, converting, the terminator
// rule of a source length of -1, UTF-8 and the Latin-1 default page, and destinations too small.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/text_conversion.h>

#include "support/guest_test.h"

namespace {

using vdk::kernel::kCodePageSystemDefault;
using vdk::kernel::kCodePageUtf8;
using vdk::kernel::MultiByteToWideChar;
using vdk::kernel::WideCharToMultiByte;

constexpr uint32_t kSource = 0x82600000;
constexpr uint32_t kOut = 0x82600100;

using Bytes = std::vector<uint8_t>;

class TextConversionKernelTest : public GuestTest {
 protected:
  void PlantUnits(uint32_t address, const std::vector<uint16_t>& units) {
    for (size_t i = 0; i < units.size(); ++i)
      PlantU16(address + 2 * static_cast<uint32_t>(i), units[i]);
  }
  std::vector<uint16_t> ReadUnits(uint32_t address, size_t count) {
    std::vector<uint16_t> units(count);
    for (size_t i = 0; i < count; ++i)
      units[i] = ReadU16(address + 2 * static_cast<uint32_t>(i));
    return units;
  }
};

TEST_F(TextConversionKernelTest, MultiByteToWideCharMeasuresAndConvertsUtf8AndLatin1) {
  PlantBytes(kSource, Bytes{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x00});
  EXPECT_EQ(MultiByteToWideChar(kCodePageUtf8, 0, kSource, -1, 0, 0), 4);
  PlantBytes(kOut, Bytes(12, 0xEE));
  EXPECT_EQ(MultiByteToWideChar(kCodePageUtf8, 0, kSource, -1, kOut, 6), 4);
  EXPECT_EQ(ReadUnits(kOut, 5), (std::vector<uint16_t>{0x41, 0xE9, 0x20AC, 0, 0xEEEE}));
  EXPECT_EQ(MultiByteToWideChar(kCodePageSystemDefault, 0, kSource, -1, 0, 0), 7);
  EXPECT_EQ(MultiByteToWideChar(kCodePageSystemDefault, 0, kSource, 3, kOut, 6), 3);
  EXPECT_EQ(ReadUnits(kOut, 3), (std::vector<uint16_t>{0x41, 0xC3, 0xA9}));
  // Ill-formed UTF-8 becomes U+FFFD.
  PlantBytes(kSource, Bytes{0x41, 0xFF, 0x42, 0x00});
  EXPECT_EQ(MultiByteToWideChar(kCodePageUtf8, 0, kSource, -1, kOut, 6), 4);
  EXPECT_EQ(ReadUnits(kOut, 4), (std::vector<uint16_t>{0x41, 0xFFFD, 0x42, 0}));
}

TEST_F(TextConversionKernelTest, WideCharToMultiByteMeasuresAndConvertsUtf8AndLatin1) {
  PlantUnits(kSource, {0x0041, 0x00E9, 0xD83D, 0xDE00, 0x0000});
  EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, 0, kSource, -1, 0, 0, 0, 0), 8);
  PlantBytes(kOut, Bytes(10, 0xEE));
  EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, 0, kSource, -1, kOut, 10, 0, 0), 8);
  EXPECT_EQ(ReadBytes(kOut, 9), (Bytes{0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x00, 0xEE}));
  EXPECT_EQ(WideCharToMultiByte(kCodePageSystemDefault, 0, kSource, -1, kOut, 10, 0, 0), 5);
  EXPECT_EQ(ReadBytes(kOut, 5), (Bytes{0x41, 0xE9, '?', '?', 0x00}));
  PlantUnits(kSource, {0xDC00, 0x0000});  // an unpaired surrogate
  EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, 0, kSource, -1, kOut, 10, 0, 0), 4);
  EXPECT_EQ(ReadBytes(kOut, 4), (Bytes{0xEF, 0xBF, 0xBD, 0x00}));
}

TEST_F(TextConversionKernelTest, RefusalsWriteNothing) {
  PlantBytes(kSource, Bytes{'a', 'b', 'c', 0});
  PlantBytes(kOut, Bytes(8, 0xEE));
  EXPECT_EQ(MultiByteToWideChar(kCodePageUtf8, 0, kSource, -1, kOut, 3), 0);  // needs 4
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, kSource, -1, 0, 0), 0);  // an unknown code page
  EXPECT_EQ(MultiByteToWideChar(kCodePageUtf8, 0, 0, -1, 0, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(kCodePageUtf8, 0, kSource, -2, 0, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(kCodePageUtf8, 0, kSource, 0, 0, 0), 0);  // nothing to convert
  PlantUnits(kSource, {'a', 'b', 0});
  EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, 0, kSource, -1, kOut, 2, 0, 0), 0);  // needs 3
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  EXPECT_EQ(WideCharToMultiByte(kCodePageUtf8, 0, kSource, -1, kOut, -1, 0, 0), 0);
}

TEST_F(TextConversionKernelTest, TheByteCountFormConvertsWhatFitsWithoutAddingATerminator) {
  using vdk::kernel::RtlMultiByteToUnicodeN;
  constexpr uint32_t kWritten = 0x82600300;
  const auto written = vdk::GuestPtr<vdk::be_u32>(kWritten);
  PlantBytes(kSource, Bytes{'N', 0xE9, 'w', 0x00});
  PlantUnits(kOut, std::vector<uint16_t>(6, 0xEEEE));
  struct Case {
    uint32_t destination_bytes;
    uint32_t source_bytes;
    std::vector<uint16_t> out;  // the six units after the call
    uint32_t written;
  };
  const Case cases[] = {
      // The source counted with its 0: the terminator is converted too.
      {12, 4, {'N', 0xE9, 'w', 0, 0xEEEE, 0xEEEE}, 8},
      // Counted without it: no terminator is added.
      {12, 3, {'N', 0xE9, 'w', 0xEEEE, 0xEEEE, 0xEEEE}, 6},
      // A destination of 5 bytes holds two units; the rest is cut.
      {5, 4, {'N', 0xE9, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}, 4},
      {0, 4, {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}, 0},
  };
  for (const Case& c : cases) {
    PlantUnits(kOut, std::vector<uint16_t>(6, 0xEEEE));
    PlantU32(kWritten, 0xFFFFFFFF);
    EXPECT_EQ(RtlMultiByteToUnicodeN(kOut, c.destination_bytes, written, kSource, c.source_bytes),
              0u);
    EXPECT_EQ(ReadUnits(kOut, 6), c.out) << c.destination_bytes << " " << c.source_bytes;
    EXPECT_EQ(ReadU32(kWritten), c.written);
  }
  // The count cell is optional; a missing destination or source with something to convert, or
  // a text outside guest memory, is refused.
  EXPECT_EQ(RtlMultiByteToUnicodeN(kOut, 12, {}, kSource, 4), 0u);
  EXPECT_EQ(RtlMultiByteToUnicodeN(0, 12, written, kSource, 4), 0xC000000Du);
  EXPECT_EQ(RtlMultiByteToUnicodeN(kOut, 12, written, 0, 4), 0xC000000Du);
  EXPECT_EQ(RtlMultiByteToUnicodeN(kOut, 12, written, 0x40000000, 4), 0xC000000Du);
  EXPECT_EQ(RtlMultiByteToUnicodeN(0, 0, written, 0, 0), 0u);
}

}  // namespace
