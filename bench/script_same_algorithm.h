// The compiled script's algorithm on native-endian host records, for the interpreter benchmark's
// second baseline: the same node records (payload, span, depth, type), value records and tables
// (node handlers by type, functions by index, variable types with their load and store
// handlers), called through the same function pointers in the same order; the same chain of
// loads from the owner to a variable (object, script slot, holder, variable block, model cell,
// model, descriptor) with the same checks against the model; the same guards per evaluation
// (run work, the node inside its array, a handler for the type, the nesting bound) and the same
// number rules. What it leaves out is what the guest model adds: big-endian fields, guest
// addresses, the trace hook and calls through the image's tables.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <vdk/ppc/fpu.h>

namespace tavo::bench::same_algorithm {

// Nodes carry no child links: a subtree is its root followed by the nodes that have a greater
// depth, so the array has to stay in pre-order.
struct Node {
  uint32_t payload;
  uint16_t span;
  uint8_t depth;
  uint8_t type;
};

enum : uint32_t { kIntegerValue = 6, kFloatValue = 8, kStatusValue = 20 };
// Bits in the low byte of a status word, not exclusive codes; RunStatementList tests the
// end-of-list bit before the stop bit.
enum : uint8_t { kStatusEndOfList = 0x10, kStatusStop = 0x01 };

// word[0] holds an integer, float bits or a status, and type says which. RunStatementList reads
// the low byte of word[0] without looking at type, so a handler run as a statement must leave a
// status there.
struct Value {
  uint32_t word[3];
  uint32_t type;
};

struct Descriptor {
  uint32_t offset;
  uint32_t type;
  uint32_t reserved[2];
};
struct Model {
  uint32_t reserved;
  const Descriptor* descriptors;
  uint32_t storage_size;
  uint8_t variable_count;
};
// The model is reached through a cell, which costs one more load than a direct pointer would;
// Access checks both the cell and what it holds for null.
struct Block {
  const Model* const* model_cell;
  uint8_t* storage;
};
struct Holder {
  uint32_t reserved[3];
  Block* variables;
};
struct Slot {
  Holder* holder;
};
struct Object {
  uint32_t reserved[3];
  Slot* slot;
};
struct Owner {
  uint32_t reserved;
  Object* object;
};

class Interpreter;
using NodeHandler = const Node* (*)(Interpreter&, Owner*, const Node*, Value*);
using Function = const Node* (*)(Interpreter&, Owner*, const Node*, Value*);
using VariableHandler = uint32_t (*)(uint8_t* storage, uint32_t element, Value*);

struct FunctionEntry {
  Function handler;
  uint32_t flags;
};
struct VariableType {
  uint32_t size;
  VariableHandler load;
  VariableHandler store;
};

inline constexpr uint32_t kNodeTypeCount = 32;
inline constexpr uint32_t kFunctionCount = 16;
inline constexpr uint32_t kVariableTypeCount = 16;
// Counts Evaluate calls that are open at once, so it bounds host stack use on deeply nested
// expressions.
inline constexpr uint32_t kMaxNesting = 512;
inline constexpr uint64_t kRunWorkLimit = 1u << 24;

// The handler tables start out null and the node range empty, so both must be filled before a run.
// Handlers call back into Evaluate and Read, which share one work counter per run.
class Interpreter {
 public:
  NodeHandler node_handlers[kNodeTypeCount] = {};
  FunctionEntry functions[kFunctionCount] = {};
  VariableType variable_types[kVariableTypeCount] = {};
  // Applies to float division only: a divisor whose magnitude is not above this gives integer 0
  // instead of a quotient.
  float divisor_threshold = 1.0e-6f;

  // Keeps a half-open range over the caller's array without copying it, so the array must outlive
  // the runs.
  void SetNodes(const Node* first, size_t count) {
    first_ = first;
    end_ = first + count;
  }

