// The entries of the renderer's callback table for a client written against a device-style
// graphics interface: each forwards one device call with the client's arguments (0 is success),
// describes a format, converts a number or saves a material's texture.
#include <vdk/guest/call.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/surface_files.h>
#include <vdkruntime/graphics/textures.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/resources_records.h"
#include "resource/image/image_records.h"

namespace tavo::render::geometry {

namespace {

namespace g = vdk::graphics;
using resource::image::PixelFormatDesc;

constexpr uint32_t kFormatXrgb8 = 0x28280186;
constexpr uint32_t kFormatArgb8 = 0x18280186;
constexpr uint32_t kFormatRgb565 = 0x28280144;
constexpr uint32_t kFormatRgb1555 = 0x28280143;

// The slot words of a client object start 64 bytes in.
constexpr uint32_t kObjectSlotBase = 64;

// The saved texture's file: the name, this suffix, a DDS file (the console's suffix string is not
// known).
constexpr const char kSavedTextureSuffix[] = ".dds";
constexpr uint32_t kSavedTexturePathBytes = 260;

void SetChannel(resource::image::PixelChannel& channel, uint32_t bits, uint32_t shift,
                uint32_t mask) {
  channel.bits = bits;
  channel.shift = shift;
  channel.mask = mask;
}

// The descriptor of the format a description names; nothing is written for the others.
void DescribeFormat(uint32_t format, uint32_t desc) {
  PixelFormatDesc& d = vdk::guest::At<PixelFormatDesc>(desc);
  if (format == kFormatXrgb8) {
    d.has_alpha = 1;
    d.bits_per_pixel = 32;
    d.pixel_mask = 0xFFFFFFFF;
    d.bytes_per_pixel = 4;
    SetChannel(d.red, 8, 16, 0x00FF0000);
    SetChannel(d.green, 8, 8, 0x0000FF00);
    SetChannel(d.blue, 8, 0, 0x000000FF);
    SetChannel(d.alpha, 8, 24, 0xFF000000);
  } else if (format == kFormatRgb565) {
    d.has_alpha = 0;
    d.bits_per_pixel = 16;
    d.pixel_mask = 0x0000FFFF;
    d.bytes_per_pixel = 2;
    SetChannel(d.red, 5, 11, 0xF800);
    SetChannel(d.green, 6, 5, 0x07E0);
    SetChannel(d.blue, 5, 0, 0x001F);
    SetChannel(d.alpha, 0, 0, 0);
  }
}

}  // namespace

uint32_t AdapterCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                              uint32_t format, uint32_t pool, uint32_t out) {
  vdk::guest::Enter<"AdapterCreateTexture">();
  const uint32_t texture =
      g::CreateTexture(width, height, 1, levels, usage, format, pool, g::create_type::kTexture);
  vdk::guest::At<vdk::be_u32>(out) = texture;
  return texture != 0 ? 0 : kAdapterOutOfMemory;
}

uint32_t AdapterReleaseResource(uint32_t resource) {
  vdk::guest::Enter<"AdapterReleaseResource">();
  return g::Release(resource);
}

uint32_t AdapterGetSurfaceDesc(uint32_t surface, uint32_t desc) {
  vdk::guest::Enter<"AdapterGetSurfaceDesc">();
  g::GetSurfaceDesc(surface, desc);
  return 0;
}

uint32_t AdapterCallObjectSlot(uint32_t object, uint32_t offset, uint32_t argument) {
  vdk::guest::Enter<"AdapterCallObjectSlot">();
  const uint32_t target = vdk::guest::At<vdk::be_u32>(object + offset + kObjectSlotBase);
  vdk::guest::Call<void(uint32_t, uint32_t)>(target, object, argument);
  return 0;
}

uint32_t AdapterSetVertexShader(uint32_t device, uint32_t shader) {
  vdk::guest::Enter<"AdapterSetVertexShader">();
  g::SetVertexShader(device, shader);
  return 0;
}

uint32_t AdapterUnlockBuffer(uint32_t buffer) {
  vdk::guest::Enter<"AdapterUnlockBuffer">();
  // One unlock serves both kinds of buffer, as the device's does.
  if (g::TypeOf(buffer) == g::ResourceType::kIndexBuffer) {
    g::UnlockIndexBuffer(buffer);
  } else {
    g::UnlockVertexBuffer(buffer);
  }
  return 0;
}

uint32_t AdapterLockIndexBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t out,
                                uint32_t flags) {
  vdk::guest::Enter<"AdapterLockIndexBuffer">();
  vdk::guest::At<vdk::be_u32>(out) = g::LockIndexBuffer(buffer, offset, size, flags);
  return 0;
}

uint32_t ClearHandleWord(uint32_t p) {
  vdk::guest::Enter<"ClearHandleWord">();
  vdk::guest::At<vdk::be_u32>(p) = 0u;
  return 0;
}

uint32_t GetFormatBitsPerPixel(uint32_t format) {
  vdk::guest::Enter<"GetFormatBitsPerPixel">();
  switch (format) {
    case kFormatRgb1555:
    case kFormatRgb565:
      return 16;
    case kFormatXrgb8:
    case kFormatArgb8:
      return 32;
    default:
      return 0;
  }
}

int32_t FixedToInt(int32_t value) {
  vdk::guest::Enter<"FixedToInt">();
  return value >> 16;
}

void DescribeSurfaceFormat(uint32_t surface, uint32_t desc) {
  vdk::guest::Enter<"DescribeSurfaceFormat">();
  vdk::guest::StackLocal<g::SurfaceDescription> description;
  if (g::GetSurfaceDesc(surface, description.address()) != 0) return;
  DescribeFormat(description->format, desc);
}

void DescribeTexturePixelFormat(uint32_t texture, uint32_t desc) {
  vdk::guest::Enter<"DescribeTexturePixelFormat">();
  vdk::guest::StackLocal<g::SurfaceDescription> description;
  if (g::GetLevelDesc(texture, 0, description.address()) != 0) return;
  DescribeFormat(description->format, desc);
}

void SaveMaterialTextureToFile(uint32_t name, uint32_t material) {
  vdk::guest::Enter<"SaveMaterialTextureToFile">();
  vdk::guest::StackFrame frame(kSavedTexturePathBytes);
  const uint32_t path = frame.locals();
  std::string file =
      vdk::guest::ReadString(name, kSavedTexturePathBytes - sizeof kSavedTextureSuffix);
  file += kSavedTextureSuffix;
  vdk::guest::WriteString(path, file, kSavedTexturePathBytes);
  const vdk::GuestPtr<resources::TextureRecord> record =
      vdk::GuestPtr<Material>(material)->stages[0].texture;
  if (record.address() == 0) return;
  const uint32_t texture = record->texture;
  const uint32_t surface = g::GetSurfaceLevel(texture, 0);
  if (surface == 0) return;
  g::SaveSurfaceToFile(path, g::image_file_format::kDds, surface, 0, 0);
  // The level surface holds the reference to the texture the save took: releasing it gives that
  // back, so the texture keeps the references it had.
  g::Release(surface);
}

}  // namespace tavo::render::geometry
