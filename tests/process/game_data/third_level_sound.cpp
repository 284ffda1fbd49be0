#include "game_data/third_level_sound.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "game_data/asset_files.h"
#include "game_data/game_data_layout.h"

namespace tavo::test::game_data {

namespace {

// The class names the data file's entries give: the texts the image holds for the classes'
// records (game_image/sound_image_data.cpp).
constexpr std::string_view kLoadedWaveClass = "LoadedWave";
constexpr std::string_view kAssetTemplateClass = "AssetTemplate";
constexpr std::string_view kEmitterTemplateClass = "EmitterTemplate";

// The data file's format version: the entries carry their dependency blocks in the newer form.
constexpr uint32_t kDataFileVersion = 3;
// The template's flags: the owner's pause pauses it, its stop releases the voice.
constexpr uint8_t kTemplatePausable = 0x04;

// Big-endian words and texts, as the sound engine's streams read them.
class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& U32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) data_.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
  }
  Bytes& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
  Bytes& Fill(size_t n, uint8_t v) {
    data_.insert(data_.end(), n, v);
    return *this;
  }
  void Patch(size_t offset, uint32_t v) {
    for (int k = 0; k < 4; ++k) data_[offset + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
  }
  size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

void Text(Bytes& b, std::string_view text) {
  b.U32(static_cast<uint32_t>(text.size()));
  for (const char c : text) b.U8(static_cast<uint8_t>(c));
}
void Id(Bytes& b, uint64_t id) { b.U32(static_cast<uint32_t>(id >> 32)).U32(static_cast<uint32_t>(id)); }
void U16(Bytes& b, uint16_t v) { b.U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }

struct Resource {
  std::string_view class_name;
  uint64_t id;
  std::string_view name;  // the leading text the loaders pass over
  Bytes body;             // the object's stored form
};

// The loaded wave's stored form: its record (id, data offset and size, the sample word, the
// level bits of 0 dB, the data flags, the 52-byte format, no labels), then the samples.
Bytes ToneWaveBody() {
  const std::vector<int16_t> samples = ToneSamples();
  Bytes b;
  Id(b, kToneWaveId);
  b.U32(0).U32(static_cast<uint32_t>(samples.size() * 2)).U32(0).U32(0).U8(0);
  // The format: PCM, one channel, the rate, its bytes a second, two bytes a frame.
  U16(b, 1);
  U16(b, 1);
  b.U32(kToneRate).U32(kToneRate * 2);
  U16(b, 2);
  U16(b, 4);
  b.Fill(52 - 16, 0);
  b.U32(0);
  for (const int16_t s : samples) U16(b, static_cast<uint16_t>(s));
  return b;
}

// The asset template's stored form (class version 1): its id, the version, the name, the level
// offset (stored negated: 0 dB), the third and second values, the flags, the asset's id.
Bytes ToneTemplateBody() {
  Bytes b;
  Id(b, kToneTemplateId);
  b.U32(1);
  Text(b, "tone");
  b.F32(-0.0f).F32(0.5f).F32(1.0f).U8(kTemplatePausable);
  Id(b, kToneWaveId);
  return b;
}

// An emitter template (version 2): its id, the version, the name, no children, no named
// values, the near and far distances and far value 0, the 3D flag word 1.
Bytes EmitterTemplateBody(uint64_t id, std::string_view name) {
  Bytes b;
  Id(b, id);
  b.U32(2);
  Text(b, name);
  b.U32(0).U32(0).F32(0.0f).F32(0.0f).F32(0.0f).U32(1);
  return b;
}

Bytes ResourceBytes(const Resource& r) {
  Bytes b;
  Text(b, r.name);
  for (const uint8_t byte : r.body.data()) b.U8(byte);
  return b;
}

// The table (its size word 4, a word the loader passes over, the version, the entry count, then
// each entry: class name, id, data offset, data size, preload word 0, an empty dependency
// block), then each resource.
SoundBankFile DataFile(const std::vector<Resource>& resources) {
  SoundBankFile file;
  Bytes table;
  table.U32(4).U32(0).U32(kDataFileVersion);
  file.entry_count_word = table.size();
  table.U32(static_cast<uint32_t>(resources.size()));
  std::vector<Bytes> parts;
  for (const Resource& r : resources) {
    parts.push_back(ResourceBytes(r));
    Text(table, r.class_name);
    Id(table, r.id);
    file.entry_offset_words.push_back(table.size());
    table.U32(0).U32(static_cast<uint32_t>(parts.back().size())).U32(0).U32(0);
  }
  uint32_t offset = static_cast<uint32_t>(table.size());
  for (size_t k = 0; k < parts.size(); ++k) {
    table.Patch(file.entry_offset_words[k], offset);
    offset += static_cast<uint32_t>(parts[k].size());
  }
  file.bytes = table.data();
  for (const Bytes& part : parts)
    file.bytes.insert(file.bytes.end(), part.data().begin(), part.data().end());
  return file;
}

// A listing line: "sound id " (9 characters), the first word, " -- ", the second word.
std::string IdLine(uint64_t id) {
  char line[40];
  std::snprintf(line, sizeof(line), "sound id %08X -- %08X\r\n", static_cast<uint32_t>(id >> 32),
                static_cast<uint32_t>(id));
  return line;
}

}  // namespace

