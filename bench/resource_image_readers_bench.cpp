// The TGA and BMP readers decoding a file image held in guest memory (the reader, its buffer from
// the engine allocator's stand-in on the process heap, and the record freed again), each against
// a host memcpy of the same pixel bytes, timed in alternation: "ratio" is reader / memcpy.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/strings.h>

#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "resource/image/image_api.h"

namespace tavo::bench {
namespace {

namespace image = resource::image;

// Builds TGA and BMP images in host memory, copies one into the guest heap, and times a reader
// entry point on it against a plain memcpy. A benchmark function chooses the file and the byte
// count, and RunReader does the rest inside a guest world from World(), whose function table sends
// engine allocations to the process heap. That world has to exist before the heap is used and has
// to outlive the input block. The file builders share Pixels(), so the raw and run-length forms of
// one size carry the same picture.
constexpr uint32_t kCommandLine = 0x82CA7780;
constexpr uint32_t kRecord = 0x82CA7800;

// use_second is ignored: requests of both kinds are served by the one process heap, so EngineFree
// needs no record of where a block came from.
uint32_t EngineAlloc(uint32_t size, uint32_t /*use_second*/) {
  return vdk::heap::ProcessHeap()->Allocate(size);
}
// Takes the guest address of the cell holding the block, not the block itself. The cell is read
// for Free first and cleared afterwards.
void EngineFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  vdk::heap::ProcessHeap()->Free(*block_ref);
  *block_ref = 0;
}
// Returns a guest address, because the caller reaches this through the guest function table.
uint32_t LaunchCommandLine() {
  return kCommandLine;
}

// The guest world of one reader benchmark, set up by it and taken down when it ends.
std::unique_ptr<GuestBenchEnvironment> World() {
  auto w = std::make_unique<GuestBenchEnvironment>(160);
  {
    // The entries are written relative to the environment's base, so the environment must be built
    // first.
    vdk::runtime::WriteFunctionTable(w->base(), engine::memory::kEngineAlloc.kAddress,
                                     vdk::guest::HostFunction<&EngineAlloc>());
    vdk::runtime::WriteFunctionTable(w->base(), engine::memory::kEngineFree.kAddress,
                                     vdk::guest::HostFunction<&EngineFree>());
    vdk::runtime::WriteFunctionTable(w->base(), 0x828067B8,
                                     vdk::guest::HostFunction<&LaunchCommandLine>());
    // The command line holds just "game", without the option text written on the next line.
    vdk::guest::WriteString(kCommandLine, "game", 16);
    vdk::guest::WriteString(image::kExpandTgaOptionString, "-expandtga", 16);
  }
  return w;
}

// Overwrites bytes in place, lowest first, so b must already reach at + bytes. A side of 1024 in
// two bytes becomes 00 04.
void PutLittle(std::vector<uint8_t>& b, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Pixel bytes that are not all alike (runs of 1 to 4 equal pixels for the run-length form).
std::vector<uint8_t> Pixels(size_t count, uint32_t bpp) {
  std::vector<uint8_t> p(count * bpp);
  uint32_t state = 12345;
  for (size_t i = 0; i < count; ++i) {
    // The state moves on at every third pixel, so pixels 0 to 2 are equal, then 3 to 5. For 256 x
    // 256 the last group is a single pixel, as 65536 = 3 * 21845 + 1.
    if (i % 3 == 0) state = state * 214013 + 2531011;
    for (uint32_t k = 0; k < bpp; ++k)
      p[i * bpp + k] = static_cast<uint8_t>(state >> (8 + 4 * k));
  }
  return p;
}

// An 18-byte header followed by the pixels, with width and height in two bytes, which limits side
// to 65535. Type 2 stores the pixels raw; another type takes the packet path below.
std::vector<uint8_t> TgaFile(uint8_t type, uint32_t side, uint32_t bpp) {
  std::vector<uint8_t> file(18, 0);
  file[2] = type;
  PutLittle(file, 12, side, 2);
  PutLittle(file, 14, side, 2);
  file[16] = static_cast<uint8_t>(bpp * 8);
  const std::vector<uint8_t> pixels = Pixels(size_t{side} * side, bpp);
  if (type == 2) {
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
  }
  // Run-length: each run of equal pixels as a repeat packet, every other run as literals.
  const size_t count = size_t{side} * side;
  for (size_t i = 0; i < count;) {
    size_t run = 1;
    // A packet keeps its length minus one in seven bits, hence the stop at 128. The count test
    // comes first so that memcmp stays inside the pixels.
    while (i + run < count && run < 128 &&
           std::memcmp(&pixels[i * bpp], &pixels[(i + run) * bpp], bpp) == 0) {
      ++run;
    }
    // i / 3 numbers the groups of three, so the packet forms alternate. The group at i = 0 becomes
    // 0x82 and one pixel; the group at i = 3 becomes 0x02 and three pixels.
    if ((i / 3) % 2 == 0) {
      file.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      file.insert(file.end(), pixels.begin() + i * bpp, pixels.begin() + (i + 1) * bpp);
    } else {
      file.push_back(static_cast<uint8_t>(run - 1));
      file.insert(file.end(), pixels.begin() + i * bpp, pixels.begin() + (i + run) * bpp);
    }
    i += run;
  }
  return file;
}

// Rows are written without padding. BMP rows are multiples of four bytes, so with 1- or 3-byte
// pixels side must be a multiple of four, as 256 and 1024 are.
std::vector<uint8_t> BmpFile(uint32_t side, uint32_t bpp) {
  std::vector<uint8_t> file(54, 0);
  file[0] = 'B';
  file[1] = 'M';
  PutLittle(file, 14, 40, 4);
  PutLittle(file, 18, side, 4);
  PutLittle(file, 22, side, 4);
  PutLittle(file, 26, 1, 2);
  PutLittle(file, 28, bpp * 8, 2);
  // One byte per pixel needs a palette: 256 entries of four bytes, which moves the pixels from
  // offset 54 to 1078.
  if (bpp == 1) file.resize(54 + 1024, 7);
  const std::vector<uint8_t> pixels = Pixels(size_t{side} * side, bpp);
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

enum class Reader { kTga, kTgaLoad, kBmp, kBmpLoad };

void RunReader(benchmark::State& state, Reader reader, const std::vector<uint8_t>& file,
               size_t pixel_bytes) {
  // Declared first so that it is destroyed last, after the input block has gone back to its heap.
  const auto world = World();
  vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
  const uint32_t input = heap.Allocate(static_cast<uint32_t>(file.size()));
  std::memcpy(vdk::guest::HostOf(input), file.data(), file.size());
  const image::ImagePtr record(kRecord);
  const uint32_t length = static_cast<uint32_t>(file.size());
  // The baseline copies the file's tail, so pixel_bytes must not exceed the file size. For a raw
  // file this leaves out exactly the header.
  std::vector<uint8_t> source(file.end() - static_cast<std::ptrdiff_t>(pixel_bytes), file.end());
  std::vector<uint8_t> target(pixel_bytes);
  TimePair(
      state, 1.0,
      [&] {
        std::memcpy(target.data(), source.data(), pixel_bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
      },
      [&] {
        switch (reader) {
          case Reader::kTga:
            image::ReadTgaFile(input, 0, record, length);
            break;
          case Reader::kTgaLoad:
            image::LoadTgaFile(input, 0, record, length);
            break;
          case Reader::kBmp:
            image::ReadBmpFile(input, 0, record, length);
            break;
          case Reader::kBmpLoad:
            image::LoadBmpFile(input, 0, record, length);
            break;
        }
        // SkipWithError does not leave the lambda, so FreeImage still runs after a refusal.
        if (record->pixels == 0) state.SkipWithError("the reader refused the image");
        // Part of the timed work, and needed on each pass: the next read reuses the same record
        // and would lose the address of this buffer.
        image::FreeImage(record);
      },
      "memcpy_ns", "reader_ns");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixel_bytes));
  heap.Free(input);
}

void BM_TgaTrueColour24(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  RunReader(state, Reader::kTga, TgaFile(2, side, 3), size_t{side} * side * 3);
}
void BM_TgaTrueColour32Load(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  RunReader(state, Reader::kTgaLoad, TgaFile(2, side, 4), size_t{side} * side * 4);
}
void BM_TgaRunLength24(benchmark::State& state) {
  // The baseline copies as many bytes as the decoded image has.
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  const std::vector<uint8_t> file = TgaFile(10, side, 3);
  const size_t bytes = size_t{side} * side * 3;
  // RunReader cuts this many bytes from the end of the file, so the count is capped at the file
  // size. Two groups of three pixels normally take 4 + 10 bytes instead of 18, which makes the
  // file size the smaller one.
  RunReader(state, Reader::kTga, file, bytes < file.size() ? bytes : file.size());
}
void BM_Bmp24(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  RunReader(state, Reader::kBmp, BmpFile(side, 3), size_t{side} * side * 3);
}
void BM_Bmp24Load(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  RunReader(state, Reader::kBmpLoad, BmpFile(side, 3), size_t{side} * side * 3);
}
void BM_Bmp8(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  // The palette counts as copied data: 65536 + 1024 = 66560 bytes for side 256.
  RunReader(state, Reader::kBmp, BmpFile(side, 1), size_t{side} * side + 1024);
}

BENCHMARK(BM_TgaTrueColour24)->Arg(256)->Arg(1024);
BENCHMARK(BM_TgaTrueColour32Load)->Arg(256)->Arg(1024);
BENCHMARK(BM_TgaRunLength24)->Arg(256)->Arg(1024);
BENCHMARK(BM_Bmp24)->Arg(256)->Arg(1024);
BENCHMARK(BM_Bmp24Load)->Arg(256)->Arg(1024);
BENCHMARK(BM_Bmp8)->Arg(256)->Arg(1024);

}  // namespace
}  // namespace tavo::bench
