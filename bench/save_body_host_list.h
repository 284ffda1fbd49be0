// The script variables and their save body on native host memory, for the save-body benchmark's
// baseline: the same algorithm as the guest code. Every variable is a node with a name copy of
// length + 1 bytes and (count not 1) a storage block, each vector and text element a block of its
// own, all zero-filled allocations (calloc) given back one by one (free). The list is doubly
// linked with a head, a tail and a count; declarations append at the tail and replace a variable
// of the same name (letter case aside) where the listed names' filter says it may be there. The
// body is written from the list (the values' native bytes turned big-endian), checked whole,
// then the saved variables are deleted (the successor read first) and each body record declared
// and filled. Walks are bounded by the guest pool's node count; names and texts by their lengths.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/menus/menus_records.h"

namespace save_body_bench {

namespace host_menus = tavo::frontend::menus;

inline constexpr uint32_t kHostMaxVariables =
    host_menus::kVariablePoolBytes / sizeof(host_menus::ScriptVariable);
inline constexpr uint32_t kHostMaxStoredLength = 254;
inline constexpr uint32_t kHostRecordsBytes = host_menus::kSavedVariablesOffset;

struct HostList;

struct HostVariable {
  HostVariable* next;
  HostVariable* prev;
  HostList* list;
  char* name;
  uint8_t flags;
  uint8_t count;
  union {
    uint8_t byte;
    uint16_t half;
    uint32_t word;  // a 32-bit integer or a float's bits
    void* block;    // the storage (count not 1), or a vector's or a text's block
  } value;
};

struct HostList {
  HostVariable* head = nullptr;
  HostVariable* tail = nullptr;
  uint32_t count = 0;
};

// The element sizes of types 0..6 (a vector or text element is its block's address).
inline constexpr uint32_t kHostElementSize[host_menus::kVariableTypeCount] = {
    0, 1, 2, 4, 4, sizeof(void*), sizeof(void*)};

inline uint8_t HostType(const HostVariable& v) {
  return v.flags & host_menus::kVariableTypeMask;
}

inline bool HostScalarType(uint8_t type) {
  return type >= host_menus::kVariableByte && type <= host_menus::kVariableFloat;
}

inline char HostLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The listed names' filter: FNV-1a of the lowered name, two bits of 4,096.
class HostListedNames {
 public:
  static uint64_t HashOf(const char* name) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char* c = name; *c != 0; ++c)
      hash = (hash ^ static_cast<uint8_t>(HostLower(*c))) * 0x100000001B3ull;
    return hash;
  }
  void Build(const HostList& list) {
    bits_ = {};
    const HostVariable* v = list.head;
    for (uint32_t i = 0; i < kHostMaxVariables && v != nullptr; ++i, v = v->next)
      Add(HashOf(v->name));
  }
  bool MayBeListed(uint64_t hash) const {
    for (const uint64_t bit : {hash & 0xFFF, (hash >> 32) & 0xFFF})
      if ((bits_[bit / 64] & (uint64_t{1} << (bit % 64))) == 0) return false;
    return true;
  }
  void Add(uint64_t hash) {
    for (const uint64_t bit : {hash & 0xFFF, (hash >> 32) & 0xFFF})
      bits_[bit / 64] |= uint64_t{1} << (bit % 64);
  }

 private:
  std::array<uint64_t, 64> bits_{};
};

inline bool HostSameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (HostLower(*a) != HostLower(*b)) return false;
    if (*a == 0) return true;
  }
}

inline HostVariable* HostFind(const HostList& list, const char* name) {
  HostVariable* v = list.head;
  for (uint32_t i = 0; i < kHostMaxVariables && v != nullptr; ++i, v = v->next)
    if (HostSameName(v->name, name)) return v;
  return nullptr;
}

// Unlinks the variable and frees its elements, its storage, its name and its node.
inline void HostDelete(HostList& list, HostVariable* v) {
  if (v->next != nullptr) v->next->prev = v->prev;
  if (v->prev != nullptr) v->prev->next = v->next;
  if (v->list != nullptr) {
    if (list.head == v) list.head = v->next;
    if (list.tail == v) list.tail = v->prev;
    if (list.count != 0) --list.count;
  }
  v->next = v->prev = nullptr;
  v->list = nullptr;
  const uint8_t type = HostType(*v);
  const bool by_address = type == host_menus::kVariableVector || type == host_menus::kVariableText;
  if (v->count == 1) {
    if (by_address) std::free(v->value.block);
  } else if (type >= host_menus::kVariableByte && type <= host_menus::kVariableText) {
    if (by_address) {
      void** elements = static_cast<void**>(v->value.block);
      for (uint32_t i = 0; elements != nullptr && i < v->count; ++i) std::free(elements[i]);
    }
    std::free(v->value.block);
  }
  std::free(v->name);
  std::free(v);
}

