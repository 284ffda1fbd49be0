// The movie kit's movies: open and close, the frame-buffer description and registration, decoding
// into the registered planes, frame advance, pacing and the sound tracks' settings.
#include "vdkruntime/movie/movie_kit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

#include "movie_decoder.h"
#include "movie_sound.h"
#include "vdkruntime/files/file_system.h"
#include "vdkruntime/files/path_mapper.h"
#include "vdkruntime/heap/process_heap.h"
#include "vdkruntime/logging.h"
#include "vdkruntime/movie/movie_container.h"

namespace vdk::movie {
namespace {

// Keeps the open movies in one map keyed by the guest address of their record, behind a single
// mutex that the entry points hold for the whole call. The host-side state is the real one; the
// guest record is a copy written out after changes. A player opens a movie, asks for the buffer
// description, registers its planes, then loops: decode the current frame, wait until it is due,
// step to the next. Decoding feeds the sound voices before the picture, and the played time of the
// first voice in turn drives the clock that decides when a frame is due.
vdk::LogCategoryId Log() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("movie");
  return id;
}

constexpr uint32_t kGuestPathLimit = 260;
// While sound plays the movie's clock is the first opened track's, but never further behind
// the running time than this (a starved or failing voice cannot hold the pictures back longer).
constexpr uint64_t kSoundLagLimit = 250'000;

// A monotonic clock, so setting the host's wall time neither skips nor stalls a movie. Its zero
// point is arbitrary: just the difference of two readings has a meaning.
uint64_t SteadyMicroseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// unique_ptr does not call its deleter for a null pointer, so fclose is not handed one.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// One registered plane: where its rows go.
struct PlaneTarget {
  // Guest address. It stays 0 for a plane the movie does not need, which CopyPlane then skips.
  uint32_t buffer = 0;
  uint32_t pitch = 0;
  uint32_t width = 0;
  uint32_t rows = 0;
};

// Owns the host file, the decoder and the voices, which go when it is destroyed. The guest block
// at `handle` does not: CloseMovie frees that separately.
struct Movie {
  uint32_t handle = 0;
  std::unique_ptr<std::FILE, FileCloser> file;
  MovieInfo info;
  std::unique_ptr<VideoDecoder> decoder;
  // Kept between frames so that its capacity is reused.
  std::vector<uint8_t> frame_bytes;
  std::vector<uint32_t> tracks;                     // opened tracks: indices into info.tracks
  std::vector<uint32_t> volumes;                    // one per opened track
  std::vector<std::unique_ptr<TrackSound>> sounds;  // one per opened track; null: not played
  bool sound_on = true;
  // Counts from 1; the index into info.frames is one less.
  uint32_t frame_number = 1;
  // 0 before the first attempt. A failed decode sets it to the movie's frame count, not to the
  // frame that failed.
  uint32_t last_decoded = 0;
  uint32_t decoded_now = 0;  // frame_number of the last decode attempt (0: none yet)
  uint32_t failures = 0;
  // Registration.
  uint32_t description = 0;
  // 0 until a registration succeeds. Frames are still decoded then, but copied nowhere.
  uint32_t set_count = 0;
  uint32_t current_set = 0;
  PlaneTarget planes[kMaxFrameBufferSets][kPlaneCount];
  // The movie's clock: running time before the last resume, and when that resume happened.
  bool paused = false;
  // While paused this is the whole running time, and resumed_at is not read.
  uint64_t run_before = 0;
  uint64_t resumed_at = 0;
};

// State shared by all movies. Reach it through LockedKit, since none of the fields has protection
// of its own.
struct Kit {
  std::mutex mutex;
  std::map<uint32_t, std::unique_ptr<Movie>> movies;
  std::vector<uint32_t> selection;  // track numbers for the next open
  // 0 means no engine, and movies opened meanwhile get no voices.
  uint32_t audio_engine = 0;
  MovieTimeSource time = nullptr;
};

Kit& TheKit() {
  static Kit kit;
  return kit;
}

// The kit under its lock, for the length of one call.
struct LockedKit {
  // Declared before the lock because members are initialised in declaration order and the lock
  // needs kit.mutex. The mutex is not recursive: code that holds a LockedKit must not call another
  // entry point that makes one.
  Kit& kit = TheKit();
  std::lock_guard<std::mutex> lock{kit.mutex};
};

// A time source set by the embedder is called with the kit's lock held, so it must not call back
// into the kit.
uint64_t Now(const Kit& kit) {
  return kit.time != nullptr ? kit.time() : SteadyMicroseconds();
}

// The address is looked up, not read through, so a closed or made-up handle just gives null. The
// pointer returned is good while the caller holds the lock, since CloseMovie may destroy the movie
// afterwards.
Movie* Find(Kit& kit, GuestPtr<MovieHandle> handle) {
  const auto found = kit.movies.find(handle.address());
  return found != kit.movies.end() ? found->second.get() : nullptr;
}

// Rewrites the guest record from the kit's own state.
void Publish(const Movie& movie) {
  // Data goes one way: the kit does not read these fields back, so what the guest writes into them
  // has no effect and is lost at the next call.
  GuestPtr<MovieHandle> h(movie.handle);
  h->width = movie.info.width;
  h->height = movie.info.height;
  h->frame_count = movie.info.frame_count;
  h->frame_number = movie.frame_number;
  h->last_decoded = movie.last_decoded;
  h->rate_numerator = movie.info.rate_numerator;
  h->rate_denominator = movie.info.rate_denominator;
  // All tracks in the file, while the next count covers the ones selected at open.
  h->sound_track_count = static_cast<uint32_t>(movie.info.tracks.size());
  h->opened_track_count = static_cast<uint32_t>(movie.tracks.size());
  h->paused = movie.paused ? 1 : 0;
  h->has_alpha = movie.info.has_alpha() ? 1 : 0;
  h->decode_failures = movie.failures;
}

// A short read counts as failure, even though `out` already has the full requested size by then.
bool ReadAt(std::FILE* file, uint64_t offset, size_t size, std::vector<uint8_t>& out) {
  out.resize(size);
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out.data(), 1, size, file) == size;
}