  // The statement list from first: each statement evaluated until the end-of-list node or a
  // status that ends the list.
  const Node* RunStatementList(Owner* owner, const Node* first, Value* result) {
    // The work limit is per run. nesting_ needs no reset, because Evaluate pairs its increment and
    // decrement around the handler call.
    used_ = 0;
    exhausted_ = false;
    const Node* node = Evaluate(owner, first, result);
    uint32_t status = result->word[0] & 0xFF;
    while ((status & kStatusEndOfList) == 0) {
      // Reached when the work ran out inside a statement that still reported an ordinary status,
      // as Assignment does by storing 0. Without this test the loop would go on to the next
      // statement.
      if (exhausted_) {
        status = kStatusStop;
        break;
      }
      // Contains must come first, since node may be one past the array and must not be read then.
      // An end node met here also wins over a pending stop: status 0x01 followed by an end node is
      // reported as 0x10.
      if (!Contains(node) || node->type == kEndNode) {
        status = kStatusEndOfList;
        break;
      }
      if ((status & kStatusStop) != 0) break;
      node = Evaluate(owner, node, result);
      status = result->word[0] & 0xFF;
    }
    StoreStatus(result, status);
    return node;
  }

  const Node* Evaluate(Owner* owner, const Node* node, Value* result) {
    if (!Charge()) return Ended(node, result);
    if (!Contains(node)) return Ended(node, result);
    const uint8_t type = node->type;
    const NodeHandler handler = type < kNodeTypeCount ? node_handlers[type] : nullptr;
    // Ended hands back the same node with the end-of-list status. That status is what stops the
    // statement loop, as the node itself has not advanced.
    if (handler == nullptr || nesting_ >= kMaxNesting) return Ended(node, result);
    ++nesting_;
    const Node* next = handler(*this, owner, node, result);
    --nesting_;
    return next;
  }

  // Returns the first later node that is not below this one. With depths 1, 2, 3, 1 and the call
  // on the first, the result is the fourth.
  const Node* SkipSubtree(const Node* node) {
    const uint8_t depth = Read(node).depth;
    const Node* cur = node + 1;
    for (;;) {
      // Outside the array, or once the work is spent, Read yields a zeroed node. Its depth 0 is
      // not above any depth, so the scan ends there.
      const Node next = Read(cur);
      if (next.depth <= depth || next.type == kEndNode) return cur;
      ++cur;
    }
  }

  // ---- Node handlers and functions, as the benchmark's script uses them.

  static const Node* IntegerNode(Interpreter&, Owner*, const Node* node, Value* result) {
    result->word[0] = node->payload;
    result->type = kIntegerValue;
    return node + 1;
  }
  static const Node* FloatNode(Interpreter&, Owner*, const Node* node, Value* result) {
    // The payload already holds the float's bits, so it is copied without conversion.
    result->word[0] = node->payload;
    result->type = kFloatValue;
    return node + 1;
  }
  static const Node* EndNode(Interpreter&, Owner*, const Node* node, Value* result) {
    StoreStatus(result, kStatusEndOfList);
    // Stays on the end node, so an enclosing list meets the same end.
    return node;
  }
  static const Node* VariableNode(Interpreter& in, Owner* owner, const Node* node, Value* result) {
    // Only the low byte selects the variable: payload 0x0103 reads variable 3. When a check in
    // Access fails, result keeps what it held.
    in.Access(node->payload & 0xFF, HolderOf(owner), result, false);
    return node + 1;
  }
  static const Node* CallFunctionNode(Interpreter& in, Owner* owner, const Node* node,
                                      Value* result) {
    const Node* first = node + 1;
    const uint32_t index = node->payload;
    const Function handler = index < kFunctionCount ? in.functions[index].handler : nullptr;
    // With no function for the index the arguments are stepped over unevaluated and result is left
    // alone.
    if (handler == nullptr) return in.SkipSubtree(node);
    return handler(in, owner, first, result);
  }

