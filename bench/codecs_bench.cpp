// The file codecs and the C runtime's byte calls, each a ratio against a host baseline timed
// alternately in the same run (TimePair), on the same bytes in size classes of 4 KB, 64 KB and
// 512 KB. Both sides read a file and write another on a memory file system (/dev/shm when there
// is one, the temporary folder otherwise), opening and closing them in every run:
// - BM_ByteCopy: a byte-by-byte copy, host getc/putc on host FILE*s ("host") against fgetc/fputc
//   on guest FILE*s ("guest"), the floor the expanders' file access sets;
// - BM_LzUnpack and BM_BlockUnpack: a packed file unpacked into another through the C runtime's
//   files (UnpackFile, as the game reaches it: open, expand byte by byte, close) ("guest") against
//   zlib inflating the same input's gzip file into another, gzread and fwrite in 16 KB pieces
//   ("zlib").
// The counters are ns per unpacked byte and their ratio; "packed" is the codec's packed size as a
// fraction of the input.
//
// Built when the benchmark program links the recompiled game (its headers are then reachable).
#if __has_include("script/codecs/codecs_api.h")

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "script/codecs/codecs_api.h"

namespace {

namespace codecs = tavo::script::codecs;
using Bytes = std::vector<uint8_t>;

// Paths and the one bit-file record a run needs, in a scratch region.
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kBitFileRecord = kScratch;
constexpr uint32_t kPlainPath = kScratch + 0x100;
constexpr uint32_t kPackedPath = kScratch + 0x140;
constexpr uint32_t kOutPath = kScratch + 0x180;
constexpr uint32_t kReadMode = kScratch + 0x1C0;
constexpr uint32_t kWriteMode = kScratch + 0x1C8;

// The engine allocator's part in a run: the bit file's record, which the benchmark keeps.
uint32_t RecordAlloc(uint32_t /*size*/, uint32_t /*use_second*/) {
  return kBitFileRecord;
}
void RecordFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  *block_ref = 0;
}

