// The movie kit: plays first-generation movie files (movie_container.h) for the game's movie
// player. It opens a file through the path mapper, decodes each frame with libavcodec into the
// 8-bit planes the game registered (Y and A at the luma size, cR and cB at the chroma size, two
// sets), advances frames, paces them on the movie's clock, and keeps the sound tracks' selection,
// switch and volumes. The movie handle is a guest record of this layout; the kit keeps its own
// state beside it and rewrites the record after each call, so words the game writes there change
// nothing.
//
// Every call runs on the calling thread (the game's main thread); a handle that is not open does
// nothing (and answers 0).
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace vdk::movie {

// The movie handle.
struct MovieHandle {
  be_u32 width;               // +0 pixels
  be_u32 height;              // +4
  be_u32 frame_count;         // +8
  be_u32 frame_number;        // +12 the current frame, from 1
  be_u32 last_decoded;        // +16 the frame decoded last (0 before the first decode)
  be_u32 rate_numerator;      // +20 frames per second = numerator / denominator
  be_u32 rate_denominator;    // +24
  be_u32 sound_track_count;   // +28 sound tracks in the file
  be_u32 opened_track_count;  // +32 tracks the open selected that the file has
  be_u32 paused;              // +36 1 while paused
  be_u32 has_alpha;           // +40 1 when the movie has an alpha plane
  be_u32 decode_failures;     // +44 frames that could not be decoded
};
VDK_RECORD_SIZE(MovieHandle, 48);
VDK_RECORD_OFFSET(MovieHandle, last_decoded, 16);
VDK_RECORD_OFFSET(MovieHandle, sound_track_count, 28);

// Planes in the order of a frame-buffer set.
enum MoviePlane : uint32_t {
  kPlaneY = 0,
  kPlaneCr = 1,
  kPlaneCb = 2,
  kPlaneA = 3,
  kPlaneCount = 4
};
inline constexpr uint32_t kMaxFrameBufferSets = 2;

struct MoviePlaneBuffer {
  be_u32 allocate;  // non-zero when the movie needs the plane (the kit writes it)
  be_u32 buffer;    // guest address of the plane's memory (the game writes it)
  be_u32 pitch;     // bytes per row (the game writes it)
};
VDK_RECORD_SIZE(MoviePlaneBuffer, 12);

// The frame-buffer description: the kit fills the counts, sizes, current set and allocate words;
// the game fills buffer and pitch and registers it.
struct MovieFrameBuffers {
  be_u32 set_count;      // +0
  be_u32 luma_width;     // +4  Y and A planes
  be_u32 luma_height;    // +8
  be_u32 chroma_width;   // +12 cR and cB planes
  be_u32 chroma_height;  // +16
  be_u32 current_set;    // +20 the set holding the current frame (the kit advances it)
  MoviePlaneBuffer planes[kMaxFrameBufferSets][kPlaneCount];  // +24
};
VDK_RECORD_SIZE(MovieFrameBuffers, 120);
VDK_RECORD_OFFSET(MovieFrameBuffers, planes, 24);

// Open flags the player passes (accepted; the kit always uses the game's frame buffers).
inline constexpr uint32_t kMovieOpenFlags = 0x4400;
// Largest pitch the kit accepts for a registered plane.
inline constexpr uint32_t kMaxPlanePitch = 0x10000;
// Unity gain of a sound track's volume.
inline constexpr uint32_t kUnityTrackVolume = 32768;

// Tracks for the next open: count track numbers (1 the file's first track, in file order) at the
// guest address; the open consumes the selection (later opens get track 1 again). At most 16 are
// kept; numbers the file lacks are passed over.
void SelectMovieSoundTracks(uint32_t count, GuestPtr<be_u32> tracks);

// Opens the movie at the guest path (read through the path mapper). Null when the path does not
// map, the file cannot be read, its header or index is refused (movie_container.h: a second-
// generation file, a size above the kit's limit, no frames ...), no decoder can be made, or the
// guest heap has no room for the handle. The movie starts unpaused at frame 1 with sound on.
GuestPtr<MovieHandle> OpenMovie(std::string_view guest_path, uint32_t flags);
// The same for a zero-terminated guest text (at most 260 bytes read).
GuestPtr<MovieHandle> OpenMovieAt(uint32_t path, uint32_t flags);
void CloseMovie(GuestPtr<MovieHandle> movie);

// 1 pauses (the movie's clock stops), 0 runs.
void PauseMovie(GuestPtr<MovieHandle> movie, uint32_t pause);
// 1 switches the opened sound tracks on, 0 off.
void SetMovieSound(GuestPtr<MovieHandle> movie, uint32_t on);
// Volume of an opened track (0 the first track the open selected); kUnityTrackVolume is unity
// gain. Tracks past the opened ones are passed over.
void SetMovieTrackVolume(GuestPtr<MovieHandle> movie, uint32_t track, uint32_t volume);
// The volume last set for an opened track (kUnityTrackVolume at open), 0 for others; and the
// sound switch (tests and the audio side).
uint32_t MovieTrackVolume(GuestPtr<MovieHandle> movie, uint32_t track);
bool MovieSoundOn(GuestPtr<MovieHandle> movie);

// Fills the description: two sets, the plane sizes, the current set, allocate for Y, cR, cB and,
// with alpha, A; buffer and pitch cleared.
void GetMovieFrameBuffers(GuestPtr<MovieHandle> movie, GuestPtr<MovieFrameBuffers> buffers);
// Takes the game's planes: set_count 1 or 2, and in each set every plane the movie needs with a
// buffer whose pitch is at least the plane's width (and at most kMaxPlanePitch) and whose rows
// lie in committed guest memory on one side of the physical view. 1 when taken; 0 (nothing taken,
// earlier planes kept) otherwise. From then on decoding writes into them and the next frame
// advances current_set in the description.
uint32_t RegisterMovieFrameBuffers(GuestPtr<MovieHandle> movie,
                                   GuestPtr<MovieFrameBuffers> buffers);

// Decodes the current frame into the current set's planes (each row bounded by the plane's
// width, the rows by its height); nothing again for a frame decoded already. A frame that cannot
// be read or decoded ends the movie: last_decoded becomes the frame count (the planes keep the
// last picture). 1 when a frame was decoded now, 0 otherwise.
uint32_t DecodeMovieFrame(GuestPtr<MovieHandle> movie, uint32_t flags);
// Moves to the next frame (after the last, frame 1 again) and to the next frame-buffer set.
void NextMovieFrame(GuestPtr<MovieHandle> movie);
// The frame-pacing wait: 1 while the current frame is not yet due on the movie's clock, 0 once it
// is. Frame n is due (n - 1) * denominator / numerator seconds (in whole microseconds) of the
// movie's clock: the time it has run unpaused since the open, or its sound's (UseMovieAudioEngine).
uint32_t MovieFrameNotDue(GuestPtr<MovieHandle> movie);

// The audio engine (guest address of an engine object of the audio layer, with its mastering
// voice) the kit plays movie sound through: movies opened after this get one 16-bit PCM source
// voice per opened track, fed the track's decoded packets as frames are decoded (not while sound
// is off), stopped while paused or off, at the track's volume; the voice goes with the movie.
// While sound plays, the movie's clock is the first opened track's played time, but never more
// than 250 ms behind the running time. 0: movies play silently on the running time.
void UseMovieAudioEngine(uint32_t engine);
uint32_t MovieAudioEngine();

// The movie clock's time source in microseconds (monotonic); null restores the host's steady
// clock. For tests, which drive time themselves.
using MovieTimeSource = uint64_t (*)();
void SetMovieTimeSource(MovieTimeSource source);

// Movies open now.
uint32_t OpenMovieCount();

}  // namespace vdk::movie