  static const Node* Arithmetic(Interpreter& in, Owner* owner, const Node* first, Value* r) {
    // The operation is the payload of the call node just before the first argument, the same
    // number that picked the function. The function therefore has to be entered through
    // CallFunctionNode.
    const uint32_t k = (first - 1)->payload;
    const Node* second = in.Evaluate(owner, first, r);
    // A zero left operand of a product or quotient settles the result, so the second operand is
    // skipped without running. The mask drops the sign, so -0.0 counts as zero; r keeps the left
    // operand and its type.
    if ((k == kMul || k == kDiv) && (std::bit_cast<uint32_t>(AsFloat(*r)) & 0x7FFFFFFF) == 0) {
      return in.SkipSubtree(second);
    }
    Value b{};
    const Node* next = in.Evaluate(owner, second, &b);
    const bool floats = Promote(*r, b);
    // Read after Promote, which may have replaced either word by float bits.
    const uint32_t wa = r->word[0];
    const uint32_t wb = b.word[0];
    if (k > kRem) {
      SetInteger(r, 0);
      return next;
    }
    if (k == kRem) {
      const int32_t q = Quotient(static_cast<int32_t>(wa), static_cast<int32_t>(wb));
      // The remainder comes from the quotient: 7 and -2 give q = -3 and 7 - 6 = 1. A zero divisor
      // gives q = 0 and leaves the left value.
      SetInteger(r, wa - static_cast<uint32_t>(q) * wb);
      return next;
    }
    if (floats) {
      const float a = std::bit_cast<float>(wa);
      const float f = std::bit_cast<float>(wb);
      switch (k) {
        case kAdd:
          SetFloat(r, a + f);
          break;
        case kSub:
          SetFloat(r, a - f);
          break;
        case kMul:
          SetFloat(r, a * f);
          break;
        default:
          if (std::fabs(f) > in.divisor_threshold) {
            SetFloat(r, a / f);
          } else {
            SetInteger(r, 0);
          }
          break;
      }
      return next;
    }
    switch (k) {
      case kAdd:
        // Unsigned arithmetic wraps, so 0x7FFFFFFF + 1 gives 0x80000000 without signed overflow.
        SetInteger(r, wa + wb);
        break;
      case kSub:
        SetInteger(r, wa - wb);
        break;
      case kMul:
        SetInteger(r, wa * wb);
        break;
      default:
        SetInteger(r, wb == 0 ? 0
                              : static_cast<uint32_t>(
                                    Quotient(static_cast<int32_t>(wa), static_cast<int32_t>(wb))));
        break;
    }
    return next;
  }

  // Plain assignment to an own variable: the target node, the value evaluated, the store.
  static const Node* Assignment(Interpreter& in, Owner* owner, const Node* first, Value* r) {
    const Node target = in.Read(first);
    const Node* node = first + 1;
    node = in.Evaluate(owner, node, r);
    if (target.type == kVariableNodeType)
      in.Access(target.payload & 0xFF, HolderOf(owner), r, true);
    // Replaces the assigned value by a plain status. Otherwise an assigned 16 would read as 0x10
    // and end the statement list.
    StoreStatus(r, 0);
    return node;
  }

  static uint32_t ReadInt32(uint8_t* storage, uint32_t, Value* value) {
    uint32_t word;
    __builtin_memcpy(&word, storage, 4);
    // Copied bytewise because a descriptor's offset need not be aligned.
    value->word[0] = word;
    value->type = kIntegerValue;
    return 1;
  }
  static uint32_t WriteInt32(uint8_t* storage, uint32_t, Value* value) {
    const uint32_t word = IntegerWord(*value);
    __builtin_memcpy(storage, &word, 4);
    return 1;
  }

  enum : uint32_t { kAdd = 0, kSub = 1, kMul = 2, kDiv = 3, kRem = 5 };
  enum : uint8_t { kEndNode = 8, kVariableNodeType = 11 };

