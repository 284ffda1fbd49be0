#include "vdkruntime/audio/sdl_audio_system.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <SDL.h>

#include "vdkruntime/logging.h"

namespace vdk::audio::sdl {

// One system's queue: the samples submitted, of which the first `read` are played.
struct SharedStream {
  std::vector<float> samples;
  size_t read = 0;
  bool paused = false;
};

namespace {

LogCategoryId AudioLog() {
  static const LogCategoryId id = RegisterLogCategory("audio");
  return id;
}

// The process's one device. `open_mu` orders the device's opening and closing; `mix_mu` guards
// the list of streams and their queues, which the device's callback reads on SDL's thread. The
// device is closed with `mix_mu` free: closing waits for a callback that may be waiting for it.
struct SharedDevice {
  std::mutex open_mu;
  std::mutex mix_mu;
  SDL_AudioDeviceID device = 0;
  std::vector<SharedStream*> streams;
};

SharedDevice& Device() {
  static SharedDevice* shared = new SharedDevice;  // outlives every system, at exit included
  return *shared;
}

// Sums the playing streams into the device's buffer, clamped, and moves their read positions on.
void SDLCALL MixStreams(void* user, Uint8* bytes, int length) {
  auto& shared = *static_cast<SharedDevice*>(user);
  float* out = reinterpret_cast<float*>(bytes);
  const size_t count = static_cast<size_t>(length) / sizeof(float);
  std::fill_n(out, count, 0.0f);
  std::lock_guard lock(shared.mix_mu);
  for (SharedStream* stream : shared.streams) {
    if (stream->paused) continue;
    const size_t take = std::min(count, stream->samples.size() - stream->read);
    const float* in = stream->samples.data() + stream->read;
    for (size_t i = 0; i < take; ++i)
      out[i] += in[i];
    stream->read += take;
  }
  for (size_t i = 0; i < count; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

SDL_AudioDeviceID OpenDevice(SharedDevice& shared) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    VDK_LOG_ERROR(AudioLog(), "SDL audio initialisation failed: {}", SDL_GetError());
    return 0;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(AudioSystem::kSampleRate);
  wanted.format = AUDIO_F32SYS;
  wanted.channels = static_cast<Uint8>(AudioSystem::kChannels);
  wanted.samples = 1024;
  wanted.callback = &MixStreams;
  wanted.userdata = &shared;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to the hardware's format, so the callback fills floats.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    VDK_LOG_ERROR(AudioLog(), "No audio device could be opened: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  SDL_PauseAudioDevice(device, 0);
  VDK_LOG_INFO(AudioLog(), "Audio on SDL driver {} at {} Hz", SDL_GetCurrentAudioDriver(),
               obtained.freq);
  return device;
}

}  // namespace

std::unique_ptr<AudioSystem> SDLAudioSystem::Create(FunctionDispatcher* dispatcher) {
  SharedDevice& shared = Device();
  std::lock_guard open(shared.open_mu);
  if (shared.device == 0) {
    shared.device = OpenDevice(shared);
    if (shared.device == 0) return nullptr;
  }
  auto stream = std::make_unique<SharedStream>();
  {
    std::lock_guard lock(shared.mix_mu);
    shared.streams.push_back(stream.get());
  }
  return std::unique_ptr<AudioSystem>(new SDLAudioSystem(dispatcher, std::move(stream)));
}

SDLAudioSystem::SDLAudioSystem(FunctionDispatcher* dispatcher,
                               std::unique_ptr<SharedStream> stream)
    : dispatcher_(dispatcher), stream_(std::move(stream)) {}

SDLAudioSystem::~SDLAudioSystem() {
  SharedDevice& shared = Device();
  std::lock_guard open(shared.open_mu);
  bool last = false;
  {
    std::lock_guard lock(shared.mix_mu);
    std::erase(shared.streams, stream_.get());
    last = shared.streams.empty();
  }
  if (last && shared.device != 0) {
    SDL_CloseAudioDevice(shared.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    shared.device = 0;
  }
}

bool SDLAudioSystem::Submit(std::span<const float> interleaved) {
  if (interleaved.size() % kChannels != 0) {
    return false;
  }
  std::lock_guard lock(Device().mix_mu);
  SharedStream& stream = *stream_;
  // The played samples are dropped before the new ones go in, so the queue keeps its capacity
  // and the callback never allocates.
  stream.samples.erase(stream.samples.begin(),
                       stream.samples.begin() + static_cast<std::ptrdiff_t>(stream.read));
  stream.read = 0;
  stream.samples.insert(stream.samples.end(), interleaved.begin(), interleaved.end());
  return true;
}

size_t SDLAudioSystem::queued_bytes() const {
  std::lock_guard lock(Device().mix_mu);
  return (stream_->samples.size() - stream_->read) * sizeof(float);
}

void SDLAudioSystem::Pause() {
  std::lock_guard lock(Device().mix_mu);
  stream_->paused = true;
}

void SDLAudioSystem::Resume() {
  std::lock_guard lock(Device().mix_mu);
  stream_->paused = false;
}

}  // namespace vdk::audio::sdl
