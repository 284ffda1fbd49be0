// The host side of a graphics device: the bindings and settled state, the tile memory and the
// recorded log, found by the device record's guest address.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/pointer.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/tile_memory.h>
#include <vdkruntime/logging.h>

namespace vdk::graphics {

// A resolve's copy as it was last worked out: what it read (the source surface, its rectangle and
// what the tiles under it held) and where it wrote. A later resolve of the same, with the level's
// bytes still as the copy left them (their digest), has nothing to write.
struct ResolvedCopy {
  uint32_t destination = 0;
  uint32_t format = 0;
  uint32_t level = 0;
  uint32_t level_base = 0;
  uint32_t level_size = 0;
  uint32_t level_width = 0, level_height = 0, level_pitch = 0;
  bool tiled = false;
  uint32_t tile_base = 0;
  uint32_t source_width = 0;
  uint32_t source_height = 0;
  ClearRect rect;
  uint32_t dest_x = 0, dest_y = 0;
  std::vector<uint64_t> source_tiles;  // TileMemory::Contents of the rectangle
  bool operator==(const ResolvedCopy&) const = default;
};

struct ResolvedCopyEntry {
  ResolvedCopy copy;
  bool digested = false;  // level_digest holds the level's digest after the copy
  uint64_t level_digest = 0;
  bool hashed = false;  // pixels_hash holds the hash of the written blocks
  uint64_t pixels_hash = 0;
};

// The hash of the blocks a copy wrote: the same copy of the same source pixels writes the same
// blocks, so a copy made again (into a level rewritten in between) takes its hash from here.
struct ResolvedHash {
  ResolvedCopy copy;
  uint64_t pixels_hash = 0;
};

struct HostDevice {
  uint32_t address = 0;
  // Bindings and the state the last flush settled; render states, fetch constants and sampler
  // states are copied from the record by the flush.
  BoundState bound;
  // What a replay of the log holds: the state of the last recorded draw, and the constants the
  // log's base and uploads give (by bank, in guest byte order as the record keeps them).
  BoundState recorded;
  std::array<std::array<ShaderConstant, kShaderConstantRegisters>, 2> constants_seen{};
  // The words of `bound` that may differ from `recorded`: set by the bindings and by the flush
  // for words it settled to another value than the recorded one.
  std::array<uint64_t, (kBoundStateWords + 63) / 64> dirty_words{};
  // Bit c: dirty_words[c] may be non-zero (the draw then visits only those).
  uint32_t dirty_chunks = 0;
  // Bit s: stream s has a buffer and a stride (the streams a draw reads).
  uint32_t used_streams = 0;
  // Bit s: sampler s's row of sampler states in the record was written since a flush last
  // settled it (only the sampler-state setter and a reset write those rows, which lie in the
  // layer's own part of the record); the flush of the sampler's fetch constant settles the row
  // only then.
  uint32_t sampler_rows_pending = ~uint32_t{0};
  // Constants were flushed while not recording: constants_seen may be behind.
  bool constants_stale = false;
  bool recording = true;
  FrameLog log;
  TileMemory tiles;
  // The frame the last present handed to the frame sink, the surface it came from and the tile
  // memory's change count then (a later present of the same surface and count hands it again).
  std::vector<uint32_t> presented;
  std::array<uint32_t, 3> presented_surface{};  // tile base, width, height
  bool presented_read = false;  // presented holds the surface's pixels of presented_tiles
  std::vector<uint64_t> presented_tiles;  // TileMemory::Contents of the surface then
  bool presented_hashed = false;  // presented_hash holds the frame's hash
  uint64_t presented_hash = 0;
  // The last resolves' copies, one entry per destination level, the oldest replaced first.
  std::array<ResolvedCopyEntry, 4> resolved{};
  uint32_t next_resolved = 0;
  // The hashes of the last hashed copies, the oldest replaced first.
  std::array<ResolvedHash, 8> resolved_hashes{};
  uint32_t next_resolved_hash = 0;
  // The resolves whose blocks were written (a resolve finding its copy in place writes none).
  uint64_t resolve_copies = 0;
  // Scratch for what the tiles under a resolve's or present's rectangle hold.
  std::vector<uint64_t> contents;
};

// Marks words of chunk `chunk` of host.bound (bit i: word 64 * chunk + i) as possibly changed
// since the last recorded draw.
inline void MarkWords(HostDevice& host, uint32_t chunk, uint64_t bits) {
  host.dirty_words[chunk] |= bits;
  host.dirty_chunks |= uint32_t{1} << chunk;
}
static_assert((kBoundStateWords + 63) / 64 <= 32);

// Marks the words of a member of host.bound as possibly changed since the last recorded draw.
template <typename Member>
inline void MarkBound(HostDevice& host, const Member& member) {
  static_assert(sizeof(Member) % 4 == 0);
  const auto first = static_cast<uint32_t>(
      (reinterpret_cast<const uint8_t*>(&member) - reinterpret_cast<const uint8_t*>(&host.bound)) /
      4);
  for (uint32_t word = first; word < first + sizeof(Member) / 4; ++word)
    MarkWords(host, word / 64, uint64_t{1} << (word % 64));
}
inline void MarkAllBound(HostDevice& host) {
  host.dirty_words.fill(~uint64_t{0});
  if constexpr (kBoundStateWords % 64 != 0)
    host.dirty_words.back() = (uint64_t{1} << (kBoundStateWords % 64)) - 1;
  host.dirty_chunks = (uint32_t{1} << host.dirty_words.size()) - 1;
}

// The live devices (device.cpp): a slot is set and cleared under the device list's lock and read
// without it.
inline constexpr size_t kMaxDevices = 4;
extern std::array<std::atomic<HostDevice*>, kMaxDevices> g_devices;

// The live device at the address, or null (logged once per call site kind by the caller). Inline:
// every setter starts with it.
inline HostDevice* FindDevice(uint32_t device) {
  if (device == 0) return nullptr;
  for (const std::atomic<HostDevice*>& slot : g_devices) {
    HostDevice* host = slot.load(std::memory_order_acquire);
    if (host != nullptr && host->address == device) [[likely]]
      return host;
  }
  return nullptr;
}

LogCategoryId GraphicsLog();

// Sets the pending bit of a render-state code, a fetch constant or a constant group.
inline void MarkRenderState(DeviceRecord& record, uint32_t code) {
  record.render_state_pending = record.render_state_pending | PendingBit(RenderStateGroupOf(code));
}
inline void MarkFetch(DeviceRecord& record, uint32_t slot) {
  record.fetch_pending = record.fetch_pending | PendingBit(slot);
}

// Records a command of the kind whose entry was just appended.
inline void AppendOrder(FrameLog& log, CommandKind kind, size_t index) {
  log.order.push_back({kind, static_cast<uint32_t>(index)});
}

// True when [address, address + size) is one host range (it crosses neither 0xE0000000 nor the
// top of the address space).
inline bool IsOneHostRange(uint32_t address, uint32_t size) {
  const uint64_t end = uint64_t{address} + size;
  if (end > 0x1'0000'0000ull) return false;
  return address >= mem::kPhysicalViewStart || end <= mem::kPhysicalViewStart;
}

// The host location of guest bytes by the physical-view rule, computed without a call on any path
// (a setter's common path then saves no registers).
inline uint8_t* HostBytes(uint32_t address) {
  return guest::Base() + address +
         (address >= mem::kPhysicalViewStart ? mem::kPhysicalViewShift : 0u);
}

// The device record at a device address, and a live device's.
inline DeviceRecord& RecordAt(uint32_t device) {
  return *reinterpret_cast<DeviceRecord*>(HostBytes(device));
}
inline DeviceRecord* RecordOf(const HostDevice& host) {
  return &RecordAt(host.address);
}

// Copies guest bytes to the host, byte by byte where the range crosses an edge of guest memory.
void CopyFromGuestAcrossEdges(uint8_t* out, uint32_t address, uint32_t size);
inline void CopyFromGuest(uint8_t* out, uint32_t address, uint32_t size) {
  if (IsOneHostRange(address, size)) [[likely]] {
    std::memcpy(out, mem::Host(guest::Base(), address), size);
    return;
  }
  CopyFromGuestAcrossEdges(out, address, size);
}

// A 64-bit hash of guest bytes: eight lanes of AES rounds keyed by 16-byte blocks, folded with
// the size.
uint64_t HashGuestBytes(uint32_t address, uint32_t size);
uint64_t HashWords(const uint32_t* words, size_t count);
// The same hash built a word at a time: MixWord(kHashSeed, w0), then MixWord(h, w1) ...
inline constexpr uint64_t kHashSeed = 0xCBF29CE484222325ull;
inline constexpr uint64_t MixWord(uint64_t hash, uint32_t word) {
  return (hash ^ word) * 0x100000001B3ull;
}

// The draw-time flush (draw.cpp): settles what the pending bits mark and clears them.
void Flush(HostDevice& host);

}  // namespace vdk::graphics
