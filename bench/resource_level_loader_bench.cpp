// The level loader's walks against the same walks over native-endian host buffers, in one run:
// - Snapshot/m0: ReplaySnapshot of a snapshot without a level file (its stream checked, then
//   replayed; the whole render allocation list restored, m = 0), against a host walk of the same
//   stream with the same bounded cursor, checked then applied into host globals.
// - GameData: ApplyGameData of a game-data file with a full allocation list, against the host
//   walk of the same file, checked then copied.
#if __has_include("resource/level/level_load_api.h")
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

#include "guest_pair_bench.h"
#include "resource/level/level_load_api.h"

namespace {

namespace lv = tavo::resource::level;

// Builds a snapshot and a game-data file twice, with big-endian words for the guest and
// little-endian words for the host, and times the loader on the first against a hand-written walk
// of the second. The host walk runs over HostStream twice: a checking pass that leaves HostGlobals
// alone, then a committing pass that stores. LoaderBench prepares the guest memory, the type sizes
// and the empty callees before a file is planted. The byte builders and the host walks describe
// the same layouts field by field, so a change to one must be made in the other.
constexpr uint32_t kTypeSizes = 0x8283E110;
constexpr uint32_t kBlockStarts = 0x82C5FE80;
constexpr uint32_t kBlockEnds = 0x82C60280;
constexpr uint32_t kGameDataBase = 0x41200000;
constexpr uint32_t kSnapshotBase = 0x41400000;
constexpr uint32_t kVersionCell = 0x8283E2F4;
constexpr uint32_t kLoadedNotification = 0x8283E300;
constexpr uint32_t kLevelNameCountCell = 0x82C06220 + 0x1B32;

// The empty callees of both sides.
void RenderLevel(uint32_t) {}
void LoadBankList(uint32_t) {}

// Fn is a template argument so that both wrappers, the plain and the typed one, can be made for it
// at compile time and stored under one address.
template <auto Fn>
void Install(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>(),
                                   vdk::guest::TypedHostFunction<Fn>());
}

// The element sizes of the stream types both sides read.
struct TypeSize {
  uint32_t type;
  uint16_t size;
};
// The one source of sizes for both sides: SizeOf searches it, and LoaderBench copies it into the
// guest table at two bytes per type. Type 241 lands at 0x8283E2F2 and ends right where
// kVersionCell begins, so an entry for type 242 would share that cell.
constexpr TypeSize kSizes[] = {{80, 12}, {106, 12}, {107, 12}, {111, 1},  {192, 16}, {195, 12},
                               {200, 8}, {208, 8},  {210, 12}, {212, 12}, {215, 8},  {218, 8},
                               {226, 84}, {229, 8}, {230, 4},  {241, 4}};
uint16_t SizeOf(uint32_t type) {
  for (const TypeSize& s : kSizes)
    if (s.type == type) return s.size;
  // An unlisted type has size 0, so Elements would succeed without moving the cursor. A type newly
  // used in a walk must therefore be added to kSizes.
  return 0;
}

