#include "lzx_cabinet.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <fmt/format.h>
#include <mspack.h>

namespace vdk::image::detail {
namespace {

// The cabinet format's limits: a data block holds at most 32 KB of output, and a folder at most
// 65535 blocks.
constexpr uint32_t kBlockOutput = 32768;
constexpr uint32_t kBlockInput = 32768;
constexpr uint32_t kMaxBlocks = 65535;
constexpr uint32_t kHeaderSize = 36;
constexpr uint32_t kFolderSize = 8;
constexpr uint32_t kFileEntrySize = 16;
constexpr uint32_t kDataHeaderSize = 8;
constexpr uint16_t kCompressLzx = 0x0003;
constexpr char kFileName[] = "image";
// The names the decompressor opens: ours, never host paths.
constexpr char kCabinetPath[] = "memory:cabinet";
constexpr char kOutputPath[] = "memory:image";

void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

// One folder of `blocks` data blocks over the stream; their output sizes add up to the output's
// size, each at most 32 KB and none zero (a zero would mean a block continued in another
// cabinet).
std::vector<uint8_t> BuildCabinet(std::span<const uint8_t> stream, unsigned window_bits,
                                  uint32_t output_size, uint32_t blocks) {
  const uint32_t files_at = kHeaderSize + kFolderSize;
  const uint32_t data_at = files_at + kFileEntrySize + sizeof(kFileName);
  std::vector<uint8_t> cab(data_at + uint64_t{blocks} * kDataHeaderSize + stream.size());
  std::memcpy(cab.data(), "MSCF", 4);
  Put32(cab, 8, static_cast<uint32_t>(cab.size()));
  Put32(cab, 16, files_at);
  cab[24] = 3;  // version 1.3
  cab[25] = 1;
  Put16(cab, 26, 1);  // one folder
  Put16(cab, 28, 1);  // one file
  Put32(cab, kHeaderSize, data_at);
  Put16(cab, kHeaderSize + 4, blocks);
  Put16(cab, kHeaderSize + 6, kCompressLzx | (window_bits << 8));
  Put32(cab, files_at, output_size);
  std::memcpy(&cab[files_at + kFileEntrySize], kFileName, sizeof(kFileName));
  size_t at = data_at;
  uint64_t input_left = stream.size();
  uint64_t output_left = output_size;
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint32_t remaining_blocks = blocks - i;
    const auto input = static_cast<uint32_t>(
        std::min<uint64_t>(kBlockInput, (input_left + remaining_blocks - 1) / remaining_blocks));
    const auto output = static_cast<uint32_t>(
        std::min<uint64_t>(kBlockOutput, (output_left + remaining_blocks - 1) / remaining_blocks));
    Put32(cab, at, 0);  // no checksum
    Put16(cab, at + 4, input);
    Put16(cab, at + 6, output);
    if (input != 0) {
      std::memcpy(&cab[at + kDataHeaderSize], stream.data() + (stream.size() - input_left), input);
    }
    at += kDataHeaderSize + input;
    input_left -= input;
    output_left -= output;
  }
  return cab;
}

struct MemorySystem : mspack_system {
  std::span<const uint8_t> cabinet;
  std::span<uint8_t> output;
  size_t written = 0;
  bool overflow = false;
};

// The files the decompressor opens: the cabinet to read, the output to write.
struct MemoryFile : mspack_file {
  MemorySystem* system = nullptr;
  std::span<const uint8_t> in;
  std::span<uint8_t> out;
  bool writes = false;
  size_t position = 0;
};

mspack_file* Open(mspack_system* self, const char* name, int mode) {
  auto* system = static_cast<MemorySystem*>(self);
  auto* file = new (std::nothrow) MemoryFile();
  if (file == nullptr) return nullptr;
  file->system = system;
  if (mode == MSPACK_SYS_OPEN_READ && std::strcmp(name, kCabinetPath) == 0) {
    file->in = system->cabinet;
  } else if (mode == MSPACK_SYS_OPEN_WRITE && std::strcmp(name, kOutputPath) == 0) {
    file->out = system->output;
    file->writes = true;
  } else {
    delete file;
    return nullptr;
  }
  return file;
}

void Close(mspack_file* file) {
  delete static_cast<MemoryFile*>(file);
}

int Read(mspack_file* handle, void* buffer, int bytes) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (file->writes || bytes < 0) return -1;
  const size_t count =
      std::min<size_t>(static_cast<size_t>(bytes), file->in.size() - file->position);
  std::memcpy(buffer, file->in.data() + file->position, count);
  file->position += count;
  return static_cast<int>(count);
}

int Write(mspack_file* handle, void* buffer, int bytes) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (!file->writes || bytes < 0) return -1;
  const auto count = static_cast<size_t>(bytes);
  if (count > file->out.size() - file->position) {
    file->system->overflow = true;
    return -1;
  }
  std::memcpy(file->out.data() + file->position, buffer, count);
  file->position += count;
  file->system->written = file->position;
  return bytes;
}

