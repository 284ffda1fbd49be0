// Bank list files: the set of ids the listings name, the in-memory bank data file and the texts
// of the listing format. Guest records and globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"
#include "placed_globals.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/tree/sound_tree_records.h"
#include "sound/streams/file_stream_records.h"
#include "sound/streams/text_line_reader_records.h"

namespace tavo::sound::data {

inline constexpr uint32_t kSoundBankListGlobalsStart = placed::kSoundBankListGlobals.first;

// The ids the listings loaded since the last commit named: a unique tree of SoundIds ordered by
// the second word, then the first (both unsigned). Built on first use, destroyed at exit.
inline constexpr vdk::GuestPtr<framework::SoundTree> kSoundListIdSet{kSoundBankListGlobalsStart};
// Bit 0 set once kSoundListIdSet is built.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundListIdSetGuard{kSoundBankListGlobalsStart + 12};
// The in-memory copy of the bank data file loaded last (a kSoundAlloc block of the file's length),
// or 0.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundListDataBuffer{kSoundBankListGlobalsStart + 16};
// The memory stream over kSoundListDataBuffer (the database reads it instead of the file), or 0.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundListDataStream{kSoundBankListGlobalsStart + 20};

// The engine's sound data path (the data folder with its sound folder texts appended, ending in
// a separator), which the data folder selection writes; bank list files are named relative to it.
inline constexpr uint32_t kSoundDataPathSize = 1024;
inline constexpr uint32_t kSoundDataPath = kSoundBankListGlobalsStart + 0x400;
static_assert(kSoundDataPath + kSoundDataPathSize <=
              placed::kSoundBankListGlobals.first + placed::kSoundBankListGlobals.size);

// The sizes of the loader's working buffers: the two joined paths, and a name or a value.
inline constexpr uint32_t kSoundListPathSize = 1024;
inline constexpr uint32_t kSoundListTextSize = 256;

// The texts of the file pair and of the listing format (the program's own choice of names).
inline constexpr char kSoundListDataSuffix[] = ".bnk";
inline constexpr char kSoundListTextSuffix[] = ".lst";
// A definition: the name starts 7 characters after the marker's first character.
inline constexpr char kSoundListDefineMarker[] = "define ";
inline constexpr uint32_t kSoundListNameOffset = 7;
// Its value starts 11 characters after this marker's first character.
inline constexpr char kSoundListValueMarker[] = "with value ";
inline constexpr uint32_t kSoundListValueOffset = 11;
// Names beginning with these 9 characters define one value per element, the name followed by
// one suffix character counted up from kSoundListArraySuffixStart.
inline constexpr char kSoundListArrayPrefix[] = "ARRAY_OF_";
inline constexpr uint32_t kSoundListArrayPrefixLength = 9;
inline constexpr char kSoundListArraySuffixStart = 'A';
// Elements: "0x" and eight hex digits, one every 11 characters, each preceded by a space.
inline constexpr uint32_t kSoundListElementStride = 11;
inline constexpr uint32_t kSoundListElementLength = 10;
// The id fields of a line: eight hex digits each at these offsets.
inline constexpr uint32_t kSoundListIdHighOffset = 9;
inline constexpr uint32_t kSoundListIdLowOffset = 21;
inline constexpr uint32_t kSoundListIdDigits = 8;
// The shortest line that carries both id fields.
inline constexpr uint32_t kSoundListMinIdLine = kSoundListIdLowOffset + kSoundListIdDigits;

// The stream files whose handles a commit puts into the open-file cache, and how many of each.
inline constexpr const char* kSoundStreamFileSuffixes[3] = {"music.str", "voice.str",
                                                            "effects.str"};
// They are opened in the C runtime's binary read mode, the image's text the file streams use.
inline constexpr uint32_t kSoundStreamFileMode = image::kReadModeText;
inline constexpr uint32_t kSoundStreamFileWarmCount = 4;

// The loader's locals on the guest stack: the two joined paths, the name of a definition, the
// data file's stream, the listing's reader and the line string.
struct SoundBankListLocals {
  vdk::be_u8 data_path[kSoundListPathSize];
  vdk::be_u8 list_path[kSoundListPathSize];
  vdk::be_u8 name[kSoundListTextSize];
  streams::SoundFileStream data_file;
  streams::SoundTextFileReader reader;
  streams::GuestStdString line;
  framework::SoundId id;
};
VDK_RECORD_OFFSET(SoundBankListLocals, list_path, 1024);
VDK_RECORD_OFFSET(SoundBankListLocals, name, 2048);
VDK_RECORD_OFFSET(SoundBankListLocals, data_file, 2304);
VDK_RECORD_OFFSET(SoundBankListLocals, reader, 2336);
VDK_RECORD_OFFSET(SoundBankListLocals, line, 4444);
VDK_RECORD_SIZE(SoundBankListLocals, 4476);

inline constexpr uint32_t kSoundBankListGlobalsEnd = kSoundBankListGlobalsStart + 24;
static_assert(kSoundBankListGlobalsEnd <= kSoundDataPath);

}  // namespace tavo::sound::data
