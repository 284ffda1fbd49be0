/*
 * Builds XEX executables in memory from a description of addresses, contents, imports, compression
 * and encryption. Build() lays out the PE image first, then packs it as stored bytes, as data and
 * zero runs, or as an LZX stream cut into hash-linked blocks, and encrypts the result if asked.
 * The optional headers, their data blocks, the security info and the packed data follow in that
 * order, and the main header is written last because it holds their offsets. The LZX encoder
 * carries its match history and tree lengths from block to block, and sends its bits through a
 * 16-bit word writer. File offsets of chosen fields are recorded on the way, so a caller can find
 * them in the finished bytes.
 */
#include "image_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <openssl/evp.h>

#include <vdkruntime/image/pe_format.h>

namespace tavo::test {
namespace xex = vdk::image::xex;
namespace pe = vdk::image::pe;

// Most significant byte first: 0x12345678 becomes 12 34 56 78. The vector is not grown; at()
// throws if the field does not fit, so callers resize beforehand.
void StoreBe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(offset + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}
void StoreBe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value >> 8);
  bytes.at(offset + 1) = static_cast<uint8_t>(value);
}
// Least significant byte first, as the PE headers need; the XEX structures use the Be variants.
void StoreLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}
void StoreLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

namespace {

// Copies the record's bytes as they lie in memory, so Record must be trivially copyable and its
// fields must already hold the file's byte order.
template <typename Record>
void Append(std::vector<uint8_t>& bytes, const Record& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  bytes.insert(bytes.end(), p, p + sizeof(Record));
}

// Counts from the start of this vector: 10 bytes aligned to 4 become 12, while 12 stay 12. The
// alignment must not be zero.
void AlignTo(std::vector<uint8_t>& bytes, size_t alignment) {
  while (bytes.size() % alignment != 0)
    bytes.push_back(0);
}

// The LZX bit stream: 16-bit little-endian words, each filled from its most significant bit.
class BitWriter {
 public:
  // Writes the low `bits` bits of the value, highest first. Zero bits write nothing, which
  // position slots without extra bits rely on.
  void Put(uint32_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
      word_ = static_cast<uint16_t>((word_ << 1) | ((value >> i) & 1));
      if (++used_ == 16) Flush();
    }
  }
  // Pads to the next word boundary (nothing when on one).
  void Align() {
    if (used_ != 0) Put(0, 16 - used_);
  }
  bool aligned() const { return used_ == 0; }
  // Raw bytes, written on a word boundary (uncompressed blocks).
  void Bytes(std::span<const uint8_t> bytes) {
    // Bypasses word_, so bits still pending there would come out after these bytes instead of
    // before them.
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> Take() {
    // The last partial word would be lost without this padding. The output is moved out, so the
    // writer is finished afterwards.
    Align();
    return std::move(out_);
  }

 private:
  // The low byte goes out first: a word 0x1234 is stored as 34 12.
  void Flush() {
    out_.push_back(static_cast<uint8_t>(word_));
    out_.push_back(static_cast<uint8_t>(word_ >> 8));
    word_ = 0;
    used_ = 0;
  }
  std::vector<uint8_t> out_;
  uint16_t word_ = 0;
  // Number of bits waiting in word_, 0 to 15 between calls.
  unsigned used_ = 0;
};

// A complete prefix code of nearly equal lengths over `symbols` symbols, and its canonical codes
// (shorter codes first, then in symbol order).
struct FlatCode {
  // Bit length of each symbol's code; codes holds the matching value right-aligned in that many
  // bits.
  std::vector<uint8_t> lengths;
  std::vector<uint32_t> codes;
};
// Finds the smallest depth with room for all the symbols, then gives the unused room to the first
// symbols as codes one bit shorter, so that no bit pattern is left over.
FlatCode MakeFlatCode(size_t symbols) {
  unsigned depth = 0;
  while ((size_t{1} << depth) < symbols)
    ++depth;
  // For 20 symbols the depth is 5, so 32 - 20 = 12 symbols get 4 bits and the other 8 get 5: 12/16
  // + 8/32 = 1, a complete code.
  const size_t shorter = (size_t{1} << depth) - symbols;
  FlatCode code;
  code.lengths.assign(symbols, static_cast<uint8_t>(depth));
  std::fill(code.lengths.begin(), code.lengths.begin() + static_cast<ptrdiff_t>(shorter),
            static_cast<uint8_t>(depth - 1));
  code.codes.resize(symbols);
  uint32_t next = 0;
  // Shifting after each length keeps a longer code from starting with a shorter one. With 20
  // symbols the 4-bit codes are 0 to 11, then 12 << 1 = 24 starts the 5-bit codes, 24 to 31.
  for (unsigned length = 1; length <= 16; ++length) {
    for (size_t symbol = 0; symbol < symbols; ++symbol) {
      if (code.lengths[symbol] == length) code.codes[symbol] = next++;
    }
    next <<= 1;
  }
  return code;
}

// Encodes one input once: the position, match table and previous tree lengths advance and are not
// reset. The input is only viewed and must outlive the encoder. The search is greedy and tries a
// single candidate, the latest position with the same hash, so the output is valid but not the
// smallest.
class LzxEncoder {
 public:
  LzxEncoder(std::span<const uint8_t> data, unsigned window_bits)
      : data_(data), window_(uint32_t{1} << window_bits) {
    // Position slots by window size, from 15 bits (30 slots) to 21 bits (50 slots); the range
    // check has to come before the lookup.
    static constexpr unsigned kSlots[] = {30, 32, 34, 36, 38, 42, 50};
    if (window_bits < 15 || window_bits > 21) throw std::invalid_argument("LZX window");
    slots_ = kSlots[window_bits - 15];
    uint32_t base = 0;
    // Each slot starts where the one before ends: the bases run 0, 1, 2, 3, 4, 6, 8, 12, 16. Slot
    // 6 has two extra bits and so covers 8 to 11.
    for (unsigned slot = 0; slot < slots_; ++slot) {
      extra_.push_back(slot < 4 ? 0 : std::min<unsigned>((slot - 2) / 2, 17));
      base_.push_back(base);
      base += uint32_t{1} << extra_.back();
    }
    // 256 literals, then eight length headers for each position slot.
    main_ = MakeFlatCode(256 + slots_ * 8);
    length_ = MakeFlatCode(249);
    pretree_ = MakeFlatCode(20);
    // The first block's tree lengths are coded as differences from all zeros, so these must start
    // at zero.
    previous_main_.assign(main_.lengths.size(), 0);
    previous_length_.assign(length_.lengths.size(), 0);
    // The latest position for each 16-bit hash, or -1 when none has been seen.
    heads_.assign(size_t{1} << 16, -1);
  }

