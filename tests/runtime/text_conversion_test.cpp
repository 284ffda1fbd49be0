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

}  // namespace
