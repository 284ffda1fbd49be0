// Encoders of the level data's files: the game-data file, the level snapshot, the level file and
// the sector files, written big-endian in the order the game's loaders read them, and the image's
// stream type sizes those loaders take their record sizes from. Shared by the data set writer and
// the level loader's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo::test::game_data {

// A file's bytes, written big-endian.
class Bytes {
 public:
  Bytes& U32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) data_.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
  }
  Bytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  Bytes& F32(float v);
  Bytes& U8(uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& Fill(size_t n, uint8_t v) {
    data_.insert(data_.end(), n, v);
    return *this;
  }
  // Zeros up to the next multiple of n bytes.
  Bytes& AlignTo(size_t n) { return Fill((n - data_.size() % n) % n, 0); }
  // The text cut or zero-filled to n bytes.
  Bytes& Text(std::string_view text, size_t n) {
    for (size_t i = 0; i < n; ++i) data_.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
  }
  // Overwrites the word at offset.
  void Patch(size_t offset, uint32_t v) {
    for (int k = 0; k < 4; ++k) data_[offset + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
  }
  // Overwrites the byte at offset.
  void PatchByte(size_t offset, uint8_t v) { data_[offset] = v; }
  // The word at offset.
  uint32_t WordAt(size_t offset) const {
    return uint32_t{data_[offset]} << 24 | uint32_t{data_[offset + 1]} << 16 |
           uint32_t{data_[offset + 2]} << 8 | data_[offset + 3];
  }
  size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// The guest address of a file's offset in a block loaded at base.
inline uint32_t At(uint32_t base, size_t offset) { return base + static_cast<uint32_t>(offset); }

// An identity transform record (84 bytes): kind 1, the identity matrix, the extra row 1, 1, 1, 1.
void AppendIdentityTransform(Bytes& b);

// ---- The image values the loaders read -------------------------------------------------------

// The stream type size table (16-bit sizes indexed by type) and the sizes of the types the level
// data's loaders read.
inline constexpr uint32_t kStreamTypeSizeTable = 0x8283E110;
inline constexpr std::pair<uint32_t, uint16_t> kStreamTypeSizes[] = {
    {80, 12}, {106, 12}, {107, 12}, {111, 1}, {185, 20}, {192, 16}, {195, 12}, {200, 20},
    {208, 8}, {210, 12}, {212, 12}, {215, 8}, {218, 8},  {226, 84}, {229, 4836}, {230, 4},
    {241, 4}};
inline constexpr uint16_t StreamTypeSize(uint32_t type) {
  for (const auto& [t, size] : kStreamTypeSizes) {
    if (t == type) return size;
  }
  return 0;
}
// The game-data version the image expects (the word at kGameDataVersionWord).
inline constexpr uint32_t kGameDataVersionWord = 0x8283E2F4;
inline constexpr uint32_t kGameDataVersion = 3;
// The level snapshot's version word (the loader does not compare it).
inline constexpr uint32_t kSnapshotVersion = 7;

// The image's values the level data's loaders read besides the layout's texts: each stream type
// size (two bytes at the table's entry of its type), the component-kind table's entries of the
// kinds the level objects carry (level_objects.h) and, last, the expected game-data version word.
struct ImageBytes {
  uint32_t address;
  std::vector<uint8_t> bytes;
};
// A float of the image: the word at address holds value.
struct ImageFloat {
  uint32_t address;
  float value;
};
// Each float's word as the image's bytes, appended to values.
void AppendImageFloats(std::vector<ImageBytes>& values, std::span<const ImageFloat> floats);
std::vector<ImageBytes> LevelDataImageValues();

// ---- The level snapshot --------------------------------------------------------------------------

// The render allocation list's entries (resource and channel words); a snapshot restores those
// from its entry m on.
inline constexpr uint32_t kRenderAllocationListEntries = 1024;

struct SnapshotOptions {
  uint32_t base = 0;                 // where the snapshot block lies (block slot 1's place)
  bool level_file_present = false;   // P: the level file's fields are left out
  uint32_t allocations_from = 1024;  // m: the first allocation list entry restored
  uint32_t saved_transforms = 0;     // M entries, each naming kSnapshotObject
  // Marked: the fields hold recognisable values (the loader tests read them back); else 0.
  bool marked = true;
  uint8_t level_index = 9;           // the current level index field
  // With a root node: an identity-transformed scene node without children after the sector
  // tables (the level file's root words name it, or without a level file the stream's).
  bool root_node = false;
  // With a view slot table: the five 16-byte view slots, zero, after the root node (the level
  // file's header word names it, or without a level file the stream's).
  bool view_slot_table = false;
  // The body's word asking for the object channel pair.
  bool object_channels = false;
};

// Where one game object's records lie in a snapshot (offsets; 0: the record is not there).
struct ObjectRecords {
  size_t node = 0;
  size_t game_object = 0;
  size_t descriptor = 0;
  size_t animation = 0;
  size_t state = 0;   // the object state record
  size_t blocks = 0;  // its four state blocks, one after the other
  size_t volume = 0;  // the volume component, then its list node
};

struct Snapshot {
  Bytes bytes;
  // Offset of the restored allocation entries' resource words (from entry m on), their channel
  // words following them.
  size_t allocations = 0;
  size_t model_list = 0;    // offset of the type-195 record (its first word: the model list)
  size_t object_list = 0;   // offset of the type-80 record (the level's object list header)
  size_t sectors_word = 0;  // offset of the sector tables' address
  // Offset of the level's sound references: the count based in the snapshot, the count based
  // in the level file, the address of their offsets.
  size_t sound_references = 0;
  size_t sectors = 0;       // offset of the sector tables
  size_t root_node = 0;     // offset of the root node (0 without one)
  size_t view_slots = 0;    // offset of the view slot table (0 without one)
  // The level's script image and its objects, when the data set adds them: the object that runs
  // the script and the viewer bound to view slot 0.
  size_t global_root = 0;  // the parent node of the level's objects
  size_t volume_node = 0;  // the level's volume node, under the root node
  size_t mesh_node = 0;    // the level's mesh node, under the volume node
  size_t mesh = 0;         // its mesh record
  size_t script = 0;
  ObjectRecords script_object;
  ObjectRecords viewer;
};

// The object the saved transforms of a built snapshot name.
inline constexpr uint32_t kSnapshotObject = 0x40C00100;

Snapshot BuildSnapshot(const SnapshotOptions& o);

// ---- The level file ------------------------------------------------------------------------------

struct LevelFileOptions {
  // To the engine state block's +0x5D8: the address of the level's view slot table.
  uint32_t view_slot_table = 0;
  uint32_t root_node = 0;  // the global root and the incoming root
  // The type-212 record (the engine state block's +0x600: the player record chain's first and
  // last record and its count); zero: no player records.
  uint32_t level_information[3] = {0, 0, 0};
};
Bytes BuildLevelFile(const LevelFileOptions& o);
// Bytes of a level file's header: the word, the type-212 record and ten words.
inline constexpr size_t kLevelFileHeaderBytes = 4 + 12 + 40;

// ---- Sector files --------------------------------------------------------------------------------

// Bytes before a sector file's stream.
inline constexpr size_t kSectorFileHeaderBytes = 44;
// A sector file made for base: its 13 elements with element 0 in use (its word +8 = count), and
// that element's array word, which points at the count words after it.
struct SectorFileOptions {
  uint32_t base = 0;
  uint32_t sector = 0;
  uint32_t element0_count = 1;
};
Bytes BuildSectorFile(const SectorFileOptions& o);

// ---- The game-data file --------------------------------------------------------------------------

// The persistent object a built game-data file names.
inline constexpr uint32_t kGameDataObject = 0x40C00100;

struct GameDataOptions {
  uint32_t version = kGameDataVersion;
  uint32_t long_names = 2;
  uint32_t short_names = 1;
  uint32_t allocations = 3;
  uint32_t objects = 1;
  uint32_t words = 2;  // b
  uint32_t sound_entries = 1;
  uint32_t built_for = 0x41200000;
  bool next_cursor = true;
  // The level names of the world table; empty: "docks", then "harbour" for the others.
  std::vector<std::string> level_names;
  // Marked: the filler fields hold recognisable bytes and the next and second level names are
  // set; else they are 0 and empty.
  bool marked = true;
  // Unmarked: the second level name the file stores (the engine's start level name), at most 29
  // characters; empty leaves it empty.
  std::string start_level;
  // The type-200 element (the text store record, kTextStoreRecordBytes); empty: filler.
  std::vector<uint8_t> text_store;
  // The render allocation entries (resource word, channel word) in place of the `allocations`
  // numbered ones, when not empty.
  std::vector<std::pair<uint32_t, uint32_t>> allocation_entries;
  // The fonts (type-229 elements: whole font records) of the first and the second font table and
  // the font texture words, in place of one marked element in the first table, two in the
  // second and `words` numbered words, when set.
  struct Fonts {
    std::vector<std::vector<uint8_t>> first;
    std::vector<std::vector<uint8_t>> second;
    std::vector<uint32_t> textures;
  };
  std::optional<Fonts> fonts;
};
inline constexpr size_t kTextStoreRecordBytes = 20;

struct GameData {
  Bytes bytes;
  size_t sound_entries = 0;  // offset of the sound entries
  size_t slot = 0;           // offset of the object-data slot
};

GameData BuildGameData(const GameDataOptions& o);
// A game-data file of the defaults, without persistent objects, made for base.
Bytes BuildGameDataFor(uint32_t base);

// Bytes of a world-table level name (the state block's name list entries).
inline constexpr size_t kWorldNameBytes = 30;

}  // namespace tavo::test::game_data
