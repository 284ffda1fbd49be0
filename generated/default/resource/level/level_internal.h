// Helpers the level loader's files share: a cursor bounded by the block it walks, the check of
// addresses the data asks to follow, and the loader's log.
#pragma once

#include <cstdint>
#include <string>

#include <vdkruntime/logging.h>

namespace tavo::resource::level {

vdk::LogCategoryId LevelLog();

// True when bytes bytes from address may be read or written on the data's word: committed guest
// memory inside a loaded block, a level memory channel's place, another engine memory pool or the
// image.
bool Followable(uint32_t address, uint32_t bytes);

// A cursor over one loaded block [begin, end). Every read that would pass the end fails instead:
// the cursor stays, nothing is copied and ok() turns false for good. Copies happen only while
// commit is set, so the same walk first checks a file and then applies it.
class BlockStream {
 public:
  BlockStream(uint32_t begin, uint32_t end, uint32_t cursor, bool commit)
      : begin_(begin), end_(end), cursor_(cursor), commit_(commit),
        ok_(cursor >= begin && cursor <= end) {}

  bool ok() const { return ok_; }
  bool commit() const { return commit_; }
  uint32_t cursor() const { return cursor_; }
  uint32_t begin() const { return begin_; }
  uint32_t end() const { return end_; }
  // The offset of the cursor in the block.
  uint32_t offset() const { return cursor_ - begin_; }

  // True when bytes bytes from address lie inside the block.
  bool Holds(uint32_t address, uint64_t bytes) const {
    return address >= begin_ && address <= end_ && bytes <= end_ - address;
  }

  uint32_t Word();
  uint8_t Byte();
  // Moves the cursor by bytes (fails past the end).
  bool Skip(uint64_t bytes);
  // count elements of the stream type; copied to destination when it is not 0 and the walk
  // commits, so long as they fit capacity bytes there.
  bool Elements(uint32_t type, uint32_t count, uint32_t destination, uint64_t capacity);
  // Up to the next multiple of n (n from 1 on).
  void Align(uint32_t n);
  // Fails the walk (a count or an address the data gives is refused).
  void Fail() { ok_ = false; }
  // Moves the cursor to address, which must lie in the block.
  bool Seek(uint32_t address);

 private:
  uint32_t begin_;
  uint32_t end_;
  uint32_t cursor_;
  bool commit_;
  bool ok_;
};

// Why a walk was refused, and the base the data's own addresses say the file was made for (0
// while the walk has not reached them).
struct Verdict {
  const char* failure = nullptr;
  uint32_t implied_base = 0;
  uint32_t last_address = 0;
  const char* deferred = nullptr;  // a refusal held until the base is known
};

// Records the first reason and fails the walk; false.
bool Refuse(BlockStream& s, Verdict& v, const char* why);
// The one error of a refused file: what it is, its block slot and base, the reason, and the
// base its data implies.
void ReportRefusal(const char* what, uint32_t slot, uint32_t base, const BlockStream& s,
                   const Verdict& v);

// The size of one element of a stream type (0 for a type past the table).
uint32_t StreamTypeSize(uint32_t type);

// ---- Steps of the level load ----------------------------------------------------------------

// The sound folder, then the bank list of the level (stem, separator, level name), the numbered
// bank of the alternate-channel mode's digit, and the bank list of the level name alone.
void LoadLevelSoundBanks(uint32_t level_name, uint32_t mode);
// The level's own bank (kLevelBankName) takes the ids the bank lists gathered.
void CommitLevelSoundBank();
// The snapshot's sound object, then its references: count B offsets in the level file (none
// without one), then count A in the snapshot; an offset list or a reference outside its file is
// refused with an error.
void ResolveLevelSoundReferences(uint32_t level_file, uint32_t snapshot);
// The level settings file: without one the default range pair; with one of version 2 the render
// settings, and the level table's materials whose first texture they list flagged.
void ApplyLevelSettingsFile(uint32_t level_name);
// Stores the level's word of the render context (nothing before the renderer made its context).
void StoreRenderContextLevelWord(uint32_t word);

// The level name at level_name (at most kLevelNameBytes - 1 characters).
std::string LevelName(uint32_t level_name);

}  // namespace tavo::resource::level