 private:
  bool Contains(const Node* node) const { return node >= first_ && node < end_; }
  bool Charge() {
    if (exhausted_) return false;
    // Charge number 16,777,216 still succeeds and the next one fails. From then on exhausted_
    // refuses further charges until the next run.
    if (++used_ <= kRunWorkLimit) return true;
    exhausted_ = true;
    return false;
  }
  Node Read(const Node* node) {
    if (!Contains(node) || !Charge()) return Node{};
    return *node;
  }
  static const Node* Ended(const Node* node, Value* result) {
    StoreStatus(result, kStatusEndOfList);
    return node;
  }
  static void StoreStatus(Value* result, uint32_t status) {
    result->word[0] = status;
    result->type = kStatusValue;
  }
  static void SetInteger(Value* r, uint32_t word) {
    r->word[0] = word;
    r->type = kIntegerValue;
  }
  static void SetFloat(Value* r, float f) {
    r->word[0] = std::bit_cast<uint32_t>(f);
    r->type = kFloatValue;
  }
  static float AsFloat(const Value& v) {
    // Anything but a float is taken as a signed integer: 0xFFFFFFFF becomes -1.0.
    return v.type == kFloatValue ? std::bit_cast<float>(v.word[0])
                                 : static_cast<float>(static_cast<int32_t>(v.word[0]));
  }
  static bool Promote(Value& a, Value& b) {
    if (a.type != kFloatValue && b.type != kFloatValue) return false;
    if (a.type != kFloatValue) SetFloat(&a, AsFloat(a));
    if (b.type != kFloatValue) SetFloat(&b, AsFloat(b));
    return true;
  }
  static int32_t Quotient(int32_t a, int32_t d) {
    // Both excluded divisions are undefined in C++ and commonly trap, so they give 0.
    return (d == 0 || (a == INT32_MIN && d == -1)) ? 0 : a / d;
  }
  // The store's conversion of a float: truncated inside the bounds, else saturated.
  static uint32_t IntegerWord(const Value& v) {
    if (v.type != kFloatValue) return v.word[0];
    const float f = std::bit_cast<float>(v.word[0]);
    if (f < 2147483648.0f && f > -2147483648.0f) {
      return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(f));
    }
    // NaN fails both bounds and is not above zero, so it stores 0x80000001, as -2147483648.0 and
    // anything below it do; 2147483648.0 stores 0x7FFFFFFF.
    return f > 0.0f ? 0x7FFFFFFFu : 0x80000001u;
  }
  static Holder* HolderOf(Owner* owner) {
    if (owner == nullptr || owner->object == nullptr || owner->object->slot == nullptr) {
      return nullptr;
    }
    return owner->object->slot->holder;
  }
  // Variable n of the holder, checked against its model, through its type's handler.
  uint32_t Access(uint32_t n, Holder* holder, Value* value, bool store) {
    if (holder == nullptr) return 0;
    const Block* block = holder->variables;
    if (block == nullptr || block->model_cell == nullptr || block->storage == nullptr) return 0;
    const Model* model = *block->model_cell;
    if (model == nullptr || model->descriptors == nullptr || n >= model->variable_count) return 0;
    const Descriptor& descriptor = model->descriptors[n];
    if (descriptor.type >= kVariableTypeCount) return 0;
    const VariableType& type = variable_types[descriptor.type];
    // Summed in 64 bits: offset 0xFFFFFFFE plus size 4 would wrap to 2 in 32 bits and pass the
    // check.
    if (uint64_t{descriptor.offset} + type.size > model->storage_size) return 0;
    const VariableHandler handler = store ? type.store : type.load;
    if (handler == nullptr) return 0;
    return handler(block->storage + descriptor.offset, 0, value);
  }

  const Node* first_ = nullptr;
  const Node* end_ = nullptr;
  uint64_t used_ = 0;
  bool exhausted_ = false;
  uint32_t nesting_ = 0;
};

}  // namespace tavo::bench::same_algorithm
