// The save body: the progress record's saved bytes, the options record and one record per saved
// script variable (name length, name, flags, count, value bytes by type), then an end marker.
// The writer never lets a record run past the body's 4,096 bytes: a variable that does not fit
// whole, with the end marker after it, ends the list there. Bodies come back from storage, so the
// reader checks the whole body before anything is applied: a body shorter than the two records,
// an unknown type, a name or text without its zero, a length or count running past the body or
// a missing end marker refuses it whole.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/guest_memory.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/menus/save_game_api.h"
#include "frontend/menus/script_variables_api.h"

namespace tavo::frontend::menus {
namespace {

using VariablePtr = vdk::GuestPtr<ScriptVariable>;

// One byte holds a name's or a text's length with its zero.
inline constexpr uint32_t kMaxStoredLength = 254;
inline constexpr uint32_t kMaxVariables = kVariablePoolBytes / sizeof(ScriptVariable);

bool Readable(uint32_t address, uint32_t size) {
  return GuestReadable(address, size);
}

uint8_t ByteAt(uint32_t address) {
  return vdk::guest::At<vdk::be_u8>(address);
}

// The text's length up to the bound, or -1 when it is longer or not in guest memory.
int32_t StoredLength(const VariablePoolSpan& pool, uint32_t text) {
  return PooledTextLength(pool, text, kMaxStoredLength + 1);
}

// The body being written: bytes go in only while the whole item fits.
class BodyWriter {
 public:
  BodyWriter(uint32_t buffer, const VariablePoolSpan& pool) : buffer_(buffer), pool_(pool) {}
  uint32_t size() const { return used_; }
  uint32_t room() const { return kSaveBodyCapacity - used_; }
  void Byte(uint8_t value) { vdk::guest::At<vdk::be_u8>(buffer_ + used_++) = value; }
  void Bytes(uint32_t from, uint32_t count) {
    if (count != 0) vdk::crt::Memcpy(buffer_ + used_, from, count);
    used_ += count;
  }
  void Zeros(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) Byte(0);
  }
  // The bytes where guest memory holds them, zeros where it does not (storage never set).
  void BytesOrZeros(uint32_t from, uint32_t count, bool known) {
    if (known || pool_.Readable(from, count))
      Bytes(from, count);
    else
      Zeros(count);
  }

 private:
  uint32_t buffer_;
  VariablePoolSpan pool_;
  uint32_t used_ = 0;
};

// A text element as stored: its length with the zero (a missing or unreadable text is the empty
// text, a longer one is cut to what one length byte can say).
uint32_t TextBytes(const VariablePoolSpan& pool, uint32_t text) {
  const int32_t length = text != 0 ? StoredLength(pool, text) : 0;
  if (length >= 0) return static_cast<uint32_t>(length) + 1;
  // No zero within the bound: cut when the bytes kept are all there, else unreadable.
  return Readable(text, kMaxStoredLength) ? kMaxStoredLength + 1 : 1;
}

// The address of element i's block (vector or text) of the variable.
uint32_t ElementWord(const VariablePoolSpan& pool, VariablePtr variable, uint32_t i) {
  if (variable->count == 1) return variable->value;
  const uint32_t cell = variable->value + 4 * i;
  return pool.Readable(cell, 4) ? uint32_t{vdk::guest::At<vdk::be_u32>(cell)} : 0u;
}

// The value bytes the variable takes in the body.
uint32_t ValueBytes(const VariablePoolSpan& pool, VariablePtr variable) {
  const uint8_t type = variable->flags & kVariableTypeMask;
  const uint32_t count = variable->count;
  switch (type) {
    case kVariableByte:
    case kVariableHalf:
    case kVariableWord:
    case kVariableFloat:
      return VariableElementSize(type) * count;
    case kVariableVector:
      return kVectorBytes * count;
    case kVariableText: {
      uint32_t bytes = 0;
      for (uint32_t i = 0; i < count; ++i) bytes += 1 + TextBytes(pool, ElementWord(pool, variable, i));
      return bytes;
    }
    default:
      return 0;
  }
}

// Where the bytes of a variable of types 1 to 4 are: the value word itself for a single value,
// else the storage the declaration allocated.
uint32_t ScalarBytes(VariablePtr variable) {
  return variable->count == 1 ? variable.Field(&ScriptVariable::value).address()
                              : uint32_t{variable->value};
}

bool IsScalarType(uint8_t type) {
  return type >= kVariableByte && type <= kVariableFloat;
}

void WriteValue(BodyWriter& out, const VariablePoolSpan& pool, VariablePtr variable) {
  const uint8_t type = variable->flags & kVariableTypeMask;
  const uint32_t count = variable->count;
  switch (type) {
    case kVariableByte:
    case kVariableHalf:
    case kVariableWord:
    case kVariableFloat: {
      out.BytesOrZeros(ScalarBytes(variable), VariableElementSize(type) * count, count == 1);
      return;
    }
    case kVariableVector:
      for (uint32_t i = 0; i < count; ++i)
        out.BytesOrZeros(ElementWord(pool, variable, i), kVectorBytes, false);
      return;
    case kVariableText:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t text = ElementWord(pool, variable, i);
        const uint32_t bytes = TextBytes(pool, text);
        out.Byte(static_cast<uint8_t>(bytes));
        if (bytes > 1) out.Bytes(text, bytes - 1);
        out.Byte(0);
      }
      return;
    default:
      return;
  }
}

