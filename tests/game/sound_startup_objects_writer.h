// Writes the sound data files a game-facing test needs around its own banks: the start-up file
// the engine loads when it starts (game:\data\sound\startup.bnk) with its two start-up objects, and a
// bank's loaded-wave entry. The start-up objects are emitter templates filed under the ids
// 00000001-0000-0001 and 00000001-0000-0002: the first one's instances are the players of the
// voices without a game object (an emitter each, routing to what the voice starts). The loaded
// wave is stored as its reader takes it: the wave's record, then its samples in the stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/sound_data_file_writer.h"
#include "game/sound_objects_template_bytes.h"
#include "game/sound_playback_waves_fixture.h"

namespace tavo::sound::data::test {

inline constexpr uint64_t kStartupObjectIdA = 0x0000000100000001;
inline constexpr uint64_t kStartupObjectIdB = 0x0000000100000002;
// The start-up file below the game's data root (its guest path game:\data\sound\startup.bnk).
inline constexpr std::string_view kStartupFilePath = "game/data/sound/startup.bnk";
// The loaded wave class's name text, as the tests plant it at its image address.
inline constexpr char kLoadedWaveClassText[] = "LoadedWave";

// An emitter template entry of a data file (version 2: named, no children, no named values).
inline DataFileEntry EmitterTemplateEntry(uint64_t id, std::string_view name) {
  objects::test::EmitterTemplateFields fields;
  fields.id = id;
  fields.name = std::string(name);
  DataFileEntry entry;
  entry.type_name = objects::test::kEmitterTemplateClassText;
  entry.id = id;
  entry.leading = std::string(name);
  entry.body = objects::test::EmitterTemplateBytes(fields, /*swapped=*/false);
  return entry;
}

// The start-up file: both start-up objects.
inline Bytes StartupObjectsFile() {
  SoundDataFileWriter writer;
  writer.Version(3)
      .Add(EmitterTemplateEntry(kStartupObjectIdA, "startup_a"))
      .Add(EmitterTemplateEntry(kStartupObjectIdB, "startup_b"));
  return writer.Build();
}

// A mono 16-bit PCM loaded wave entry: its record (data in the stream, no labels) and samples.
inline DataFileEntry LoadedWaveEntry(uint64_t id, std::string_view name, uint32_t rate,
                                     const std::vector<int16_t>& samples) {
  playback::test::BankBytes format;
  format.U16(1).U16(1).U32(rate).U32(rate * 2).U16(2).U16(4);
  format.bytes.resize(52, 0);
  playback::test::StoredWave stored;
  stored.id = id;
  stored.data_size = static_cast<uint32_t>(samples.size() * 2);
  stored.sample_word = 0;
  stored.level_bits = 0;  // 0 dB
  stored.format = format.bytes;
  playback::test::BankBytes body = playback::test::WaveRecord(stored);
  for (const int16_t sample : samples)
    body.U16(static_cast<uint16_t>(sample));
  DataFileEntry entry;
  entry.type_name = kLoadedWaveClassText;
  entry.id = id;
  entry.leading = std::string(name);
  entry.body = body.bytes;
  return entry;
}

}  // namespace tavo::sound::data::test