// A file's bytes with its words in the guest's order or the host's.
class Writer {
 public:
  explicit Writer(bool big) : big_(big) {}
  Writer& U32(uint32_t v) {
    for (int k = 0; k < 4; ++k) {
      // For 0x12345678 the big order gives 12 34 56 78 and the other 78 56 34 12.
      const int shift = big_ ? 24 - 8 * k : 8 * k;
      bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    return *this;
  }
  Writer& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Writer& Fill(size_t n, uint8_t v) {
    bytes.insert(bytes.end(), n, v);
    return *this;
  }
  // Replaces a word written earlier, for positions known only once the bytes before them are laid
  // down. The four bytes at that place must already exist.
  void Patch(size_t at, uint32_t v) {
    Writer w(big_);
    w.U32(v);
    std::memcpy(&bytes[at], w.bytes.data(), 4);
  }
  std::vector<uint8_t> bytes;

 private:
  bool big_;
};

// A snapshot without a level file, made for base (host side: base 0, offsets for addresses).
std::vector<uint8_t> SnapshotBytes(bool big, uint32_t base) {
  Writer b(big);
  // The first four fields make a 72-byte header (16 + 4 + 48 + 4), which is where the walks start.
  // The final zero is the m of the walk, so the full 1024 entries of both lists follow.
  b.Fill(16, 0).U32(7).Fill(48, 0).U32(0).Fill(260, 0x11).U32(0xAB).U32(0);
  for (uint32_t i = 0; i < 1024; ++i) b.U32(0x5000 + i);
  // Cycles through 0 to 7, so the walk's change of 4 to 6 is exercised on one entry in eight.
  for (uint32_t i = 0; i < 1024; ++i) b.U32(i % 8);
  b.U32(0x60).U32(0x70);
  for (uint32_t k = 0; k < 6; ++k) b.U32(0xB0 + k);
  b.Fill(16, 0xC0).Fill(12, 0xC5);
  for (uint32_t k = 0; k < 5; ++k) b.U32(0xF0 + k);
  b.Fill(8, 0xD0).Fill(12, 0x80).Fill(12, 0x21).Fill(12, 0x12);
  for (uint32_t k = 0; k < 5; ++k) b.U32(0x1B40 + k);
  b.U8(9).U8(0x4A).U8(0).U8(0);
  for (uint32_t k = 0; k < 8; ++k) b.U32(k == 4 ? 0x50 : 0);
  b.Fill(8, 0x18);
  for (uint32_t k = 0; k < 4; ++k) b.U32(0x400 + k);
  b.U32(0).U32(0).U32(0x4D).U32(0);
  const size_t word = b.bytes.size();
  b.U32(0);
  // The word sits at offset 8752 and points just past itself: 8756 for base 0, 0x41402234 for the
  // guest copy.
  b.Patch(word, base + static_cast<uint32_t>(b.bytes.size()));
  b.Fill(4 * 260, 0);
  return b.bytes;
}

// A game-data file of version 3 with a full allocation list and no persistent objects.
std::vector<uint8_t> GameDataBytes(bool big, uint32_t base) {
  Writer b(big);
  b.Fill(12, 0).U32(3).Fill(52, 0x16).U32(0x68686868);
  b.Fill(8, 0x20).U32(2).U32(1);
  b.Fill(12, 'a').Fill(12, 'b').Fill(30, 'c').Fill(30, 'd');
  b.Fill(90, 'e');
  // Adds one to four bytes, four when the size is already a multiple, just as the walk skips them.
  // Here the size is 262, so two bytes bring it to 264.
  b.Fill(4 - b.bytes.size() % 4, 0xAA);
  b.U32(0x1239).U32(0x614614).U32(1024);
  for (uint32_t i = 0; i < 1024; ++i) b.U32(0x7000 + i);
  for (uint32_t i = 0; i < 1024; ++i) b.U32(i % 8);
  b.Fill(12, 0x07).U32(0x27C27C).Fill(12, 0x06).U32(0);
  // No references, and an address inside the file for their array. The walk turns it back into
  // offset 64.
  b.Fill(8, 0x15).U32(0).U32(base + 64);
  b.U8(2).U8(1).Fill(8, 0x29);
  while (b.bytes.size() % 4 != 0) b.U8(0);
  b.U8(0xFF).U8(2).Fill(16, 0x2A);
  while (b.bytes.size() % 4 != 0) b.U8(0);
  b.U32(0xB000).U32(0xB001).Fill(4, 0x30).U32(1).Fill(40, 0x40).Fill(207 * 4, 0x41);
  for (uint32_t k = 0; k < 100; ++k) b.U32(0xA0000 + k);
  const size_t next = b.bytes.size();
  b.U32(0);
  // The word at offset 9832 receives base + 9836, the start of the 260 bytes appended next, which
  // end the file at 10096.
  b.Patch(next, base + static_cast<uint32_t>(b.bytes.size()));
  b.Fill(260, 0);
  return b.bytes;
}

// ---- The host side: the same bounded cursor and walks on native-endian words -------------------

class HostStream {
 public:
  HostStream(const uint8_t* begin, const uint8_t* end, size_t start, bool commit)
      : begin_(begin), end_(end), at_(begin + start), commit_(commit) {}
  bool ok() const { return ok_; }
  bool commit() const { return commit_; }
  size_t offset() const { return static_cast<size_t>(at_ - begin_); }
  const uint8_t* data_at(size_t offset) const { return begin_ + offset; }
  // Compares against the space left instead of adding offset and bytes, so a huge count cannot
  // wrap around and pass.
  bool Holds(size_t offset, uint64_t bytes) const {
    const size_t size = static_cast<size_t>(end_ - begin_);
    return offset <= size && bytes <= size - offset;
  }
  uint32_t Word() {
    // Failure sticks: ok_ stays false, the cursor stops and later reads give 0. A walk can thus
    // read several fields and test ok() once, provided it does so before using them.
    if (!ok_ || !Holds(offset(), 4)) return ok_ = false;
    uint32_t v;
    std::memcpy(&v, at_, 4);
    at_ += 4;
    return v;
  }
  uint8_t Byte() {
    if (!ok_ || !Holds(offset(), 1)) return ok_ = false;
    return *at_++;
  }
  bool Skip(uint64_t bytes) {
    if (!ok_ || !Holds(offset(), bytes)) return ok_ = false;
    at_ += bytes;
    return true;
  }
  // Moves past count elements and copies them only when committing to a non-null destination. The
  // capacity is tested in the checking pass too, so an oversized field is refused before anything
  // is stored.
  bool Elements(uint32_t type, uint32_t count, void* destination, uint64_t capacity) {
    const uint64_t bytes = uint64_t{count} * SizeOf(type);
    if (!ok_ || !Holds(offset(), bytes) || (destination != nullptr && bytes > capacity))
      return ok_ = false;
    if (commit_ && destination != nullptr && bytes != 0) std::memmove(destination, at_, bytes);
    at_ += bytes;
    return true;
  }
  void Align(uint32_t n) {
    // Alignment is counted from the start of the file, not from the host address. Unlike the
    // padding after the names in the game data, an aligned cursor stays put.
    const size_t rest = offset() % n;
    if (rest != 0) Skip(n - rest);
  }