  // Mixed output starts with an uncompressed block and alternates. The sizes reach edge cases:
  // 0x9000 is longer than a 0x8000 frame, so a full verbatim block crosses a frame boundary, and
  // 0x7001 is odd, so a full uncompressed block needs a pad byte. Empty input yields just the
  // first bit, padded to one word.
  std::vector<uint8_t> Encode(LzxBlocks kinds) {
    bits_.Put(0, 1);  // no call translation
    for (unsigned index = 0; position_ < data_.size(); ++index) {
      const bool verbatim =
          kinds == LzxBlocks::kVerbatim || (kinds == LzxBlocks::kMixed && index % 2 == 1);
      const size_t length =
          std::min<size_t>(verbatim ? 0x9000 : (kinds == LzxBlocks::kMixed ? 0x7001 : 0x10000),
                           data_.size() - position_);
      if (verbatim) {
        Verbatim(length);
      } else {
        Uncompressed(length);
      }
    }
    return bits_.Take();
  }

 private:
  // Matches stop at multiples of this position, and the bit stream returns to a word boundary
  // there.
  static constexpr uint32_t kFrame = 32768;

  // The length takes 24 bits, its upper 16 first: 0x9000 is written as 0x0090, then 0x00.
  void Header(unsigned type, size_t length) {
    bits_.Put(type, 3);
    bits_.Put(static_cast<uint32_t>(length >> 8), 16);
    bits_.Put(static_cast<uint32_t>(length & 0xFF), 8);
  }

