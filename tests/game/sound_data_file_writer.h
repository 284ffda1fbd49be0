// Builds sound data files for tests: the header block (its size first, an unused word, the format
// version, the entry count), the entry records (class name, 64-bit id, data offset, data size,
// preload flag and, from version 2, the dependency block in its old (version 2) or new (3 and
// later) form), then each resource's bytes (a leading string the loaders skip, then the object's
// stored form). Words are written big-endian, or byte-reversed for a loader whose serial
// configuration has the swap flag set; ids are never reversed (their reader takes them as
// stored). Offsets and sizes are laid out by the writer unless an entry forces its own, so
// hostile files can be written as easily as good ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>

#include "sound/streams/memory_stream_api.h"

namespace tavo::sound::data::test {

using Bytes = std::vector<uint8_t>;

// Appends stream values in the byte order of a loader.
class StreamBytes {
 public:
  explicit StreamBytes(bool swapped) : swapped_(swapped) {}

  StreamBytes& Word(uint32_t value) {
    if (swapped_) {
      for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<uint8_t>(value >> shift));
    } else {
      for (int shift = 24; shift >= 0; shift -= 8)
        bytes_.push_back(static_cast<uint8_t>(value >> shift));
    }
    return *this;
  }
  StreamBytes& Float(float value) {
    uint32_t bits;
    static_assert(sizeof(bits) == sizeof(value));
    __builtin_memcpy(&bits, &value, sizeof(bits));
    return Word(bits);
  }
  // An id: high word first, never reversed.
  StreamBytes& Id(uint64_t id) {
    for (int shift = 56; shift >= 0; shift -= 8)
      bytes_.push_back(static_cast<uint8_t>(id >> shift));
    return *this;
  }
  // A stream string: its length word, then its bytes, no terminator.
  StreamBytes& String(std::string_view text) {
    Word(static_cast<uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  StreamBytes& Raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  StreamBytes& Zeros(size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
  }

  bool swapped() const { return swapped_; }
  size_t size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }
  Bytes& bytes() { return bytes_; }

 private:
  bool swapped_;
  Bytes bytes_;
};

// A dependency block: loose ids, then groups of ids tagged with a key (a language code).
struct IdBlock {
  struct Group {
    uint32_t key = 0;
    std::vector<uint64_t> ids;
  };
  std::vector<uint64_t> loose;
  std::vector<Group> groups;

  uint32_t Total() const {
    size_t total = loose.size();
    for (const Group& group : groups)
      total += group.ids.size();
    return static_cast<uint32_t>(total);
  }
};

// The block's stored form for the version: below 3 each group's ids follow its header; from 3
// all ids come first, then the loose count and, when there are grouped ids, the group headers.
inline void AppendIdBlock(StreamBytes& out, const IdBlock& block, uint32_t version) {
  if (version < 3) {
    out.Word(static_cast<uint32_t>(block.loose.size()));
    for (const uint64_t id : block.loose)
      out.Id(id);
    out.Word(static_cast<uint32_t>(block.groups.size()));
    for (const IdBlock::Group& group : block.groups) {
      out.Word(group.key).Word(static_cast<uint32_t>(group.ids.size()));
      for (const uint64_t id : group.ids)
        out.Id(id);
    }
    return;
  }
  const uint32_t total = block.Total();
  out.Word(total);
  if (total == 0) return;
  for (const uint64_t id : block.loose)
    out.Id(id);
  for (const IdBlock::Group& group : block.groups)
    for (const uint64_t id : group.ids)
      out.Id(id);
  out.Word(static_cast<uint32_t>(block.loose.size()));
  if (block.loose.size() == total) return;
  out.Word(static_cast<uint32_t>(block.groups.size()));
  for (const IdBlock::Group& group : block.groups)
    out.Word(group.key).Word(static_cast<uint32_t>(group.ids.size()));
}

// One resource of the file.
struct DataFileEntry {
  std::string type_name;
  uint64_t id = 0;
  bool preload = false;
  IdBlock dependencies;
  // The resource's bytes after the leading string (an object's stored form).
  Bytes body;
  std::string leading;  // the string every resource starts with (skipped by the loaders)
  // Forced values for hostile files: the offset and size stored in the entry record, the
  // preload word as stored, and the dependency block's bytes as stored.
  std::optional<uint32_t> offset;
  std::optional<uint32_t> size;
  std::optional<uint32_t> preload_word;
  std::optional<Bytes> dependency_bytes;
};

class SoundDataFileWriter {
 public:
  SoundDataFileWriter& Version(uint32_t version) {
    version_ = version;
    return *this;
  }
  // Words byte-reversed (read with the serial configuration's swap flag set).
  SoundDataFileWriter& Swapped(bool swapped) {
    swapped_ = swapped;
    return *this;
  }
  // The header block: its size (at least 4) and, past the size word, filler bytes.
  SoundDataFileWriter& HeaderSize(uint32_t size) {
    header_size_ = size;
    return *this;
  }
  // An entry count stored in place of the real one.
  SoundDataFileWriter& ForceEntryCount(uint32_t count) {
    forced_count_ = count;
    return *this;
  }
  SoundDataFileWriter& Add(DataFileEntry entry) {
    entries_.push_back(std::move(entry));
    return *this;
  }
  // Bytes appended after the last resource.
  SoundDataFileWriter& Trailer(Bytes bytes) {
    trailer_ = std::move(bytes);
    return *this;
  }