// Reads the body's bytes; every read is inside the body's size.
class BodyReader {
 public:
  BodyReader(uint32_t body, uint32_t size, uint32_t at) : body_(body), size_(size), at_(at) {}
  uint32_t at() const { return at_; }
  bool Has(uint32_t count) const { return count <= size_ - at_; }
  uint8_t Byte() { return ByteAt(body_ + at_++); }
  uint32_t Here() const { return body_ + at_; }
  void Skip(uint32_t count) { at_ += count; }

 private:
  uint32_t body_;
  uint32_t size_;
  uint32_t at_;
};

// One record's name, flags, count and value position, read when the record is whole.
struct RecordHead {
  uint32_t name;
  uint8_t flags;
  uint8_t count;
  uint32_t value;  // the first value byte
};

// The zero of a name or text must be its last byte and its only one.
// (The bytes lie inside the body, which was checked readable whole.)
bool EndsAtItsZero(uint32_t text, uint32_t bytes) {
  if (bytes == 0) return false;
  const uint8_t* host = vdk::guest::HostOf(text);
  return std::memchr(host, 0, bytes) == host + bytes - 1;
}

// Reads one record head and steps over its value; false for a record the body cannot hold.
bool ReadRecord(BodyReader& in, uint8_t name_bytes, RecordHead& head) {
  if (!in.Has(uint32_t{name_bytes} + 2)) return false;
  head.name = in.Here();
  if (!EndsAtItsZero(head.name, name_bytes)) return false;
  in.Skip(name_bytes);
  head.flags = in.Byte();
  head.count = in.Byte();
  head.value = in.Here();
  const uint8_t type = head.flags & kVariableTypeMask;
  switch (type) {
    case kVariableByte:
    case kVariableHalf:
    case kVariableWord:
    case kVariableFloat:
    case kVariableVector: {
      const uint32_t bytes =
          (type == kVariableVector ? kVectorBytes : VariableElementSize(type)) * head.count;
      if (!in.Has(bytes)) return false;
      in.Skip(bytes);
      return true;
    }
    case kVariableText:
      for (uint32_t i = 0; i < head.count; ++i) {
        if (!in.Has(1)) return false;
        const uint8_t bytes = in.Byte();
        if (!in.Has(bytes) || !EndsAtItsZero(in.Here(), bytes)) return false;
        in.Skip(bytes);
      }
      return true;
    default:
      return false;
  }
}

// A new pool block holding the bytes; 0 when the pool is full.
uint32_t CopyToPool(const VariablePoolSpan& pool, uint32_t from, uint32_t bytes) {
  const uint32_t block = AllocVariableStorage(pool, bytes);
  if (block != 0) vdk::crt::Memcpy(block, from, bytes);
  return block;
}