// Game-data-like bytes: 32-byte records (a name from a small set, a slowly moving big-endian
// position, small counters) with a line of text now and then.
Bytes GameData(size_t size) {
  static const char* const kNames[] = {"pad_slot", "rumble", "cam_near", "door_03", "lamp_11"};
  std::minstd_rand random(7);
  Bytes bytes;
  float x = 0.0f;
  while (bytes.size() < size) {
    if (random() % 8 == 0) {
      const std::string line = "level " + std::to_string(random() % 40) + " sector loaded\n";
      bytes.insert(bytes.end(), line.begin(), line.end());
      continue;
    }
    const std::string name = kNames[random() % 5];
    uint8_t record[32] = {};
    std::copy(name.begin(), name.end(), record);
    x += static_cast<float>(random() % 16) * 0.25f;
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    for (int i = 0; i < 4; ++i)
      record[16 + i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
    record[24] = static_cast<uint8_t>(random() % 4);
    record[28] = static_cast<uint8_t>(bytes.size() / 32);
    bytes.insert(bytes.end(), record, record + 32);
  }
  bytes.resize(size);
  return bytes;
}

// The folder the benchmark's files live in: on a memory file system when the host has one.
std::filesystem::path ScratchFolder() {
  std::error_code ec;
  const std::filesystem::path shm = "/dev/shm";
  const std::filesystem::path top =
      std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
  return top / ("tavo_codecs_bench_" + std::to_string(std::random_device{}()));
}

// Guest memory with the image region and the function table (the game's registrations and the
// record allocator), a bound guest thread, a process heap for the FILE records, and the utility
// drive over a scratch folder. Borrows the guest memory and heaps another benchmark keeps.
class CodecEnvironment {
 public:
  CodecEnvironment() {
    memory_ = vdk::memory::GuestMemory::Active();
    if (memory_ == nullptr) {
      owned_ = vdk::memory::GuestMemory::Create();
      memory_ = owned_.get();
    }
    if (memory_ == nullptr) return;
    memory_->Commit(vdk::image::kImageBase, vdk::image::kImageSize);
    memory_->Commit(vdk::image::kFunctionTableBase, vdk::image::kFunctionTableSize);
    memory_->Commit(kScratch, 0x1000);
    if (vdk::heap::ProcessHeap() == nullptr) {
      owns_heaps_ =
          vdk::heap::InitProcessHeaps(*memory_, {.heap_size_mb = 16, .physical_size_mb = 1});
    }
    thread_ = vdk::runtime::GuestThread::Create(*memory_);
    if (thread_ == nullptr) return;
    thread_->Bind();
    uint8_t* const base = memory_->base();
    for (const vdk::PPCFuncMapping& m : vdk::guest::Registry::Global().BuildMappings()) {
      if (m.host == nullptr) break;
      vdk::runtime::WriteFunctionTable(base, static_cast<uint32_t>(m.guest), m.host);
    }
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineAlloc.kAddress,
                                     vdk::guest::HostFunction<&RecordAlloc>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineFree.kAddress,
                                     vdk::guest::HostFunction<&RecordFree>());
    folder_ = ScratchFolder();
    vdk::files::DataRoots roots;
    roots.cache = folder_;
    vdk::files::FileSystem::Get().Configure(roots);
    vdk::files::FileSystem::Get().MountUtilityDrive();
    vdk::guest::WriteString(kPlainPath, "z:\\plain.bin", 0x40);
    vdk::guest::WriteString(kPackedPath, "z:\\packed.bin", 0x40);
    vdk::guest::WriteString(kOutPath, "z:\\out.bin", 0x40);
    vdk::guest::WriteString(kReadMode, "rb", 8);
    vdk::guest::WriteString(kWriteMode, "wb", 8);
  }
  ~CodecEnvironment() {
    if (thread_ == nullptr) return;
    vdk::files::FileSystem::Get().Configure({});
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    vdk::runtime::GuestThread::Unbind();
    thread_.reset();
    if (owns_heaps_) vdk::heap::ShutdownProcessHeaps();
  }
  CodecEnvironment(const CodecEnvironment&) = delete;
  CodecEnvironment& operator=(const CodecEnvironment&) = delete;

  bool ok() const { return thread_ != nullptr && vdk::heap::ProcessHeap() != nullptr; }

  // Writes the input as z:\plain.bin and, for a method, packs it into z:\packed.bin; returns the
  // packed size (the input's size without a method).
  size_t Prepare(const Bytes& input, uint32_t method) {
    std::ofstream(Host("plain.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()),
               static_cast<std::streamsize>(input.size()));
    if (method != 0) codecs::PackFile(kPlainPath, kPackedPath, method);
    return method != 0 ? std::filesystem::file_size(Host("packed.bin")) : input.size();
  }
  Bytes Contents(const char* name) const {
    std::ifstream in(Host(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Host paths of the utility drive's files (the host side's files live there too).
  std::string Host(const char* name) const { return (folder_ / "utility" / name).string(); }

 private:
  std::unique_ptr<vdk::memory::GuestMemory> owned_;
  vdk::memory::GuestMemory* memory_ = nullptr;
  std::unique_ptr<vdk::runtime::GuestThread> thread_;
  bool owns_heaps_ = false;
  std::filesystem::path folder_;
};

void SetPacked(benchmark::State& state, size_t size, size_t packed) {
  state.counters["packed"] = static_cast<double>(packed) / static_cast<double>(size);
}

// Writes the input's gzip file (zlib's default level) for the host side.
bool WriteGzip(const std::string& path, const Bytes& input) {
  gzFile out = gzopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const int written = gzwrite(out, input.data(), static_cast<unsigned>(input.size()));
  return gzclose(out) == Z_OK && written == static_cast<int>(input.size());
}

// Inflates a gzip file into another, 16 KB at a time.
void GunzipFile(const std::string& from, const std::string& to) {
  gzFile in = gzopen(from.c_str(), "rb");
  FILE* out = std::fopen(to.c_str(), "wb");
  if (in != nullptr && out != nullptr) {
    uint8_t piece[16 << 10];
    int got;
    while ((got = gzread(in, piece, sizeof piece)) > 0)
      std::fwrite(piece, 1, static_cast<size_t>(got), out);
  }
  if (out != nullptr) std::fclose(out);
  if (in != nullptr) gzclose(in);
}

void Unpack(benchmark::State& state, uint32_t method) {
  CodecEnvironment env;
  if (!env.ok()) return state.SkipWithError("no guest memory");
  const Bytes input = GameData(static_cast<size_t>(state.range(0)));
  const size_t packed = env.Prepare(input, method);
  const std::string gzip = env.Host("packed.gz");
  const std::string host_out = env.Host("host_out.bin");
  if (!WriteGzip(gzip, input)) return state.SkipWithError("gzwrite failed");
  tavo::bench::TimePair(
      state, static_cast<double>(input.size()), [&] { GunzipFile(gzip, host_out); },
      [&] { benchmark::DoNotOptimize(codecs::UnpackFile(kPackedPath, kOutPath, method)); },
      "zlib", "guest");
  if (env.Contents("out.bin") != input) return state.SkipWithError("the unpacked bytes differ");
  if (env.Contents("host_out.bin") != input) return state.SkipWithError("zlib's bytes differ");
  SetPacked(state, input.size(), packed);
}

void BM_LzUnpack(benchmark::State& state) {
  Unpack(state, codecs::kMethodLz);
}
void BM_BlockUnpack(benchmark::State& state) {
  Unpack(state, codecs::kMethodBlock);
}

void HostByteCopy(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  FILE* out = std::fopen(to.c_str(), "wb");
  if (in != nullptr && out != nullptr) {
    for (int c = getc(in); c != EOF; c = getc(in))
      putc(c, out);
  }
  if (out != nullptr) std::fclose(out);
  if (in != nullptr) std::fclose(in);
}

void GuestByteCopy() {
  const uint32_t in = vdk::files::Fopen(kPlainPath, kReadMode);
  const uint32_t out = vdk::files::Fopen(kOutPath, kWriteMode);
  for (int32_t c = vdk::files::Fgetc(in); c != vdk::files::kEof; c = vdk::files::Fgetc(in))
    vdk::files::Fputc(c, out);
  vdk::files::Fclose(out);
  vdk::files::Fclose(in);
}

void BM_ByteCopy(benchmark::State& state) {
  CodecEnvironment env;
  if (!env.ok()) return state.SkipWithError("no guest memory");
  const Bytes input = GameData(static_cast<size_t>(state.range(0)));
  env.Prepare(input, 0);
  const std::string plain = env.Host("plain.bin");
  const std::string host_out = env.Host("host_out.bin");
  tavo::bench::TimePair(
      state, static_cast<double>(input.size()), [&] { HostByteCopy(plain, host_out); },
      GuestByteCopy, "host", "guest");
  if (env.Contents("out.bin") != input) return state.SkipWithError("the copied bytes differ");
  if (env.Contents("host_out.bin") != input) return state.SkipWithError("the host's bytes differ");
}

void SizeClasses(benchmark::internal::Benchmark* b) {
  b->Arg(4 << 10)->Arg(64 << 10)->Arg(512 << 10)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_ByteCopy)->Apply(SizeClasses);
BENCHMARK(BM_LzUnpack)->Apply(SizeClasses);
BENCHMARK(BM_BlockUnpack)->Apply(SizeClasses);

}  // namespace

#endif  // __has_include("script/codecs/codecs_api.h")
