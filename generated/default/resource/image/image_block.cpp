// The image block's loader: a named image (or a random numbered variant of it) found by trying the
// readers' extensions in turn and copied into the block's surface; and the surface operations,
// which are stubs in this system.
#include <vdk/guest/call.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/crt/scan.h>
#include <vdkruntime/crt/time.h>

#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"
#include "resource/image/image_api.h"
#include "script/errors/errors_api.h"

namespace tavo::resource::image {

namespace errors = script::errors;

uint32_t CreateImageSurfaceStub(uint32_t /*handle_cell*/, uint32_t /*width*/, uint32_t /*height*/,
                                uint32_t /*bits*/) {
  vdk::guest::Enter(kCreateImageSurfaceStub);
  return 0;
}
VDK_GUEST_FUNCTION(kCreateImageSurfaceStub, CreateImageSurfaceStub);

void ClearSurfaceHandle(vdk::GuestPtr<vdk::be_u32> handle_cell) {
  vdk::guest::Enter(kClearSurfaceHandle);
  *handle_cell = 0;
}
VDK_GUEST_FUNCTION(kClearSurfaceHandle, ClearSurfaceHandle);

uint32_t LockImageSurfaceStub(uint32_t /*handle*/) {
  vdk::guest::Enter(kLockImageSurfaceStub);
  return 0;
}
VDK_GUEST_FUNCTION(kLockImageSurfaceStub, LockImageSurfaceStub);

void UnlockImageSurfaceStub(uint32_t /*handle*/, uint32_t /*pixels_cell*/) {
  vdk::guest::Enter<"UnlockImageSurfaceStub">();
}

uint32_t FindSubstringNoCase(uint32_t text, uint32_t needle) {
  vdk::guest::Enter<"FindSubstringNoCase">();
  const auto lower = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  const auto at = [](uint32_t address) -> uint8_t { return vdk::guest::At<vdk::be_u8>(address); };
  uint32_t n = needle;
  uint32_t start = text;
  for (uint32_t t = text; at(t) != 0 && at(n) != 0; ++t) {
    if (lower(at(t)) == lower(at(n))) {
      if (start == 0) start = t;
      ++n;
    } else {
      n = needle;
      start = 0;
    }
  }
  return at(n) == 0 ? start : 0;
}

namespace {

void ReportBlockError(uint16_t code) {
  errors::kClearError(0);
  errors::kRaiseError(kImageBlockErrorThreshold, *kImageBlockModule, 0, code, 0xFFFFFFFFu, 0xFF,
                      0xFF, 0);
}

// The working name: the variant's base name and number joined, or the name itself. False when it
// does not fit its buffer.
bool WorkingName(uint32_t name, uint32_t work) {
  if (static_cast<uint32_t>(vdk::guest::ReadString(name, kImageBlockNameCapacity).size()) >=
      kImageBlockNameCapacity) {
    return false;
  }
  if (FindSubstringNoCase(name, kVariantMarker) == 0) {
    vdk::crt::Memcpy(work, name, vdk::crt::Strlen(name) + 1);
    return true;
  }
  vdk::guest::StackFrame base(kImageBlockNameCapacity);
  vdk::guest::StackLocal<vdk::be_s32> lo;
  vdk::guest::StackLocal<vdk::be_s32> hi;
  vdk::guest::At<vdk::be_u8>(base.locals()) = 0;
  // The base name is a part of the name, so it fits the buffer the name fits.
  vdk::crt::Sscanf(name, kVariantScanFormat, {base.locals(), lo.address(), hi.address()});
  int32_t number = *lo;
  if (*lo != *hi) {
    vdk::crt::Srand(vdk::crt::Time(0));
    const int32_t span =
        static_cast<int32_t>(static_cast<uint32_t>(*hi) - static_cast<uint32_t>(*lo));
    number = static_cast<int32_t>(static_cast<uint32_t>(*lo) +
                                  static_cast<uint32_t>(vdk::crt::Rand() % span));
  }
  const int32_t written = vdk::crt::Snprintf(work, kImageBlockNameCapacity, kVariantJoinFormat,
                                             {base.locals(), number});
  return written >= 0 && static_cast<uint32_t>(written) < kImageBlockNameCapacity;
}

// Writes the extension over the name from its last dot on (after the name when it has no dot);
// false when it would not fit the buffer.
bool SetExtension(uint32_t work, uint32_t extension) {
  uint32_t dot = vdk::crt::Strrchr(work, '.');
  if (dot == 0) dot = work + vdk::crt::Strlen(work);
  if (dot + kImageExtensionBytes > work + kImageBlockNameCapacity) return false;
  vdk::crt::Memcpy(dot, extension, kImageExtensionBytes);
  return true;
}

bool ReadWithExtension(uint32_t reader, uint32_t folder, uint32_t work, ImagePtr image) {
  switch (reader) {
    case 0:
      LoadTgaFile(folder, work, image, 0);
      break;
    case 1:
      ReadJpegFile(folder, work, image);
      break;
    case 2:
      ReadPngFile(folder, work, image);
      break;
    default:
      LoadBmpFile(folder, work, image);
      break;
  }
  return image->pixels != 0;
}

// The decoded pixels into the surface, as its depth asks.
void CopyIntoSurface(ImageBlock& block, ImagePtr image, uint32_t bits) {
  const uint32_t depth = block.surface_depth;
  const uint32_t to = block.surface_pixels;
  const uint32_t width = block.surface_width, height = block.surface_height;
  if (depth == bits) {
    const uint64_t bytes = uint64_t{bits} * height * width / 8;
    if (to != 0 && bytes <= kMaxImageBytes) {
      vdk::crt::Memcpy(to, image->pixels, static_cast<uint32_t>(bytes));
    }
  } else if (depth == 32 && bits == 24) {
    CopyRgb24Pixels(to, image->pixels, static_cast<int32_t>(width), static_cast<int32_t>(height));
  } else if (depth == 16 && bits == 24) {
    // A 16-bit surface is described as 5-6-5, the layout the packing gives: nothing to convert.
    ConvertRgb24ToRgb565(to, image->pixels, static_cast<int32_t>(width),
                         static_cast<int32_t>(height));
  } else {
    ReportBlockError(kErrorSurfaceDepth);
  }
}

}  // namespace

void LoadImageBlock(uint32_t name) {
  vdk::guest::Enter<"LoadImageBlock">();
  ImageBlock& block = *kImageBlock;
  vdk::guest::StackFrame work_frame(kImageBlockNameCapacity);
  const uint32_t work = work_frame.locals();
  const uint32_t folder_path = frontend::movie::GetPathSlot(frontend::movie::kAssetFolderSlot);
  const uint32_t folder_length =
      static_cast<uint32_t>(vdk::guest::ReadString(folder_path, kImageBlockFolderCapacity).size());
  if (!WorkingName(name, work) || folder_length >= kImageBlockFolderCapacity) {
    ReportBlockError(kErrorImageNotFound);  // a name or folder longer than its buffer
    return;
  }
  vdk::crt::Memcpy(kImageBlockFolder, folder_path, folder_length + 1);
  vdk::guest::StackLocal<ImageRecord> image;
  bool found = false;
  for (uint32_t reader = 0; reader < 4 && !found; ++reader) {
    found = SetExtension(work, kImageExtensions[reader]) &&
            ReadWithExtension(reader, kImageBlockFolder, work, image.ptr());
  }
  if (!found) {
    ReportBlockError(kErrorImageNotFound);
    return;
  }
  block.surface_width = image->width;
  block.surface_height = image->height;
  const uint32_t bits = static_cast<uint8_t>(image->bytes_per_pixel * 8);
  vdk::crt::Memcpy(vdk::guest::AddressOf(&block.image_name[0]), work, vdk::crt::Strlen(work) + 1);
  const vdk::GuestPtr<vdk::be_u32> handle_cell(vdk::guest::AddressOf(&block.surface_handle));
  if (block.surface_handle != 0) kClearSurfaceHandle(handle_cell);
  block.surface_depth = static_cast<uint8_t>(kCreateImageSurfaceStub(
      handle_cell.address(), block.surface_width, block.surface_height, bits));
  block.surface_pixels = kLockImageSurfaceStub(block.surface_handle);
  CopyIntoSurface(block, image.ptr(), bits);
  UnlockImageSurfaceStub(block.surface_handle, vdk::guest::AddressOf(&block.surface_pixels));
  FreeImage(image.ptr());
  const NotificationRecord& loaded = *kImageLoadedNotification;
  if (loaded.off_switch == 0 && loaded.code != 0) vdk::guest::Call<void()>(loaded.code);
}

}  // namespace tavo::resource::image