// Declares the record's variable (kept and saved) and fills it from the body; false when the
// pool could not hold the variable or one of its blocks.
bool TakeRecord(const RecordHead& head, ListedVariableNames& listed, SetAsideVariables* aside,
                const VariablePoolRun& run) {
  const uint8_t type = head.flags & kVariableTypeMask;
  const VariablePtr variable(
      DeclareScriptVariableNode(head.name, type, head.count, 1, 1, &listed, aside, &run));
  if (!variable) return false;
  const uint32_t count = head.count;
  uint32_t at = head.value;
  if (IsScalarType(type)) {
    const uint32_t bytes = VariableElementSize(type) * count;
    const uint32_t into = ScalarBytes(variable);
    if (into != 0 && bytes != 0) vdk::crt::Memcpy(into, at, bytes);
    return true;
  }
  switch (type) {
    case kVariableVector:
    case kVariableText:
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t bytes = kVectorBytes;
        if (type == kVariableText) bytes = ByteAt(at++);
        const uint32_t block = CopyToPool(run.pool(), at, bytes);
        if (block == 0) return false;
        at += bytes;
        if (count == 1)
          variable->value = block;
        else if (variable->value != 0)
          vdk::guest::At<vdk::be_u32>(variable->value + 4 * i) = block;
      }
      return true;
    default:
      return true;
  }
}

}  // namespace

uint32_t BuildSaveBody(uint32_t buffer) {
  vdk::guest::Enter<"BuildSaveBody">();
  const VariablePoolSpan pool = CurrentVariablePool();
  BodyWriter out(buffer, pool);
  out.Bytes(kProgressRecord.address(), kSavedProgressBytes);
  out.Bytes(kOptionsRecord.address(), sizeof(OptionsRecord));
  uint32_t node = kScriptVariables->head;
  for (uint32_t i = 0; i < kMaxVariables && pool.Readable(node, sizeof(ScriptVariable)); ++i) {
    const VariablePtr variable(node);
    node = variable->next;
    if ((variable->flags & kVariableSavedBit) == 0) continue;
    // A variable of no known type has no value to keep, and a reader refuses its record.
    const uint8_t type = variable->flags & kVariableTypeMask;
    if (type < kVariableByte || type > kVariableText) continue;
    const int32_t name_length = StoredLength(pool, variable->name);
    if (name_length < 0) continue;  // a name one length byte cannot say is not saved
    const uint32_t name_bytes = static_cast<uint32_t>(name_length) + 1;
    const uint32_t record = 1 + name_bytes + 2 + ValueBytes(pool, variable);
    if (record + 1 > out.room()) break;  // the list stops before a record that does not fit
    out.Byte(static_cast<uint8_t>(name_bytes));
    out.Bytes(variable->name, name_bytes);
    out.Byte(variable->flags);
    out.Byte(variable->count);
    WriteValue(out, pool, variable);
  }
  out.Byte(kSaveEndMarker);
  return out.size();
}

bool CheckSaveBody(uint32_t body, uint32_t size) {
  vdk::guest::Enter<"CheckSaveBody">();
  if (size < kSaveMinimumBody || size > kSaveBodyCapacity || !Readable(body, size)) return false;
  BodyReader in(body, size, kSavedVariablesOffset);
  for (;;) {
    if (!in.Has(1)) return false;  // no end marker
    const uint8_t name_bytes = in.Byte();
    if (name_bytes == kSaveEndMarker) return true;
    RecordHead head;
    if (!ReadRecord(in, name_bytes, head)) return false;
  }
}

bool TakeSavedVariables(uint32_t body, uint32_t size, SetAsideVariables* aside) {
  vdk::guest::Enter<"TakeSavedVariables">();
  BodyReader in(body, size, kSavedVariablesOffset);
  // The names already listed, so that a record whose name is not among them skips the search.
  ListedVariableNames listed;
  listed.Build();
  // The body is bounded, so its declarations are one run of the pool.
  const VariablePoolRun run;
  while (in.Has(1)) {
    const uint8_t name_bytes = in.Byte();
    if (name_bytes == kSaveEndMarker) return true;
    RecordHead head;
    if (!ReadRecord(in, name_bytes, head)) return true;
    if (!TakeRecord(head, listed, aside, run)) return false;
  }
  return true;
}

}  // namespace tavo::frontend::menus
