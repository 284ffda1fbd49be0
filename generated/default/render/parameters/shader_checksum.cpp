// The checksum the shader caches identify a shader's source text by: CRC-32 with the polynomial
// 0x04C11DB7, most significant bit first, initial register and final XOR all ones. Cache files
// carry these values, so they match that standard bit for bit.
#include <vdk/guest/guest.h>

#include "render/parameters/shader_cache_api.h"

namespace tavo::render::parameters {

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// Entry 1 of a built table is the polynomial itself; guest memory starts zero.
bool TableBuilt() { return kCrc32Table->entry[1] == kPolynomial; }

}  // namespace

void BuildCrc32Table(uint32_t table) {
  vdk::guest::Enter<"BuildCrc32Table">();
  if (table == 0) return;
  const vdk::GuestPtr<Crc32Table> entries(table);
  for (uint32_t i = 0; i < kCrc32TableEntries; ++i) {
    uint32_t c = i << 24;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) != 0 ? (c << 1) ^ kPolynomial : c << 1;
    entries->entry[i] = c;
  }
}

uint32_t ComputeCrc32(uint32_t data, uint32_t length) {
  vdk::guest::Enter<"ComputeCrc32">();
  if (length == 0) return 0;
  if (!TableBuilt()) BuildCrc32Table(kCrc32Table.address());
  const Crc32Table& table = *kCrc32Table;
  uint32_t crc = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < length; ++i) {
    crc = table.entry[(crc >> 24) ^ vdk::guest::At<uint8_t>(data + i)] ^ (crc << 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace tavo::render::parameters
