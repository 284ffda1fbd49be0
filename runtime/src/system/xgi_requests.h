// The XGI service's request handlers, shared by its source files. Each checks its block in guest
// memory and answers a Win32 code.
#pragma once

#include <cstdint>

#include <vdk/guest/held.h>
#include <vdk/guest/pointer.h>

namespace vdk::system {

// The local users a request may name.
inline constexpr uint32_t kLocalUsers = 4;

// The request's parameter block when it is as large as Block and in guest memory, else null.
template <class Block>
GuestPtr<Block> BlockOf(uint32_t block, uint32_t block_size) {
  if (block_size < sizeof(Block) || !guest::Holds<Block>(block)) return GuestPtr<Block>();
  return GuestPtr<Block>(block);
}

uint32_t CreateFriendsEnumerator(uint32_t block, uint32_t block_size);
// 0x000B0010 to 0x000B0015; the statistics write and flush check their session here as well.
uint32_t SessionRequest(uint32_t message, uint32_t block, uint32_t block_size);
// True when the object word names a live session (not deleted).
bool IsLiveSession(uint32_t object);

}  // namespace vdk::system