// The opened tracks: the selected numbers the file has, once each, in selection order.
std::vector<uint32_t> OpenedTracks(const std::vector<uint32_t>& selection, size_t file_tracks) {
  std::vector<uint32_t> opened;
  for (const uint32_t number : selection) {
    // Selected numbers count from 1, the result from 0. With four tracks in the file, the
    // selection 3, 1, 3, 9 gives 2, 0: the second 3 is a duplicate and 9 does not exist.
    if (number == 0 || number > file_tracks) continue;
    if (std::find(opened.begin(), opened.end(), number - 1) == opened.end()) {
      opened.push_back(number - 1);
    }
  }
  return opened;
}

uint32_t PlaneWidth(const MovieInfo& info, uint32_t plane) {
  return plane == kPlaneCr || plane == kPlaneCb ? info.chroma_width : info.width;
}
uint32_t PlaneRows(const MovieInfo& info, uint32_t plane) {
  return plane == kPlaneCr || plane == kPlaneCb ? info.chroma_height : info.height;
}
bool NeedsPlane(const MovieInfo& info, uint32_t plane) {
  return plane != kPlaneA || info.has_alpha();
}

// A plane's rows may be written: committed, and not across the start of the physical view.
bool WritableRows(const PlaneTarget& t) {
  // The last row counts with its width alone, as the padding after it is not written. Pitch 640,
  // width 600 and 480 rows give 640 * 479 + 600 = 307160 bytes. The product is taken in 64 bits so
  // that it cannot wrap.
  const uint64_t span = uint64_t{t.pitch} * (t.rows - 1) + t.width;
  const uint64_t end = uint64_t{t.buffer} + span;
  // A range that ends exactly at the view's start passes, because its last byte lies below it.
  if (t.buffer < mem::kPhysicalViewStart && end > mem::kPhysicalViewStart) return false;
  return guest::HoldsBytes(t.buffer, span);
}

