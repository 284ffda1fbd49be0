// The protocol data layer's allocation pair: the functions the JSON parser (cJSON, a host library
// here) allocates and frees its trees with. The framework root installs the pair when it is made.
// cJSON works on host memory (its texts are copied out of guest memory before parsing), so the
// pair is a pair of host functions, never guest memory: the root's pair counts the parser's live
// blocks, which the tests read, and hands them to the C runtime. The pair in force is recorded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavo::online::connection_manager {

struct ProtocolAllocatorPair {
  void* (*allocate)(size_t size);
  void (*release)(void* block);
};

// Installs `pair` as cJSON's hooks and records it; a null entry restores the C runtime's own
// function for that side (cJSON's default), and so does a null pair for both.
void InstallProtocolAllocator(const ProtocolAllocatorPair* pair);
// The pair in force (null entries: the C runtime's functions).
ProtocolAllocatorPair InstalledProtocolAllocator();
// The pair the framework root installs, and the number of its blocks not yet released.
const ProtocolAllocatorPair& FrameworkProtocolAllocator();
uint32_t ProtocolBlocksInUse();

}  // namespace tavo::online::connection_manager