 private:
  const uint8_t* begin_;
  const uint8_t* end_;
  const uint8_t* at_;
  bool commit_;
  bool ok_ = true;
};

// Value-initialised as a LoaderBench member, so the arrays start at zero while the two function
// pointers keep their defaults. The sizes of run and run_words match the walk's limit of 56 and
// its fixed 100 words.
struct HostGlobals {
  uint32_t resources[1024];
  uint32_t channels[1024];
  uint32_t words[64];
  uint8_t records[256];
  uint8_t names[4096];
  uint8_t arrays[2][48384];
  uint32_t run[56];
  uint32_t run_words[100];
  uint8_t tables[207 * 4 + 260];
  uint8_t level_index;
  uint8_t name_count;
  void (*render_level)(uint32_t) = RenderLevel;
  void (*load_bank_list)(uint32_t) = LoadBankList;
};

// Returns whether the stream holds together and leaves the sector position in sectors in both
// passes. Some refusals come after stores have been made, so a committing pass should follow a
// successful checking pass.
bool HostSnapshotWalk(HostStream& s, HostGlobals& g, uint32_t& sectors) {
  s.Elements(111, 260, nullptr, 0);
  const uint32_t byte_n = s.Word();
  const uint32_t m = s.Word();
  if (s.commit()) g.records[0] = static_cast<uint8_t>(byte_n);
  // The stream carries entries m to 1023 of both lists, so a value of 1024 or more means no list
  // words follow.
  if (m < 1024) {
    for (uint32_t i = m; i < 1024; ++i) {
      const uint32_t w = s.Word();
      // A failed read yields 0; the ok() test keeps that 0 out of the list.
      if (s.commit() && s.ok()) g.resources[i] = w;
    }
    for (uint32_t i = m; i < 1024; ++i) {
      const uint32_t w = s.Word();
      if (s.commit() && s.ok()) g.channels[i] = w == 4 || w == 6 ? 6 : w;
    }
  }
  // Stops here so that render_level is not called with a word from a stream that has run out.
  if (!s.ok()) return false;
  const uint32_t render_word = s.Word();
  s.Word();
  if (s.commit()) {
    g.words[0] = render_word;
    g.render_level(render_word);
  }
  uint32_t w[6];
  // Read into locals first, so a stream ending among the six stores none of them. w[2] is read to
  // keep the position but has no place in the globals.
  for (uint32_t& word : w) word = s.Word();
  if (!s.ok()) return false;
  if (s.commit()) {
    g.words[1] = w[0];
    g.words[2] = w[1];
    g.words[3] = w[3];
    g.words[4] = w[4];
    g.words[5] = w[5];
  }
  s.Elements(192, 1, g.records + 16, 16);
  s.Elements(195, 1, g.records + 32, 64);
  for (uint32_t k = 0; k < 5; ++k) {
    const uint32_t v = s.Word();
    if (s.commit() && s.ok()) g.words[6 + k] = v;
  }
  // A null destination passes over the eight bytes of this element.
  s.Elements(208, 1, nullptr, 0);
  s.Elements(80, 1, g.records + 48, 12);
  s.Elements(210, 1, g.records + 64, 12);
  s.Elements(212, 1, g.records + 80, 12);
  uint32_t state[5];
  for (uint32_t& word : state) word = s.Word();
  const uint8_t index = s.Byte();
  const uint8_t byte_j = s.Byte();
  // Two filler bytes after the two single ones bring the cursor back to a word boundary, from 8678
  // to 8680 in this file.
  s.Skip(2);
  uint32_t words[8];
  for (uint32_t& word : words) word = s.Word();
  if (!s.ok()) return false;
  if (s.commit()) {
    for (uint32_t k = 0; k < 5; ++k) g.words[12 + k] = state[k];
    g.level_index = index;
    for (uint32_t i = 0; i < g.name_count; ++i) {
      if (std::memcmp(g.names, g.names + 30 * i, 30) == 0) {
        g.level_index = static_cast<uint8_t>(i);
        break;
      }
    }
    g.records[1] = byte_j;
    for (uint32_t k = 0; k < 8; ++k) g.words[20 + k] = words[k];
  }
  s.Elements(218, 1, g.records + 96, 8);
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t v = s.Word();
    if (s.commit() && s.ok()) g.words[30 + k] = v;
  }
  const uint32_t n = s.Word(), array = s.Word(), word_m = s.Word(), count = s.Word();
  // The extra four bytes are the sector word behind the 96-byte records, so the skips and the read
  // below stay within the stream.
  if (!s.ok() || count > 100 || !s.Holds(s.offset(), uint64_t{96} * count + 4)) return false;
  // In the host file array is an offset. With n = 0 there is nothing to reach, so its value is not
  // tested.
  const bool outside = n != 0 && !s.Holds(array, uint64_t{4} * n);
  if (s.commit()) {
    g.words[34] = n;
    g.words[35] = array;
    g.words[36] = word_m;
    g.words[37] = count;
  }
  for (uint32_t k = 0; k < count; ++k) s.Skip(96);
  sectors = s.Word();
  // Holds with zero bytes accepts a position up to and including the end of the file.
  return s.ok() && s.Holds(sectors, 0) && !outside;
}