  void Uncompressed(size_t length) {
    Header(3, length);
    // A header that ends exactly on a word boundary still needs padding, here a whole word,
    // because Align() alone would add nothing.
    if (bits_.aligned()) bits_.Put(0, 16);  // one to sixteen bits of padding
    bits_.Align();
    // The three recent match offsets as little-endian 32-bit values, all 1. The encoder never
    // codes a repeated offset, so their values do not affect later matches.
    const uint8_t repeats[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    bits_.Bytes(repeats);
    bits_.Bytes(data_.subspan(position_, length));
    if (length % 2 == 1) Pad();  // the next block starts on a word boundary
    // Raw bytes enter the match table too, so a later verbatim block can copy from them.
    for (size_t i = 0; i < length; ++i)
      Remember(position_ + i);
    position_ += length;
  }
  void Pad() {
    const uint8_t zero[1] = {0};
    bits_.Bytes(zero);
  }

  // A tree's lengths as deltas from the previous block's, under a flat pre-tree.
  void Lengths(const std::vector<uint8_t>& lengths, std::vector<uint8_t>& previous, size_t first,
               size_t last) {
    // The pre-tree is sent again before each run of lengths, as twenty 4-bit values.
    for (size_t i = 0; i < 20; ++i)
      bits_.Put(pretree_.lengths[i], 4);
    for (size_t i = first; i < last; ++i) {
      // Adding 17 keeps the unsigned difference from going below zero. A length of 8 after 0 gives
      // 9, and an unchanged length gives 0. Results stay within 0 to 16, so the run-length symbols
      // 17 to 19 are not used.
      const unsigned delta = (previous[i] + 17u - lengths[i]) % 17u;
      bits_.Put(pretree_.codes[delta], pretree_.lengths[delta]);
      previous[i] = lengths[i];
    }
  }

  void Symbol(const FlatCode& code, size_t symbol) {
    bits_.Put(code.codes[symbol], code.lengths[symbol]);
  }

  void Verbatim(size_t length) {
    Header(1, length);
    // The literal half and the match half of the main tree are sent separately, each with its own
    // pre-tree, and the length tree comes last.
    Lengths(main_.lengths, previous_main_, 0, 256);
    Lengths(main_.lengths, previous_main_, 256, main_.lengths.size());
    Lengths(length_.lengths, previous_length_, 0, length_.lengths.size());
    const size_t end = position_ + length;
    while (position_ < end) {
      // The next frame boundary or the block's end, whichever is nearer. A block from 0x7001 to
      // 0x10001 is cut at 0x8000 and 0x10000.
      const size_t frame_end = std::min<size_t>((position_ / kFrame + 1) * kFrame, end);
      const size_t match = Match(frame_end);
      // Shorter results come from hash collisions or frame ends and are written as literals.
      if (match >= 3) {
        const size_t distance = position_ - static_cast<size_t>(candidate_);
        // Values 0 to 2 stand for the repeated offsets, so a real distance is stored plus 2.
        // Distance 1 gives 3 and slot 3; distance 10 gives 12, the base of slot 7, with extra bits
        // 0.
        const uint32_t formatted = static_cast<uint32_t>(distance + 2);
        unsigned slot = 3;
        while (slot + 1 < slots_ && base_[slot + 1] <= formatted)
          ++slot;
        // Lengths 3 to 8 fit in the header as 1 to 6. From 9 on the header is 7 and the length
        // tree holds the rest: 9 gives 0 and 257 gives 248, its last symbol.
        const size_t header = std::min<size_t>(match - 2, 7);
        Symbol(main_, 256 + slot * 8 + header);
        if (header == 7) Symbol(length_, match - 2 - 7);
        bits_.Put(formatted - base_[slot], extra_[slot]);
        // Positions inside the match are recorded as well, so later matches can start in the
        // middle of it.
        for (size_t i = 0; i < match; ++i)
          Remember(position_ + i);
        position_ += match;
      } else {
        Symbol(main_, data_[position_]);
        Remember(position_);
        ++position_;
      }
      // Each frame but the last ends on a word boundary here; Take() pads the end of the stream.
      if (position_ % kFrame == 0 && position_ < data_.size()) bits_.Align();
    }
  }

  uint32_t Hash(size_t at) const {
    // Mixes three bytes into a table index, so at + 2 must be in range. Different triples can
    // share a hash, and Match() compares the bytes themselves.
    return ((uint32_t{data_[at]} << 8) ^ (uint32_t{data_[at + 1]} << 4) ^ data_[at + 2]) & 0xFFFF;
  }
  void Remember(size_t at) {
    // The last two positions have no three bytes to hash and are skipped.
    if (at + 3 <= data_.size()) heads_[Hash(at)] = static_cast<int64_t>(at);
  }
  // The length of the match at the position (0 when none), within the frame and the window.
  size_t Match(size_t frame_end) {
    if (position_ + 3 > frame_end) return 0;
    // Kept in a member because Verbatim() works out the distance from it after this returns; the
    // next call overwrites it.
    candidate_ = heads_[Hash(position_)];
    // The limit is the window less 3 so that distance + 2 stays below the window size: with 32768
    // the largest stored offset is 32767, the end of slot 29.
    if (candidate_ < 0 || position_ - static_cast<size_t>(candidate_) > window_ - 3) return 0;
    const auto from = static_cast<size_t>(candidate_);
    size_t length = 0;
    // The source may run past the current position: in a row of equal bytes a match at distance 1
    // copies bytes it has just produced. 257 is the longest length the trees can express.
    while (length < 257 && position_ + length < frame_end &&
           data_[from + length] == data_[position_ + length]) {
      ++length;
    }
    return length;
  }

  std::span<const uint8_t> data_;
  uint32_t window_;
  unsigned slots_ = 0;
  std::vector<unsigned> extra_;
  std::vector<uint32_t> base_;
  FlatCode main_, length_, pretree_;
  std::vector<uint8_t> previous_main_, previous_length_;
  std::vector<int64_t> heads_;
  int64_t candidate_ = -1;
  size_t position_ = 0;
  BitWriter bits_;
};

// Encrypts in place. Padding is off, so the size must be a multiple of 16 or the final step fails
// and this throws. The IV matters to CBC only; ECB ignores it.
void Aes(const EVP_CIPHER* cipher, std::span<const uint8_t> key, std::vector<uint8_t>& bytes) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  const uint8_t iv[16] = {};
  int written = 0;
  if (!context || EVP_EncryptInit_ex(context, cipher, nullptr, key.data(), iv) != 1 ||
      EVP_CIPHER_CTX_set_padding(context, 0) != 1 ||
      EVP_EncryptUpdate(context, bytes.data(), &written, bytes.data(),
                        static_cast<int>(bytes.size())) != 1 ||
      EVP_EncryptFinal_ex(context, bytes.data() + written, &written) != 1) {
    EVP_CIPHER_CTX_free(context);
    throw std::runtime_error("AES encryption failed");
  }
  EVP_CIPHER_CTX_free(context);
}

std::array<uint8_t, 20> Sha1(std::span<const uint8_t> bytes) {
  std::array<uint8_t, 20> digest{};
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_sha1(), nullptr);
  return digest;
}

