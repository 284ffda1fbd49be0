// What the fuzz targets of the script built-ins share: the handler rows (a table, a handler's
// address and the table indices it serves), the input reader, the call and argument nodes, the
// node handlers the evaluation needs, and the stub that answers every address no function serves
// (the callees of subsystems not built).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>

#include "../support/script_node_layout.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::fuzz::builtins {

enum Table : uint8_t { kProc, kFunc };
struct Slot {
  Table table;
  uint32_t index;
  uint32_t address;
};

inline const vdk::guest::ImageTable& TableOf(Table t) {
  return t == kProc ? script::interpreter::kProcedureTable : script::interpreter::kFunctionTable;
}

// Answers its second argument (a handler's node, for the sweeps) and changes nothing else.
inline void Stub(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = ctx.r4.u32;
}
// Every address of the code range no function serves answers from the stub.
inline void StubUnservedAddresses(uint8_t* base) {
  for (uint32_t a = vdk::image::kCodeBase; a < vdk::image::kCodeBase + vdk::image::kCodeSize;
       a += 4) {
    if (vdk::runtime::ReadFunctionTable(base, a) == nullptr)
      vdk::runtime::WriteFunctionTable(base, a, &Stub);
  }
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Half() { return static_cast<uint16_t>(Byte() << 8 | Byte()); }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

inline void WriteNode(uint8_t* base, uint32_t node, uint32_t payload, uint8_t depth, uint8_t type) {
  vdk::mem::Store32(base, node, payload);
  vdk::mem::Store8(base, node + 4, 0);
  vdk::mem::Store8(base, node + 5, 0);
  vdk::mem::Store8(base, node + 6, depth);
  vdk::mem::Store8(base, node + 7, type);
}

// The node handlers of the payload types the argument nodes use (fields and variables left out:
// they would reach the owner's variable storage, which no fuzz scene plants).
inline void PlantNodeHandlers(uint8_t* base) {
  namespace layout = tavo::test::script;
  const auto& handlers = script::interpreter::kNodeHandlerTable;
  for (const layout::PayloadType& p : layout::kPayloadTypes)
    vdk::mem::Store32(base, handlers.EntryAddress(p.type), p.handler);
  for (const layout::PlantedHandler& h : layout::kOtherHandlers) {
    if (h.type == layout::kTypeField || h.type == layout::kTypeVariable) continue;
    vdk::mem::Store32(base, handlers.EntryAddress(h.type), h.handler);
  }
}

}  // namespace tavo::fuzz::builtins
