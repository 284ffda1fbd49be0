// The block-set value classes' own blocks and their hand-over.
#include "online/client_proxies/block_sets/value_class_blocks.h"

#include <array>
#include <string_view>

#include <vdk/guest/entry.h>

#include "online/foundation/framework/constant.h"
#include "online/protocol_types/instances/builtin_blocks.h"
#include "online/protocol_types/instances/data_block_sink.h"

namespace tavo::online::client_proxies {
namespace {

template <size_t N>
constexpr std::array<char, N> OwnBlock(char letter) {
  // The array is zero-initialised because a constant expression may not leave characters unset;
  // the fill then starts at offset 0 with length N, so kBlockA is 1,377 characters made at compile
  // time.
  std::array<char, N> text{};
  protocol_types::FillBuiltinBlock(text, 0, N, letter);
  return text;
}

constexpr auto kBlockA = OwnBlock<kBlockSetAOwnBlockLength>('a');
constexpr auto kBlockC = OwnBlock<kBlockSetCOwnBlockLength>('c');
constexpr auto kBlockD = OwnBlock<kBlockSetDOwnBlockLength>('d');
constexpr auto kBlockH = OwnBlock<kBlockSetHOwnBlockLength>('h');
// The view takes its length from the array and relies on no terminator. It refers to the array's
// storage, which is static and so outlives the text object.
constinit const foundation::FrameworkConstantText kBlockAText{
    std::string_view(kBlockA.data(), kBlockA.size())};
constinit const foundation::FrameworkConstantText kBlockCText{
    std::string_view(kBlockC.data(), kBlockC.size())};
constinit const foundation::FrameworkConstantText kBlockDText{
    std::string_view(kBlockD.data(), kBlockD.size())};
constinit const foundation::FrameworkConstantText kBlockHText{
    std::string_view(kBlockH.data(), kBlockH.size())};

// The one place that decides which sets have a block of their own. Set 1 (B) and numbers above 4
// fall to the default, and the null answer becomes address 0, length 0 and no hand-over in the
// functions below.
const foundation::FrameworkConstantText* OwnBlockText(uint32_t set) {
  switch (set) {
    case 0:
      return &kBlockAText;
    case 2:
      return &kBlockCText;
    case 3:
      return &kBlockDText;
    case 4:
      return &kBlockHText;
    default:
      return nullptr;
  }
}

}  // namespace

uint32_t BlockSetOwnBlock(uint32_t set) {
  const foundation::FrameworkConstantText* text = OwnBlockText(set);
  return text == nullptr ? 0 : text->Address();
}

uint32_t BlockSetOwnBlockLength(uint32_t set) {
  const foundation::FrameworkConstantText* text = OwnBlockText(set);
  // The address is asked for as well, so address and length agree: when the guest copy could not
  // be made, set C gives 0 and not 4,995. Asking for the length can therefore itself trigger the
  // copy.
  return text == nullptr || text->Address() == 0 ? 0 : static_cast<uint32_t>(text->text().size());
}

void HandOverBlockSetBlocks(uint32_t set) {
  vdk::guest::Enter<"HandOverBlockSetBlocks">();
  // The own block is fetched before anything is submitted. If it is missing, the shared blocks are
  // held back too, so a registry gets the whole sequence or none of it.
  const uint32_t own = BlockSetOwnBlock(set);
  if (own == 0) return;
  // The repeats and their order belong to the hand-over. For set D the sequence is A, A, A,
  // protocol block, A, B, A and then the 3,849 characters of its own, so block A is submitted five
  // times.
  for (int i = 0; i < 3; ++i)
    protocol_types::SubmitBuiltinBlockA();
  protocol_types::SubmitDataBlock(protocol_types::ProtocolDataBlock(),
                                  protocol_types::kProtocolDataBlockLength);
  protocol_types::SubmitBuiltinBlocksAB();
  protocol_types::SubmitBuiltinBlockA();
  protocol_types::SubmitDataBlock(own, BlockSetOwnBlockLength(set));
}

}  // namespace tavo::online::client_proxies