// The image's key, as the builder encrypts every image (the file stores it encrypted under the
// console key).
constexpr std::array<uint8_t, 16> kImageKey = {0x5C, 0x0E, 0x91, 0x3A, 0x7B, 0x22, 0xD4, 0x68,
                                               0x10, 0xFE, 0x47, 0x8B, 0x39, 0xA6, 0xC1, 0x05};

// The import libraries block: header, padded name table, library records with their addresses.
std::vector<uint8_t> ImportBlock(const std::vector<XexImageBuilder::Library>& libraries) {
  // Each name is NUL-terminated and padded to four bytes, so an 8-character name takes 12.
  std::vector<uint8_t> names;
  for (const auto& library : libraries) {
    names.insert(names.end(), library.name.begin(), library.name.end());
    names.push_back(0);
    AlignTo(names, 4);
  }
  // Leaves room for the header, which is filled in last, once the total size is known.
  std::vector<uint8_t> block(sizeof(xex::ImportLibrariesHeader));
  block.insert(block.end(), names.begin(), names.end());
  for (size_t i = 0; i < libraries.size(); ++i) {
    xex::ImportLibrary record{};
    // The record's size includes the 4-byte addresses that follow it. Only the addresses go here;
    // StoredImage() writes the import words into the image.
    record.size = static_cast<uint32_t>(sizeof(record) + libraries[i].records.size() * 4);
    record.version = libraries[i].version;
    record.min_version = libraries[i].version;
    record.name_index = static_cast<uint16_t>(i);
    record.import_count = static_cast<uint16_t>(libraries[i].records.size());
    Append(block, record);
    for (const auto& import : libraries[i].records) {
      block.resize(block.size() + 4);
      StoreBe32(block, block.size() - 4, import.address);
    }
  }
  xex::ImportLibrariesHeader header{};
  header.size = static_cast<uint32_t>(block.size());
  header.string_table_size = static_cast<uint32_t>(names.size());
  header.library_count = static_cast<uint32_t>(libraries.size());
  std::memcpy(block.data(), &header, sizeof(header));
  return block;
}

