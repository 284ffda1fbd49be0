// Hostile variants of the files the third level reads, each run on the shipped tavo: a file cut
// short and one whose count, size or address runs past its end. Each run ends cleanly: with the
// load's refusal (the level named, the engine's fatal error) or, where the game goes on without
// the file or the record, with the level run to its quit; never with a crash, the guard's end of a
// hung run or a heap report.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/end_to_end_run_checks.h"
#include "process/end_to_end_third_level_run.h"
#include "process/game_data/game_data_layout.h"
#include "process/game_data/intro_movie.h"
#include "process/game_data/level_data_set.h"
#include "process/game_data/third_level.h"
#include "process/game_data/third_level_animation.h"
#include "process/game_data/third_level_camera.h"
#include "process/game_data/third_level_collision.h"
#include "process/game_data/third_level_player.h"
#include "process/game_data/third_level_sound.h"
#include "process/game_data/third_level_surfaces.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;
namespace layout = game_data;

// How a variant's run must end.
enum class Ending : uint8_t {
  kRefused,  // "level load refused: level "quarry"", exit code 252 (the fatal engine error)
  kGoesOn,   // the level runs and quits on the press: exit code 0, the whole mode path
  // The level runs; it quits on the press, or, where the cut took the records its quit needs,
  // runs on until the guard closes it: exit code 0, the whole mode path or the path up to the
  // level's own mode.
  kRuns,
  // As kGoesOn, past the game's bounds report of the record (the trap of type 22 its code reports
  // where a size or an index fails its check, going on inside its buffers); no other failure line.
  kGoesOnPastBoundsReport,
};

constexpr const char* kBoundsReport = "tw/td trap hit (type 22)";

constexpr int kFatalEngineErrorExit = 252;
const std::vector<uint32_t> kModePath = {1, 3, 5, 3, 9, 2};

using Bytes = std::vector<uint8_t>;
// Changes a file's bytes; an error text when the variant cannot be made.
using Change = std::function<std::string(Bytes&)>;

struct HostileRow {
  const char* name;
  std::string file;  // relative to the game data root
  Change change;
  Ending ending;
  // A log message that must start with this (what the game says of the file); empty: none asked.
  std::string message;
};

void PrintTo(const HostileRow& row, std::ostream* out) { *out << row.name; }

std::string SnapshotFile() { return layout::SnapshotPath(layout::kThirdLevel); }
std::string LevelFile() { return layout::LevelFilePath(layout::kThirdLevel); }
std::string SectorFile(size_t k) { return layout::SectorFilePath(layout::kThirdLevel.sectors.at(k)); }
std::string BankFile() { return layout::SectorFilePath(layout::kAnimationBankSector); }
// A texture file of the level's folder.
std::string LevelTextureFile(const std::string& file) {
  return std::string(layout::kDataFolder) + "/" + std::string(layout::kThirdLevel.name) + "/" + file;
}
std::string TextureFile(size_t mesh) {
  return LevelTextureFile(layout::ThirdLevelMeshes().at(mesh).texture_file);
}
std::string PoolTextureFile() { return LevelTextureFile(layout::ThirdLevelPool().texture_file); }

void Put32(Bytes& b, size_t offset, uint32_t value, bool big_endian = true) {
  for (int k = 0; k < 4; ++k) {
    const int shift = big_endian ? 24 - 8 * k : 8 * k;
    b.at(offset + k) = static_cast<uint8_t>(value >> shift);
  }
}
uint32_t Get32(const Bytes& b, size_t offset) {
  return uint32_t{b.at(offset)} << 24 | uint32_t{b.at(offset + 1)} << 16 |
         uint32_t{b.at(offset + 2)} << 8 | b.at(offset + 3);
}

