// String, address and variant fields and the wire text switch.
#include "online/protocol_types/fields/string_fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/collections/socket_slots.h"
#include "online/collections/string_conversions.h"
#include "online/collections/tagged_value.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/numbers/numbers_records.h"
#include "online/foundation/numbers/variant_value.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/encoding.h"
#include "online/foundation/text/text_records.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::protocol_types {
namespace {

using foundation::VariantKind;
using vdk::guest::At;
using vdk::guest::StackLocal;

// The setting: a named-value entry of the framework's registry (its value and locked byte), made
// once per framework generation with the value 1.
constinit const foundation::FrameworkConstantText kWireTextName{kWireTextSettingName};
constinit const foundation::GenerationAddress kWireTextSetting;

foundation::RegisteredValue* WireTextSetting() {
  const uint32_t entry = kWireTextSetting.Get([] {
    const uint32_t made = vdk::crt::Malloc(sizeof(foundation::RegisteredValue));
    if (made == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the wire text setting");
      return 0u;
    }
    strings::NamedValueInit(made, kWireTextName.Address(), 1);
    return made;
  });
  return entry == 0 ? nullptr : &At<foundation::RegisteredValue>(entry);
}

// The longest text a string field carries before its NUL.
constexpr uint32_t kLongestFieldText = kLargestCountedField - 1;

uint32_t CharsOf(uint32_t string) {
  return At<vdk::be_u32>(string);
}

void ZeroBytes(uint32_t address, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) At<uint8_t>(address + i) = 0;
}

// The bytes of the text at `text` (at most `limit`) before its NUL.
uint32_t TextLength(uint32_t text, uint32_t limit) {
  return foundation::HeldTextLength(text, limit);
}

// The count and the bytes stored straight into the room the stream's buffer already has, in the
// order the two appends store them (the count first, then the bytes, moved as memmove moves
// them). False, nothing written, when the buffer has not the room (a size at or above its
// capacity included) or the bytes do not lie whole in guest memory on one side of the physical
// view: the two appends then go their ordinary way.
bool WriteCountedInPlace(uint32_t stream, uint32_t source, uint64_t count) {
  const uint32_t buffer = foundation::MessageStreamGetBuffer(stream);
  if (buffer == 0 || count == 0) return false;
  const auto& record = At<shared_objects::PooledBufferRecord>(buffer);
  const uint32_t size = record.size, capacity = record.capacity;
  if (size > capacity || capacity - size < 2 + count) return false;
  const auto bytes = static_cast<uint32_t>(count);
  const bool crosses_views = source < vdk::mem::kPhysicalViewStart &&
                             uint64_t{source} + bytes > vdk::mem::kPhysicalViewStart;
  if (crosses_views || !vdk::guest::HoldsBytes(source, bytes)) return false;
  uint8_t* to = serialisation::StreamAppendInPlace(stream, 2 + bytes);
  if (to == nullptr) return false;
  to[0] = static_cast<uint8_t>(bytes);
  to[1] = static_cast<uint8_t>(bytes >> 8);
  std::memmove(to + 2, vdk::guest::HostOf(source), bytes);
  return true;
}

// Writes the count and `count` bytes from `source`, which hold the wire text, its NUL and zeros.
// A count past the field's 16 bits is cut: the text's first bytes up to a character boundary
// (`utf8`: never inside a multi-byte sequence) within 65,534, then one NUL.
bool WriteCounted(uint32_t stream, uint32_t source, uint64_t count, bool utf8) {
  if (count <= kLargestCountedField && WriteCountedInPlace(stream, source, count)) return true;
  StackLocal<vdk::be_u16> count_word;
  if (count <= kLargestCountedField) {
    *count_word = static_cast<uint16_t>(count);
    return serialisation::StreamWrite(stream, count_word.address(), 2, 1) &&
           serialisation::StreamWriteBytes(stream, source, static_cast<uint32_t>(count));
  }
  uint32_t cut = TextLength(source, kLongestFieldText);
  if (utf8 && cut == kLongestFieldText) {
    // Back off over continuation bytes so a sequence that crosses the cut goes whole.
    uint32_t lead = cut;
    while (lead > 0 && (At<uint8_t>(source + lead) & 0xC0) == 0x80) --lead;
    cut = lead;
  }
  VDK_LOG_WARN(foundation::OnlineLog(),
               "a string field of {} bytes is longer than its 16-bit count holds: sent cut to {}",
               count, cut + 1);
  *count_word = static_cast<uint16_t>(cut + 1);
  StackLocal<vdk::be_u8> terminator;
  return serialisation::StreamWrite(stream, count_word.address(), 2, 1) &&
         serialisation::StreamWriteBytes(stream, source, cut) &&
         serialisation::StreamWriteBytes(stream, terminator.address(), 1);
}

