// The image loader's encrypted and compressed paths, over guest memory whose process heaps run
// in checking mode. The first byte says what the rest is:
//   below 0x80: a whole container file, loaded as it is (the seeds: small images of every form,
//               so that mutations reach the format info, the security info's key, the basic runs
//               and the block chain);
//   0x80 and up: an LZX stream, sealed into a normal-compressed image whose block chain and
//               SHA-1s are valid, so that the LZX decoder itself gets hostile data. Bit 0 encrypts
//               it under the retail key, bits 1-3 choose the window (2^15 to 2^21); the next byte
//               gives the image's size in 4 KB pages (1 to 64).
// A refused image leaves its range zero; a loaded one starts with its PE header; no heap block is
// damaged.
#include <algorithm>
#include <span>
#include <vector>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/image/image_loader.h>

#include "fuzz_heap_checks.h"
#include "fuzz_quiet.h"
#include "runtime/image_builder.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace image = vdk::image;
namespace xex = vdk::image::xex;

struct World {
  World() : memory(vdk::memory::GuestMemory::Create()) {
    FuzzCheck(memory != nullptr, "guest memory");
    FuzzCheck(
        vdk::heap::InitProcessHeaps(*memory, vdk::heap::ProcessHeapOptions{.heap_size_mb = 16,
                                                                           .physical_size_mb = 16,
                                                                           .checking = true}),
        "checking process heaps");
  }
  std::unique_ptr<vdk::memory::GuestMemory> memory;
  tavo::fuzz::HeapChecks heap_checks;
};

std::vector<uint8_t> SealedStream(std::span<const uint8_t> input) {
  tavo::test::XexImageBuilder b;
  b.compression = xex::kCompressionNormal;
  b.encryption = (input[0] & 1) != 0 ? xex::kEncryptionNormal : xex::kEncryptionNone;
  b.lzx_window = 0x8000u << std::min(((input[0] >> 1) & 7), 6);
  b.image_size = input.size() > 1 ? (uint32_t{input[1]} % 64 + 1) * 0x1000 : 0x1000;
  b.entry_point = b.image_base;
  b.original_pe_name.clear();
  b.block_bytes = 0x800;
  b.chunk_bytes = 0x300;
  const std::span<const uint8_t> stream = input.subspan(std::min<size_t>(2, input.size()));
  b.lzx_stream = std::vector<uint8_t>(stream.begin(), stream.end());
  return b.Build().bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo::fuzz::QuietLogs();
  static World world;
  if (size == 0) return 0;
  const std::span<const uint8_t> input(data, size);
  const std::vector<uint8_t> file =
      input[0] < 0x80 ? std::vector<uint8_t>(input.begin() + 1, input.end()) : SealedStream(input);

  // A heap block that stays live across the load, as the game's own would.
  vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
  const uint32_t block = heap.Allocate(64);
  FuzzCheck(block != 0, "a heap block");

  vdk::memory::GuestMemory& memory = *world.memory;
  const image::LoadResult result =
      image::LoadImage(memory, std::span<const uint8_t>(file),
                       image::LoadOptions{.region_base = 0x82000000, .region_size = 0x100000});
  if (result.status == image::kStatusSuccess) {
    FuzzCheck(result.image_base >= 0x82000000 &&
                  uint64_t{result.image_base} + result.image_size <= 0x82100000,
              "the image lies in its region");
    const uint8_t* bytes = memory.base() + result.image_base;
    FuzzCheck(bytes[0] == 'M' && bytes[1] == 'Z', "a loaded image starts with its PE header");
    memory.Decommit(result.image_base, result.image_size);
  } else {
    FuzzCheck(image::IsLoadFailure(result.status), "a refusal is a failure status");
    // A refusal after the range was committed leaves it zero.
    uint8_t probe[256];
    if (vdk::memory::TryReadGuest(memory.base(), 0x82000000, probe, sizeof(probe))) {
      FuzzCheck(std::all_of(std::begin(probe), std::end(probe), [](uint8_t b) { return b == 0; }),
                "a refused image leaves nothing in guest memory");
      memory.Decommit(0x82000000, 0x100000);
    }
  }
  FuzzCheck(heap.Free(block), "the block is still live");
  world.heap_checks.AfterRun(heap);
  return 0;
}
