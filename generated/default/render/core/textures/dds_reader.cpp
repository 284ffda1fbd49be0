// The DDS header reader: the magic, the sizes and the compression code (DXT1 or DXT5) of the
// file's first 128 bytes describe the texture record.
#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/files/stdio.h>

#include "render/core/core_api.h"
#include "render/core/textures/texture_internal.h"
#include "render/passes/passes_api.h"
#include "render/spatial/spatial_records.h"
#include "resource/image/image_records.h"
#include "script/errors/errors_api.h"

namespace tavo::render::core {

namespace {

using resources::TextureRecord;

// The header bytes read and the fields used (little-endian words).
struct DdsHeader {
  vdk::be_u8 magic[4];  // "DDS "
  vdk::Pad<8> unused_4;
  vdk::be_u8 height[4];
  vdk::be_u8 width[4];
  vdk::Pad<64> unused_20;
  vdk::be_u8 code[4];  // DXT1 or DXT5
  vdk::Pad<40> unused_88;
};
VDK_RECORD_SIZE(DdsHeader, 128);
VDK_RECORD_OFFSET(DdsHeader, height, 12);
VDK_RECORD_OFFSET(DdsHeader, code, 84);

constexpr uint32_t kPathCapacity = resource::image::kImagePathCapacity;

uint32_t Little32(const vdk::be_u8 (&field)[4]) {
  return uint32_t{field[0]} | uint32_t{field[1]} << 8 | uint32_t{field[2]} << 16 |
         uint32_t{field[3]} << 24;
}

bool HasMagic(const DdsHeader& h) {
  return h.magic[0] == 'D' && h.magic[1] == 'D' && h.magic[2] == 'S' && h.magic[3] == ' ';
}

// 888 for DXT1, 8888 for DXT5; 0 for any other code.
uint32_t FormatOfCode(const DdsHeader& h) {
  if (h.code[0] != 'D' || h.code[1] != 'X' || h.code[2] != 'T') return 0;
  if (h.code[3] == '1') return kTextureFormat888;
  if (h.code[3] == '5') return kTextureFormat8888;
  return 0;
}

}  // namespace

uint32_t ReadDdsTexture(vdk::GuestPtr<TextureRecord> record, uint32_t descriptor, uint32_t flags) {
  vdk::guest::Enter<"ReadDdsTexture">();
  record->flags = flags;
  vdk::guest::StackFrame frame(kPathCapacity + sizeof(DdsHeader));
  const uint32_t path = frame.locals();
  const uint32_t header_address = path + kPathCapacity;
  DdsHeader& header = vdk::guest::At<DdsHeader>(header_address);
  header = DdsHeader{};
  const int32_t length =
      vdk::crt::Snprintf(path, kPathCapacity, resource::image::kPathFormatFolderName,
                         {passes::kGetRenderScratchBuffer(), descriptor});
  // A path cut to the buffer would name another file: it counts as one that did not open.
  const bool whole = length >= 0 && static_cast<uint32_t>(length) < kPathCapacity;
  const uint32_t file = whole ? vdk::files::Fopen(path, resource::image::kReadModeString) : 0;
  uint32_t format = kTextureFormatNone;
  uint32_t height = 0;
  uint32_t width = 0;
  if (file != 0) {
    // A short file leaves the rest of the header zero.
    vdk::files::Fread(header_address, 1, sizeof(DdsHeader), file);
    if (HasMagic(header)) {
      height = Little32(header.height);
      width = Little32(header.width);
      format = FormatOfCode(header);
      if (format == 0 || height > kMaxTextureSize || width > kMaxTextureSize) {
        vdk::files::Fclose(file);
        return 0;
      }
    } else {
      script::errors::kRaiseError(kTextureErrorFatalBelow, *spatial::kSpatialModuleId, 0,
                                  kTextureErrorSize, 0xFFFFFFFFu, 255, 255, path);
    }
    vdk::files::Fclose(file);
  }
  record->format = format;
  StoreTextureSizes(*record, height, width);
  vdk::guest::WriteString(record.Field(&TextureRecord::name).address(),
                          vdk::guest::ReadString(descriptor, resources::kTextureNameBytes - 1),
                          resources::kTextureNameBytes);
  CheckTextureSizePow2(record);
  AddSourceFormatFlags(*record);
  return 1;
}

}  // namespace tavo::render::core