// A temporary block of `size` bytes (a framework array), released when the scope ends.
class TemporaryArray {
 public:
  explicit TemporaryArray(uint32_t size)
      : address_(core_runtime::FrameworkNewArray(size, core_runtime::kNoSourceFile, 0)) {}
  ~TemporaryArray() {
    if (address_ != 0) core_runtime::FrameworkDeleteArray(address_);
  }
  TemporaryArray(const TemporaryArray&) = delete;
  TemporaryArray& operator=(const TemporaryArray&) = delete;
  uint32_t address() const { return address_; }

 private:
  uint32_t address_;
};

// The UTF-8 conversion buffer on the guest stack, its block released when the scope ends.
class ConversionBuffer {
 public:
  ConversionBuffer() = default;
  ~ConversionBuffer() { foundation::Utf8BufferDestroy(record_.address()); }
  ConversionBuffer(const ConversionBuffer&) = delete;
  ConversionBuffer& operator=(const ConversionBuffer&) = delete;
  uint32_t address() const { return record_.address(); }
  uint32_t data() const { return foundation::Utf8BufferData(record_.address()); }
  uint32_t size() const { return foundation::Utf8BufferSize(record_.address()); }

 private:
  StackLocal<foundation::Utf8Buffer> record_;
};

// Which conversion a string field makes, from one read of the wire text setting and the local
// text switch (ConvertsEightBitToUtf8 and ConvertsUtf8ToEightBit each read both).
enum class FieldConversion { kNone, kEightBitToUtf8, kUtf8ToEightBit };

struct FieldTexts {
  FieldConversion conversion;
  uint32_t local_utf8;
};

FieldTexts FieldTextsNow() {
  const foundation::RegisteredValue* setting = WireTextSetting();
  const uint32_t wire_utf8 = setting == nullptr ? 1 : uint32_t{setting->stored_value};
  const uint32_t local_utf8 = foundation::GetTextEncodingSwitch();
  if (wire_utf8 == 1 && local_utf8 == 0) return {FieldConversion::kEightBitToUtf8, local_utf8};
  if (wire_utf8 == 0 && local_utf8 == 1) return {FieldConversion::kUtf8ToEightBit, local_utf8};
  return {FieldConversion::kNone, local_utf8};
}

}  // namespace

// --- The wire text switch -------------------------------------------------------------------

uint32_t GetWireTextIsUtf8() {
  const foundation::RegisteredValue* setting = WireTextSetting();
  return setting == nullptr ? 1 : uint32_t{setting->stored_value};
}

bool SetWireTextIsUtf8(uint32_t value) {
  foundation::RegisteredValue* setting = WireTextSetting();
  if (setting == nullptr || setting->frozen != 0) return false;
  setting->stored_value = value;
  return true;
}

void LockWireTextIsUtf8(uint8_t locked) {
  if (foundation::RegisteredValue* setting = WireTextSetting()) setting->frozen = locked;
}

uint32_t GetLocalTextIsUtf8() {
  return foundation::GetTextEncodingSwitch();
}

bool ConvertsEightBitToUtf8() {
  vdk::guest::Enter<"ConvertsEightBitToUtf8">();
  return GetWireTextIsUtf8() == 1 && GetLocalTextIsUtf8() == 0;
}

bool ConvertsUtf8ToEightBit() {
  vdk::guest::Enter<"ConvertsUtf8ToEightBit">();
  return GetWireTextIsUtf8() == 0 && GetLocalTextIsUtf8() == 1;
}

// --- String fields --------------------------------------------------------------------------