bool HostGameDataWalk(HostStream& s, HostGlobals& g) {
  s.Elements(200, 1, g.records, 256);
  // The long count comes first in the file, and declarators are evaluated left to right, so their
  // order matters. Only the low byte of each word counts.
  const uint32_t long_names = s.Word() & 0xFF, short_names = s.Word() & 0xFF;
  if (!s.ok() || long_names > 150 || short_names > 30) return false;
  for (uint32_t i = 0; i < short_names; ++i) s.Elements(111, 12, g.names + 12 * i, 12);
  // The second set of short names starts at 360, which is 30 names of 12 bytes, the largest count
  // let through above.
  for (uint32_t i = 0; i < short_names; ++i) s.Elements(111, 12, g.names + 360 + 12 * i, 12);
  for (uint32_t i = 0; i < long_names; ++i) s.Elements(111, 30, g.names + 720 + 30 * i, 30);
  s.Elements(111, 30, nullptr, 0);
  s.Elements(111, 30, g.names + 3000, 30);
  s.Elements(111, 30, g.names + 3030, 30);
  s.Skip(4 - s.offset() % 4);
  const uint32_t byte_1b39 = s.Word(), word_614 = s.Word(), n = s.Word();
  // Both lists are proved present at once, so the loops below can store words without testing each
  // read, and the checking pass can skip them in one step.
  if (!s.ok() || n > 1024 || !s.Holds(s.offset(), uint64_t{8} * n)) return false;
  if (s.commit()) {
    g.records[2] = static_cast<uint8_t>(byte_1b39);
    g.words[40] = word_614;
    for (uint32_t i = 0; i < n; ++i) g.resources[i] = s.Word();
    for (uint32_t i = 0; i < n; ++i) g.channels[i] = s.Word();
  } else {
    s.Skip(uint64_t{8} * n);
  }
  s.Elements(107, 1, g.records + 112, 64);
  const uint32_t after = s.Word();
  s.Elements(106, 1, g.records + 128, 64);
  const uint32_t objects = s.Word();
  // This walk has no code for persistent objects, so a file with some is refused.
  if (!s.ok() || objects != 0) return false;
  if (s.commit()) g.words[41] = after;
  // The element read next overwrites eight bytes from here; a committing pass then puts the first
  // of them back, leaving seven from the file.
  const uint8_t kept = g.records[144];
  s.Elements(215, 1, g.records + 144, 64);
  if (s.commit()) {
    g.records[144] = kept;
    g.load_bank_list(0);
  }
  const uint32_t references = s.Word();
  const uint32_t offsets = s.Word();
  // The host copy keeps guest addresses, hence the subtraction. An address below the base wraps to
  // a huge offset, which Holds refuses.
  if (!s.ok() || !s.Holds(offsets - kGameDataBase, uint64_t{4} * references)) return false;
  const uint32_t run_words = s.Byte(), a = s.Byte();
  s.Elements(229, a, g.arrays[0], sizeof g.arrays[0]);
  s.Align(4);
  s.Byte();
  const uint32_t b = s.Byte();
  s.Elements(229, b, g.arrays[1], sizeof g.arrays[1]);
  s.Align(4);
  // run holds 56 words, so a larger count must be stopped before the loop that fills it.
  if (!s.ok() || run_words > 56) return false;
  if (s.commit()) {
    g.words[42] = references;
    g.words[43] = offsets;
    g.records[3] = static_cast<uint8_t>(run_words);
  }
  for (uint32_t i = 0; i < run_words; ++i) {
    const uint32_t word = s.Word();
    if (s.commit() && s.ok()) g.run[i] = word;
  }
  s.Elements(230, 1, g.records + 160, 64);
  const uint32_t m = s.Word();
  if (!s.ok() || !s.Holds(s.offset(), uint64_t{40} * m)) return false;
  if (s.commit()) g.words[44] = m;
  s.Skip(uint64_t{40} * m);
  s.Elements(241, 207, g.tables, 207 * 4);
  if (!s.ok() || !s.Holds(s.offset(), 400)) return false;
  const size_t p = s.offset();
  // Reading through a copy leaves s at the start of the 100 words, from which the following word
  // is located.
  HostStream runs = s;
  if (s.commit()) {
    for (uint32_t k = 0; k < 100; ++k) g.run_words[k] = runs.Word();
  }
  uint32_t next;
  HostStream last = s;
  // Steps over the 100 words in both passes, as the word behind them is needed for checking as
  // well as for storing.
  last.Skip(400);
  next = last.Word();
  const uint32_t at = next - kGameDataBase;
  // Zero means that no object data is attached, and the walk ends successfully.
  if (next == 0) return true;
  if (!s.Holds(at, 260)) return false;
  if (s.commit()) {
    // The object-data slot's thirteen elements, then a word for each one in use.
    const uint8_t* slot = runs.data_at(p) - p + at;
    // Goes directly behind the 207 four-byte elements in tables, which has 260 bytes reserved
    // there.
    std::memmove(g.tables + 207 * 4, slot, 260);
    uint32_t in_use = 0;
    // Thirteen elements of 20 bytes make up the 260. One counts as in use when its word at byte 8
    // is not zero; in this zero-filled slot none does.
    for (uint32_t j = 0; j < 13; ++j) {
      uint32_t word;
      std::memcpy(&word, slot + 20 * j + 8, 4);
      in_use += word != 0;
    }
    benchmark::DoNotOptimize(in_use);
  }
  return true;
}

