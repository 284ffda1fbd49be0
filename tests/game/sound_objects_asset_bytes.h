// Stored bytes of the asset template, of its base's versioned form and of localised id lists,
// built from their fields in either byte order (with StoredBytes), for tests that put such objects
// into streams and data files.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>

#include "game/sound_objects_template_bytes.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/objects/asset_template_api.h"
#include "sound/playback/waves/wave_classes_api.h"

namespace tavo::sound::objects::test {

using AssetBytes = std::vector<uint8_t>;
// The appender under the name the selector builders use.
using AssetByteWriter = StoredBytes;

// The fields of an asset template (or of its base) as they are stored.
struct AssetTemplateFields {
  uint64_t id = 0;
  std::string name;
  float level_offset = 0.0f;                             // +24; the template stores it negated
  float second_value = 1.0f;                             // +28
  float third_value = 0.5f;                              // +56
  uint8_t flags = 0x1C;                                  // +60; 0x02: one asset id per language
  uint64_t asset_id = 0;                                 // +32 (stored when 0x02 is clear)
  std::vector<std::pair<uint32_t, uint64_t>> languages;  // (code, id), stored when 0x02 is set
};

inline void AppendLanguages(StoredBytes& out, const AssetTemplateFields& f) {
  out.Word(static_cast<uint32_t>(f.languages.size()));
  for (const auto& [code, id] : f.languages) {
    out.Word(code);
    out.Id(id);
  }
}

// The template's stored form (its class version 1): prefix, name, level offset negated, third
// and second values, the flags byte, then the asset id or the languages.
inline AssetBytes AssetTemplateBytes(const AssetTemplateFields& f, bool swapped = false) {
  StoredBytes out{swapped, {}};
  out.Id(f.id);
  out.Word(1);
  out.Text(f.name);
  out.Float(-f.level_offset);
  out.Float(f.third_value);
  out.Float(f.second_value);
  out.Raw({f.flags});
  if ((f.flags & 0x02) == 0) {
    out.Id(f.asset_id);
  } else {
    AppendLanguages(out, f);
  }
  return out.bytes;
}

// The base's versioned form (versions 0 to 3). Versions up to 2 store the options as booleans:
// 0x01; for version 2 one boolean for 0x10 and 0x08 and one for 0x04; for 0 and 1 five booleans
// nobody reads; and the localised flag after the id. The asset id is always stored.
inline AssetBytes AssetRefBytes(const AssetTemplateFields& f, uint32_t version,
                                bool swapped = false) {
  StoredBytes out{swapped, {}};
  out.Id(f.id);
  out.Word(version);
  if (version >= 2) out.Text(f.name);
  out.Float(f.level_offset);
  out.Float(f.third_value);
  out.Float(f.second_value);
  if (version >= 3) {
    out.Raw({f.flags});
  } else {
    out.Word(((f.flags & 0x01) != 0) ? 1u : 0u);
    if (version == 2) {
      out.Word(((f.flags & 0x18) != 0) ? 1u : 0u);
      out.Word(((f.flags & 0x04) != 0) ? 1u : 0u);
    } else {
      for (int k = 0; k < 5; ++k)
        out.Word((true) ? 1u : 0u);
    }
  }
  out.Id(f.asset_id);
  if (version <= 2) out.Word(((f.flags & 0x02) != 0) ? 1u : 0u);
  if ((f.flags & 0x02) != 0) AppendLanguages(out, f);
  return out.bytes;
}

// A localised id list: common ids, then one run per language range.
struct IdListFields {
  struct Range {
    uint32_t code = 0;
    std::vector<uint64_t> ids;
  };
  std::vector<uint64_t> common;
  std::vector<Range> ranges;
};

// The older form (version below 3) repeats each range's ids after its header; the newer one
// stores the total and, unless it is 0, every id, the common count and, when some ids belong to
// ranges, the range count and the (code, count) headers.
inline void AppendIdList(StoredBytes& out, const IdListFields& list, uint32_t version) {
  if (version < 3) {
    out.Word(static_cast<uint32_t>(list.common.size()));
    for (const uint64_t id : list.common)
      out.Id(id);
    out.Word(static_cast<uint32_t>(list.ranges.size()));
    for (const auto& range : list.ranges) {
      out.Word(range.code);
      out.Word(static_cast<uint32_t>(range.ids.size()));
      for (const uint64_t id : range.ids)
        out.Id(id);
    }
    return;
  }
  uint32_t total = static_cast<uint32_t>(list.common.size());
  for (const auto& range : list.ranges)
    total += static_cast<uint32_t>(range.ids.size());
  out.Word(total);
  if (total == 0) return;
  for (const uint64_t id : list.common)
    out.Id(id);
  for (const auto& range : list.ranges)
    for (const uint64_t id : range.ids)
      out.Id(id);
  out.Word(static_cast<uint32_t>(list.common.size()));
  if (list.common.size() == total) return;
  out.Word(static_cast<uint32_t>(list.ranges.size()));
  for (const auto& range : list.ranges) {
    out.Word(range.code);
    out.Word(static_cast<uint32_t>(range.ids.size()));
  }
}

inline AssetBytes IdListBytes(const IdListFields& list, uint32_t version, bool swapped = false) {
  StoredBytes out{swapped, {}};
  AppendIdList(out, list, version);
  return out.bytes;
}

// Code addresses the image's tables hold for the classes' functions that have no entry of their
// own (bound to them by table and slot).
inline constexpr uint32_t kAssetTemplateDeleteCode = 0x82170200;
inline constexpr uint32_t kAssetBaseDeleteCode = 0x82170210;
inline constexpr uint32_t kAssetBaseRecordCode = 0x82170214;
inline constexpr uint32_t kAssetBaseReadCode = 0x82170218;

// Plants the template's and its base's method tables as the image holds them (slots 0 delete,
// 1 class record, 2 read, 3 write, 4 set the id, 7 make an instance) and the class versions
// their records carry. The caller then binds the image's slots (GuestTest::BindRegisteredSlots)
// and, to create templates by class name, plants the two name texts and calls
// RegisterSoundAssetTemplateClasses().
inline void PlantAssetTemplateClassTables() {
  const auto put = [](uint32_t address, uint32_t value) {
    vdk::guest::At<vdk::be_u32>(address) = value;
  };
  const uint32_t set_id = framework::kRegisteredSoundObjectSetId.kAddress;
  const uint32_t template_slots[8] = {kAssetTemplateDeleteCode,
                                      kSoundAssetTemplateGetClassEntry.kAddress,
                                      kSoundAssetTemplateRead.kAddress,
                                      kSoundAssetTemplateWrite.kAddress,
                                      set_id,
                                      0,
                                      0,
                                      kSoundAssetTemplateCreateInstance.kAddress};
  const uint32_t base_slots[8] = {
      kAssetBaseDeleteCode, kAssetBaseRecordCode, kAssetBaseReadCode, 0, set_id, 0, 0, 0};
  for (uint32_t slot = 0; slot < 8; ++slot) {
    put(playback::kSoundAssetTemplateTable + 4 * slot, template_slots[slot]);
    put(kSoundAssetTemplateBaseTable + 4 * slot, base_slots[slot]);
  }
  put(playback::kSoundAssetTemplateClass.address() + 32, kSoundAssetTemplateVersion);
  put(kSoundAssetTemplateBaseClass.address() + 32, kSoundAssetTemplateBaseVersion);
}

}  // namespace tavo::sound::objects::test
