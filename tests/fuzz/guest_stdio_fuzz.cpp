// Guest readers of outside data: a game data file read through the guest C runtime's stdio
// (fgets, fgetc, fread, fscanf) and its text scanned with sscanf, every destination a guest heap
// block of exactly its size, with the heap's checking mode on. Host sanitizers cannot see into
// guest memory; the red zones and the quarantine see every write past a block.
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/crt/scan.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_files.h"
#include "fuzz_quiet.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::heap::GuestHeap;

// The destinations' heap: above the process heap's 16 MB, with a short quarantine so that a
// check stays quick.
constexpr uint32_t kBlockArenaBase = 0x60000000;
constexpr uint32_t kBlockArenaSize = 1u << 20;
constexpr uint32_t kBlockQuarantineBytes = 16u << 10;

// Guest memory, a bound guest thread, checking heaps (the process heap for the streams' records,
// one for the destinations) and the file system over a folder of its own.
struct GuestWorld {
  tavo::fuzz::TempFolder top{"tavo_fuzz_stdio_"};
  std::unique_ptr<vdk::memory::GuestMemory> memory;
  std::unique_ptr<vdk::runtime::GuestThread> thread;
  std::unique_ptr<GuestHeap> blocks;

  GuestWorld() {
    tavo::fuzz::QuietLogs();
    memory = vdk::memory::GuestMemory::Create();
    FuzzCheck(memory != nullptr, "guest memory");
    FuzzCheck(memory->Commit(vdk::image::kImageBase, vdk::image::kImageSize), "image range");
    FuzzCheck(memory->Commit(vdk::image::kFunctionTableBase, vdk::image::kFunctionTableSize),
              "function table");
    thread = vdk::runtime::GuestThread::Create(*memory);
    FuzzCheck(thread != nullptr, "guest thread");
    thread->Bind();
    vdk::heap::ProcessHeapOptions heaps;
    heaps.heap_size_mb = 16;
    heaps.physical_size_mb = 1;
    heaps.checking = true;
    FuzzCheck(vdk::heap::InitProcessHeaps(*memory, heaps), "checking heaps");
    vdk::heap::HeapOptions options;
    options.base = kBlockArenaBase;
    options.size = kBlockArenaSize;
    options.checking = true;
    options.quarantine_bytes = kBlockQuarantineBytes;
    options.name = "fuzz destinations";
    blocks = GuestHeap::Create(*memory, options);
    FuzzCheck(blocks != nullptr, "the destinations' heap");
    vdk::files::DataRoots roots;
    roots.game_data = top.path() / "game";
    roots.cache = top.path() / "cache";
    std::filesystem::create_directories(roots.game_data);
    vdk::files::FileSystem::Get().Configure(roots);
  }
  ~GuestWorld() {
    vdk::files::FileSystem::Get().Configure({});
    blocks.reset();
    vdk::heap::ShutdownProcessHeaps();
    vdk::runtime::GuestThread::Unbind();
  }

  std::filesystem::path input() const { return top.path() / "game/input.txt"; }
};

GuestWorld& World() {
  static GuestWorld world;
  return world;
}

GuestHeap& Heap() {
  return *World().blocks;
}

// A block of exactly `size` bytes, freed with the object.
class Block {
 public:
  explicit Block(uint32_t size) : address_(Heap().Allocate(size)) {
    FuzzCheck(address_ != 0, "a heap block");
  }
  Block(std::string_view text) : Block(static_cast<uint32_t>(text.size()) + 1) {
    vdk::guest::WriteString(address_, text, static_cast<uint32_t>(text.size()) + 1);
  }
  ~Block() { Heap().Free(address_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint32_t address() const { return address_; }

 private:
  uint32_t address_;
};

void CheckHeap(GuestHeap& heap) {
  FuzzCheck(heap.Check().empty() && heap.TakeReports().empty(),
            TAVO_FUZZ_HEAP_WALK "no guest heap block was written past its end or after its free");
}

// Frees check a block's red zones; the rest is checked here. The process heap holds only the
// streams' records, and its quarantine of 4 MB takes long to check: it is checked now and then.
void CheckHeaps() {
  static uint32_t inputs = 0;
  CheckHeap(Heap());
  if (tavo::fuzz::WalkDue(inputs++, 256)) CheckHeap(*vdk::heap::ProcessHeap());
}

// fscanf(stream, format, destinations...) through the guest register convention.
void Fscanf(uint32_t stream, uint32_t format, std::initializer_list<uint32_t> destinations) {
  vdk::PPCContext& ctx = vdk::guest::Ctx();
  ctx.r3.u64 = stream;
  ctx.r4.u64 = format;
  uint64_t* const slots[] = {&ctx.r5.u64, &ctx.r6.u64, &ctx.r7.u64, &ctx.r8.u64, &ctx.r9.u64};
  size_t slot = 0;
  for (uint32_t destination : destinations)
    *slots[slot++] = destination;
  vdk::files::GuestFscanf(ctx, vdk::guest::Base());
}

// The scans a game's data readers make, each with a width that fits its destination.
constexpr std::string_view kScanFormat = "%d %7s %15[a-z_] %f %c";

void ReadTheFile(const uint8_t* data, size_t size) {
  const uint8_t plan = size > 0 ? data[0] : 0;
  const Block path("game:\\input.txt");
  const Block mode("rb");
  const Block format(kScanFormat);
  const uint32_t stream = vdk::files::Fopen(path.address(), mode.address());
  FuzzCheck(stream != 0, "the input opens");
  for (uint32_t step = 0; step < 64 && vdk::files::Feof(stream) == 0; ++step) {
    const uint32_t length = 1 + (plan + step * 7u) % 40;
    switch ((plan + step) % 4) {
      case 0: {
        const Block line(length);
        vdk::files::Fgets(line.address(), static_cast<int32_t>(length), stream);
        break;
      }
      case 1:
        vdk::files::Fgetc(stream);
        break;
      case 2: {
        const uint32_t count = 1 + step % 3;
        const Block records(length * count);
        vdk::files::Fread(records.address(), length, count, stream);
        break;
      }
      case 3: {
        const Block number(4), word(8), name(16), real(4), letter(1);
        Fscanf(
            stream, format.address(),
            {number.address(), word.address(), name.address(), real.address(), letter.address()});
        break;
      }
    }
  }
  FuzzCheck(vdk::files::Fclose(stream) == 0, "the input closes");
}

void ScanTheText(const uint8_t* data, size_t size) {
  const Block text(std::string_view(reinterpret_cast<const char*>(data), size));
  const Block format(kScanFormat);
  const Block number(4), word(8), name(16), real(4), letter(1);
  vdk::crt::Sscanf(
      text.address(), format.address(),
      {number.address(), word.address(), name.address(), real.address(), letter.address()});
  const Block hex_format("%x%n%3c");
  const Block value(4), used(4), three(3);
  vdk::crt::Sscanf(text.address(), hex_format.address(),
                   {value.address(), used.address(), three.address()});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(World().input(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ReadTheFile(data, size);
  ScanTheText(data, size);
  CheckHeaps();
  return 0;
}