// A memory-layout PE image: DOS and PE headers, one section spanning the image after the first
// page, then the placed bytes and import words.
std::vector<uint8_t> StoredImage(const XexImageBuilder& b) {
  // Starts as zeros. The section's raw offset equals its virtual address, so an offset in this
  // vector is also an offset from image_base.
  std::vector<uint8_t> image(b.image_size);
  constexpr uint32_t kNtHeader = 0x80;
  constexpr uint32_t kOptionalHeaderSize = 0xE0;
  constexpr uint32_t kSectionStart = 0x1000;
  StoreLe16(image, 0, pe::kDosMagic);
  StoreLe32(image, pe::kDosNewHeaderOffset, kNtHeader);
  StoreLe32(image, kNtHeader, pe::kSignature);
  uint32_t file_header = kNtHeader + 4;
  StoreLe16(image, file_header + pe::kFileMachine, pe::kMachinePowerPcBigEndian);
  StoreLe16(image, file_header + pe::kFileSectionCount, 1);
  StoreLe16(image, file_header + pe::kFileOptionalHeaderSize, kOptionalHeaderSize);
  uint32_t section = file_header + pe::kFileHeaderSize + kOptionalHeaderSize;
  std::memcpy(&image[section + pe::kSectionName], ".text", 5);
  // An image of one page or less gets an empty section; the plain subtraction would wrap around.
  uint32_t section_size = b.image_size > kSectionStart ? b.image_size - kSectionStart : 0;
  StoreLe32(image, section + pe::kSectionVirtualSize, section_size);
  StoreLe32(image, section + pe::kSectionVirtualAddress, kSectionStart);
  StoreLe32(image, section + pe::kSectionRawSize, section_size);
  StoreLe32(image, section + pe::kSectionRawOffset, kSectionStart);
  StoreLe32(image, section + pe::kSectionCharacteristics, 0x60000020);
  if (b.fill) {
    // Code-like words: a few opcodes with small fields, and runs of zeros.
    static constexpr uint32_t kOpcodes[] = {0x38600000, 0x7C0802A6, 0x4E800020, 0x80010000,
                                            0x90010000, 0x3D600000, 0x48000001, 0x2C030000};
    uint32_t state = 0x12345678;
    // Starts after the first page to leave the headers alone. The state has a fixed start, so the
    // same size gives the same words each time.
    for (uint32_t at = kSectionStart; at + 4 <= b.image_size; at += 4) {
      state = state * 1664525u + 1013904223u;
      const uint32_t pick = state >> 24;
      // pick ranges over 0 to 255, so values under 64 turn about a quarter of the words into
      // zeros; the rest get an opcode and a six-bit field.
      const uint32_t word = pick < 64 ? 0 : kOpcodes[pick & 7] | ((state >> 8) & 0x3F);
      StoreBe32(image, at, word);
    }
  }
  // Placements overwrite the fill, and the import words below overwrite both, so this order
  // decides who wins an overlap. Placed addresses are absolute and must lie within the image.
  for (const auto& placement : b.contents) {
    std::memcpy(&image.at(placement.address - b.image_base), placement.bytes.data(),
                placement.bytes.size());
  }
  for (const auto& library : b.imports) {
    for (const auto& record : library.records)
      StoreBe32(image, record.address - b.image_base, record.word);
  }
  return image;
}