int Seek(mspack_file* handle, off_t offset, int mode) {
  auto* file = static_cast<MemoryFile*>(handle);
  const size_t size = file->writes ? file->out.size() : file->in.size();
  int64_t base = 0;
  if (mode == MSPACK_SYS_SEEK_CUR) base = static_cast<int64_t>(file->position);
  if (mode == MSPACK_SYS_SEEK_END) base = static_cast<int64_t>(size);
  const int64_t target = base + offset;
  if (target < 0 || static_cast<uint64_t>(target) > size) return -1;
  file->position = static_cast<size_t>(target);
  return 0;
}

off_t Tell(mspack_file* handle) {
  return static_cast<off_t>(static_cast<MemoryFile*>(handle)->position);
}

// The library's diagnostics are for its own command-line tools; the caller reports the failure.
void Message(mspack_file*, const char*, ...) {}

void* Alloc(mspack_system*, size_t bytes) {
  return std::malloc(bytes);
}
void Free(void* pointer) {
  std::free(pointer);
}
void Copy(void* source, void* destination, size_t bytes) {
  std::memmove(destination, source, bytes);
}

struct DecompressorDeleter {
  void operator()(mscab_decompressor* cabd) const { mspack_destroy_cab_decompressor(cabd); }
};

const char* ErrorName(int error) {
  switch (error) {
    case MSPACK_ERR_READ:
      return "the stream ends early";
    case MSPACK_ERR_WRITE:
      return "it gives more bytes than the image holds";
    case MSPACK_ERR_NOMEMORY:
      return "out of memory";
    case MSPACK_ERR_DATAFORMAT:
    case MSPACK_ERR_DECRUNCH:
      return "the stream is not valid LZX data";
    default:
      return "the decoder failed";
  }
}

}  // namespace

std::optional<std::string> DecodeLzx(std::span<const uint8_t> stream, unsigned window_bits,
                                     std::span<uint8_t> out) {
  if (window_bits < 15 || window_bits > 21) {
    return fmt::format("an LZX window of 2^{} bytes is outside 2^15 to 2^21", window_bits);
  }
  if (out.empty() || out.size() > UINT32_MAX) return std::string("no output size");
  const uint64_t blocks = std::max((stream.size() + kBlockInput - 1) / kBlockInput,
                                   (uint64_t{out.size()} + kBlockOutput - 1) / kBlockOutput);
  if (blocks > kMaxBlocks || blocks > out.size()) {
    return fmt::format("an LZX stream of {} bytes for {} bytes of image is out of proportion",
                       stream.size(), out.size());
  }
  // The decoder's input buffer covers the whole stream, so that its first read takes in every
  // block, and with the last one the output's end: a last frame shorter than 32 KB then decodes
  // to its length.
  if (stream.size() > INT_MAX - 4096) return std::string("the LZX stream is too large");
  const std::vector<uint8_t> cabinet = BuildCabinet(
      stream, window_bits, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(blocks));

  MemorySystem system{};
  system.open = &Open;
  system.close = &Close;
  system.read = &Read;
  system.write = &Write;
  system.seek = &Seek;
  system.tell = &Tell;
  system.message = &Message;
  system.alloc = &Alloc;
  system.free = &Free;
  system.copy = &Copy;
  system.null_ptr = nullptr;
  system.cabinet = cabinet;
  system.output = out;

  std::unique_ptr<mscab_decompressor, DecompressorDeleter> cabd(
      mspack_create_cab_decompressor(&system));
  if (!cabd) return std::string("the LZX decoder could not be created");
  const int buffer = static_cast<int>(std::max<size_t>(4096, (stream.size() + 2 + 1) & ~size_t{1}));
  if (cabd->set_param(cabd.get(), MSCABD_PARAM_DECOMPBUF, buffer) != MSPACK_ERR_OK) {
    return std::string("the LZX decoder refused its input buffer");
  }
  mscabd_cabinet* cab = cabd->open(cabd.get(), kCabinetPath);
  if (cab == nullptr || cab->files == nullptr) {
    const int error = cabd->last_error(cabd.get());
    if (cab != nullptr) cabd->close(cabd.get(), cab);
    return fmt::format("the LZX stream could not be framed ({})", error);
  }
  const int error = cabd->extract(cabd.get(), cab->files, kOutputPath);
  cabd->close(cabd.get(), cab);
  if (error != MSPACK_ERR_OK) {
    return fmt::format("LZX decoding failed after {} of {} bytes: {}", system.written, out.size(),
                       system.overflow ? ErrorName(MSPACK_ERR_WRITE) : ErrorName(error));
  }
  if (system.written != out.size()) {
    return fmt::format("LZX decoding gave {} of {} bytes", system.written, out.size());
  }
  return std::nullopt;
}

}  // namespace vdk::image::detail