bool WriteStringField(uint32_t stream, uint32_t string) {
  vdk::guest::Enter<"WriteStringField">();
  const uint32_t chars = CharsOf(string);
  if (chars == 0) {
    StackLocal<vdk::be_u16> none;
    return serialisation::StreamWrite(stream, none.address(), 2, 1);
  }
  const uint64_t length = foundation::StringLength(string);
  const FieldTexts texts = FieldTextsNow();
  if (texts.conversion == FieldConversion::kEightBitToUtf8) {
    ConversionBuffer utf8;
    foundation::Utf8BufferFromString(utf8.address(), string);
    const uint32_t size = utf8.size();
    if (utf8.data() == 0 || size == 0) return false;
    const uint32_t text = TextLength(utf8.data(), size);
    ZeroBytes(utf8.data() + text, size - text);
    return WriteCounted(stream, utf8.data(), size, true);
  }
  const uint64_t count = length + 1;
  if (texts.conversion == FieldConversion::kUtf8ToEightBit) {
    TemporaryArray latin1(static_cast<uint32_t>(std::min<uint64_t>(count + 1, UINT32_MAX)));
    if (latin1.address() == 0) return false;
    foundation::Utf8ToLatin1(chars, latin1.address(), static_cast<uint32_t>(count + 1));
    const uint32_t text = TextLength(latin1.address(), static_cast<uint32_t>(count));
    ZeroBytes(latin1.address() + text, static_cast<uint32_t>(count + 1) - text);
    return WriteCounted(stream, latin1.address(), count, false);
  }
  return WriteCounted(stream, chars, count, texts.local_utf8 != 0);
}

bool ReadStringField(uint32_t stream, uint32_t string) {
  vdk::guest::Enter<"ReadStringField">();
  // The count's two bytes, least significant first, staged on the host (they are known to be
  // there, so the read is the element read's whole read).
  std::array<uint8_t, 2> count_bytes{};
  if (!foundation::MessageStreamRequireBytes(stream, 2) ||
      !serialisation::StreamReadHostBytes(stream, count_bytes)) {
    return false;
  }
  const uint32_t count = uint32_t{count_bytes[0]} | uint32_t{count_bytes[1]} << 8;
  // The bytes are known to be there before any storage is taken.
  if (!foundation::MessageStreamRequireBytes(stream, count)) return false;
  if (count == 0) return true;
  const uint32_t position = foundation::MessageStreamGetPosition(stream);
  collections::StringReserve(string, count + 1);
  const uint32_t chars = CharsOf(string);
  if (chars == 0) {
    foundation::MessageStreamSeek(stream, position + count);
    return false;
  }
  const FieldConversion conversion = FieldTextsNow().conversion;
  if (conversion == FieldConversion::kEightBitToUtf8) {
    TemporaryArray received(2 * (count + 1));
    if (received.address() == 0) {
      foundation::MessageStreamSeek(stream, position + count);
      return false;
    }
    serialisation::StreamReadBytes(stream, received.address(), count);
    At<uint8_t>(received.address() + count) = 0;
    foundation::Utf8ToLatin1(received.address(), chars, count + 1);
  } else if (conversion == FieldConversion::kUtf8ToEightBit) {
    TemporaryArray received(count + 1);
    if (received.address() == 0) {
      foundation::MessageStreamSeek(stream, position + count);
      return false;
    }
    serialisation::StreamReadBytes(stream, received.address(), count);
    At<uint8_t>(received.address() + count) = 0;
    ConversionBuffer utf8;
    foundation::Utf8BufferFromCString(utf8.address(), received.address());
    strings::StringAssignCStr(string, utf8.data());
  } else {
    serialisation::StreamReadBytes(stream, chars, count);
  }
  const uint32_t stored = CharsOf(string);
  if (stored != 0 && stored == chars) At<uint8_t>(chars + count) = 0;
  return true;
}

// --- Endpoint addresses ---------------------------------------------------------------------

bool WriteAddressField(uint32_t stream, uint32_t address) {
  vdk::guest::Enter<"WriteAddressField">();
  StackLocal<strings::FrameworkString> text;
  strings::StringFromCString(text.address(), shared_objects::GetEndpointAddressText(address));
  const bool written = WriteStringField(stream, text.address());
  strings::StringDestroy(text.address());
  return written;
}

