// Which loaded block of the level data holds a guest address: the block a placed block slot
// holds now (the game data, the snapshot, the level files, the sector files: the whole file read,
// from its place's base to the file's length) or the allocated block of the pool a level memory
// channel (2 to 7) holds now (a free-list pool's live chunk's data; a linear pool's blocks handed
// out, from after its header to its top; never the allocator's own records: the pool's header,
// the chunks' size words, the free chunks). The level data are used where they lie, so
// code that follows addresses into them (the script interpreter's nodes) asks here for the bounds
// of the data that are loaded at the moment: a block released or a channel destroyed holds
// nothing from then on.
#pragma once

#include <cstdint>

namespace tavo::resource::level {

struct LoadedPlacedBlock {
  uint32_t base = 0;
  uint32_t size = 0;  // 0: no loaded block

  constexpr bool found() const { return size != 0; }
  constexpr uint32_t end() const { return base + size; }
};

// The loaded block at a place of the placement table that holds address, or none (an address
// outside every place, in a place's room past its block, in a place that holds nothing now, or on
// a level channel pool's own records or free chunks).
LoadedPlacedBlock FindLoadedPlacedBlock(uint32_t address);

}  // namespace tavo::resource::level
