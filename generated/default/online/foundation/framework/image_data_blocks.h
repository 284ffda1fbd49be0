// The guest blocks that stand in for the console image's data, given back at exit.
//
// The framework's class method tables (class.h) and constant texts (constant.h) are image data on
// the console; here each is copied into a block of the guest heap the first time it is used in a
// framework generation, and remembered with the cell that holds its address. The framework's last
// exit step frees every such block of the current generation, once no framework object is left
// to call through a table or read a text; what is used after that is made again.
#pragma once

#include <cstdint>

#include "online/foundation/framework/generation_address.h"

namespace tavo::online::foundation {

// Remembers `block` (a vdk::crt::Malloc block) as the address `cell` made.
void TrackImageDataBlock(const GenerationAddress& cell, uint32_t block);

// Frees every block remembered in the current generation whose cell still names it, and makes
// those cells forget it. Answers how many were freed.
uint32_t ReleaseImageDataBlocks();

}  // namespace tavo::online::foundation
