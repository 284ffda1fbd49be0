// The vertex-data channel files on any bytes: a file is read into the channel of the input's
// choice (some outside 0 to 3) only when it holds exactly the channel's region, and then the
// region holds the file's bytes; any other file, or a refused channel, leaves every pool byte,
// cursor and flag as it was. Nothing outside the region is written; the heaps' red zones and
// blocks are checked after every run.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "render/core/core_api.h"
#include "render/core/device/vertex_pool_records.h"

namespace {

namespace core = tavo::render::core;
using tavo::fuzz::FuzzCheck;

constexpr uint32_t kPath = 0x82650000;
// Bytes planted at both edges of every region and checked after the load.
constexpr uint32_t kEdge = 16;

class VertexChannelWorld {
 public:
  VertexChannelWorld() : guest_(32, 112), folder_("tavo_vertex_channel_fuzz_") {
    std::filesystem::create_directories(folder_.path() / "game");
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path() / "game";
    vdk::files::FileSystem::Get().Configure(roots);
    *core::kVertexPoolsEnabled = 1;
    core::InitVertexMemoryPools();
    FuzzCheck(core::kVertexPoolState->data_base != 0, "the vertex-data pool at its place");
  }

  void Run(const uint8_t* data, size_t size) {
    const uint32_t channel_byte = size > 0 ? data[0] : 0;
    // Channels 0 to 3 mostly, now and then one past the table or far outside it.
    uint32_t channel = channel_byte < 0xF0 ? channel_byte % 4 : channel_byte - 0xEC;
    if (channel_byte == 0xFE) channel = 0x80000000;
    if (channel_byte == 0xFF) channel = 0xFFFFFFFF;
    std::string bytes(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                      size > 0 ? size - 1 : 0);
    // An input for one of the two small channels may ask to be grown to its region, so that
    // both sides of the size check are reached.
    const bool fill = size > 1 && (data[1] & 1) != 0 && (channel == 2 || channel == 3);
    const uint32_t region = channel < 4 ? core::kVertexDataChannelSizes[channel] : 0;
    if (fill && bytes.size() < region) bytes.resize(region, static_cast<char>(data[1]));
    {
      std::ofstream out(folder_.path() / "game" / "v.bin", std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    vdk::guest::WriteString(kPath, "game:\\v.bin", 64);

    const core::VertexPoolState before = *core::kVertexPoolState;
    PlantEdges(0x5A);
    const uint32_t loaded = core::LoadVertexDataChannel(kPath, channel);
    const bool whole = channel < 4 && bytes.size() == region;
    FuzzCheck(loaded == (whole ? 1u : 0u), "loaded exactly a file of the region's size");
    FuzzCheck(std::memcmp(&before, &*core::kVertexPoolState, sizeof(before)) == 0,
              "the pools' words are unchanged");
    for (uint32_t c = 0; c < 4; ++c) {
      const uint32_t start = core::VertexDataChannelStart(c);
      const uint32_t end = start + core::kVertexDataChannelSizes[c];
      const bool read = loaded == 1 && c == channel;
      for (uint32_t i = 0; i < kEdge; ++i) {
        const uint8_t head = vdk::guest::At<vdk::be_u8>(start + i);
        const uint8_t tail = vdk::guest::At<vdk::be_u8>(end - kEdge + i);
        if (read) {
          FuzzCheck(head == static_cast<uint8_t>(bytes[i]) &&
                        tail == static_cast<uint8_t>(bytes[region - kEdge + i]),
                    "the region holds the file");
        } else {
          FuzzCheck(head == 0x5A && tail == 0x5A, "a region not read is unchanged");
        }
      }
    }
    checks_.AfterRun(*vdk::heap::ProcessHeap());
    physical_checks_.AfterRun(*vdk::heap::PhysicalHeap());
  }

 private:
  static void PlantEdges(uint8_t value) {
    for (uint32_t c = 0; c < 4; ++c) {
      const uint32_t start = core::VertexDataChannelStart(c);
      const uint32_t end = start + core::kVertexDataChannelSizes[c];
      for (uint32_t i = 0; i < kEdge; ++i) {
        vdk::guest::At<vdk::be_u8>(start + i) = value;
        vdk::guest::At<vdk::be_u8>(end - kEdge + i) = value;
      }
    }
  }

  tavo::fuzz::GuestFuzzWorld guest_;
  tavo::fuzz::TempFolder folder_;
  tavo::fuzz::HeapChecks checks_;
  tavo::fuzz::HeapChecks physical_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VertexChannelWorld world;
  world.Run(data, size);
  return 0;
}
