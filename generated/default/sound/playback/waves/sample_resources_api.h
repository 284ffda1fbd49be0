// Loaded waves (the sample resources): the read that loads a wave's sample data into its back
// end, from the bank's stream or from a separate file, and the loaded-wave classes' own members.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/playback/waves/sound_waves_records.h"

namespace tavo::sound::playback {

// The loaded wave's read: kSoundWaveRead, then the format description, the sample data (data
// size bytes from the stream, or from data offset in the file named next in the stream) and a
// SoundBufferBackEnd filled with it, stored at +100. Data that cannot all be read (beyond the
// stream or the file, a size of 2^31 or more, an offset and size that wrap) is refused: no back
// end, the wave stays silent, logged once. also: SampleResourceRead, LoadSoundSample
inline constexpr vdk::guest::Entry<0x821488C0, void(uint32_t wave, uint32_t stream)>
    kSoundWaveLoadSamples;

// The SoundWave part, back end 0 and the class's table; returns the block.
// also: SampleResourceConstruct
uint32_t SoundLoadedWaveConstruct(uint32_t block);
// The same with kSoundLoadedWaveAltTable. also: SecondarySampleResourceConstruct
uint32_t SoundLoadedWaveAltConstruct(uint32_t block);
// kSoundLoadedWaveTable, the back end deleted (its slot 1 with 1) and cleared, then
// kSoundWaveDestruct. also: SampleResourceDestruct, SecondarySampleResourceDestruct
void SoundLoadedWaveDestruct(uint32_t wave);
// Slot 0 of both loaded-wave tables: the destructor, then kSoundFree when bit 0 of the flags is
// set; returns the wave. also: SampleResourceDelete, SecondarySampleResourceDelete
uint32_t SoundLoadedWaveDelete(uint32_t wave, uint32_t flags);
// Slot 6 of both loaded-wave tables, called by a template that asks the wave for an instance:
// a cued source player over the wave when it has a label table (its cue map), else a plain
// source player; its message interface with the template as owner, or 0.
uint32_t SoundLoadedWaveCreateInstance(uint32_t wave, uint32_t owner);
// Bit 0 of the data flags (+36). also: SampleResourceHasExternalData
uint32_t SoundWaveHasExternalData(uint32_t wave);
// 1 when data flags AND mask is nonzero. also: SampleResourceTestFlags
uint32_t SoundWaveTestFlags(uint32_t wave, uint8_t mask);
// Reads count bytes of the wave's data into the buffer: from the stream when the data follows
// in it, else from data offset in the file named next in the stream. The buffer is zeroed
// first; false (logged once) when not every byte came. also: SampleResourceReadData
bool SoundWaveReadData(uint32_t wave, uint32_t stream, uint32_t buffer, uint32_t count);

// The format description (56 bytes) the back end's format lookup takes, built from the wave's
// stored format: tag, channels (low byte), rate, sample width, block align; for the XMA2 codec
// word also the XMA2 fields. For the PCM codec word the width is 1 << the stored bits field
// (0 when its bit 5 is set), for other tags the field's low byte. also: SampleFormatInit with
// SampleFormatInitExtension
void SoundWaveDescribeFormat(uint32_t wave, uint32_t description);

}  // namespace tavo::sound::playback