void CopyPlane(const PlaneTarget& t, const PlaneView& view) {
  // The guest may have freed the memory since it was registered, so the range is tested again at
  // each copy. A plane that fails is left out without making the frame count as failed.
  if (t.buffer == 0 || view.data == nullptr || !WritableRows(t)) return;
  uint8_t* base = guest::Base();
  const uint32_t rows = std::min(t.rows, view.rows);
  const uint32_t width = std::min(t.width, view.width);
  // Copied row by row because the guest's pitch and the decoder's stride are independent. Guest
  // bytes between width and pitch stay untouched.
  for (uint32_t r = 0; r < rows; ++r) {
    std::memcpy(mem::Host(base, t.buffer + r * t.pitch), view.data + size_t{r} * view.stride,
                width);
  }
}

// Reads, splits and decodes the current frame; false when any step fails.
bool DecodeCurrent(Movie& movie) {
  const uint32_t index = movie.frame_number - 1;
  // Frames past usable_frames fail here, before their extent is looked up.
  if (index >= movie.info.usable_frames) return false;
  const FrameExtent& extent = movie.info.frames[index];
  if (!ReadAt(movie.file.get(), extent.offset, extent.size, movie.frame_bytes)) return false;
  FramePackets packets;
  if (!SplitMovieFrame(movie.frame_bytes, movie.info.tracks.size(), packets)) return false;
  // Sound goes first so that a frame whose picture is refused is still heard. With sound off the
  // packets are dropped, not kept for later.
  if (movie.sound_on) {
    for (size_t i = 0; i < movie.sounds.size(); ++i) {
      // Sounds are in selection order and packets in file order. If the opened tracks are 2, 0,
      // then sounds[0] takes packets.sound[2].
      if (movie.sounds[i]) movie.sounds[i]->Feed(packets.sound[movie.tracks[i]]);
    }
  }
  DecodedPicture picture;
  if (!movie.decoder->Decode(packets.video, picture)) return false;
  // Tested after the decode, so the decoder's reference picture keeps up even while there is
  // nowhere to copy to.
  if (movie.set_count == 0) return true;
  const PlaneTarget* set = movie.planes[movie.current_set];
  CopyPlane(set[kPlaneY], picture.y);
  CopyPlane(set[kPlaneCr], picture.cr);
  CopyPlane(set[kPlaneCb], picture.cb);
  if (movie.info.has_alpha()) CopyPlane(set[kPlaneA], picture.a);
  return true;
}

// With run_before 2,000,000, a resume at 10,000,000 and a reading of 10,500,000, the result is
// 2,500,000 microseconds.
uint64_t RunningTime(const Kit& kit, const Movie& movie) {
  return movie.paused ? movie.run_before : movie.run_before + (Now(kit) - movie.resumed_at);
}

// The movie's clock: the running time, or while sound plays the first track's played time,
// held within kSoundLagLimit of the running time.
uint64_t MovieTime(const Kit& kit, const Movie& movie) {
  const uint64_t running = RunningTime(kit, movie);
  // The first opened track alone decides: if it has no voice, the running time is used even when
  // other tracks play.
  if (!movie.sound_on || movie.sounds.empty() || !movie.sounds.front()) return running;
  const uint64_t sound = movie.sounds.front()->PlayedMicroseconds();
  // At a running time of 1,000,000, a played time of 900,000 is used as it is, while 600,000 is
  // raised to 750,000. The test before the subtraction keeps the first quarter second from
  // wrapping below zero.
  return std::max(sound, running > kSoundLagLimit ? running - kSoundLagLimit : 0);
}

// Has to follow each change of sound_on or paused. Repeating it is harmless, as TrackSound::Run
// ignores a state it is already in.
void RunSounds(Movie& movie) {
  for (const auto& sound : movie.sounds) {
    if (sound) sound->Run(movie.sound_on && !movie.paused);
  }
}

// Microseconds of running time at which the current frame is due: (n - 1) * denominator /
// numerator seconds, in whole microseconds (saturating for absurd rates).
uint64_t DueTime(const Movie& movie) {
  constexpr uint64_t kMicro = 1'000'000;
  // Frame 31 at 30000/1001 gives 30 * 1001 = 30030 ticks, so whole is 1, rest is 30 and the result
  // 1,001,000. Splitting off whole seconds first keeps the multiplication by a million from
  // overflowing. The numerator must not be zero.
  const uint64_t ticks = uint64_t{movie.frame_number - 1} * movie.info.rate_denominator;
  const uint64_t whole = ticks / movie.info.rate_numerator;
  const uint64_t rest = ticks % movie.info.rate_numerator;
  if (whole > UINT64_MAX / kMicro - 1) return UINT64_MAX;
  return whole * kMicro + rest * kMicro / movie.info.rate_numerator;
}

}  // namespace

