// The shared 512 x 512 texture the device-style client draws with (also known as the snapshot
// texture): its record and material made once, its GPU texture made again after each release.
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>

#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/text/text_records.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::geometry {

namespace {

namespace g = vdk::graphics;
using resources::TextureRecord;

// Keeps one texture record and one material in kSharedTextureGlobals while the GPU texture beneath
// them comes and goes. CreateSharedTexture makes the GPU texture and, on the first call, also the
// record and its material. ReleaseSharedTexture drops just the GPU object, so the material's link
// to the record stays valid and the next create attaches a new texture to the same record.
constexpr uint32_t kSharedTextureFormat = 0x1A200086;  // 32-bit ABGR, linear
constexpr uint8_t kSharedTextureKind = 30;
// Every render flag but 0x8.
constexpr uint32_t kSharedMaterialRenderFlags = 0xFFFFFFF7;
constexpr uint8_t kSharedMaterialBlendMode = 2;
// The record's name: the console's string, whose address is not known.
constexpr const char kSharedTextureName[] = "SharedTexture";

// An unlisted format gives 0, the same answer GetSharedTextureForSize uses for a refusal. The
// shared texture's own format is listed and gives 32.
uint32_t BitsPerPixelOf(uint32_t format) {
  switch (format) {
    case 0x28280186:
    case 0x18280186:
    case 0x28280086:
    case 0x18280086:
    case 0x1A200086:
      return 32;
    case 0x28280144:
      return 16;
    default:
      return 0;
  }
}

// The record's fields and its material, made with the record.
void SetUpSharedRecord(vdk::GuestPtr<TextureRecord> record) {
  record->usage = 0;  // the flag byte and its usage bits
  record->kind = kSharedTextureKind;
  vdk::guest::WriteString(record.Field(&TextureRecord::name).address(), kSharedTextureName,
                          resources::kTextureNameBytes);
  record->level_count = 1;
  record->height = kSharedTextureSize;
  record->full_width = kSharedTextureSize;
  record->width = kSharedTextureSize;
  record->full_height = kSharedTextureSize;

  SharedTextureGlobals& globals = *kSharedTextureGlobals;
  kCreateMaterial(vdk::guest::AddressOf(&globals.material));
  const vdk::GuestPtr<Material> material(globals.material);
  if (material.address() == 0) return;
  SetMaterialRenderFlags(material.address(), kSharedMaterialRenderFlags);
  SetMaterialTexture(material.address(), record.address());
  // Must follow SetMaterialTexture, which picks a blend mode from the texture and would otherwise
  // replace this one.
  SetMaterialStageBlendMode(material.address(), 0, kSharedMaterialBlendMode);
  vdk::guest::StackLocal<vdk::be_f32[4]> colour;
  for (vdk::be_f32& c : *colour)
    c = *image::kOne;
  kSetMaterialColor(material.address(), colour.address());
}

}  // namespace

void CreateSharedTexture() {
  vdk::guest::Enter<"CreateSharedTexture">();
  SharedTextureGlobals& globals = *kSharedTextureGlobals;
  // A texture already attached is kept; creating another would overwrite the record's word and
  // lose the reference to the old one.
  if (globals.record != 0 && vdk::guest::At<TextureRecord>(globals.record).texture != 0) return;
  const uint32_t texture = g::CreateTexture(kSharedTextureSize, kSharedTextureSize, 1, 1, 0,
                                            kSharedTextureFormat, 0, g::create_type::kTexture);
  if (globals.record == 0) {
    core::AllocTextureRecord(vdk::GuestPtr<vdk::be_u32>(vdk::guest::AddressOf(&globals.record)));
    if (globals.record == 0) {
      // Without a record nothing would own the new texture, so it is released here.
      g::Release(texture);
      return;
    }
    SetUpSharedRecord(vdk::GuestPtr<TextureRecord>(globals.record));
  }
  TextureRecord& record = vdk::guest::At<TextureRecord>(globals.record);
  record.texture = texture;
  record.loaded = 1;
}

// The size is only a limit test: 512 passes, 513 is refused, and the caller gets the whole shared
// texture without an added reference.
uint32_t GetSharedTextureForSize(uint32_t out, uint32_t width, uint32_t height) {
  vdk::guest::Enter<"GetSharedTextureForSize">();
  if (width > kSharedTextureSize || height > kSharedTextureSize) return 0;
  const uint32_t record = kSharedTextureGlobals->record;
  if (record == 0) return 0;  // not made yet: out untouched
  const uint32_t texture = vdk::guest::At<TextureRecord>(record).texture;
  // Stored before the format query, so out has changed even when the query fails and the result is
  // 0.
  vdk::guest::At<vdk::be_u32>(out) = texture;
  vdk::guest::StackLocal<g::SurfaceDescription> description;
  if (g::GetLevelDesc(texture, 0, description.address()) != 0) return 0;
  return BitsPerPixelOf(description->format);
}

uint32_t GetSharedTextureWord() {
  vdk::guest::Enter<"GetSharedTextureWord">();
  return kSharedTextureGlobals->word;
}

void ReleaseSharedTexture() {
  vdk::guest::Enter<"ReleaseSharedTexture">();
  const uint32_t address = kSharedTextureGlobals->record;
  if (address == 0) return;
  TextureRecord& record = vdk::guest::At<TextureRecord>(address);
  const uint32_t texture = record.texture;
  if (texture != 0) g::Release(texture);
  // Clearing the word lets CreateSharedTexture make a new texture and keeps a second release from
  // freeing the same one twice.
  record.texture = 0;
  record.loaded = 0;
}

}  // namespace tavo::render::geometry