// Basic compression: the image in 1 KB pieces, each all-zero piece zero fill, the others stored.
std::vector<xex::BasicBlock> BasicRuns(const std::vector<uint8_t>& image,
                                       std::vector<uint8_t>& stored) {
  // Zeros are looked for piece by piece, so a piece with a single nonzero byte is stored whole.
  constexpr size_t kPiece = 0x400;
  std::vector<xex::BasicBlock> runs;
  uint32_t data = 0;
  uint32_t zero = 0;
  auto add = [&runs](uint32_t data_size, uint32_t zero_size) {
    xex::BasicBlock& run = runs.emplace_back();
    run.data_size = data_size;
    run.zero_size = zero_size;
  };
  for (size_t at = 0; at < image.size(); at += kPiece) {
    const size_t size = std::min(kPiece, image.size() - at);
    const bool zeros = std::all_of(image.begin() + static_cast<ptrdiff_t>(at),
                                   image.begin() + static_cast<ptrdiff_t>(at + size),
                                   [](uint8_t byte) { return byte == 0; });
    // A run is data followed by zeros, so data after zeros needs a new run. Pieces data, data,
    // zero, data give (0x800, 0x400) and (0x400, 0); leading zeros give a run with no data.
    if (!zeros && zero != 0) {
      add(data, zero);
      data = zero = 0;
    }
    if (zeros) {
      zero += static_cast<uint32_t>(size);
    } else {
      data += static_cast<uint32_t>(size);
      stored.insert(stored.end(), image.begin() + static_cast<ptrdiff_t>(at),
                    image.begin() + static_cast<ptrdiff_t>(at + size));
    }
  }
  // The loop only closes a run when more data follows, so the last one is added here. An empty
  // image has no runs.
  if (data != 0 || zero != 0) add(data, zero);
  return runs;
}

// Normal compression: the LZX stream in chunks, the chunks in blocks, each block led by the next
// block's size and SHA-1. Returns the first block's size and SHA-1; `offsets` gets each block's
// offset in the stored data.
std::pair<uint32_t, std::array<uint8_t, 20>> NormalBlocks(const XexImageBuilder& b,
                                                          const std::vector<uint8_t>& image,
                                                          std::vector<uint8_t>& stored,
                                                          std::vector<size_t>& offsets) {
  // The base-2 logarithm of the window, rounded up: 0x8000 gives 15.
  unsigned window_bits = 0;
  while ((uint32_t{1} << window_bits) < b.lzx_window)
    ++window_bits;
  // A supplied stream is packed as it is, without checking it against the image.
  const std::vector<uint8_t> stream =
      b.lzx_stream ? *b.lzx_stream : EncodeLzx(image, window_bits, b.lzx_blocks);
  std::vector<std::vector<uint8_t>> blocks;
  for (size_t at = 0; at < stream.size();) {
    std::vector<uint8_t> block(xex::kBlockInfoSize);
    // Goes on while a 2-byte size and at least one data byte still fit. block_bytes limits the
    // chunks with their sizes, not the block info or end mark, and must be at least 3 for the loop
    // to advance. With block_bytes 100 and chunk_bytes 40 the chunks are 40, 40 and 14.
    while (at < stream.size() && block.size() + 2 + 1 <= xex::kBlockInfoSize + b.block_bytes) {
      const size_t room = xex::kBlockInfoSize + b.block_bytes - block.size() - 2;
      const size_t chunk = std::min({size_t{b.chunk_bytes}, room, stream.size() - at});
      // Chunk sizes are written in two bytes, so a chunk must not exceed 0xFFFF; zero is the end
      // mark.
      block.push_back(static_cast<uint8_t>(chunk >> 8));
      block.push_back(static_cast<uint8_t>(chunk));
      block.insert(block.end(), stream.begin() + static_cast<ptrdiff_t>(at),
                   stream.begin() + static_cast<ptrdiff_t>(at + chunk));
      at += chunk;
    }
    block.push_back(0);  // the end of the block's chunks
    block.push_back(0);
    blocks.push_back(std::move(block));
  }
  // Works from the last block to the first, because a block's hash covers its own info, which
  // holds the next block's size and hash. The last block gets zeros, and the values left at the
  // end describe the first block.
  uint32_t next_size = 0;
  std::array<uint8_t, 20> next_hash{};
  for (size_t i = blocks.size(); i-- > 0;) {
    StoreBe32(blocks[i], 0, next_size);
    std::memcpy(&blocks[i][4], next_hash.data(), next_hash.size());
    next_size = static_cast<uint32_t>(blocks[i].size());
    next_hash = Sha1(blocks[i]);
  }
  for (const auto& block : blocks) {
    offsets.push_back(stored.size());
    stored.insert(stored.end(), block.begin(), block.end());
  }
  return {next_size, next_hash};
}

}  // namespace

