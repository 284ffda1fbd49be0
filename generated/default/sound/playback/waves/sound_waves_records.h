// Wave data objects: the wave with its stored format and labels, and the loaded wave that owns
// the sample data's back end. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/backend/wave_formats_records.h"
#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/objects/identified_objects_records.h"
#include "sound/framework/tree/ordered_containers_records.h"
#include "sound/framework/strings/sound_string_records.h"

namespace tavo::sound::playback {

// SoundWave (also: SoundSample): 100 bytes, abstract. The resource's fields say where the
// sample data lies (data_flags bit 0: in a separate file named in the stream, at data_offset;
// clear: it follows in the bank's stream) and how many bytes it has; level is stored negated.
struct SoundWave {
  framework::SoundResource resource;
  // The format as the bank stores it, in the layout of the 52-byte XMA2 wave format: its tag
  // holds the engine's codec word (the image's PCM or XMA2 word); for PCM the bits field holds
  // the sample width as a power of two (4 for 16 bits).
  backend::Xma2WaveFormatRecord format;
  vdk::be_u32 has_labels;  // 1 when the stream carried a label table
  vdk::be_u32 labels;      // the SoundWaveLabelTable, or 0
};
VDK_RECORD_SIZE(SoundWave, 100);
VDK_RECORD_OFFSET(SoundWave, format, 40);
VDK_RECORD_OFFSET(SoundWave, has_labels, 92);
VDK_RECORD_OFFSET(SoundWave, labels, 96);

// SoundLoadedWave (also: SampleResource; the second class SoundLoadedWaveAlt, also:
// SecondarySampleResource, has the same layout): the wave and the back end holding its loaded
// sample data (a SoundBufferBackEnd), or 0.
struct SoundLoadedWave {
  SoundWave wave;
  vdk::be_u32 back_end;
};
VDK_RECORD_SIZE(SoundLoadedWave, 104);
VDK_RECORD_OFFSET(SoundLoadedWave, back_end, 100);

// The label table: a map in a 16-byte block from kSoundAlloc, owned by the wave. Its element
// (node +16) is a 32-bit number and an owned label text. Keys are unique and ordered as signed
// numbers; a second label with a present key is dropped.
using SoundWaveLabelTable = framework::SoundOrderedContainer;
struct SoundWaveLabel {
  vdk::be_s32 key;
  framework::SoundString text;
};
VDK_RECORD_SIZE(SoundWaveLabel, 8);
VDK_RECORD_OFFSET(SoundWaveLabel, text, 4);
inline constexpr uint32_t kSoundWaveLabelNodeSize = 24;

// Method tables of the image.
inline constexpr uint32_t kSoundWaveTable = 0x8200C030;
inline constexpr uint32_t kSoundLoadedWaveTable = 0x8200A444;
inline constexpr uint32_t kSoundLoadedWaveAltTable = 0x8200A4A8;

// Class records (the loaded wave's is framework::kSoundLoadedWaveClass, 0x82887DFC).
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundWaveClass{0x82887D88};
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundLoadedWaveAltClass{0x82887E2C};
// The wave's class name text (image data); the loaded wave's is framework::kLoadedWaveClassName.
inline constexpr uint32_t kSoundWaveClassName = 0x8200C0E8;
// The class format version of both wave classes.
inline constexpr uint32_t kSoundWaveClassVersion = 1;

// The factor a wave's length in seconds is multiplied by when its tag is the word at 0x8200C4DC
// or the XMA2 codec word (image data).
inline constexpr vdk::GuestPtr<vdk::be_f32> kSoundWaveDurationFactor{0x8200C04C};

}  // namespace tavo::sound::playback