void SelectMovieSoundTracks(uint32_t count, GuestPtr<be_u32> tracks) {
  LockedKit locked;
  Kit& kit = locked.kit;
  // The old selection goes even if the new one is empty or unreadable, in which case the next open
  // falls back to track 1.
  kit.selection.clear();
  const uint32_t kept = std::min(count, kMaxSoundTracks);
  if (kept == 0 || !guest::Holds<be_u32>(tracks.address(), kept)) return;
  for (uint32_t i = 0; i < kept; ++i)
    kit.selection.push_back(tracks[i]);
}

GuestPtr<MovieHandle> OpenMovie(std::string_view guest_path, uint32_t /*flags*/) {
  LockedKit locked;
  Kit& kit = locked.kit;
  // Taken out before anything can fail, so a selection serves one open whether or not that open
  // succeeds. The clear is needed because a moved-from vector has no specified contents.
  std::vector<uint32_t> selection = std::move(kit.selection);
  kit.selection.clear();
  // The default covers just an empty selection. One whose numbers are all missing from the file
  // opens no track at all.
  if (selection.empty()) selection.push_back(1);

  const std::shared_ptr<files::PathMapper> mapper = files::FileSystem::Get().mapper();
  const files::MapResult mapped =
      mapper ? mapper->Map(guest_path, files::Intent::kRead) : files::MapResult{};
  if (!mapper || !mapped.ok()) {
    VDK_LOG_WARN(Log(), "Movie {} not opened: the path does not map", guest_path);
    return GuestPtr<MovieHandle>(0);
  }
  auto movie = std::make_unique<Movie>();
  // A pipe or a device under the data folder would block the open or never end.
  const int fd = files::OpenHostRegularFile(mapped.path.host, O_RDONLY);
  movie->file.reset(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
  // fdopen takes over the descriptor when it succeeds; when it fails, the descriptor is still ours
  // to close.
  if (fd >= 0 && !movie->file) ::close(fd);
  std::error_code error;
  const uint64_t file_size = std::filesystem::file_size(mapped.path.host, error);
  if (!movie->file || error) {
    VDK_LOG_WARN(Log(), "Movie {} not opened: the file cannot be read", guest_path);
    return GuestPtr<MovieHandle>(0);
  }
  std::vector<uint8_t> head;
  // The head's length depends on fields inside it. The fixed part is read first, MovieHeadBytes
  // works out the full length from it, and the second read fetches the whole head from the start
  // again. Both lengths are capped by the file's size.
  ReadAt(movie->file.get(), 0,
         static_cast<size_t>(std::min<uint64_t>(file_size, kMovieHeaderBytes)), head);
  const uint64_t head_bytes = std::min(MovieHeadBytes(head), file_size);
  ReadAt(movie->file.get(), 0, static_cast<size_t>(head_bytes), head);
  const ContainerError parsed = ParseMovieHeader(head, file_size, movie->info);
  if (parsed != ContainerError::kOk) {
    VDK_LOG_WARN(Log(), "Movie {} not opened: {}", guest_path, ContainerErrorText(parsed));
    return GuestPtr<MovieHandle>(0);
  }
  movie->decoder = VideoDecoder::Create(movie->info);
  if (!movie->decoder) {
    VDK_LOG_WARN(Log(), "Movie {} not opened: no decoder for it", guest_path);
    return GuestPtr<MovieHandle>(0);
  }
  heap::GuestHeap* heap = heap::ProcessHeap();
  // The last step that can fail, so no later return has to give this block back. Its address also
  // serves as the map key.
  movie->handle = heap != nullptr ? heap->Allocate(sizeof(MovieHandle), 16) : 0;
  if (movie->handle == 0) {
    VDK_LOG_WARN(Log(), "Movie {} not opened: no guest memory for its handle", guest_path);
    return GuestPtr<MovieHandle>(0);
  }
  movie->tracks = OpenedTracks(selection, movie->info.tracks.size());
  movie->volumes.assign(movie->tracks.size(), kUnityTrackVolume);
  for (const uint32_t track : movie->tracks) {
    // A null is stored for a track without a voice, so that tracks, volumes and sounds keep
    // matching indices.
    movie->sounds.push_back(kit.audio_engine != 0
                                ? TrackSound::Create(kit.audio_engine, movie->info.tracks[track],
                                                     movie->info.codec_tag())
                                : nullptr);
  }
  RunSounds(*movie);
  // The clock runs from the open, not from the first decoded frame.
  movie->resumed_at = Now(kit);
  Publish(*movie);
  // Taken before the move, after which `movie` is null.
  const GuestPtr<MovieHandle> handle(movie->handle);
  kit.movies.emplace(movie->handle, std::move(movie));
  return handle;
}

GuestPtr<MovieHandle> OpenMovieAt(uint32_t path, uint32_t flags) {
  return OpenMovie(guest::ReadString(path, kGuestPathLimit), flags);
}

void CloseMovie(GuestPtr<MovieHandle> handle) {
  LockedKit locked;
  Kit& kit = locked.kit;
  const auto found = kit.movies.find(handle.address());
  if (found == kit.movies.end()) return;
  // The address comes from the map entry, so it must be used before the erase. Erasing then
  // destroys the movie and with it its voices.
  if (heap::GuestHeap* heap = heap::ProcessHeap()) heap->Free(found->first);
  kit.movies.erase(found);
}

void PauseMovie(GuestPtr<MovieHandle> handle, uint32_t pause) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  // A repeated call must change nothing: a second resume would overwrite resumed_at and lose the
  // time run since the first.
  if (movie == nullptr || movie->paused == (pause != 0)) return;
  if (pause != 0) {
    // Has to come before `paused` is set, because RunningTime would then return the old
    // run_before.
    movie->run_before = RunningTime(kit, *movie);
  } else {
    movie->resumed_at = Now(kit);
  }
  movie->paused = pause != 0;
  RunSounds(*movie);
  Publish(*movie);
}

