// The audio layer's own entry addresses: the engine's method slots, the voices' method slots and
// XAudio2Create, each with its routine. Slots the game does not use answer kResultNotImplemented.
#include <array>
#include <atomic>
#include <utility>

#include <vdk/guest/adapter.h>

#include "vdkruntime/audio/xaudio2.h"
#include "vdkruntime/logging.h"
#include "vdkruntime/own_entries.h"

namespace vdk::audio::xaudio2 {
namespace {

// Builds a constant table that pairs each audio method address with the host function that answers
// it. One running index covers three ranges: the engine's slots from 0, then the voice slots, then
// a single index for the create call. FunctionAt picks the routine for an index at compile time,
// MakeEntries expands it over the whole range, and OwnEntries hands out the result.
constexpr uint32_t kVoiceFirst = slot::kEngineSlots;
constexpr uint32_t kCreateIndex = kVoiceFirst + slot::kSourceVoiceSlots;
// Ties the reserved address range to the slot counts, so adding a slot on one side alone stops the
// build instead of shifting or dropping entries.
static_assert(own::kAudioMethods.count == kCreateIndex + 1);

// A method slot the layer does not serve: logged once per slot, a negative result.
template <uint32_t Index>
int32_t Unsupported(uint32_t object) {
  // Each Index instantiates its own function and so its own flag; the exchange lets one of several
  // concurrent callers log.
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true)) {
    static const LogCategoryId log = RegisterLogCategory("audio");
    const bool engine = Index < kVoiceFirst;
    VDK_LOG_WARN(log, "Audio {} method slot {} is not served (object 0x{:08X})",
                 engine ? "engine" : "voice", engine ? Index : Index - kVoiceFirst, object);
  }
  return kResultNotImplemented;
}

// Voice slots are numbered from 0 like engine slots, so they are compared with kVoiceFirst added;
// without it a voice method would land on an engine index.
template <uint32_t Index>
constexpr GuestFunction FunctionAt() {
  if constexpr (Index == slot::kRelease)
    return guest::HostFunction<&EngineRelease>();
  else if constexpr (Index == slot::kGetDeviceDetails)
    return guest::HostFunction<&EngineGetDeviceDetails>();
  else if constexpr (Index == slot::kCreateSourceVoice)
    return guest::HostFunction<&EngineCreateSourceVoice>();
  else if constexpr (Index == slot::kCreateMasteringVoice)
    return guest::HostFunction<&EngineCreateMasteringVoice>();
  else if constexpr (Index == kVoiceFirst + slot::kSetVolume)
    return guest::HostFunction<&VoiceSetVolume>();
  else if constexpr (Index == kVoiceFirst + slot::kSetOutputMatrix)
    return guest::HostFunction<&VoiceSetOutputMatrix>();
  else if constexpr (Index == kVoiceFirst + slot::kDestroyVoice)
    return guest::HostFunction<&VoiceDestroy>();
  else if constexpr (Index == kVoiceFirst + slot::kStart)
    return guest::HostFunction<&SourceVoiceStart>();
  else if constexpr (Index == kVoiceFirst + slot::kStop)
    return guest::HostFunction<&SourceVoiceStop>();
  else if constexpr (Index == kVoiceFirst + slot::kSubmitSourceBuffer)
    return guest::HostFunction<&SourceVoiceSubmitSourceBuffer>();
  else if constexpr (Index == kVoiceFirst + slot::kGetState)
    return guest::HostFunction<&SourceVoiceGetState>();
  else if constexpr (Index == kVoiceFirst + slot::kSetFrequencyRatio)
    return guest::HostFunction<&SourceVoiceSetFrequencyRatio>();
  else if constexpr (Index == kCreateIndex)
    return guest::HostFunction<&XAudio2Create>();
  else
    return guest::HostFunction<&Unsupported<Index>>();
}

template <size_t... I>
constexpr std::array<OwnEntry, sizeof...(I)> MakeEntries(std::index_sequence<I...>) {
  // Address and routine come from the same I, which keeps them paired.
  return {OwnEntry{own::kAudioMethods.Address(I), FunctionAt<I>(),
                   I == kCreateIndex ? "XAudio2Create"
                   : I < kVoiceFirst ? "AudioEngineMethod"
                                     : "AudioVoiceMethod"}...};
}

constexpr auto kEntries = MakeEntries(std::make_index_sequence<own::kAudioMethods.count>{});

}  // namespace

std::span<const OwnEntry> OwnEntries() {
  // The span views an array with static storage, so it stays valid for the whole run.
  return kEntries;
}

}  // namespace vdk::audio::xaudio2
