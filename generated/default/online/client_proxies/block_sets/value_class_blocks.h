// The data-block hand-over of the block-set value classes (data_block_set_variables.h): what a
// value class passes to the calling thread's instance's block registry
// (protocol_types/instances/data_block_sink.h), in this order: block A three times, the protocol block,
// blocks A and B, block A once more, then the class's own block. Sets C and D have their own
// blocks of 4,995 and 3,849 characters; set A is the further value class of the family with a
// block of 1,377; set H (4) has one of 3,244; set B hands over nothing. Each block is the built-in phrase with its letter
// (protocol_types/instances/builtin_blocks.h). An instance without a registry receives nothing.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

inline constexpr uint32_t kBlockSetAOwnBlockLength = 1377;
inline constexpr uint32_t kBlockSetCOwnBlockLength = 4995;
inline constexpr uint32_t kBlockSetDOwnBlockLength = 3849;
inline constexpr uint32_t kBlockSetHOwnBlockLength = 3244;

// The own block of set `set` (0 to 3 for A to D, 4 for H; copied into guest memory on first use in a
// framework generation) and its length; 0 and 0 for set B, another number, or a block the guest
// heap refused.
uint32_t BlockSetOwnBlock(uint32_t set);
uint32_t BlockSetOwnBlockLength(uint32_t set);
// The hand-over of set `set`'s value class: nothing for set B or another number. Also
// SubmitTypeDataBlocks of set H.
void HandOverBlockSetBlocks(uint32_t set);

}  // namespace tavo::online::client_proxies