// Uses a new encoder for each call and throws std::invalid_argument unless window_bits is 15 to
// 21.
std::vector<uint8_t> EncodeLzx(std::span<const uint8_t> data, unsigned window_bits,
                               LzxBlocks blocks) {
  return LzxEncoder(data, window_bits).Encode(blocks);
}

XexImageBuilder::Built XexImageBuilder::Build() const {
  // Optional headers: inline values first, then the keys whose data lives in blocks.
  std::vector<std::pair<uint32_t, uint32_t>> inline_headers = {{xex::kKeyEntryPoint, entry_point}};
  if (write_image_base_header) inline_headers.emplace_back(xex::kKeyImageBaseAddress, image_base);
  if (default_stack_size) {
    inline_headers.emplace_back(xex::kKeyDefaultStackSize, *default_stack_size);
  }

  // The leading size counts itself, the terminator and the padding: a 5-character name makes 4 + 5
  // + 1 = 10, padded to 12.
  std::vector<uint8_t> name_block(4);
  name_block.insert(name_block.end(), original_pe_name.begin(), original_pe_name.end());
  name_block.push_back(0);
  AlignTo(name_block, 4);
  StoreBe32(name_block, 0, static_cast<uint32_t>(name_block.size()));

  Built built;
  Layout& layout = built.layout;
  // The returned image stays unpacked and unencrypted; packing works on a separate copy.
  built.image = StoredImage(*this);
  std::vector<uint8_t> stored;
  std::vector<uint8_t> details;
  std::vector<size_t> block_offsets;
  if (compression == xex::kCompressionBasic) {
    for (const xex::BasicBlock& run : BasicRuns(built.image, stored))
      Append(details, run);
  } else if (compression == xex::kCompressionNormal) {
    auto [size, hash] = NormalBlocks(*this, built.image, stored, block_offsets);
    // The window size, then the first block's size and hash, the same pair each block holds for
    // the one after it.
    details.resize(4 + xex::kBlockInfoSize);
    StoreBe32(details, 0, lzx_window);
    StoreBe32(details, 4, size);
    std::memcpy(&details[8], hash.data(), hash.size());
  } else {
    stored = built.image;
  }
  if (encryption == xex::kEncryptionNormal) {
    // The cipher takes whole 16-byte blocks. The padding goes at the end, so the recorded block
    // offsets stay right, and the block hashes cover the data before encryption.
    AlignTo(stored, 16);
    Aes(EVP_aes_128_cbc(), kImageKey, stored);
  }

  xex::FileFormatInfo format{};
  format.info_size = static_cast<uint32_t>(sizeof(format) + details.size());
  format.encryption_type = encryption;
  format.compression_type = compression;
  std::vector<uint8_t> format_block;
  Append(format_block, format);
  format_block.insert(format_block.end(), details.begin(), details.end());

  // The order here is the order in the header table and in the file.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks = {
      {xex::kKeyFileFormatInfo, format_block}};
  if (!original_pe_name.empty()) blocks.emplace_back(xex::kKeyOriginalPeName, name_block);
  if (!imports.empty()) blocks.emplace_back(xex::kKeyImportLibraries, ImportBlock(imports));
  if (title_id) {
    xex::ExecutionInfo execution{};
    execution.title_id = *title_id;
    std::vector<uint8_t> execution_block;
    Append(execution_block, execution);
    blocks.emplace_back(xex::kKeyExecutionInfo, execution_block);
  }

  std::vector<uint8_t>& bytes = built.bytes;
  size_t count = inline_headers.size() + blocks.size();
  size_t table = sizeof(xex::Header);
  // The whole table is reserved first, since the block data is appended right behind it and its
  // offsets are stored in the entries.
  bytes.resize(table + count * sizeof(xex::OptionalHeader));
  size_t slot = table;
  for (const auto& [key, value] : inline_headers) {
    StoreBe32(bytes, slot + offsetof(xex::OptionalHeader, key), key);
    StoreBe32(bytes, slot + offsetof(xex::OptionalHeader, value), value);
    if (key == xex::kKeyEntryPoint)
      layout.entry_point_value = slot + offsetof(xex::OptionalHeader, value);
    slot += sizeof(xex::OptionalHeader);
  }
  for (const auto& [key, block] : blocks) {
    // For these keys the table value is the block's offset in the file, not the data itself.
    size_t at = bytes.size();
    if (key == xex::kKeyFileFormatInfo) layout.file_format_info = at;
    if (key == xex::kKeyImportLibraries) layout.import_block = at;
    bytes.insert(bytes.end(), block.begin(), block.end());
    StoreBe32(bytes, slot + offsetof(xex::OptionalHeader, key), key);
    StoreBe32(bytes, slot + offsetof(xex::OptionalHeader, value), static_cast<uint32_t>(at));
    slot += sizeof(xex::OptionalHeader);
  }

  xex::SecurityInfo security{};
  security.header_size = sizeof(security);
  security.image_size = image_size;
  security.load_address = image_base;
  layout.security_info = bytes.size();
  Append(bytes, security);
  if (encryption == xex::kEncryptionNormal) {
    std::vector<uint8_t> key(kImageKey.begin(), kImageKey.end());
    // The image key is stored encrypted under console_key, as a single block, so ECB needs no IV.
    Aes(EVP_aes_128_ecb(), console_key, key);
    // Cuts or extends the security info to the key's offset, so that the key lands exactly there.
    bytes.resize(layout.security_info + xex::kSecurityImageKeyOffset);
    layout.stored_key = bytes.size();
    bytes.insert(bytes.end(), key.begin(), key.end());
    bytes.resize(bytes.size() + 0x20);  // the fields after the key
  }
  AlignTo(bytes, 16);
  layout.pe_data = bytes.size();
  bytes.insert(bytes.end(), stored.begin(), stored.end());
  // The compression details follow the format info directly, so both offsets are the same; which
  // one applies depends on the compression type.
  layout.basic_runs = layout.file_format_info + sizeof(xex::FileFormatInfo);
  layout.lzx_window = layout.file_format_info + sizeof(xex::FileFormatInfo);
  layout.first_block = layout.lzx_window + 4;
  // Turns offsets within the packed data into file offsets.
  for (size_t offset : block_offsets)
    layout.blocks.push_back(layout.pe_data + offset);

  // Fills the space left at the start of the file, now that the offsets it holds are known.
  xex::Header header{};
  header.magic = xex::kMagic;
  header.module_flags = module_flags;
  header.pe_data_offset = static_cast<uint32_t>(layout.pe_data);
  header.security_info_offset = static_cast<uint32_t>(layout.security_info);
  header.optional_header_count = static_cast<uint32_t>(count);
  std::memcpy(bytes.data(), &header, sizeof(header));
  layout.magic = offsetof(xex::Header, magic);
  layout.optional_count = offsetof(xex::Header, optional_header_count);
  layout.pe_data_offset = offsetof(xex::Header, pe_data_offset);
  layout.security_offset = offsetof(xex::Header, security_info_offset);
  return built;
}

}  // namespace tavo::test