// A zero-filled copy of the text with its zero; nullptr when there is no memory.
inline char* HostCopyText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::calloc(1, length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

// The new variable (kept and saved as asked), replacing one of the same name; nullptr when
// memory ran out. With listed, the search runs only where it says the name may be listed.
inline HostVariable* HostDeclare(HostList& list, const char* name, uint8_t type, uint8_t count,
                                 bool kept, bool saved, HostListedNames* listed) {
  char* copy = HostCopyText(name);
  if (copy == nullptr) return nullptr;
  const uint64_t hash = listed != nullptr ? HostListedNames::HashOf(copy) : 0;
  if (listed == nullptr || listed->MayBeListed(hash)) {
    if (HostVariable* old = HostFind(list, copy)) HostDelete(list, old);
  }
  type &= host_menus::kVariableTypeMask;
  const size_t bytes = count == 1 ? 0 : size_t{kHostElementSize[type]} * count;
  auto* node = static_cast<HostVariable*>(std::calloc(1, sizeof(HostVariable)));
  void* storage = node != nullptr && bytes != 0 ? std::calloc(1, bytes) : nullptr;
  if (node == nullptr || (bytes != 0 && storage == nullptr)) {
    std::free(node);
    std::free(copy);
    return nullptr;
  }
  node->name = copy;
  node->value.block = storage;
  node->flags = static_cast<uint8_t>(type | (kept ? host_menus::kVariableKept : 0) |
                                     (saved ? host_menus::kVariableSaved : 0));
  node->count = count;
  node->list = &list;
  node->prev = list.tail;
  if (list.head == nullptr)
    list.head = node;
  else
    list.tail->next = node;
  list.tail = node;
  ++list.count;
  if (listed != nullptr) listed->Add(hash);
  return node;
}

// Deletes every saved variable, head to tail, the successor read before each step.
inline void HostDeleteSaved(HostList& list) {
  HostVariable* v = list.head;
  for (uint32_t i = 0; i < kHostMaxVariables && v != nullptr; ++i) {
    HostVariable* next = v->next;
    if ((v->flags & host_menus::kVariableSavedBit) != 0) HostDelete(list, v);
    v = next;
  }
}

inline void HostDeleteAll(HostList& list) {
  while (list.head != nullptr) HostDelete(list, list.head);
}

// Element i's block of a vector or text variable.
inline void* HostElementBlock(const HostVariable& v, uint32_t i) {
  if (v.count == 1) return v.value.block;
  return v.value.block != nullptr ? static_cast<void* const*>(v.value.block)[i] : nullptr;
}

// A text as stored: its length with its zero, cut to what one length byte can say.
inline uint32_t HostTextBytes(const char* text) {
  const size_t length = text != nullptr ? strnlen(text, kHostMaxStoredLength + 1) : 0;
  return static_cast<uint32_t>(length > kHostMaxStoredLength ? kHostMaxStoredLength : length) + 1;
}

inline uint32_t HostValueBytes(const HostVariable& v) {
  const uint8_t type = HostType(v);
  if (HostScalarType(type)) return kHostElementSize[type] * v.count;
  if (type == host_menus::kVariableVector) return host_menus::kVectorBytes * v.count;
  if (type != host_menus::kVariableText) return 0;
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < v.count; ++i)
    bytes += 1 + HostTextBytes(static_cast<const char*>(HostElementBlock(v, i)));
  return bytes;
}

// The body being written: the caller makes sure each record fits.
class HostBodyWriter {
 public:
  explicit HostBodyWriter(uint8_t* out) : out_(out) {}
  uint32_t size() const { return used_; }
  uint32_t room() const { return host_menus::kSaveBodyCapacity - used_; }
  void Byte(uint8_t b) { out_[used_++] = b; }
  void Bytes(const void* from, uint32_t count) {
    std::memcpy(out_ + used_, from, count);
    used_ += count;
  }
  void Half(uint16_t h) {
    const uint16_t be = __builtin_bswap16(h);
    Bytes(&be, 2);
  }
  void Word(uint32_t w) {
    const uint32_t be = __builtin_bswap32(w);
    Bytes(&be, 4);
  }
  void Zeros(uint32_t count) {
    std::memset(out_ + used_, 0, count);
    used_ += count;
  }

