// The shared state records and the texture-name tests of the render-resource builder.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>

#include "render/resources/resources_records.h"
#include "resource/mesh/drawing/mesh_drawing_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::guest::At;

// Words in the order they are compared: word 1 first.
constexpr uint32_t kCompareOrder[9] = {1, 0, 2, 3, 4, 5, 6, 7, 8};

bool SameRecord(const SharedStateRecord& a, const SharedStateRecord& b) {
  for (const uint32_t w : kCompareOrder)
    if (a.words[w] != b.words[w]) return false;
  return true;
}

// The name of the slot's texture, none when the slot or its texture is missing. The name is read
// within the record's name field.
std::optional<std::string_view> SlotTextureName(uint32_t slot) {
  if (slot == 0) return std::nullopt;
  const uint32_t texture = At<vdk::be_u32>(slot);
  if (texture == 0) return std::nullopt;
  const auto& name = At<render::resources::TextureRecord>(texture).name;
  const char* text = reinterpret_cast<const char*>(&name[0]);
  return std::string_view(text, strnlen(text, sizeof name));
}

bool NameContains(std::string_view name, uint32_t marker) {
  const std::string marker_text = vdk::guest::ReadString(marker, 256);
  return name.find(marker_text) != std::string_view::npos;
}

}  // namespace

uint32_t InternStateRecord(uint32_t record) {
  vdk::guest::Enter<"InternStateRecord">();
  const SharedStateRecord& wanted = At<SharedStateRecord>(record);
  const uint32_t used = *kSharedStateRecordCount;
  // A count beyond the table is taken as a full table.
  const uint32_t held = used < kSharedStateRecordLimit ? used : kSharedStateRecordLimit;
  for (uint32_t i = 0; i < held; ++i) {
    if (SameRecord(kSharedStateRecords[i], wanted)) return (kSharedStateRecords + i).address();
  }
  if (used >= kSharedStateRecordLimit) return 0;
  kSharedStateRecords[used] = wanted;
  *kSharedStateRecordCount = used + 1;
  return (kSharedStateRecords + used).address();
}

uint32_t TextureNameLacksMarkers(uint32_t texture_slot) {
  vdk::guest::Enter<"TextureNameLacksMarkers">();
  const std::optional<std::string_view> name = SlotTextureName(texture_slot);
  uint32_t result = 1;
  for (const uint32_t marker : kPlainTextureMarkers)
    if (name && NameContains(*name, marker)) result = 0;
  return result;
}

uint32_t TextureNameHasMarker(uint32_t texture_slot) {
  vdk::guest::Enter<"TextureNameHasMarker">();
  const std::optional<std::string_view> name = SlotTextureName(texture_slot);
  if (!name) return 0;
  for (const uint32_t marker : kListedTextureMarkers)
    if (NameContains(*name, marker)) return 1;
  return 0;
}

}  // namespace tavo::resource::mesh