struct LoaderBench {
  // With a process heap: the game data's sound bank list is made in it, as in the game (without
  // one every allocation fails and is logged, and the guest side measured the log).
  tavo::bench::GuestBenchEnvironment env{16};
  std::vector<uint8_t> host;
  HostGlobals globals{};

  LoaderBench() {
    // One range of 3 MB, ending at 0x41500000, covers both file bases, so either file can be
    // planted.
    vdk::memory::GuestMemory::Active()->Commit(0x41200000, 0x00300000);
    for (const TypeSize& s : kSizes) vdk::guest::At<vdk::be_u16>(kTypeSizes + 2 * s.type) = s.size;
    // The same number that GameDataBytes writes at offset 12 of its header.
    vdk::guest::At<vdk::be_u32>(kVersionCell) = 3;
    vdk::guest::At<vdk::be_u32>(kLoadedNotification + 4) = 1;  // no load notification
    // No level names, like the zero name_count of the host globals, so the index read from the
    // stream is kept on the host side.
    vdk::guest::At<vdk::be_u8>(kLevelNameCountCell) = 0;
    Install<RenderLevel>(env.base(), 0x821BD0F8);
    Install<LoadBankList>(env.base(), 0x82142CE0);
  }
  // The guest file as the block of slot at base.
  uint32_t Plant(uint32_t slot, uint32_t base, const std::vector<uint8_t>& bytes) {
    // A plain copy is right because the bytes were already built in guest order.
    std::memcpy(env.base() + base, bytes.data(), bytes.size());
    const uint32_t end = base + static_cast<uint32_t>(bytes.size());
    vdk::guest::At<vdk::be_u32>(kBlockStarts + 4 * slot) = base;
    vdk::guest::At<vdk::be_u32>(kBlockEnds + 4 * slot) = end;
    return end;
  }
};

