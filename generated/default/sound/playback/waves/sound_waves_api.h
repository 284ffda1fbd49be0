// Wave data objects: construction, the reader of the stored form with its label table, the
// length in seconds, the destructor chain and the loaded wave's create function.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/waves/sound_waves_records.h"

namespace tavo::sound::playback {

// The wave's class record, kSoundWaveClass.
inline constexpr vdk::guest::Entry<0x8215F098, uint32_t()> kSoundWaveClassEntry;
// Builds the SoundWave part: the resource's construction, kSoundWaveTable, no label table
// (+92 = +96 = 0); returns the wave. also: SoundSampleConstruct
inline constexpr vdk::guest::Entry<0x8215F0A8, uint32_t(uint32_t wave)> kSoundWaveConstruct;
// Length in seconds, in single precision: (data size / channels) / rate, times
// kSoundWaveDurationFactor for the two tags that take it. No guard: 0 channels or rate give
// the division's infinity or NaN.
inline constexpr vdk::guest::Entry<0x8215F118, float(uint32_t wave)> kSoundWaveGetDuration;
// Slot 1: kSoundWaveClassEntry().
inline constexpr vdk::guest::Entry<0x8215F2A8, uint32_t(uint32_t wave)> kSoundWaveGetClassEntry;
// Reads the stored form: id, data offset, data size, sample word, level (negated), data flags,
// the 52-byte format, the label flag and, when it is 1, the label table (count, then each key
// and text). A stream that fails stops the labels; a table that cannot be allocated fails the
// stream. also: SoundSampleRead
inline constexpr vdk::guest::Entry<0x8215FB68, void(uint32_t wave, uint32_t stream)> kSoundWaveRead;
// Unwinding step of the label loop: releases the text of the temporary label.
inline constexpr vdk::guest::Entry<0x8215FDC4, void(uint32_t label)> kSoundWaveReadUnwind;
// Destructor step: kSoundWaveTable, the label table and its block freed, then the resource's
// destructor. also: SoundSampleDestruct
inline constexpr vdk::guest::Entry<0x8215FDF8, void(uint32_t wave)> kSoundWaveDestruct;
// Slot 0: kSoundWaveDestruct, then kSoundFree when bit 0 of the flags is set; returns the wave.
// also: SoundSampleDeletingDestruct
inline constexpr vdk::guest::Entry<0x8215FED0, uint32_t(uint32_t wave, uint32_t flags)>
    kSoundWaveDelete;
// The loaded wave's create function: a new SoundLoadedWave (back end 0), or 0 without memory.
inline constexpr vdk::guest::Entry<0x82160120, uint32_t()> kSoundLoadedWaveCreate;
// Unwinding step of kSoundLoadedWaveCreate: frees the 104-byte block.
inline constexpr vdk::guest::Entry<0x8216018C, void(uint32_t block)> kSoundLoadedWaveCreateUnwind;

// The start-up registration of the two wave classes in the class registry: the abstract wave
// (100 bytes, no create function, parent the sound resource) and the loaded wave (104 bytes,
// kSoundLoadedWaveCreate, parent the wave); both version 1. The console image runs them from its
// static initialisers; here the title's start runs this before the guest initialisers.
void RegisterSoundWaveClasses();

// How a wave's label table orders and keeps its labels (unique signed keys, owned texts).
extern const framework::SoundTreeDescriptor kSoundWaveLabelTree;

}  // namespace tavo::sound::playback