Change CutTo(size_t bytes) {
  return [bytes](Bytes& b) -> std::string {
    if (bytes >= b.size()) return "the file is not longer than " + std::to_string(bytes);
    b.resize(bytes);
    return {};
  };
}
// Cuts the file to its size times numerator / denominator, plus extra bytes.
Change CutToPart(size_t numerator, size_t denominator, size_t extra = 0) {
  return [=](Bytes& b) -> std::string {
    const size_t bytes = b.size() * numerator / denominator + extra;
    if (bytes >= b.size()) return "the file is not longer than " + std::to_string(bytes);
    b.resize(bytes);
    return {};
  };
}
// Cuts the snapshot inside the volume record the volume node at node_offset owns (its word +4),
// at its activation state (+404): the state bytes the level start's reset of the volumes and
// the activation write lie past the cut.
constexpr size_t kVolumeStateOffset = 404;
Change CutInVolumeOf(size_t node_offset) {
  return [node_offset](Bytes& b) -> std::string {
    const uint32_t volume = Get32(b, node_offset + 4);
    if (volume < layout::kSnapshotBase) return "the node owns no record of the snapshot";
    const size_t bytes = volume - layout::kSnapshotBase + kVolumeStateOffset;
    if (bytes >= b.size()) return "the volume record ends past the file";
    b.resize(bytes);
    return {};
  };
}
Change CutToHalf() {
  return [](Bytes& b) -> std::string {
    b.resize(b.size() / 2);
    return {};
  };
}
// Writes the big-endian word at the offset.
Change Word(size_t offset, uint32_t value) {
  return [offset, value](Bytes& b) -> std::string {
    if (offset + 4 > b.size()) return "offset " + std::to_string(offset) + " past the file";
    Put32(b, offset, value);
    return {};
  };
}
// Writes a little-endian word of a DDS header.
Change DdsWord(size_t offset, uint32_t value) {
  return [offset, value](Bytes& b) -> std::string {
    if (offset + 4 > b.size()) return "offset past the file";
    Put32(b, offset, value, false);
    return {};
  };
}

// Writes a little-endian 16-bit number (the subtitle file's counts and lengths).
Change Half16(size_t offset, uint16_t value) {
  return [offset, value](Bytes& b) -> std::string {
    if (offset + 2 > b.size()) return "offset past the file";
    b.at(offset) = static_cast<uint8_t>(value);
    b.at(offset + 1) = static_cast<uint8_t>(value >> 8);
    return {};
  };
}

// Addresses no guest record lies at: past the snapshot block's end by far, and low memory the
// guest never commits.
constexpr uint32_t kPastTheBlock = layout::kSnapshotBase + 0x00200000;
constexpr uint32_t kUncommitted = 0x00100000;

// The level file's player record chain (the type-212 record after the header word) and its root
// node word (after the record and the two render words).
constexpr size_t kLevelFilePlayerWord = 4;
const size_t kLevelFileRootWord = 4 + layout::StreamTypeSize(212) + 8;

// The refusal of a sector file's tables names its sector.
std::string SectorRefusal(size_t k) {
  const std::string n = std::to_string(layout::kThirdLevel.sectors.at(k));
  return "sector tables " + n + " to " + n + " refused";
}
// Every one of the sector's 13 elements in use: the stream then asks for 13 words after the
// elements, more than the file holds.
Change EveryElementInUse() {
  return [](Bytes& b) -> std::string {
    for (size_t j = 0; j < 13; ++j) {
      const size_t word = layout::kSectorFileHeaderBytes + 20 * j + 8;
      if (word + 4 > b.size()) return "the file ends inside its elements";
      Put32(b, word, 1);
    }
    return {};
  };
}

