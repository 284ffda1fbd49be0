// The data block sink (DataBlockSinkRecord, protocol_types_instance_records.h): an optional
// receiver, per framework instance, of the built-in data blocks the protocol registrars submit
// when they are first acquired. The framework makes none: every submission then finds no sink and
// does nothing; a program that embeds the framework may build one (a class deriving from the
// sink's, with its own slot 5). Also the block registry (`BlockRegistryVariable`,
// `GetBlockRegistry`).
//
// A sink is bound to the instance of the thread that builds it and is removed by a thread of the
// same instance. No lock is taken.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The sink's class: slot 0 DeleteDataBlockSink, slots 1 to 4 empty, slot 5 accept (block, byte
// length), which the base class ignores.
uint32_t DataBlockSinkTable();
// The per-instance 32-bit variable holding each instance's sink (initial value 0), made on first
// use once per framework generation. Also `CurrentDataBlockSink`, `BlockRegistryVariable`.
uint32_t DataBlockSinkVariable();
// The exit step: the variable deleted (out of the registry chain, its array and storage freed)
// and forgotten; a later use makes it again.
void DestroyDataBlockSinkVariable();

// The sink's class, then the sink made the calling thread's instance's.
void ConstructDataBlockSink(uint32_t sink);
// The sink's class, then the calling thread's instance's sink cleared (whatever it held).
void DestroyDataBlockSink(uint32_t sink);
// DestroyDataBlockSink, then the sink freed (category 3) when bit 0 of `flags` is set. Returns the
// sink.
uint32_t DeleteDataBlockSink(uint32_t sink, uint32_t flags);

// The calling thread's instance's sink, 0 for none. Also GetBlockRegistry.
uint32_t GetDataBlockSink();
inline uint32_t GetBlockRegistry() {
  return GetDataBlockSink();
}
// The block and its length handed to the calling thread's instance's sink (slot 5); nothing
// without a sink.
void SubmitDataBlock(uint32_t block, uint32_t length);
// The built-in blocks (builtin_blocks.h): block A; blocks A and B; block A twice and the protocol
// block.
void SubmitBuiltinBlockA();
void SubmitBuiltinBlocksAB();
void SubmitProtocolDataBlocks();
// A registrar's set-up submissions: block A, the protocol blocks, blocks A and B, block A, then
// the registrar's own block.
void SubmitRegistrarBlocks(uint32_t block, uint32_t length);

}  // namespace tavo::online::protocol_types
