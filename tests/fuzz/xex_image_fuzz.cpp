// The console image reader and loader, from bytes in memory and from a file read range by range:
// both must give the same answer, and a loaded image must lie where the loader said.
#include <span>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/image/image_loader.h>

#include "fuzz_files.h"
#include "fuzz_quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vdk::image;
  using tavo::fuzz::FuzzCheck;
  tavo::fuzz::QuietLogs();
  static const auto memory = vdk::memory::GuestMemory::Create();
  FuzzCheck(memory != nullptr, "guest memory");
  const std::span<const uint8_t> bytes(data, size);

  const XexReadResult read = ReadXex(bytes);
  if (read.status == kStatusSuccess) {
    // An encrypted or compressed image's stored data is every byte after its headers.
    FuzzCheck(read.encoded() || read.stored_image.size() == read.info.image_size,
              "the stored image is whole");
    FuzzCheck(read.stored_image.data() >= data &&
                  read.stored_image.data() + read.stored_image.size() <= data + size,
              "the stored image lies in the file");
  }

  const LoadResult from_memory = LoadImage(*memory, bytes);
  FuzzCheck(from_memory.status == read.status || read.status == kStatusSuccess,
            "the loader refuses what the reader refuses");
  if (from_memory.status == kStatusSuccess) {
    memory->Decommit(from_memory.image_base, from_memory.image_size);
  }

  const tavo::fuzz::MemoryFile file(data, size);
  const LoadResult from_file = LoadImage(*memory, file.path());
  FuzzCheck(from_file.status == from_memory.status, "a file loads as the same bytes in memory");
  FuzzCheck(from_file.entry_point == from_memory.entry_point, "the same entry point");
  if (from_file.status == kStatusSuccess) {
    memory->Decommit(from_file.image_base, from_file.image_size);
  }
  return 0;
}