 private:
  uint8_t* out_;
  uint32_t used_ = 0;
};

// A scalar variable's elements in their big-endian form.
inline void HostWriteScalars(HostBodyWriter& out, const HostVariable& v, uint8_t type) {
  if (v.count == 1) {
    if (type == host_menus::kVariableByte) out.Byte(v.value.byte);
    else if (type == host_menus::kVariableHalf) out.Half(v.value.half);
    else out.Word(v.value.word);
    return;
  }
  const void* storage = v.value.block;
  if (storage == nullptr) {
    out.Zeros(kHostElementSize[type] * v.count);
    return;
  }
  for (uint32_t i = 0; i < v.count; ++i) {
    if (type == host_menus::kVariableByte) out.Byte(static_cast<const uint8_t*>(storage)[i]);
    else if (type == host_menus::kVariableHalf) out.Half(static_cast<const uint16_t*>(storage)[i]);
    else out.Word(static_cast<const uint32_t*>(storage)[i]);
  }
}

inline void HostWriteValue(HostBodyWriter& out, const HostVariable& v) {
  const uint8_t type = HostType(v);
  if (HostScalarType(type)) {
    HostWriteScalars(out, v, type);
  } else if (type == host_menus::kVariableVector) {
    for (uint32_t i = 0; i < v.count; ++i) {
      const auto* vector = static_cast<const uint32_t*>(HostElementBlock(v, i));
      if (vector == nullptr) {
        out.Zeros(host_menus::kVectorBytes);
        continue;
      }
      for (uint32_t k = 0; k < 3; ++k) out.Word(vector[k]);
    }
  } else if (type == host_menus::kVariableText) {
    for (uint32_t i = 0; i < v.count; ++i) {
      const char* text = static_cast<const char*>(HostElementBlock(v, i));
      const uint32_t bytes = HostTextBytes(text);
      out.Byte(static_cast<uint8_t>(bytes));
      if (bytes > 1) out.Bytes(text, bytes - 1);
      out.Byte(0);
    }
  }
}

// The body: the two records' bytes, a record per saved variable while it fits with the end
// marker after it, then the end marker. Returns its size.
inline uint32_t HostBuildBody(const HostList& list, const uint8_t* records, uint8_t* body) {
  HostBodyWriter out(body);
  out.Bytes(records, kHostRecordsBytes);
  const HostVariable* v = list.head;
  for (uint32_t i = 0; i < kHostMaxVariables && v != nullptr; ++i, v = v->next) {
    if ((v->flags & host_menus::kVariableSavedBit) == 0) continue;
    const uint8_t type = HostType(*v);
    if (type < host_menus::kVariableByte || type > host_menus::kVariableText) continue;
    const size_t name_length = strnlen(v->name, kHostMaxStoredLength + 1);
    if (name_length > kHostMaxStoredLength) continue;
    const uint32_t name_bytes = static_cast<uint32_t>(name_length) + 1;
    const uint32_t record = 1 + name_bytes + 2 + HostValueBytes(*v);
    if (record + 1 > out.room()) break;
    out.Byte(static_cast<uint8_t>(name_bytes));
    out.Bytes(v->name, name_bytes);
    out.Byte(v->flags);
    out.Byte(v->count);
    HostWriteValue(out, *v);
  }
  out.Byte(host_menus::kSaveEndMarker);
  return out.size();
}

struct HostRecordHead {
  const char* name;
  uint8_t flags;
  uint8_t count;
  uint32_t value;  // the first value byte's offset
};

// The zero of a name or text is its last byte and its only one.
inline bool HostEndsAtItsZero(const uint8_t* text, uint32_t bytes) {
  return bytes != 0 && std::memchr(text, 0, bytes) == text + bytes - 1;
}

