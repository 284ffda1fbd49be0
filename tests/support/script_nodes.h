// A small assembler of compiled script nodes for tests: 8-byte nodes (payload, 16-bit span,
// depth, type) appended in prefix order and written big-endian into guest memory.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavo::test {

struct AssembledNode {
  uint32_t payload = 0;
  uint16_t span = 0;
  uint8_t depth = 0;
  uint8_t type = 0;
};

class ScriptNodes {
 public:
  static constexpr uint32_t kNodeSize = 8;

  // Appends a node; answers its index.
  size_t Add(uint8_t type, uint32_t payload, uint8_t depth, uint16_t span = 0) {
    nodes_.push_back({payload, span, depth, type});
    return nodes_.size() - 1;
  }
  // Appends a float constant's bits as the payload.
  size_t AddFloat(uint8_t type, float value, uint8_t depth);

  size_t size() const { return nodes_.size(); }
  const AssembledNode& operator[](size_t index) const { return nodes_[index]; }
  AssembledNode& operator[](size_t index) { return nodes_[index]; }

  // The guest address of node index when the array starts at base.
  static constexpr uint32_t At(uint32_t base, size_t index) {
    return base + static_cast<uint32_t>(index) * kNodeSize;
  }

  // The array in guest byte order: payload, span, depth, type per node.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(nodes_.size() * kNodeSize);
    for (const AssembledNode& node : nodes_) {
      bytes.push_back(static_cast<uint8_t>(node.payload >> 24));
      bytes.push_back(static_cast<uint8_t>(node.payload >> 16));
      bytes.push_back(static_cast<uint8_t>(node.payload >> 8));
      bytes.push_back(static_cast<uint8_t>(node.payload));
      bytes.push_back(static_cast<uint8_t>(node.span >> 8));
      bytes.push_back(static_cast<uint8_t>(node.span));
      bytes.push_back(node.depth);
      bytes.push_back(node.type);
    }
    return bytes;
  }

 private:
  std::vector<AssembledNode> nodes_;
};

inline size_t ScriptNodes::AddFloat(uint8_t type, float value, uint8_t depth) {
  return Add(type, std::bit_cast<uint32_t>(value), depth);
}

}  // namespace tavo::test
