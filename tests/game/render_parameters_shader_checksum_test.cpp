// The shader sources' checksum: the standard's published check value, no bytes, bytes of the top
// half indexing the table unsigned, the table's entries as the polynomial defines them, and a
// table filled on the first checksum.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "render_parameters_fixture.h"

namespace tavo::render::parameters::test {
namespace {

constexpr uint32_t kTable = 0x82CAB000;
constexpr uint32_t kSpareTable = 0x822C0000;

// CRC-32 bit by bit, most significant bit first, from the definition: polynomial 0x04C11DB7,
// register all ones at the start, the result XOR all ones.
uint32_t BitwiseCrc(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= uint32_t{static_cast<uint8_t>(c)} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) != 0 ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
  }
  return crc ^ 0xFFFFFFFF;
}

using ShaderChecksumTest = ShaderCacheTest;

TEST_F(ShaderChecksumTest, TheNineDigitsGiveThePublishedCheckValue) {
  const uint32_t digits = Str("123456789");
  EXPECT_EQ(ComputeCrc32(digits, 9), 0xFC891918u);
  // No bytes give 0, whatever the address.
  EXPECT_EQ(ComputeCrc32(digits, 0), 0u);
  EXPECT_EQ(ComputeCrc32(0, 0), 0u);
}

TEST_F(ShaderChecksumTest, TheFirstChecksumFillsTheTable) {
  EXPECT_EQ(ReadU32(kTable + 4), 0u);  // guest memory starts zero
  ComputeCrc32(Str("a"), 1);
  EXPECT_EQ(ReadU32(kTable), 0u);
  EXPECT_EQ(ReadU32(kTable + 4), 0x04C11DB7u);
  EXPECT_EQ(ReadU32(kTable + 8), 0x09823B6Eu);
  EXPECT_EQ(ReadU32(kTable + 4 * 255), 0xB1F740B4u);
}

TEST_F(ShaderChecksumTest, BuildingFillsEveryEntryFromThePolynomial) {
  BuildCrc32Table(0);  // nothing, no fault
  BuildCrc32Table(kSpareTable);
  for (uint32_t i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    uint32_t c = i << 24;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000) != 0 ? (c << 1) ^ 0x04C11DB7 : c << 1;
    EXPECT_EQ(ReadU32(kSpareTable + 4 * i), c);
  }
}

TEST_F(ShaderChecksumTest, EveryByteValueCountsUnsigned) {
  const std::string cases[] = {
      std::string("\x80", 1), std::string("\xFF", 1), std::string("\x00", 1),
      std::string("\x7F\x80\xFE\xFF\x00\x01", 6), "float4 main() : COLOR { return 0; }"};
  for (const std::string& bytes : cases) {
    const uint32_t address = Str(bytes);
    PlantBytes(address, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_EQ(ComputeCrc32(address, static_cast<uint32_t>(bytes.size())), BitwiseCrc(bytes))
        << bytes.size();
  }
}

}  // namespace
}  // namespace tavo::render::parameters::test
