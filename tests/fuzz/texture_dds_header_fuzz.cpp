// The renderer's DDS header reader on any file: it ends, closes its file, gives a record whose
// sizes and format are ones a DXT1 or DXT5 header describes (sizes 0 and no format for a file
// without the magic), refuses sizes a record cannot hold, and leaves no block behind, with the
// guest heap in checking mode. The first byte sets the record's option byte, so that the size
// doublings of the texture load run too.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <vdk/guest/strings.h>

#include "image_fuzz_world.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"

namespace core = tavo::render::core;

namespace {

constexpr uint32_t kDirectory = 0x38000000;  // the world's scratch text slot 0
constexpr uint32_t kRecord = 0x38001000;
constexpr uint32_t kCell = 0x38001200;
constexpr uint32_t kName = 0x38001400;
constexpr uint32_t kRecordBytes = 336;

uint32_t TextureDirectory() {
  return kDirectory;
}

uint16_t Half(uint32_t at) {
  return static_cast<uint16_t>(vdk::guest::At<vdk::be_u16>(at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavo::fuzz::ImageWorld world;
  static const bool ready = [] {
    vdk::runtime::WriteFunctionTable(vdk::guest::Base(),
                                     tavo::render::passes::kGetRenderScratchBuffer.kAddress,
                                     vdk::guest::HostFunction<&TextureDirectory>());
    world.Text(0, "z:");
    return true;
  }();
  (void)ready;
  using tavo::fuzz::FuzzCheck;
  const uint8_t usage = size > 0 ? data[0] : 0;
  if (size > 0) ++data, --size;
  world.AsFile("t.dds", data, size);

  std::memset(vdk::guest::HostOf(kRecord), 0, kRecordBytes);
  vdk::guest::WriteString(kName, "t.dds", 16);
  const uint32_t read = core::ReadDdsTexture(vdk::GuestPtr<tavo::render::resources::TextureRecord>(kRecord),
                                             kName, 0x1000);
  const uint32_t format = vdk::guest::At<vdk::be_u32>(kRecord);
  const bool magic = size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
  if (read != 0) {
    FuzzCheck(magic ? (format == 888 || format == 8888) : format == 0, "a DXT format or none");
    FuzzCheck(magic || (Half(kRecord + 24) == 0 && Half(kRecord + 26) == 0),
              "sizes 0 without the magic");
    FuzzCheck(Half(kRecord + 24) == Half(kRecord + 28) && Half(kRecord + 26) == Half(kRecord + 30),
              "both size pairs alike");
    const uint32_t flags = vdk::guest::At<vdk::be_u32>(kRecord + 20);
    FuzzCheck(((flags & 0x8) != 0) == (format == 8888), "alpha only for DXT5");
    FuzzCheck(vdk::guest::ReadString(kRecord + 74, 300) == "t.dds", "the name");
  } else {
    FuzzCheck(magic, "only a file with the magic is refused");
  }

  // The whole load, with the option byte's doublings.
  std::memset(vdk::guest::HostOf(kRecord), 0, kRecordBytes);
  vdk::guest::At<vdk::be_u8>(kRecord + 73) = usage;
  vdk::guest::At<vdk::be_u32>(kCell) = kRecord;
  core::LoadTexture(vdk::GuestPtr<vdk::be_u32>(kCell), kName, 0, 0);
  world.CheckAfterRun();
  return 0;
}