  uint32_t version() const { return version_; }
  bool swapped() const { return swapped_; }
  const std::vector<DataFileEntry>& entries() const { return entries_; }

  // The bytes of one resource: the leading string, then the body.
  Bytes ResourceBytes(const DataFileEntry& entry) const {
    StreamBytes out(swapped_);
    out.String(entry.leading).Raw(entry.body);
    return out.bytes();
  }

  // Where each resource's bytes start in the file (the first lies right after the table).
  std::vector<uint32_t> Offsets() const {
    std::vector<uint32_t> offsets;
    uint32_t offset = static_cast<uint32_t>(TableBytes({}).size());
    for (const DataFileEntry& entry : entries_) {
      offsets.push_back(offset);
      offset += static_cast<uint32_t>(ResourceBytes(entry).size());
    }
    return offsets;
  }

  // The whole file.
  Bytes Build() const {
    std::vector<uint32_t> offsets = Offsets();
    Bytes file = TableBytes(offsets);
    for (const DataFileEntry& entry : entries_) {
      const Bytes resource = ResourceBytes(entry);
      file.insert(file.end(), resource.begin(), resource.end());
    }
    file.insert(file.end(), trailer_.begin(), trailer_.end());
    return file;
  }

 private:
  // The header and the entry records; the offsets of the resources (empty while measuring: the
  // record sizes do not depend on the values).
  Bytes TableBytes(const std::vector<uint32_t>& offsets) const {
    StreamBytes out(swapped_);
    out.Word(header_size_);
    if (header_size_ > 4) out.Zeros(header_size_ - 4);
    out.Word(0xA5A5A5A5u);  // the word the loader ignores
    out.Word(version_);
    out.Word(forced_count_.value_or(static_cast<uint32_t>(entries_.size())));
    for (size_t i = 0; i < entries_.size(); ++i) {
      const DataFileEntry& entry = entries_[i];
      const uint32_t size = static_cast<uint32_t>(ResourceBytes(entry).size());
      out.String(entry.type_name).Id(entry.id);
      out.Word(entry.offset.value_or(offsets.empty() ? 0 : offsets[i]));
      out.Word(entry.size.value_or(size));
      out.Word(entry.preload_word.value_or(entry.preload ? 1 : 0));
      if (version_ >= 2) {
        if (entry.dependency_bytes.has_value()) {
          out.Raw(*entry.dependency_bytes);
        } else {
          AppendIdBlock(out, entry.dependencies, version_);
        }
      }
    }
    return out.bytes();
  }

  uint32_t version_ = 3;
  bool swapped_ = false;
  uint32_t header_size_ = 4;
  std::optional<uint32_t> forced_count_;
  std::vector<DataFileEntry> entries_;
  Bytes trailer_;
};

// Plants the bytes at block and builds a memory stream over them at stream (a complete object of
// 28 bytes). The memory stream's tables of the console image must be planted.
inline uint32_t PlantDataFileStream(const Bytes& bytes, uint32_t block, uint32_t stream) {
  for (size_t i = 0; i < bytes.size(); ++i)
    vdk::guest::At<uint8_t>(block + static_cast<uint32_t>(i)) = bytes[i];
  streams::kSoundMemoryStreamConstruct(stream, block, static_cast<uint32_t>(bytes.size()), 1);
  return stream;
}

inline std::string AsText(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tavo::sound::data::test