void BM_LevelLoaderSnapshot(benchmark::State& state) {
  LoaderBench b;
  const uint32_t end = b.Plant(1, kSnapshotBase, SnapshotBytes(true, kSnapshotBase));
  // Built for base 0, so the position stored in it is an offset that the host walk can use
  // directly.
  b.host = SnapshotBytes(false, 0);
  const lv::SnapshotLoad load{kSnapshotBase, end, false, false, 1};
  uint32_t guest_sectors = 0, host_sectors = 0;
  tavo::bench::TimePair(
      state, 1.0,
      [&] {
        HostStream check(b.host.data(), b.host.data() + b.host.size(), 72, false);
        // A refused check ends the pass before anything is applied.
        if (!HostSnapshotWalk(check, b.globals, host_sectors)) return;
        HostStream apply(b.host.data(), b.host.data() + b.host.size(), 72, true);
        HostSnapshotWalk(apply, b.globals, host_sectors);
        benchmark::DoNotOptimize(b.globals);
      },
      [&] { guest_sectors = lv::ReplaySnapshot(load); }, "host_ns", "guest_ns");
  // The guest returns an address and the host an offset, so the base is taken off first:
  // 0x41402234 becomes 8756.
  if (guest_sectors - kSnapshotBase != host_sectors) state.SkipWithError("the walks differ");
}
BENCHMARK(BM_LevelLoaderSnapshot)->Name("LevelLoader/Snapshot/m0");

void BM_LevelLoaderGameData(benchmark::State& state) {
  LoaderBench b;
  const uint32_t end = b.Plant(0, kGameDataBase, GameDataBytes(true, kGameDataBase));
  // Built for the guest base here, because HostGameDataWalk subtracts that base from the addresses
  // it reads.
  b.host = GameDataBytes(false, kGameDataBase);
  bool guest_ok = false, host_ok = false;
  tavo::bench::TimePair(
      state, 1.0,
      [&] {
        HostStream check(b.host.data(), b.host.data() + b.host.size(), 72, false);
        host_ok = HostGameDataWalk(check, b.globals);
        if (!host_ok) return;
        HostStream apply(b.host.data(), b.host.data() + b.host.size(), 72, true);
        HostGameDataWalk(apply, b.globals);
        benchmark::DoNotOptimize(b.globals);
      },
      [&] { guest_ok = lv::ApplyGameData(kGameDataBase, end); }, "host_ns", "guest_ns");
  // Both flags are overwritten on each pass, so this reports the outcome of the last one.
  if (!guest_ok || !host_ok) state.SkipWithError("a walk refused its file");
}
BENCHMARK(BM_LevelLoaderGameData)->Name("LevelLoader/GameData");

}  // namespace
#endif