std::vector<HostileRow> Rows() {
  const layout::ThirdLevelSnapshot t = layout::BuildThirdLevelSnapshot();
  const layout::Snapshot& s = t.snapshot;
  const size_t mesh = t.meshes.front().mesh;
  const size_t part = t.meshes.front().part;
  const size_t material = t.meshes.front().material;
  const size_t pool_mesh = t.surfaces.pool.mesh;
  const size_t pool_part = t.surfaces.pool.part;
  const size_t pool_move = t.pool_object.script.call - layout::kSnapshotBase;
  // The player's script words (offsets in the snapshot): the control record's node (the bind's
  // fourth node), the step's node (after the move's call node) and the rule's first node word.
  const layout::PlayerRecords& player = t.player;
  const size_t script = player.script.base - layout::kSnapshotBase;
  const size_t control_node = player.script.nodes - layout::kSnapshotBase + 3 * 8;
  const size_t step_node = player.script.call - layout::kSnapshotBase + 8;
  const size_t rules = script + layout::kScriptRulesAt;
  // The collision meshes' words: the level's mesh (its counts, its vertex array, its first
  // part's record and that part's triangle count and edge table) and the player's sphere mesh.
  const size_t collision = t.collision.mesh;
  const size_t collision_parts =
      collision == 0 ? 0 : Get32(s.bytes.data(), collision + 16) - layout::kSnapshotBase;
  const size_t triangles =
      collision_parts == 0 ? 0 : Get32(s.bytes.data(), collision_parts) - layout::kSnapshotBase;
  const layout::SoundBankFile bank = layout::BuildThirdLevelBank();
  const std::string game_data(layout::kGameDataFile);
  const std::string subtitles(layout::kSubtitleFile);
  const size_t subtitle_texts = 2 + 20 * std::size(layout::kIntroSubtitles);
  const std::string refused = "level load refused: level \"" + std::string(layout::kThirdLevel.name) + "\"";
  // The effects object's spawn nodes (third_level_effects.h): a spawn's argument node's offset.
  const auto spawn_node = [&t](size_t spawn, size_t node) {
    return t.effects.spawns.at(spawn) - layout::kSnapshotBase + 8 * node;
  };
  return {
      // The snapshot.
      {"SnapshotCutInItsStream", SnapshotFile(), CutTo(s.allocations + 8), Ending::kRefused, refused},
      // Inside the last mesh's records: the objects and sectors before them stay whole.
      {"SnapshotCutInItsRecords", SnapshotFile(), CutTo(t.meshes.back().mesh + 8), Ending::kGoesOn,
       ""},
      // Cut at points through its objects' records (half of it among them): an object whose
      // record or a component record the cut runs through is left out, and the level runs on.
      {"SnapshotCutAtHalf", SnapshotFile(), CutToHalf(), Ending::kRuns, ""},
      {"SnapshotCutAtHalfAndAWord", SnapshotFile(), CutToPart(1, 2, 4), Ending::kRuns, ""},
      {"SnapshotCutAtHalfAndFourWords", SnapshotFile(), CutToPart(1, 2, 16), Ending::kRuns, ""},
      {"SnapshotCutAtThreeEighths", SnapshotFile(), CutToPart(3, 8), Ending::kRuns, ""},
      {"SnapshotCutAtSevenSixteenths", SnapshotFile(), CutToPart(7, 16), Ending::kRuns, ""},
      {"SnapshotCutAtFiveEighths", SnapshotFile(), CutToPart(5, 8), Ending::kRuns, ""},
      {"SnapshotCutAtNineSixteenths", SnapshotFile(), CutToPart(9, 16), Ending::kRuns, ""},
      {"SnapshotCutAtElevenSixteenths", SnapshotFile(), CutToPart(11, 16), Ending::kRuns, ""},
      // Cut inside a sector's volume record: the volume is left out (its node holds none), so no
      // reset or activation writes its state past the block; without sector A's volume the
      // walker is in no sector and the quitting object never wakes, so the level runs on until
      // the guard.
      {"SnapshotCutInTheFirstVolume", SnapshotFile(), CutInVolumeOf(s.volume_node), Ending::kRuns, ""},
      {"SnapshotCutInTheSecondVolume", SnapshotFile(), CutInVolumeOf(t.sectors.second_volume_node),
       Ending::kRuns, ""},
      {"SnapshotAllocationStartPastItsEnd", SnapshotFile(), Word(s.allocations - 4, 0),
       Ending::kRefused, refused},
      {"SnapshotTextureEntryPastTheBlock", SnapshotFile(), Word(s.allocations, kPastTheBlock),
       Ending::kGoesOn, ""},
      {"SnapshotTextureEntryUncommitted", SnapshotFile(), Word(s.allocations, kUncommitted),
       Ending::kGoesOn, ""},
      {"SnapshotNodeChildUncommitted", SnapshotFile(), Word(s.volume_node + 8, kUncommitted),
       Ending::kGoesOn, ""},
      // The meshes the snapshot carries.
      {"MeshEntryCountPastItsArrays", SnapshotFile(),
       [mesh](Bytes& b) -> std::string {
         Put32(b, mesh + 36, (Get32(b, mesh + 36) & 0xFFFF0000u) | 0xFFFF);
         return {};
       },
       Ending::kGoesOn, ""},
      {"MeshPositionsUncommitted", SnapshotFile(), Word(mesh, kUncommitted), Ending::kGoesOn, ""},
      {"PartFaceCountPastItsArrays", SnapshotFile(),
       [part](Bytes& b) -> std::string {
         Put32(b, part + 4, (Get32(b, part + 4) & 0xFFFFu) | 0xFFFF0000u);
         return {};
       },
       Ending::kGoesOn, ""},
      {"MaterialStageTextureUncommitted", SnapshotFile(),
       Word(material + layout::kMaterialFirstStage + layout::kStageTextureWord, kUncommitted),
       Ending::kGoesOn, ""},
      // The ripple pool's records (third_level_surfaces.h): its vertex count past its positions,
      // its positions naming memory that holds nothing, a corner far out (a grid past what the
      // surface's strip indexes), its part's face count past its corners. The level goes on, the
      // pool with a surface it can hold or none; a grid the surface cannot hold is the ripple
      // build's bounds report.
      {"PoolVertexCountPastItsPositions", SnapshotFile(),
       [pool_mesh](Bytes& b) -> std::string {
         Put32(b, pool_mesh + 36, (Get32(b, pool_mesh + 36) & 0xFFFFu) | 0x7FFF0000u);
         return {};
       },
       Ending::kGoesOnPastBoundsReport, kBoundsReport},
      {"PoolPositionsUncommitted", SnapshotFile(), Word(pool_mesh, kUncommitted),
       Ending::kGoesOnPastBoundsReport, kBoundsReport},
      {"PoolCornerFarOut", SnapshotFile(),
       [pool_mesh](Bytes& b) -> std::string {
         const size_t positions = Get32(b, pool_mesh) - layout::kSnapshotBase;
         Put32(b, positions + 12, 0x7149F2CA);  // the second corner's x: 1e30
         return {};
       },
       Ending::kGoesOnPastBoundsReport, kBoundsReport},
      {"PoolFaceCountPastItsCorners", SnapshotFile(),
       [pool_part](Bytes& b) -> std::string {
         Put32(b, pool_part + 4, (Get32(b, pool_part + 4) & 0xFFFFu) | 0x7FFF0000u);
         return {};
       },
       Ending::kGoesOn, ""},
      // The pool object's move (its spawn's nodes after the call: the id, the point, the offset):
      // its point naming memory that was never committed, its offset memory past the block, an id
      // no effect has. The level goes on, the surface moved or not.
      {"PoolMovePointUncommitted", SnapshotFile(), Word(pool_move + 16, kUncommitted),
       Ending::kGoesOn, ""},
      {"PoolMoveOffsetPastTheBlock", SnapshotFile(), Word(pool_move + 24, kPastTheBlock),
       Ending::kGoesOn, ""},
      {"PoolMoveIdOfNoEffect", SnapshotFile(), Word(pool_move + 8, 0x00FFFFFF), Ending::kGoesOn,
       ""},
      // The level file: cut inside its header it is refused; its player record chain and its root
      // node naming memory that holds nothing, or a chain count past its records, and the level
      // goes on without them.
      {"LevelFileCutShort", LevelFile(), CutTo(20), Ending::kRefused, refused},
      {"LevelFilePlayerRecordUncommitted", LevelFile(), Word(kLevelFilePlayerWord, kUncommitted),
       Ending::kGoesOn, ""},
      {"LevelFilePlayerCountPastItsChain", LevelFile(), Word(kLevelFilePlayerWord + 8, 0xFFFF),
       Ending::kGoesOn, ""},
      {"LevelFileRootNodeUncommitted", LevelFile(), Word(kLevelFileRootWord, kUncommitted),
       Ending::kGoesOn, ""},
      // The animation bank (third_level_animation.h): cut inside its descriptors, its channel
      // keys' count past the file's end, the keys' array word naming memory never committed.
      // The level goes on.
      {"AnimationBankCutShort", BankFile(), CutTo(layout::AnimationBankArrayWordOffset(13) + 60),
       Ending::kGoesOn, ""},
      {"AnimationBankKeyCountPastItsEnd", BankFile(),
       Word(layout::AnimationBankElementOffset(layout::kAnimationBankKeys) + 8, 0x00FFFFFF),
       Ending::kGoesOn, ""},
      {"AnimationBankKeysPastItsEnd", BankFile(),
       Word(layout::AnimationBankArrayWordOffset(layout::kAnimationBankKeys), kUncommitted),
       Ending::kGoesOn, ""},
      // The animated objects' records: the set's action list, an object's first action, an
      // action's clip and its follow-up naming memory never committed. The level goes on.
      {"AnimationSetActionsUncommitted", SnapshotFile(),
       Word(t.animation.set + 0x10, kUncommitted), Ending::kGoesOn, ""},
      {"AnimatedObjectFirstActionUncommitted", SnapshotFile(),
       Word(t.animation.swaying.animation, kUncommitted), Ending::kGoesOn, ""},
      {"AnimationActionClipUncommitted", SnapshotFile(),
       Word(t.animation.actions + 84, kUncommitted), Ending::kGoesOn, ""},
      {"AnimationActionFollowUpUncommitted", SnapshotFile(),
       Word(t.animation.actions + 112, kUncommitted), Ending::kGoesOn, ""},
      // The sector files: each refused, the level goes on without it.
      {"SectorFileCutShort", SectorFile(0), CutTo(layout::kSectorFileHeaderBytes + 100),
       Ending::kGoesOn, SectorRefusal(0)},
      {"SectorFileWordCountPastItsEnd", SectorFile(1), EveryElementInUse(), Ending::kGoesOn,
       SectorRefusal(1)},
      // The pad's player's records (third_level_player.h): its object cut off, its script's
      // control record and step naming no record, its rule's first node past the block, its
      // script slot word naming memory that was never committed. The cut inside the player's
      // object also takes every record after it: the walker, the quitting object's volume
      // component (its place in sector B), the player record and sector B, so the quitting
      // object is never woken and the level runs on, every press passed by, until the guard.
      {"SnapshotCutInThePlayersObject", SnapshotFile(), CutTo(player.object.node + 64),
       Ending::kRuns, ""},
      {"PlayerControlRecordUncommitted", SnapshotFile(), Word(control_node, kUncommitted),
       Ending::kGoesOn, ""},
      {"PlayerStepPastTheBlock", SnapshotFile(), Word(step_node, kPastTheBlock), Ending::kGoesOn,
       ""},
      {"PlayerRulesPastTheBlock", SnapshotFile(), Word(rules, kPastTheBlock), Ending::kGoesOn, ""},
      // The pad's player is the level's main player (the head of the player record chain, whom
      // the camera rig follows): without its script slot or its volume component the replay
      // leaves its node a plain grouping node, the sector pass finds the main player in no sector
      // and takes every frame for the first, so sector B is never shown and the level runs on
      // until the guard.
      {"PlayerScriptSlotUncommitted", SnapshotFile(),
       Word(player.object.game_object + layout::kObjectScriptSlotWord, kUncommitted),
       Ending::kRuns, ""},
      {"PlayerVolumeComponentUncommitted", SnapshotFile(),
       Word(player.object.game_object + layout::kObjectVolumeWord, kUncommitted), Ending::kRuns,
       ""},
      // The camera rig (third_level_camera.h): the main player record's node naming no record
      // (the level start's reset makes it the viewer's pivot reference, which the rig restart
      // reads every frame; the sector pass finds the main player in no sector, so it takes every
      // frame for the first, sector B is never shown and the level runs on until the guard), the
      // rig's motion record word past the block and its action's motion descriptor word past
      // the block (the rig does nothing; the level goes on).
      {"LeadPlayerNodePastTheBlock", SnapshotFile(),
       Word(t.sectors.lead_player_record + 4, kPastTheBlock), Ending::kRuns, ""},
      {"LeadPlayerNodeUncommitted", SnapshotFile(),
       Word(t.sectors.lead_player_record + 4, kUncommitted), Ending::kRuns, ""},
      {"CameraRigMotionRecordPastTheBlock", SnapshotFile(), Word(t.camera.motion_link, kPastTheBlock),
       Ending::kGoesOn, ""},
      // The viewer's motion link word and its link's motion record word naming memory never
      // committed: the viewer stays (view slot 0's camera object, without which no object of the
      // level is updated), without its motion (the link cut, or the record no record); its rig
      // does nothing, the level goes on.
      {"CameraRigMotionLinkUncommitted", SnapshotFile(),
       Word(s.viewer.game_object + layout::kObjectMotionLinkWord, kUncommitted), Ending::kGoesOn,
       ""},
      {"CameraRigMotionRecordUncommitted", SnapshotFile(), Word(t.camera.motion_link, kUncommitted),
       Ending::kGoesOn, ""},
      {"CameraRigDescriptorPastTheBlock", SnapshotFile(),
       Word(t.camera.action + layout::kActionMotionDescriptorWord, kPastTheBlock), Ending::kGoesOn,
       ""},
      // The texture files: the level goes on without the texture.
      {"TextureCutShort", TextureFile(0), CutTo(100), Ending::kGoesOn, "Image file at "},
      {"TextureSizePastItsEnd", TextureFile(1), DdsWord(12, 4096), Ending::kGoesOn, "DDS file at "},
      {"TextureLevelCountPastItsEnd", TextureFile(2), DdsWord(28, 5), Ending::kGoesOn, "DDS file at "},
      {"PoolTextureCutShort", PoolTextureFile(), CutTo(100), Ending::kGoesOn, "Image file at "},
      // The game-data file: refused, the level goes on without it.
      {"GameDataCutShort", game_data, CutToHalf(), Ending::kGoesOn, "game data in block 0"},
      // The long-name count word: after the 72 header bytes and the type-200 record.
      {"GameDataNameCountPastItsList", game_data, Word(72 + layout::StreamTypeSize(200), 0xFF),
       Ending::kGoesOn, "game data in block 0"},
      // The level's bank list: its listing cut inside its first id line, its bank data file cut
      // inside its table, naming more entries than it holds, or a resource past its end. The
      // level goes on without the bank's sounds.
      {"SoundListingCutShort", layout::ThirdLevelListingFile(), CutTo(20), Ending::kGoesOn, ""},
      {"SoundBankCutShort", layout::ThirdLevelBankFile(), CutTo(bank.entry_offset_words.front()),
       Ending::kGoesOn, ""},
      {"SoundBankEntryCountPastItsEnd", layout::ThirdLevelBankFile(),
       Word(bank.entry_count_word, 0x00FFFFFF), Ending::kGoesOn, ""},
      {"SoundBankEntryOffsetPastItsEnd", layout::ThirdLevelBankFile(),
       Word(bank.entry_offset_words.front(), 0x7FFFFFF0), Ending::kGoesOn, ""},
      {"SoundBankEntrySizePastItsEnd", layout::ThirdLevelBankFile(),
       Word(bank.entry_offset_words.back() + 4, 0x7FFFFFF0), Ending::kGoesOn, ""},
      // The subtitle file the boot loads (its record count, the records, the text count, each
      // text's length and bytes): cut inside its first record, a record count past its end, its
      // first text's length past its end. The boot keeps what it read whole and goes on.
      {"SubtitleFileCutShort", subtitles, CutTo(12), Ending::kGoesOn, ""},
      {"SubtitleFileRecordCountPastItsEnd", subtitles, Half16(0, 0xFFFF), Ending::kGoesOn, ""},
      {"SubtitleFileTextLengthPastItsEnd", subtitles, Half16(subtitle_texts + 2, 0xFFFF),
       Ending::kGoesOn, ""},
      // The effects object's records (third_level_effects.h): a spawn's material word naming
      // memory that holds nothing (the particle's, the sprite's and the beam's, whose draw writes
      // into its material), its position's vector node naming such memory, a behaviour id past
      // the classes, the material's stage count past its stages. The level goes on without what
      // the records name.
      {"EffectParticleMaterialUncommitted", SnapshotFile(),
       Word(spawn_node(layout::kParticleSpawn, layout::kSpawnMaterialNode), kUncommitted),
       Ending::kGoesOn, ""},
      {"EffectSpriteMaterialPastTheBlock", SnapshotFile(),
       Word(spawn_node(layout::kSpinningSpriteSpawn, layout::kSpawnMaterialNode), kPastTheBlock),
       Ending::kGoesOn, ""},
      {"EffectBeamMaterialUncommitted", SnapshotFile(),
       Word(spawn_node(layout::kBeamSpawn, layout::kSpawnMaterialNode), kUncommitted),
       Ending::kGoesOn, ""},
      {"EffectPositionUncommitted", SnapshotFile(),
       Word(spawn_node(layout::kParticleSpawn, layout::kSpawnPositionNode), kUncommitted),
       Ending::kGoesOn, ""},
      // The level's collision mesh and the player's sphere (third_level_collision.h,
      // third_level_player.h): the mesh cut inside its arrays, its vertex and part counts past
      // their arrays, its vertex array, a part record, a part's triangles and edge table past the
      // block, a part's triangle count past its arrays; the player's mesh past the block and its
      // sphere count past its part. The collision walk tests what lies whole in memory; the
      // level runs and quits on the press.
      {"CollisionMeshCutInItsArrays", SnapshotFile(), CutTo(collision + 60), Ending::kRuns, ""},
      {"CollisionMeshVertexCountPastItsArray", SnapshotFile(), Word(collision, 0x7FFF0002),
       Ending::kGoesOn, ""},
      {"CollisionMeshPartCountPastItsArray", SnapshotFile(), Word(collision, 0x00087FFF),
       Ending::kGoesOn, ""},
      {"CollisionMeshVerticesPastTheBlock", SnapshotFile(), Word(collision + 8, kPastTheBlock),
       Ending::kGoesOn, ""},
      {"CollisionMeshPartPastTheBlock", SnapshotFile(), Word(collision_parts, kPastTheBlock),
       Ending::kGoesOn, ""},
      {"CollisionMeshTrianglesPastTheBlock", SnapshotFile(), Word(triangles + 4, kPastTheBlock),
       Ending::kGoesOn, ""},
      {"CollisionMeshTriangleCountPastItsArrays", SnapshotFile(), Word(triangles + 12, 0x7FFFFFFF),
       Ending::kGoesOn, ""},
      {"CollisionMeshEdgeTablePastTheBlock", SnapshotFile(), Word(triangles + 20, kPastTheBlock),
       Ending::kGoesOn, ""},
      {"PlayerCollisionMeshPastTheBlock", SnapshotFile(),
       Word(player.collision_item + 4, kPastTheBlock), Ending::kGoesOn, ""},
      {"PlayerSphereCountPastItsPart", SnapshotFile(), Word(player.sphere_part + 4, 0x7FFFFFFF),
       Ending::kGoesOn, ""},
      // The player's motion records: the snapshot cut inside its motion record (the link before
      // it stays whole), the link's record word naming memory past the block and memory never
      // committed, the first action's descriptor word naming memory never committed.
      {"SnapshotCutInThePlayersMotionRecord", SnapshotFile(), CutTo(player.motion_record + 100),
       Ending::kRuns, ""},
      {"PlayerMotionRecordPastTheBlock", SnapshotFile(), Word(player.motion_link, kPastTheBlock),
       Ending::kGoesOn, ""},
      {"PlayerMotionRecordUncommitted", SnapshotFile(), Word(player.motion_link, kUncommitted),
       Ending::kGoesOn, ""},
      {"PlayerMotionDescriptorUncommitted", SnapshotFile(),
       Word(player.action + layout::kActionMotionDescriptorWord, kUncommitted), Ending::kGoesOn, ""},
      {"EffectBehaviourIdPastTheClasses", SnapshotFile(),
       Word(spawn_node(layout::kBeamSpawn, layout::kSpawnIdNode), 10000 + 0xFFFF),
       Ending::kGoesOn, ""},
      {"EffectMaterialStageCountPastItsStages", SnapshotFile(),
       Word(t.effects.material + layout::kMaterialStageCountWord, 0xFFFF), Ending::kGoesOn, ""},
  };
}

