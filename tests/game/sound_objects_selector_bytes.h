// Stored bytes of the keyed selector, the random selector and the target link, built from their
// fields in either byte order, for tests that put such objects into streams and data files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>

#include "sound/framework/objects/identified_objects_api.h"
#include "sound/objects/keyed_selector_api.h"
#include "sound/objects/random_selector_api.h"
#include "sound/objects/target_link_api.h"
#include "sound_objects_asset_bytes.h"

namespace tavo::sound::objects::test {

using SelectorBytes = AssetBytes;

// The keyed selector's stored fields (class version 1).
struct KeyedSelectorFields {
  uint64_t id = 0;
  float message_value = 0.0f;                          // +36
  uint32_t stored_word = 0;                            // +28
  uint32_t default_index = 0;                          // +32
  std::vector<std::pair<uint32_t, uint64_t>> entries;  // (key, target id)
};

// Header, message value, stored word, default index, count, then key and id per entry.
inline SelectorBytes KeyedSelectorBytes(const KeyedSelectorFields& f, bool swapped = false) {
  AssetByteWriter out{swapped, {}};
  out.Id(f.id);
  out.Word(1);
  out.Float(f.message_value);
  out.Word(f.stored_word);
  out.Word(f.default_index);
  out.Word(static_cast<uint32_t>(f.entries.size()));
  for (const auto& [key, target] : f.entries) {
    out.Word(key);
    out.Id(target);
  }
  return out.bytes;
}

// The random selector's stored fields (class version 1).
struct RandomSelectorFields {
  uint64_t id = 0;
  float message_value = 0.0f;                       // +32
  float stored_value = 0.0f;                        // +28
  std::vector<std::pair<float, uint64_t>> entries;  // (weight, target id)
};

// Header, message value, stored value, count, then weight and id per entry.
inline SelectorBytes RandomSelectorBytes(const RandomSelectorFields& f, bool swapped = false) {
  AssetByteWriter out{swapped, {}};
  out.Id(f.id);
  out.Word(1);
  out.Float(f.message_value);
  out.Float(f.stored_value);
  out.Word(static_cast<uint32_t>(f.entries.size()));
  for (const auto& [weight, target] : f.entries) {
    out.Float(weight);
    out.Id(target);
  }
  return out.bytes;
}

// The target link's stored fields; version 2 (the class's) stores the name, version 1 does not.
struct TargetLinkFields {
  uint64_t id = 0;
  uint32_t version = 2;
  std::string name;
  uint32_t stored_word = 0;                    // +44
  uint64_t target = 0;                         // +48's id
  float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // +24 to +36
};

// Header, name (version 2 and up), word, linked id, the four values.
inline SelectorBytes TargetLinkBytes(const TargetLinkFields& f, bool swapped = false) {
  AssetByteWriter out{swapped, {}};
  out.Id(f.id);
  out.Word(f.version);
  if (f.version >= 2) out.Text(f.name);
  out.Word(f.stored_word);
  out.Id(f.target);
  for (float value : f.values)
    out.Float(value);
  return out.bytes;
}

// Plants the three classes' method tables as the image holds them (slots 0 delete, 1 class
// record, 2 read, 3 write, 4 set the id, 6 playback descriptor, 7 make an instance) and the class
// versions their records carry, for tests that create, read and write such objects without
// registering the classes.
inline void PlantSelectorClassTables() {
  const auto put = [](uint32_t address, uint32_t value) {
    vdk::guest::At<vdk::be_u32>(address) = value;
  };
  const uint32_t set_id = framework::kRegisteredSoundObjectSetId.kAddress;
  PlantClassTables({
      {kSoundKeyedSelectorTable,
       {kSoundKeyedSelectorDelete.kAddress, kSoundKeyedSelectorGetClassEntry.kAddress,
        kSoundKeyedSelectorRead.kAddress, kSoundKeyedSelectorWrite.kAddress, set_id, 0,
        kSoundKeyedSelectorGetClassInfo.kAddress, kSoundKeyedSelectorCreateInstance.kAddress}},
      {kSoundRandomSelectorTable,
       {kSoundRandomSelectorDelete.kAddress, kSoundRandomSelectorGetClassEntry.kAddress,
        kSoundRandomSelectorRead.kAddress, kSoundRandomSelectorWrite.kAddress, set_id, 0,
        kSoundRandomSelectorGetClassInfo.kAddress, kSoundRandomSelectorCreateInstance.kAddress}},
      {kSoundTargetLinkTable,
       {kSoundTargetLinkDelete.kAddress, kSoundTargetLinkGetClassEntry.kAddress,
        kSoundTargetLinkRead.kAddress, kSoundTargetLinkWrite.kAddress, set_id, 0, 0, 0}},
  });
  put(kSoundKeyedSelectorClass.address() + 32, kSoundKeyedSelectorVersion);
  put(kSoundRandomSelectorClass.address() + 32, kSoundRandomSelectorVersion);
  put(kSoundTargetLinkClass.address() + 32, kSoundTargetLinkVersion);
}

// The class names these tests give the three classes (the image's texts are not known), planted
// at the records' name addresses.
inline constexpr const char* kKeyedSelectorClassText = "SoundKeyedSelector";
inline constexpr const char* kRandomSelectorClassText = "SoundRandomSelector";
inline constexpr const char* kTargetLinkClassText = "SoundTargetLink";

// The tables above, the name texts planted, and the three classes registered with the class
// registry (its nil node and the string property object's record as the tests have them).
inline void PlantAndRegisterSelectorClasses() {
  PlantSelectorClassTables();
  vdk::guest::WriteString(kSoundKeyedSelectorClassName, kKeyedSelectorClassText, 32);
  vdk::guest::WriteString(kSoundRandomSelectorClassName, kRandomSelectorClassText, 32);
  vdk::guest::WriteString(kSoundTargetLinkClassName, kTargetLinkClassText, 32);
  RegisterSoundKeyedSelectorClass();
  RegisterSoundRandomSelectorClass();
  RegisterSoundTargetLinkClass();
}

}  // namespace tavo::sound::objects::test
