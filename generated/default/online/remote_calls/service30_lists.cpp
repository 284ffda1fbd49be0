// The thirty-method service's list of u32 values.
#include "online/remote_calls/service30_lists.h"

#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists_walk.h"
#include "online/protocol_types/field_codecs.h"
#include "online/serialisation/message_stream.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

std::vector<uint32_t> ElementsOf(uint32_t list) {
  return connection_manager::OwnedListElements<vdk::be_u32>(list);
}

bool WriteWord(uint32_t stream, uint32_t value) {
  StackLocal<vdk::be_u32> word;
  *word = value;
  return serialisation::StreamWrite(stream, word.address(), 4, 1);
}

}  // namespace

bool ConstructU32List(uint32_t list) {
  vdk::guest::Enter<"ConstructU32List">();
  return collections::ContainerListInit(list);
}

void ClearU32List(uint32_t list) {
  vdk::guest::Enter<"ClearU32List">();
  collections::ContainerListClear(list);
}

void DestroyU32List(uint32_t list) {
  vdk::guest::Enter<"DestroyU32List">();
  collections::ContainerListDestroy(list);
}

bool AppendToU32List(uint32_t list, uint32_t value) {
  vdk::guest::Enter<"AppendToU32List">();
  StackLocal<vdk::be_u32> word;
  *word = value;
  const uint32_t head = At<strings::LinkedList>(list).head;
  return collections::ContainerListInsert(list, head, word.address(), 4) != 0;
}

std::vector<uint32_t> U32ListValues(uint32_t list) {
  std::vector<uint32_t> values;
  for (const uint32_t element : ElementsOf(list)) values.push_back(At<vdk::be_u32>(element));
  return values;
}

bool WriteU32List(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"WriteU32List">();
  const std::vector<uint32_t> elements = ElementsOf(list);
  bool written = WriteWord(stream, static_cast<uint32_t>(elements.size()));
  for (const uint32_t element : elements)
    written &= serialisation::StreamWrite(stream, element, 4, 1);
  return written;
}

bool ReadU32List(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"ReadU32List">();
  ClearU32List(list);
  uint32_t count = 0;
  if (!protocol_types::ReadElementCount(stream, kU32ListElementWireSize, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    StackLocal<vdk::be_u32> value;
    *value = 0;
    if (!serialisation::StreamRead(stream, value.address(), 4, 1)) return false;
    if (!AppendToU32List(list, *value)) return false;
  }
  return true;
}

}  // namespace tavo::online::remote_calls
