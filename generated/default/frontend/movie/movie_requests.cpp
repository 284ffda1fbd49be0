// Movie requests: the movie module's start, queueing a movie by key, scheduling it for the level
// end, playing it, and the forwarders to the player. The request block comes from game data: the
// walk over the table is bounded by its capacity and the selection byte, and entries whose cells
// or texts are not readable are passed over.
#include <algorithm>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"
#include "frontend/movie/movie_request_internal.h"
#include "script/errors/errors_api.h"

namespace tavo::frontend::movie {
namespace {

constexpr int32_t kDefaultVolume = -1;

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the key text at the address equals the name, ignoring the case of A to Z. Reads at most
// the name's length plus its terminator.
bool KeyEquals(uint32_t key, const std::string& name) {
  const auto text = ReadHeldText(key, static_cast<uint32_t>(name.size()) + 1);
  return text && text->size() == name.size() &&
         std::equal(name.begin(), name.end(), text->begin(),
                    [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

// The table entries a walk may visit: those in use, within the capacity and selectable.
uint32_t WalkableEntries(const MovieRequest& request) {
  return std::min({static_cast<uint32_t>(request.entry_count),
                   static_cast<uint32_t>(request.entry_capacity), kSelectableEntries});
}

// Plays the selected entry unless the selection is unusable (logged; nothing plays).
void PlaySelectedMovie() {
  if (!SelectedMovieFileName()) {
    VDK_LOG_WARN(MovieLog(), "queued movie: selected entry {} is not playable; nothing played",
                 static_cast<uint32_t>(kMovieRequest->selected_entry));
    return;
  }
  kPlayMovie(0, 1, kDefaultVolume, 1);
}

}  // namespace

vdk::LogCategoryId MovieLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("movie");
  return id;
}

std::optional<std::string> ReadHeldText(uint32_t address, uint32_t max_length) {
  std::string text;
  for (uint32_t i = 0; i < max_length; ++i) {
    const uint32_t at = address + i;
    if (at < address || !vdk::guest::HoldsBytes(at, 1)) return std::nullopt;
    const char c = static_cast<char>(static_cast<uint8_t>(vdk::guest::At<vdk::be_u8>(at)));
    if (c == '\0') return text;
    text.push_back(c);
  }
  return std::nullopt;
}

uint32_t HeldElement(uint32_t base, uint32_t index, uint32_t size) {
  const uint64_t at = uint64_t{base} + uint64_t{index} * size;
  if (at + size > uint64_t{UINT32_MAX} + 1) return 0;
  return vdk::guest::HoldsBytes(static_cast<uint32_t>(at), size) ? static_cast<uint32_t>(at) : 0;
}

void InitMovieSystem() {
  vdk::guest::Enter(kStartMovieLayer);
  MovieErrorModule& module = *kMovieErrorModule;
  if (module.registered == 0) {
    module.number = script::errors::kInitErrorRecords();
    module.registered = 1;
  }
  InitMovieSettings();
  CreateMovieShaders();
}
VDK_GUEST_FUNCTION(kStartMovieLayer, InitMovieSystem);

void QueueMovie(uint32_t name, uint8_t skippable, uint8_t extra_option) {
  vdk::guest::Enter(kQueueMovie);
  MovieRequest& request = *kMovieRequest;
  request.skippable = skippable;
  request.extra_option = extra_option;
  request.pending = 0;
  const auto text = ReadHeldText(name, kMaxMovieNameLength + 1);
  if (!text) {
    VDK_LOG_WARN(MovieLog(), "movie request: name at {:08X} unreadable; selection kept", name);
    return;
  }
  if (text->size() <= kMaxRequestedNameLength) {
    vdk::guest::WriteString(kMovieRequest.address() + offsetof(MovieRequest, requested_name), *text,
                            kRequestedNameBytes);
  }
  const uint32_t walk = WalkableEntries(request);
  for (uint32_t i = 0; i < walk; ++i) {
    const uint32_t cell = HeldElement(request.entries, i, sizeof(MovieTableEntry));
    if (cell == 0) continue;
    if (KeyEquals(vdk::guest::At<MovieTableEntry>(cell).key, *text)) {
      request.selected_entry = static_cast<uint8_t>(i);
    }
  }
}
VDK_GUEST_FUNCTION(kQueueMovie, QueueMovie);

void ScheduleQueuedMovie() {
  vdk::guest::Enter(kStartQueuedMovie);
  kMovieRequest->pending = 1;
}
VDK_GUEST_FUNCTION(kStartQueuedMovie, ScheduleQueuedMovie);

void PlayScheduledMovie() {
  vdk::guest::Enter(kMovieLevelChange);
  if (kMovieRequest->pending == 0) return;
  PlaySelectedMovie();
  kMovieRequest->pending = 0;
}
VDK_GUEST_FUNCTION(kMovieLevelChange, PlayScheduledMovie);

void PlayQueuedMovieNow() {
  vdk::guest::Enter(kRunMoviePlayerAtOnce);
  kMovieRequest->pending = 0;
  PlaySelectedMovie();
}
VDK_GUEST_FUNCTION(kRunMoviePlayerAtOnce, PlayQueuedMovieNow);

void PlayMovieNow(uint32_t name, uint8_t skippable, uint8_t extra_option, uint8_t stop_sounds,
                  int32_t volume) {
  vdk::guest::Enter(kPlayMovieNow);
  MovieRequest& request = *kMovieRequest;
  request.skippable = skippable;
  request.extra_option = extra_option;
  request.pending = 0;
  kPlayMovie(name, stop_sounds, volume, skippable);
}
VDK_GUEST_FUNCTION(kPlayMovieNow, PlayMovieNow);

std::optional<std::string> SelectedMovieFileName() {
  const MovieRequest& request = *kMovieRequest;
  const uint32_t selected = request.selected_entry;
  if (selected >= WalkableEntries(request)) return std::nullopt;
  const uint32_t cell = HeldElement(request.entries, selected, sizeof(MovieTableEntry));
  if (cell == 0) return std::nullopt;
  return ReadHeldText(vdk::guest::At<MovieTableEntry>(cell).file_name, kMovieTextBytes);
}

uint32_t SelectedMovieFileNameAddress() {
  if (!SelectedMovieFileName()) return 0;
  const MovieRequest& request = *kMovieRequest;
  const uint32_t cell =
      HeldElement(request.entries, request.selected_entry, sizeof(MovieTableEntry));
  return vdk::guest::At<MovieTableEntry>(cell).file_name;
}

void SetMovieVolume(uint32_t level) {
  vdk::guest::Enter(kSetMovieVolume);
  SetDefaultMovieVolume(level);
}
VDK_GUEST_FUNCTION(kSetMovieVolume, SetMovieVolume);

uint32_t GetMovieVolume() {
  vdk::guest::Enter<"GetMovieVolume">();
  return GetDefaultMovieVolume();
}

void SetMovieOption(uint32_t first, uint8_t requested) {
  vdk::guest::Enter(kConfigureMoviePlayer);
  kSetMoviePlaybackOption(static_cast<uint8_t>(first), requested);
}
VDK_GUEST_FUNCTION(kConfigureMoviePlayer, SetMovieOption);

}  // namespace tavo::frontend::movie