std::string ChangeFile(const fs::path& path, const Change& change) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path.string();
  Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  if (std::string error = change(bytes); !error.empty()) return path.string() + ": " + error;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? std::string() : "cannot write " + path.string();
}

class EndToEndThirdLevelHostile : public ::testing::TestWithParam<HostileRow> {};

TEST_P(EndToEndThirdLevelHostile, EndsCleanly) {
  const HostileRow& row = GetParam();
  const ThirdLevelRun run =
      RunThirdLevel([&](const fs::path& root) { return ChangeFile(root / row.file, row.change); });
  ASSERT_EQ(run.generator.exit_code, 0) << run.generator.output;
  ASSERT_EQ(run.change_error, "");
  const std::vector<std::string> messages = run.result.LogMessages();
  EXPECT_EQ(run.crash, "") << "the title crashed";
  const bool closed_by_guard = run.result.LogContains("M6 bounded_exit");
  if (row.ending != Ending::kRuns) {
    EXPECT_FALSE(closed_by_guard) << "the guard ended a hung run";
  }
  for (const std::string& message : messages) {
    EXPECT_EQ(message.find("TAVO heap_report"), std::string::npos) << message;
    const std::optional<HeapCheck> check = ParseHeapCheckLine(message);
    if (check) {
      EXPECT_EQ(check->reports, 0u) << message;
    }
  }
  if (!row.message.empty()) {
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [&](const std::string& m) { return m.starts_with(row.message); }))
        << "no message starting \"" << row.message << "\"";
  }
  if (row.ending == Ending::kRefused) {
    EXPECT_EQ(run.result.exit_code, kFatalEngineErrorExit);
  } else {
    EXPECT_EQ(run.result.exit_code, 0);
    const std::vector<uint32_t> to_the_level(kModePath.begin(), kModePath.end() - 1);
    EXPECT_EQ(EngineModesChanged(messages), closed_by_guard ? to_the_level : kModePath);
    std::vector<std::string> checked = messages;
    if (row.ending == Ending::kGoesOnPastBoundsReport) std::erase(checked, kBoundsReport);
    const std::optional<std::string> failure = FirstFailureMessage(checked);
    EXPECT_FALSE(failure.has_value()) << *failure;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, EndToEndThirdLevelHostile, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<HostileRow>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace tavo::test