void SetMovieSound(GuestPtr<MovieHandle> handle, uint32_t on) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  if (movie == nullptr) return;
  movie->sound_on = on != 0;
  RunSounds(*movie);
}

void SetMovieTrackVolume(GuestPtr<MovieHandle> handle, uint32_t track, uint32_t volume) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  // `track` is a position among the opened tracks, not a track number of the file.
  if (movie == nullptr || track >= movie->volumes.size()) return;
  // Remembered even for a track without a voice, so MovieTrackVolume gives back what was set.
  movie->volumes[track] = volume;
  if (movie->sounds[track]) movie->sounds[track]->SetVolume(volume);
}

uint32_t MovieTrackVolume(GuestPtr<MovieHandle> handle, uint32_t track) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  return movie != nullptr && track < movie->volumes.size() ? movie->volumes[track] : 0;
}

bool MovieSoundOn(GuestPtr<MovieHandle> handle) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  return movie != nullptr && movie->sound_on;
}

void GetMovieFrameBuffers(GuestPtr<MovieHandle> handle, GuestPtr<MovieFrameBuffers> buffers) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  if (movie == nullptr || !guest::Holds<MovieFrameBuffers>(buffers.address())) return;
  const MovieInfo& info = movie->info;
  // Offers the largest number of sets; the player may register fewer. It is expected to fill in
  // buffer and pitch for the planes marked to allocate, then pass the same record to
  // RegisterMovieFrameBuffers.
  buffers->set_count = kMaxFrameBufferSets;
  buffers->luma_width = info.width;
  buffers->luma_height = info.height;
  buffers->chroma_width = info.chroma_width;
  buffers->chroma_height = info.chroma_height;
  buffers->current_set = movie->current_set;
  for (uint32_t s = 0; s < kMaxFrameBufferSets; ++s) {
    for (uint32_t p = 0; p < kPlaneCount; ++p) {
      MoviePlaneBuffer& plane = buffers->planes[s][p];
      plane.allocate = NeedsPlane(info, p) ? 1 : 0;
      plane.buffer = 0;
      plane.pitch = 0;
    }
  }
}