std::string ThirdLevelBankFile() {
  return std::string(kSoundFolder) + "/" + kLevelBankListFolder + "/" +
         std::string(kThirdLevel.name) + ".bnk";
}
std::string ThirdLevelListingFile() {
  return std::string(kSoundFolder) + "/" + kLevelBankListFolder + "/" +
         std::string(kThirdLevel.name) + ".lst";
}

std::vector<int16_t> ToneSamples() {
  std::vector<int16_t> samples(kToneFrames);
  for (uint32_t i = 0; i < kToneFrames; ++i) {
    const double v = kToneAmplitude * std::sin(2 * std::numbers::pi * kToneHz * i / kToneRate);
    samples[i] = static_cast<int16_t>(std::lround(v * 32767.0));
  }
  return samples;
}

SoundBankFile BuildThirdLevelBank() {
  return DataFile({{kLoadedWaveClass, kToneWaveId, "tone_wave", ToneWaveBody()},
                   {kAssetTemplateClass, kToneTemplateId, "tone", ToneTemplateBody()}});
}

SoundBankFile BuildStartupObjects() {
  return DataFile(
      {{kEmitterTemplateClass, kStartupObjectIdA, "startup_a",
        EmitterTemplateBody(kStartupObjectIdA, "startup_a")},
       {kEmitterTemplateClass, kStartupObjectIdB, "startup_b",
        EmitterTemplateBody(kStartupObjectIdB, "startup_b")}});
}

std::vector<uint8_t> ThirdLevelSoundEvent(uint32_t address) {
  Bytes b;
  b.U32(0);
  for (int k = 0; k < 4; ++k) b.F32(-1.0f);
  b.Fill(20, 0).U32(0).U32(0).U32(address + static_cast<uint32_t>(kSoundEventBytes));
  b.U32(1);
  Id(b, kToneTemplateId);
  b.U32(static_cast<uint32_t>(kToneTemplateId));
  return b.data();
}

std::string BuildThirdLevelListing() { return IdLine(kToneWaveId) + IdLine(kToneTemplateId); }

bool WriteThirdLevelSound(const std::filesystem::path& root, std::string* error) {
  const auto write = [&](const std::string& relative, const std::vector<uint8_t>& bytes) {
    if (WriteAssetFile(root / relative, bytes)) return true;
    if (error != nullptr) *error = "cannot write " + (root / relative).string();
    return false;
  };
  const std::string listing = BuildThirdLevelListing();
  return write(kSoundStartupFile, BuildStartupObjects().bytes) &&
         write(ThirdLevelBankFile(), BuildThirdLevelBank().bytes) &&
         write(ThirdLevelListingFile(), std::vector<uint8_t>(listing.begin(), listing.end()));
}

}  // namespace tavo::test::game_data