bool ReadAddressField(uint32_t stream, uint32_t address) {
  vdk::guest::Enter<"ReadAddressField">();
  StackLocal<strings::FrameworkString> text;
  strings::StringInitEmpty(text.address());
  const bool read = ReadStringField(stream, text.address());
  if (read) collections::SetOptionalString(address, CharsOf(text.address()));
  strings::StringDestroy(text.address());
  return read;
}

// --- Variants -------------------------------------------------------------------------------

bool WriteVariantField(uint32_t stream, uint32_t variant) {
  vdk::guest::Enter<"WriteVariantField">();
  const uint32_t type = foundation::VariantType(variant);
  StackLocal<vdk::be_u64> value;
  At<vdk::be_u8>(value.address()) = static_cast<uint8_t>(type);
  if (!serialisation::StreamWrite(stream, value.address(), 1, 1)) return false;
  switch (static_cast<VariantKind>(type)) {
    case VariantKind::kSigned:
    case VariantKind::kUnsigned:
      *value = foundation::VariantGetInt64(variant);
      return serialisation::StreamWrite(stream, value.address(), 8, 1);
    case VariantKind::kReal:
      *value = std::bit_cast<uint64_t>(foundation::VariantGetReal(variant));
      return serialisation::StreamWrite(stream, value.address(), 8, 1);
    case VariantKind::kFlag:
      At<vdk::be_u8>(value.address()) = foundation::VariantGetFlag(variant);
      serialisation::StreamWriteBoolByte(stream, value.address());
      return true;
    case VariantKind::kString: {
      StackLocal<strings::FrameworkString> text;
      collections::VariantGetString(text.address(), variant);
      const bool written = WriteStringField(stream, text.address());
      strings::StringDestroy(text.address());
      return written;
    }
    case VariantKind::kValue8:
      foundation::VariantGetValue8(value.address(), variant);
      return serialisation::StreamWrite(stream, value.address(), 8, 1);
    default:
      return true;
  }
}

bool ReadVariantField(uint32_t stream, uint32_t variant) {
  vdk::guest::Enter<"ReadVariantField">();
  StackLocal<vdk::be_u64> value;
  if (!foundation::MessageStreamRequireBytes(stream, 1) ||
      !serialisation::StreamRead(stream, value.address(), 1, 1)) {
    return false;
  }
  const auto type = static_cast<VariantKind>(uint32_t{At<vdk::be_u8>(value.address())});
  const auto read_u64 = [&] {
    return foundation::MessageStreamRequireBytes(stream, 8) &&
           serialisation::StreamRead(stream, value.address(), 8, 1);
  };
  switch (type) {
    case VariantKind::kNone:
      collections::VariantDestroy(variant);
      foundation::VariantInit(variant);
      return true;
    case VariantKind::kSigned:
    case VariantKind::kUnsigned:
    case VariantKind::kReal:
    case VariantKind::kValue8:
      if (!read_u64()) return false;
      collections::VariantDestroy(variant);
      foundation::VariantSetValue8(variant, value.address());
      At<foundation::Variant>(variant).type = static_cast<uint32_t>(type);
      return true;
    case VariantKind::kFlag:
      if (!foundation::MessageStreamRequireBytes(stream, 1)) return false;
      serialisation::StreamReadBoolByte(stream, value.address());
      collections::VariantDestroy(variant);
      foundation::VariantSetFlag(variant, At<uint8_t>(value.address()));
      return true;
    case VariantKind::kString: {
      StackLocal<strings::FrameworkString> text;
      strings::StringInitEmpty(text.address());
      if (!ReadStringField(stream, text.address())) {
        strings::StringDestroy(text.address());
        return false;
      }
      // The variant takes the string's block.
      collections::VariantDestroy(variant);
      auto& fields = At<foundation::Variant>(variant);
      fields.value = uint64_t{CharsOf(text.address())} << 32;
      fields.type = static_cast<uint32_t>(VariantKind::kString);
      return true;
    }
    default:
      return true;
  }
}

}  // namespace tavo::online::protocol_types
