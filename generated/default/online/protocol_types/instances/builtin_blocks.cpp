// The built-in data blocks: the phrase repeated to each block's length, made once at compile time.
#include "online/protocol_types/instances/builtin_blocks.h"

#include <array>
#include <string_view>

#include "online/foundation/framework/constant.h"

namespace tavo::online::protocol_types {
namespace {

// Blocks A and B back to back with A's NUL between them (B's NUL is the constant's own).
constexpr auto kBlocksAB = [] {
  std::array<char, kBuiltinBlockALength + 1 + kBuiltinBlockBLength> text{};
  FillBuiltinBlock(text, 0, kBuiltinBlockALength, 'A');
  text[kBuiltinBlockALength] = '\0';
  FillBuiltinBlock(text, kBuiltinBlockBOffset, kBuiltinBlockBLength, 'B');
  return text;
}();

constexpr auto kProtocolBlock = [] {
  std::array<char, kProtocolDataBlockLength> text{};
  FillBuiltinBlock(text, 0, kProtocolDataBlockLength, 'P');
  return text;
}();

constexpr auto kIdMappingModuleBlock = [] {
  std::array<char, kIdMappingModuleBlockLength> text{};
  FillBuiltinBlock(text, 0, kIdMappingModuleBlockLength, 'M');
  return text;
}();

constinit const foundation::FrameworkConstantText kBlocksABText{
    std::string_view(kBlocksAB.data(), kBlocksAB.size())};
constinit const foundation::FrameworkConstantText kProtocolBlockText{
    std::string_view(kProtocolBlock.data(), kProtocolBlock.size())};
constinit const foundation::FrameworkConstantText kIdMappingModuleBlockText{
    std::string_view(kIdMappingModuleBlock.data(), kIdMappingModuleBlock.size())};

}  // namespace

uint32_t BuiltinBlockA() {
  return kBlocksABText.Address();
}

uint32_t BuiltinBlockB() {
  const uint32_t a = kBlocksABText.Address();
  return a == 0 ? 0 : a + kBuiltinBlockBOffset;
}

uint32_t ProtocolDataBlock() {
  return kProtocolBlockText.Address();
}

uint32_t IdMappingModuleBlock() {
  return kIdMappingModuleBlockText.Address();
}

}  // namespace tavo::online::protocol_types
