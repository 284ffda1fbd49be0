// Vertex and index buffers: the layer's own (created, locked, written, read back, released) and
// headers the game filled over its own pools (locked at the pool's address, never freed).
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/texture_headers.h>
#include <vdkruntime/graphics/textures.h>

#include "runtime/graphics_resource_fixture.h"

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kNoOverwrite = 0x1000;

using BufferTest = GraphicsResourceTest;

TEST_F(BufferTest, OwnPoolBuffersLockAtThePoolAddressAndFreeNothing) {
  const uint32_t data_pool = GamePhysicalBlock(0x10000);
  const uint32_t header_pool = GameBlock(0x100);
  const uint32_t blocks_before = LivePhysicalBlocks();
  const uint32_t headers_before = LiveHeapBlocks();

  // As the pools' CreateVertexBuffer does: a header of 100 bytes, then its data address.
  const uint32_t vertices = header_pool;
  g::SetVertexBufferHeader(100, 0, 0, 0, vertices);
  g::OffsetResourceAddress(vertices, data_pool + 12);
  EXPECT_EQ(ReadU32(vertices + 4), 1u);               // reference count
  EXPECT_EQ(ReadU32(vertices + 16), data_pool + 12);  // data
  EXPECT_EQ(ReadU32(vertices + 20), 100u);            // size
  EXPECT_EQ(g::LockVertexBuffer(vertices, 0, 0, 0), data_pool + 12);
  EXPECT_EQ(g::LockVertexBuffer(vertices, 16, 8, kNoOverwrite), data_pool + 28);
  EXPECT_EQ(g::LockVertexBuffer(vertices, 96, 4, 0), data_pool + 108);  // the last word
  EXPECT_EQ(g::LockVertexBuffer(vertices, 96, 8, 0), 0u);               // past the end
  EXPECT_EQ(g::LockVertexBuffer(vertices, 101, 0, 0), 0u);
  g::UnlockVertexBuffer(vertices);

  const uint32_t indices = header_pool + 36;
  g::SetIndexBufferHeader(64, 0, 1, 0, 0, indices);
  g::OffsetResourceAddress(indices, data_pool + 0x1000);
  EXPECT_EQ(ReadU16(indices + 28), 1u);  // 16-bit indices
  EXPECT_EQ(g::LockIndexBuffer(indices, 0, 0, 0), data_pool + 0x1000);
  EXPECT_EQ(g::LockVertexBuffer(indices, 0, 0, 0), 0u);  // an index buffer is no vertex buffer
  g::UnlockIndexBuffer(indices);

  EXPECT_EQ(g::Release(vertices), 0u);
  EXPECT_EQ(g::Release(indices), 0u);
  EXPECT_EQ(LivePhysicalBlocks(), blocks_before);
  EXPECT_EQ(LiveHeapBlocks(), headers_before);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(header_pool));
}

TEST_F(BufferTest, TheLayersBuffersKeepOneAddressThroughRepeatedLocksAndAreFreedAtTheLastRelease) {
  const uint32_t blocks_before = LivePhysicalBlocks();
  const uint32_t headers_before = LiveHeapBlocks();
  const uint32_t buffer = g::CreateVertexBuffer(0x2EE00, 0, 0);
  ASSERT_NE(buffer, 0u);
  const uint32_t data = g::LockVertexBuffer(buffer, 0, 0, 0);
  ASSERT_NE(data, 0u);
  EXPECT_EQ(ReadU32(buffer + 12), 1u);  // lock count
  WritePattern(data, 0x2EE00, 9);
  // Re-locked for appending while still locked, as the immediate batch does.
  EXPECT_EQ(g::LockVertexBuffer(buffer, 0, 0, kNoOverwrite), data);
  EXPECT_EQ(ReadU32(buffer + 12), 2u);
  g::UnlockVertexBuffer(buffer);
  EXPECT_EQ(ReadU32(buffer + 12), 0u);
  g::UnlockVertexBuffer(buffer);  // an unlock too many does nothing
  EXPECT_EQ(g::LockVertexBuffer(buffer, 0, 0, 0x10), data);
  EXPECT_TRUE(PatternIsThere(data, 0x2EE00, 9));
  g::UnlockVertexBuffer(buffer);

  const uint32_t indices = g::CreateIndexBuffer(48 * 10000, 0, 1, 0);
  ASSERT_NE(indices, 0u);
  const uint32_t index_data = g::LockIndexBuffer(indices, 0, 0, 0);
  EXPECT_EQ(ReadU16(index_data + 48 * 10000 - 2), 0u);  // fresh buffers read zero
  g::UnlockIndexBuffer(indices);

  EXPECT_EQ(g::AddRef(buffer), 2u);
  EXPECT_EQ(g::Release(buffer), 1u);
  EXPECT_EQ(g::Release(buffer), 0u);
  EXPECT_EQ(g::Release(indices), 0u);
  EXPECT_EQ(LivePhysicalBlocks(), blocks_before);
  EXPECT_EQ(LiveHeapBlocks(), headers_before);
}

TEST_F(BufferTest, RefusedBuffersAndHeadersAllocateAndWriteNothing) {
  const uint32_t blocks_before = LivePhysicalBlocks();
  EXPECT_EQ(g::CreateVertexBuffer(0, 0, 0), 0u);
  EXPECT_EQ(g::CreateVertexBuffer(g::kMaxBufferLength + 1, 0, 0), 0u);
  EXPECT_EQ(g::CreateIndexBuffer(64, 0, 7, 0), 0u);  // no such index format
  EXPECT_EQ(g::CreateIndexBuffer(0, 0, 1, 0), 0u);
  EXPECT_EQ(LivePhysicalBlocks(), blocks_before);

  const uint32_t header = GameBlock(32);
  for (uint32_t i = 0; i < 32; i += 4)
    PlantU32(header + i, 0xCDCDCDCD);
  g::SetVertexBufferHeader(0, 0, 0, 0, header);
  g::SetIndexBufferHeader(64, 0, 3, 0, 0, header);
  g::SetIndexBufferHeader(g::kMaxBufferLength + 1, 0, 1, 0, 0, header);
  for (uint32_t i = 0; i < 32; i += 4)
    EXPECT_EQ(ReadU32(header + i), 0xCDCDCDCDu);

  EXPECT_EQ(g::LockVertexBuffer(0, 0, 0, 0), 0u);
  const uint32_t texture = g::CreateTexture(16, 16, 1, 1, 0, 0x18280186, 0, 3);
  EXPECT_EQ(g::LockVertexBuffer(texture, 0, 0, 0), 0u);
  g::UnlockVertexBuffer(texture);
  EXPECT_EQ(ReadU32(texture + 12), 0u);
  g::Release(texture);
}

}  // namespace
