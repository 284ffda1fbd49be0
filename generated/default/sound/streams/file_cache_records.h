// The open-file cache: files shared by path (ASCII case folded) and mode, under one lock. Guest
// records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/strings/sound_string_records.h"

namespace tavo::sound::streams {

// An open C-runtime file with the path and mode it was opened with.
struct SoundCachedFile {
  vdk::be_u32 next;  // next record of the cache list; 0 at its end and in use
  framework::SoundString path;
  framework::SoundString mode;
  vdk::be_u32 file;  // C-runtime FILE handle
  vdk::be_u8 fresh;  // 1 just opened, 0 once it has been through the cache
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(SoundCachedFile, 20);
VDK_RECORD_OFFSET(SoundCachedFile, path, 4);
VDK_RECORD_OFFSET(SoundCachedFile, mode, 8);
VDK_RECORD_OFFSET(SoundCachedFile, file, 12);
VDK_RECORD_OFFSET(SoundCachedFile, fresh, 16);

// The list of released records, newest first; its length; the lock guarding both (a lock block
// made at start-up); the number of records kept (image data).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundFileCacheHead{0x828879A8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundFileCacheCount{0x828879AC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundFileCacheLock{0x828879B0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundFileCacheCapacity{0x828377AC};

}  // namespace tavo::sound::streams
