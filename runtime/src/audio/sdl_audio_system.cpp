#include "vdkruntime/audio/sdl_audio_system.h"

#include <SDL.h>

#include "vdkruntime/logging.h"

namespace vdk::audio::sdl {
namespace {

LogCategoryId AudioLog() {
  static const LogCategoryId id = RegisterLogCategory("audio");
  return id;
}

}  // namespace

std::unique_ptr<AudioSystem> SDLAudioSystem::Create(FunctionDispatcher* dispatcher) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    VDK_LOG_ERROR(AudioLog(), "SDL audio initialisation failed: {}", SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kSampleRate);
  wanted.format = AUDIO_F32SYS;
  wanted.channels = static_cast<Uint8>(kChannels);
  wanted.samples = 1024;
  wanted.callback = nullptr;  // samples are queued with SDL_QueueAudio
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    VDK_LOG_ERROR(AudioLog(), "No audio device could be opened: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, 0);
  VDK_LOG_INFO(AudioLog(), "Audio on SDL driver {} at {} Hz", SDL_GetCurrentAudioDriver(),
               obtained.freq);
  return std::unique_ptr<AudioSystem>(new SDLAudioSystem(dispatcher, device));
}

SDLAudioSystem::SDLAudioSystem(FunctionDispatcher* dispatcher, uint32_t device)
    : dispatcher_(dispatcher), device_(device) {}

SDLAudioSystem::~SDLAudioSystem() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SDLAudioSystem::Submit(std::span<const float> interleaved) {
  if (interleaved.size() % kChannels != 0) {
    return false;
  }
  return SDL_QueueAudio(device_, interleaved.data(),
                        static_cast<Uint32>(interleaved.size_bytes())) == 0;
}

size_t SDLAudioSystem::queued_bytes() const {
  return SDL_GetQueuedAudioSize(device_);
}

void SDLAudioSystem::Pause() {
  SDL_PauseAudioDevice(device_, 1);
}

void SDLAudioSystem::Resume() {
  SDL_PauseAudioDevice(device_, 0);
}

}  // namespace vdk::audio::sdl