// Reads one record head at at (past its length byte) and steps over its value; false for a
// record the body cannot hold.
inline bool HostReadRecord(const uint8_t* body, uint32_t size, uint32_t& at, uint8_t name_bytes,
                           HostRecordHead& head) {
  if (uint32_t{name_bytes} + 2 > size - at) return false;
  if (!HostEndsAtItsZero(body + at, name_bytes)) return false;
  head.name = reinterpret_cast<const char*>(body + at);
  at += name_bytes;
  head.flags = body[at++];
  head.count = body[at++];
  head.value = at;
  const uint8_t type = head.flags & host_menus::kVariableTypeMask;
  if (HostScalarType(type) || type == host_menus::kVariableVector) {
    const uint32_t element =
        type == host_menus::kVariableVector ? host_menus::kVectorBytes : kHostElementSize[type];
    const uint32_t bytes = element * head.count;
    if (bytes > size - at) return false;
    at += bytes;
    return true;
  }
  if (type != host_menus::kVariableText) return false;
  for (uint32_t i = 0; i < head.count; ++i) {
    if (at >= size) return false;
    const uint8_t bytes = body[at++];
    if (bytes > size - at || !HostEndsAtItsZero(body + at, bytes)) return false;
    at += bytes;
  }
  return true;
}

// The whole body checked before anything is taken from it.
inline bool HostCheckBody(const uint8_t* body, uint32_t size) {
  if (size < host_menus::kSaveMinimumBody || size > host_menus::kSaveBodyCapacity) return false;
  uint32_t at = kHostRecordsBytes;
  for (;;) {
    if (at >= size) return false;
    const uint8_t name_bytes = body[at++];
    if (name_bytes == host_menus::kSaveEndMarker) return true;
    HostRecordHead head;
    if (!HostReadRecord(body, size, at, name_bytes, head)) return false;
  }
}

inline uint16_t HostLoadHalf(const uint8_t* p) {
  uint16_t h;
  std::memcpy(&h, p, 2);
  return __builtin_bswap16(h);
}

inline uint32_t HostLoadWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return __builtin_bswap32(w);
}

// Scalars from their big-endian form into the value or the storage.
inline void HostTakeScalars(HostVariable& v, uint8_t type, const uint8_t* from) {
  if (v.count == 1) {
    if (type == host_menus::kVariableByte) v.value.byte = from[0];
    else if (type == host_menus::kVariableHalf) v.value.half = HostLoadHalf(from);
    else v.value.word = HostLoadWord(from);
    return;
  }
  void* storage = v.value.block;
  for (uint32_t i = 0; storage != nullptr && i < v.count; ++i) {
    if (type == host_menus::kVariableByte)
      static_cast<uint8_t*>(storage)[i] = from[i];
    else if (type == host_menus::kVariableHalf)
      static_cast<uint16_t*>(storage)[i] = HostLoadHalf(from + 2 * i);
    else
      static_cast<uint32_t*>(storage)[i] = HostLoadWord(from + 4 * i);
  }
}

// Declares the record's variable (kept and saved) and fills it; false when memory ran out.
inline bool HostTakeRecord(HostList& list, const uint8_t* body, const HostRecordHead& head,
                           HostListedNames& listed) {
  const uint8_t type = head.flags & host_menus::kVariableTypeMask;
  HostVariable* v = HostDeclare(list, head.name, type, head.count, true, true, &listed);
  if (v == nullptr) return false;
  const uint8_t* at = body + head.value;
  if (HostScalarType(type)) {
    HostTakeScalars(*v, type, at);
    return true;
  }
  if (type != host_menus::kVariableVector && type != host_menus::kVariableText) return true;
  for (uint32_t i = 0; i < head.count; ++i) {
    void* block;
    if (type == host_menus::kVariableVector) {
      auto* vector = static_cast<uint32_t*>(std::calloc(1, host_menus::kVectorBytes));
      if (vector == nullptr) return false;
      for (uint32_t k = 0; k < 3; ++k) vector[k] = HostLoadWord(at + 4 * k);
      at += host_menus::kVectorBytes;
      block = vector;
    } else {
      const uint8_t bytes = *at++;
      block = std::calloc(1, bytes);
      if (block == nullptr) return false;
      std::memcpy(block, at, bytes);
      at += bytes;
    }
    if (head.count == 1)
      v->value.block = block;
    else
      static_cast<void**>(v->value.block)[i] = block;
  }
  return true;
}

// Declares every record of a checked body, in order.
inline bool HostTakeBody(HostList& list, const uint8_t* body, uint32_t size) {
  HostListedNames listed;
  listed.Build(list);
  uint32_t at = kHostRecordsBytes;
  while (at < size) {
    const uint8_t name_bytes = body[at++];
    if (name_bytes == host_menus::kSaveEndMarker) return true;
    HostRecordHead head;
    if (!HostReadRecord(body, size, at, name_bytes, head)) return true;
    if (!HostTakeRecord(list, body, head, listed)) return false;
  }
  return true;
}

}  // namespace save_body_bench
