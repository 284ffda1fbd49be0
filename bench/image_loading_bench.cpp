// Loading the console image as a player's copy stores it against the same image stored plain:
// a 12 MB image of code-like words and zero runs, loaded from memory into guest memory
// encrypted under the retail key and normal-compressed (LZX of verbatim blocks from the tests'
// encoder, a 128 KB window) ("retail"), against the same memory image stored plain ("plain"),
// timed alternately in the same run on the thread's CPU clock. Both sides' memory images are
// compared with the image the files store after every load.
// Counters: CPU ms per MB of image for each side, "decode_ms_per_mb" (the decryption and
// decompression cost per MB: retail minus plain), "ratio" (retail / plain) and "stored" (the
// retail file's size as a fraction of the plain file's).
//
// Built when the benchmark program links the tests' image builder (tests/runtime/image_builder.h).
#if __has_include("runtime/image_builder.h")

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/image/image_loader.h>
#include <vdkruntime/logging.h>

#include "runtime/image_builder.h"

namespace {

constexpr uint32_t kLoadedImageSize = 12u << 20;
constexpr double kMegabytes = kLoadedImageSize / double(1 << 20);

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Images {
  Images() {
    tavo::test::XexImageBuilder b;
    b.image_size = kLoadedImageSize;
    b.entry_point = 0x82001000;
    b.fill = true;
    b.contents.push_back({0x82400000, std::vector<uint8_t>(0x200000, 0)});  // a zero run
    plain = b.Build();
    b.encryption = vdk::image::xex::kEncryptionNormal;
    b.compression = vdk::image::xex::kCompressionNormal;
    b.lzx_window = 0x20000;
    b.lzx_blocks = tavo::test::LzxBlocks::kVerbatim;
    b.block_bytes = 0x10000;
    b.chunk_bytes = 0x8000;
    retail = b.Build();
  }
  tavo::test::XexImageBuilder::Built plain;
  tavo::test::XexImageBuilder::Built retail;
};

// Loads the file, checks the memory image against the one it stores, and frees the range again;
// returns the CPU seconds of the load alone.
double TimedLoad(vdk::memory::GuestMemory& memory, const tavo::test::XexImageBuilder::Built& file,
                 benchmark::State& state) {
  const double start = ThreadCpuSeconds();
  const vdk::image::LoadResult result =
      vdk::image::LoadImage(memory, std::span<const uint8_t>(file.bytes));
  const double seconds = ThreadCpuSeconds() - start;
  if (result.status != vdk::image::kStatusSuccess ||
      std::memcmp(memory.base() + result.image_base, file.image.data(), file.image.size()) != 0) {
    state.SkipWithError("an image did not load to the memory image its file stores");
  }
  memory.Decommit(result.image_base, result.image_size);
  return seconds;
}

void BM_ImageLoad(benchmark::State& state) {
  static const Images images;
  const auto memory = vdk::memory::GuestMemory::Create();
  if (!memory || images.plain.image != images.retail.image) {
    state.SkipWithError("no guest memory, or the two files store different images");
    return;
  }
  vdk::logging::SetCategoryLevel(vdk::RegisterLogCategory("image"), spdlog::level::warn);
  double plain = 0;
  double retail = 0;
  TimedLoad(*memory, images.plain, state);  // warm both paths once
  TimedLoad(*memory, images.retail, state);
  for (auto _ : state) {
    plain += TimedLoad(*memory, images.plain, state);
    retail += TimedLoad(*memory, images.retail, state);
  }
  vdk::logging::SetCategoryLevel(vdk::RegisterLogCategory("image"), spdlog::level::info);
  const double runs = static_cast<double>(state.iterations());
  const double plain_ms = plain * 1e3 / runs / kMegabytes;
  const double retail_ms = retail * 1e3 / runs / kMegabytes;
  state.counters["plain_ms_per_mb"] = plain_ms;
  state.counters["retail_ms_per_mb"] = retail_ms;
  state.counters["decode_ms_per_mb"] = retail_ms - plain_ms;
  state.counters["ratio"] = retail_ms / plain_ms;
  state.counters["stored"] = static_cast<double>(images.retail.bytes.size()) /
                             static_cast<double>(images.plain.bytes.size());
}
BENCHMARK(BM_ImageLoad)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

#endif  // __has_include("runtime/image_builder.h")
