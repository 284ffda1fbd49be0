// Small routines of the game entry module: the rooted path builder, the transform copy and the
// one-field record accessors.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/small_routines/small_routines_records.h"
#include "engine/transform/transform_records.h"
#include "frontend/movie/movie_api.h"

namespace tavo::engine::game {
namespace {

// Only gives the address a type. No memory is touched until a member is used, and the address
// itself is not checked.
vdk::GuestPtr<AccessedRecord> Record(uint32_t address) {
  return vdk::GuestPtr<AccessedRecord>{address};
}

}  // namespace

void BuildRootedPath(uint32_t buffer) {
  vdk::guest::Enter(kBuildRootedPath);
  frontend::movie::kCopyDataRootPath(buffer);
  // Strcat looks for the zero that ends the text already in the buffer, so the root path has to be
  // copied first. The buffer needs room for both texts and one zero; no size is passed along to
  // limit them.
  vdk::crt::Strcat(buffer, kRootedPathSuffixText);
}
VDK_GUEST_FUNCTION(kBuildRootedPath, BuildRootedPath);

uint32_t CopyTransform(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kCopyTransform);
  // A plain byte copy, so no float is converted on the way and the two records must not overlap.
  // Memcpy's own result, the destination, is passed on.
  return vdk::crt::Memcpy(destination, source, sizeof(transform::Transform));
}
VDK_GUEST_FUNCTION(kCopyTransform, CopyTransform);

uint32_t ReadWord20(uint32_t record) {
  vdk::guest::Enter(kReadWord20);
  // The member is a big-endian guest word; the conversion to uint32_t gives the caller its value
  // in host order.
  return Record(record)->word_20;
}
VDK_GUEST_FUNCTION(kReadWord20, ReadWord20);

uint32_t ReadWord2C(uint32_t record) {
  vdk::guest::Enter(kReadWord2C);
  return Record(record)->word_2c;
}
VDK_GUEST_FUNCTION(kReadWord2C, ReadWord2C);

void WriteWord2C(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kWriteWord2C);
  Record(record)->word_2c = value;
}
VDK_GUEST_FUNCTION(kWriteWord2C, WriteWord2C);

uint8_t ReadByte28(uint32_t record) {
  vdk::guest::Enter(kReadByte28);
  return Record(record)->byte_28;
}
VDK_GUEST_FUNCTION(kReadByte28, ReadByte28);

uint32_t WriteWordF8(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kWriteWordF8);
  Record(record)->word_f8 = value;
  // Answers from the argument, without reading the field back.
  return value;
}
VDK_GUEST_FUNCTION(kWriteWordF8, WriteWordF8);

uint32_t ReadWordF8(uint32_t record) {
  vdk::guest::Enter(kReadWordF8);
  return Record(record)->word_f8;
}
VDK_GUEST_FUNCTION(kReadWordF8, ReadWordF8);

}  // namespace tavo::engine::game
