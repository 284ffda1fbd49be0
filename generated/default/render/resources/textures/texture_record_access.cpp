// The texture record's accessors: single fields read and written for the material code, the scene
// driver and the font code. None checks its record.
#include <string>

#include <vdk/guest/strings.h>

#include "render/resources/texture_lookup_api.h"

namespace tavo::render::resources {

namespace {

// Writes through a big-endian word pointer, so a byte field handed in here reaches the caller as a
// full 32-bit value with its upper 24 bits zero.
void WriteWord(vdk::GuestPtr<vdk::be_u32> out, uint32_t value) {
  *out = value;
}

}  // namespace

// Gives the working height, which LoadTextureFile resets from full_height before each file load
// and then forces to 1 when the record has kTextureFlagSquareRamp.
uint32_t GetTextureHeight(TexturePtr record) {
  vdk::guest::Enter<"GetTextureHeight">();
  return record->height;
}

uint32_t GetTextureWidth(TexturePtr record) {
  vdk::guest::Enter<"GetTextureWidth">();
  return record->width;
}

uint32_t GetTextureFullHeight(TexturePtr record) {
  vdk::guest::Enter<"GetTextureFullHeight">();
  return record->full_height;
}

// Unlike full_height, this field is left alone by the square ramp case of LoadTextureFile, which
// only copies it into width.
uint32_t GetTextureFullWidth(TexturePtr record) {
  vdk::guest::Enter<"GetTextureFullWidth">();
  return record->full_width;
}

// The height comes before the width in the outputs; both are 32-bit words, so swapped arguments
// still compile.
void GetTextureSize(TexturePtr record, vdk::GuestPtr<vdk::be_u32> height_out,
                    vdk::GuestPtr<vdk::be_u32> width_out) {
  vdk::guest::Enter<"GetTextureSize">();
  WriteWord(height_out, record->height);
  WriteWord(width_out, record->width);
}

uint32_t GetTextureFlags(TexturePtr record) {
  vdk::guest::Enter<"GetTextureFlags">();
  return record->flags;
}

// Replaces the whole word. To change one bit, read the word first and merge, or bits such as
// kTextureFlagDds and kTextureFlagSquareRamp, which the file load sets or tests, are lost.
void SetTextureFlags(TexturePtr record, uint32_t value) {
  vdk::guest::Enter<"SetTextureFlags">();
  record->flags = value;
}

// Reads the same field as GetTextureFlags, so a value set through either setter is seen by both
// getters.
uint32_t GetTextureFlagsWord(TexturePtr record) {
  vdk::guest::Enter<"GetTextureFlagsWord">();
  return record->flags;
}

void SetTextureFlagsWord(TexturePtr record, uint32_t value) {
  vdk::guest::Enter<"SetTextureFlagsWord">();
  record->flags = value;
}

// Both bits are changed in a local copy that is stored once, which keeps the other bits of the
// usage byte. Any nonzero argument sets its bit and zero clears it.
void SetTextureUsageBits(TexturePtr record, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SetTextureUsageBits">();
  uint8_t usage = record->usage;
  usage = kTextureUsageA.With(usage, a != 0);
  usage = kTextureUsageB.With(usage, b != 0);
  record->usage = usage;
}

void GetTextureUsageBits(TexturePtr record, vdk::GuestPtr<vdk::be_u32> a_out,
                         vdk::GuestPtr<vdk::be_u32> b_out) {
  vdk::guest::Enter<"GetTextureUsageBits">();
  const uint8_t usage = record->usage;
  WriteWord(a_out, kTextureUsageA.Get(usage) ? 1 : 0);
  WriteWord(b_out, kTextureUsageB.Get(usage) ? 1 : 0);
}

uint32_t GetTextureFlagByte(TexturePtr record) {
  vdk::guest::Enter<"GetTextureFlagByte">();
  return record->usage;
}

// Overwrites the entire usage byte, including the two bits SetTextureUsageBits manages. Only the
// low 8 bits are kept: 0x1FF is stored as 0xFF.
void SetTextureFlagByte(TexturePtr record, uint32_t value) {
  vdk::guest::Enter<"SetTextureFlagByte">();
  record->usage = static_cast<uint8_t>(value);
}

void GetTextureSwitch(TexturePtr record, vdk::GuestPtr<vdk::be_u32> out) {
  vdk::guest::Enter<"GetTextureSwitch">();
  WriteWord(out, record->switch_byte);
}

// The value is tested before it is narrowed, so 256 stores 1 here, while the plain byte setters
// below would store 0.
void SetTextureSwitch(TexturePtr record, uint32_t value) {
  vdk::guest::Enter<"SetTextureSwitch">();
  record->switch_byte = value != 0 ? 1 : 0;
}

uint32_t GetTextureKind(TexturePtr record) {
  vdk::guest::Enter<"GetTextureKind">();
  return record->kind;
}

// Keeps the low 8 bits only, so 0x102 reads back from GetTextureKind as 2.
void SetTextureKind(TexturePtr record, uint32_t value) {
  vdk::guest::Enter<"SetTextureKind">();
  record->kind = static_cast<uint8_t>(value);
}

uint32_t GetTextureAuxByte(TexturePtr record) {
  vdk::guest::Enter<"GetTextureAuxByte">();
  return record->aux_byte;
}

void SetTextureAuxByte(TexturePtr record, uint32_t value) {
  vdk::guest::Enter<"SetTextureAuxByte">();
  record->aux_byte = static_cast<uint8_t>(value);
}

uint32_t GetTextureWordA(TexturePtr record) {
  vdk::guest::Enter<"GetTextureWordA">();
  return record->word_a;
}

void SetTextureWordA(TexturePtr record, uint32_t value) {
  vdk::guest::Enter<"SetTextureWordA">();
  record->word_a = value;
}

uint32_t GetTextureWordC(TexturePtr record) {
  vdk::guest::Enter<"GetTextureWordC">();
  return record->word_c;
}

void SetTextureWordC(TexturePtr record, uint32_t value) {
  vdk::guest::Enter<"SetTextureWordC">();
  record->word_c = value;
}

uint32_t GetTextureWordD(TexturePtr record) {
  vdk::guest::Enter<"GetTextureWordD">();
  return record->word_d;
}

void SetTextureWordD(TexturePtr record, uint32_t value) {
  vdk::guest::Enter<"SetTextureWordD">();
  record->word_d = value;
}

// Gives 1 only when both words are nonzero; word_d is not read when word_b is 0.
uint32_t AreTextureWordsBDSet(TexturePtr record) {
  vdk::guest::Enter<"AreTextureWordsBDSet">();
  if (record->word_b == 0) return 0;
  return record->word_d != 0 ? 1 : 0;
}

// The name is stored as given, with no change of case or slashes. FindLoadedTexture compares bytes
// exactly and BuildTextureDescriptor produces lower case with backslashes, so a record named
// "Wall.dds" is not found by the descriptor "wall.dds".
void SetTextureName(TexturePtr record, uint32_t name) {
  vdk::guest::Enter<"SetTextureName">();
  // The field holds 261 characters and the terminator: a longer name is cut to fit.
  const std::string text = vdk::guest::ReadString(name, kTextureNameBytes - 1);
  vdk::guest::WriteString(record.Field(&TextureRecord::name).address(), text, kTextureNameBytes);
}

// The caller's buffer must have room for kTextureNameBytes, since a full-length name takes 261
// characters and its terminator.
void GetTextureName(TexturePtr record, uint32_t out) {
  vdk::guest::Enter<"GetTextureName">();
  // A field without a terminator (a record not made by the renderer) gives its 261 characters.
  const std::string text =
      vdk::guest::ReadString(record.Field(&TextureRecord::name).address(), kTextureNameBytes - 1);
  vdk::guest::WriteString(out, text, kTextureNameBytes);
}

}  // namespace tavo::render::resources
