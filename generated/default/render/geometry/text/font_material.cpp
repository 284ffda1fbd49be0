// The font material, made once at start-up from the font texture, and the loading of an image
// file into a texture record's device texture.
#include <cstdint>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/texture_files.h>

#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/passes_api.h"
#include "render/resources/texture_lookup_api.h"

namespace tavo::render::geometry {
namespace {

// The font image's file name (12 bytes with the terminator) and the render flags of its material:
// every bit but the one that ignores the render alpha.
constexpr char kFontFileName[12] = "fontmap.dds";
constexpr uint32_t kFontRenderFlags = 0xFFFFFFF7u;
constexpr uint8_t kFontBlendMode = 8;
constexpr uint32_t kPathCapacity = 260;
// The sub-paths of the renderer's two resource directories under the data path: the first
// resource directory and the texture directory are both the data folder itself, so texture
// names start below it (the directory keeps no closing separator).
constexpr char kResourceSubPath[] = "";
constexpr char kTextureSubPath[] = "";

// Builds the two resource directories (each once per run) from the sub-paths, handed over as
// texts in guest memory.
void InitResourceDirectories() {
  vdk::guest::StackFrame paths(sizeof kResourceSubPath + sizeof kTextureSubPath);
  const uint32_t resource_path = paths.locals();
  const uint32_t texture_path = resource_path + sizeof kResourceSubPath;
  vdk::guest::WriteString(resource_path, kResourceSubPath, sizeof kResourceSubPath);
  vdk::guest::WriteString(texture_path, kTextureSubPath, sizeof kTextureSubPath);
  passes::kInitAuxiliaryDirectory(resource_path);
  passes::kInitTextureDirectory(texture_path);
}

}  // namespace

// The resource directories come first: the font texture is looked up by name in the texture
// directory.
void InitFontMaterial() {
  vdk::guest::Enter(kInitFontMaterial);
  FontWords& font = *kFontWords;
  if (font.initialised != 0) return;
  font.initialised = 1;
  InitResourceDirectories();
  vdk::guest::StackFrame name(sizeof kFontFileName);
  vdk::guest::WriteString(name.locals(), kFontFileName, sizeof kFontFileName);
  core::GetOrCreateTexture(kFontTexture, 0, name.locals(), 0, 0);
  if (*kFontTexture == 0) {
    font.available = 0;
    return;
  }
  CreateMaterial(kFontMaterial.address());
  const uint32_t material = *kFontMaterial;
  if (material == 0) {
    font.available = 0;
    return;
  }
  SetMaterialRenderFlags(material, kFontRenderFlags);
  SetMaterialTexture(material, *kFontTexture);
  SetMaterialStageBlendMode(material, 0, kFontBlendMode);
  vdk::guest::StackLocal<vdk::be_f32[4]> white;
  for (vdk::be_f32& component : *white)
    component = *image::kOne;
  SetMaterialColor(material, white.address());
  font.available = 1;
}
VDK_GUEST_FUNCTION(kInitFontMaterial, InitFontMaterial);

// The path is the texture directory followed by the name; a path that would not fit, or a slot
// without a record, loads nothing.
void LoadTextureFileIntoRecord(uint32_t slot, uint32_t name) {
  vdk::guest::Enter<"LoadTextureFileIntoRecord">();
  if (slot == 0 || name == 0) return;
  const uint32_t record = vdk::guest::At<vdk::be_u32>(slot);
  if (record == 0) return;
  vdk::guest::StackLocal<vdk::be_u32> flags;
  resources::GetTextureFileType(name, flags.ptr());
  const std::string path =
      vdk::guest::ReadString(passes::kGetRenderScratchBuffer(), kPathCapacity) +
      vdk::guest::ReadString(name, kPathCapacity);
  if (path.size() >= kPathCapacity) return;
  vdk::guest::StackFrame text(kPathCapacity);
  vdk::guest::WriteString(text.locals(), path, kPathCapacity);
  vdk::graphics::CreateTextureFromFile(*core::kRenderDevice, text.locals(),
                                       vdk::GuestPtr<resources::TextureRecord>(record)
                                           .Field(&resources::TextureRecord::texture)
                                           .address());
}

}  // namespace tavo::render::geometry
