// The audio layer's method slots and XAudio2Create at their own entry addresses
// (vdkruntime/own_entries.h, kAudioMethods): the engine and voice objects' method tables hold them.
#include <vdk/guest/registry.h>
#include <vdkruntime/audio/xaudio2.h>

namespace {

bool RegisterAudioEntries() {
  bool all = true;
  for (const vdk::audio::xaudio2::OwnEntry& entry : vdk::audio::xaudio2::OwnEntries()) {
    all = vdk::guest::Registry::Global().Add(
              {entry.address, entry.function, entry.name, __FILE__, __LINE__}) &&
          all;
  }
  return all;
}

[[maybe_unused]] const bool g_audio_entries_registered = RegisterAudioEntries();

}  // namespace