uint32_t RegisterMovieFrameBuffers(GuestPtr<MovieHandle> handle,
                                   GuestPtr<MovieFrameBuffers> buffers) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  if (movie == nullptr || !guest::Holds<MovieFrameBuffers>(buffers.address())) return 0;
  const uint32_t set_count = buffers->set_count;
  if (set_count == 0 || set_count > kMaxFrameBufferSets) return 0;
  // Gathered in a local copy first, so a refusal at any plane leaves the earlier registration in
  // force.
  PlaneTarget planes[kMaxFrameBufferSets][kPlaneCount] = {};
  for (uint32_t s = 0; s < set_count; ++s) {
    for (uint32_t p = 0; p < kPlaneCount; ++p) {
      if (!NeedsPlane(movie->info, p)) continue;
      const MoviePlaneBuffer& given = buffers->planes[s][p];
      PlaneTarget& t = planes[s][p];
      // The guest's values are read once into `t`, and the checks and later copies use that copy,
      // so changing the record afterwards does not move the planes.
      t = {given.buffer, given.pitch, PlaneWidth(movie->info, p), PlaneRows(movie->info, p)};
      if (t.pitch < t.width || t.pitch > kMaxPlanePitch || !WritableRows(t)) {
        VDK_LOG_WARN(Log(), "Frame buffers refused: set {} plane {} at {:#x}, pitch {}", s, p,
                     t.buffer, t.pitch);
        return 0;
      }
    }
  }
  std::memcpy(movie->planes, planes, sizeof planes);
  movie->set_count = set_count;
  // A set out of range becomes the last one: 5 with two sets gives 1. It is written back so that
  // the guest's record agrees.
  movie->current_set = std::min<uint32_t>(buffers->current_set, set_count - 1);
  buffers->current_set = movie->current_set;
  movie->description = buffers.address();
  return 1;
}

uint32_t DecodeMovieFrame(GuestPtr<MovieHandle> handle, uint32_t /*flags*/) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  // One attempt per frame number. A repeat returns 0 without counting as a failure and without
  // feeding the frame's sound twice.
  if (movie == nullptr || movie->decoded_now == movie->frame_number) return 0;
  movie->decoded_now = movie->frame_number;
  const bool decoded = DecodeCurrent(*movie);
  if (decoded) {
    movie->last_decoded = movie->frame_number;
  } else {
    // The end of what can be shown: the player's end test meets it.
    ++movie->failures;
    movie->last_decoded = movie->info.frame_count;
  }
  Publish(*movie);
  return decoded ? 1 : 0;
}

void NextMovieFrame(GuestPtr<MovieHandle> handle) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  if (movie == nullptr) return;
  if (movie->frame_number >= movie->info.frame_count) {
    movie->frame_number = 1;
    movie->decoder->Restart();
  } else {
    ++movie->frame_number;
  }
  if (movie->set_count != 0) {
    // Moves on to the next set, so with two or more the picture just decoded stays intact while
    // the following one is written. Two sets give 0, 1, 0.
    movie->current_set = (movie->current_set + 1) % movie->set_count;
    // The record belongs to the guest, which may have freed it since registering; the kit's own
    // current_set moves on regardless.
    if (guest::Holds<MovieFrameBuffers>(movie->description)) {
      GuestPtr<MovieFrameBuffers>(movie->description)->current_set = movie->current_set;
    }
  }
  Publish(*movie);
}

uint32_t MovieFrameNotDue(GuestPtr<MovieHandle> handle) {
  LockedKit locked;
  Kit& kit = locked.kit;
  Movie* movie = Find(kit, handle);
  if (movie == nullptr) return 0;
  // 1 means too early. An unknown handle gives 0, so a player polling a closed movie is not kept
  // waiting.
  return MovieTime(kit, *movie) < DueTime(*movie) ? 1 : 0;
}

void UseMovieAudioEngine(uint32_t engine) {
  // The temporary lives to the end of the statement, so the store happens under the lock. Movies
  // already open keep the voices they have.
  LockedKit().kit.audio_engine = engine;
}

uint32_t MovieAudioEngine() {
  return LockedKit().kit.audio_engine;
}

void SetMovieTimeSource(MovieTimeSource source) {
  LockedKit().kit.time = source;
}

uint32_t OpenMovieCount() {
  return static_cast<uint32_t>(LockedKit().kit.movies.size());
}

}  // namespace vdk::movie
