// Sweeps of the things an owner's array variables refer to: every game object node, position
// record, node graph (its node keys are position records) and scene node named by an element of
// the given variables is moved once by a translation or by a transform taken relative to a
// reference node, however many elements name it.
//
// The set of things already moved is kept on the host for the call and grows as needed: up to
// 255 variables of up to 255 elements each may name as many distinct things. Variables are
// located through the owner's own model, checked (a number past the model or storage outside the
// object's block is skipped). Every thing an element names must be a live record of its kind
// (engine/objects/live_records.h): a game object, a position record (and each key of a graph), a
// graph, an object's scene node; a word naming anything else (a forged record laid out in memory
// a script may write, an image constant, the inside of another record, memory never committed)
// is reported as error 76 and nothing there is moved. A graph names no more keys than its links
// hold; the variable nodes are read only inside the script's node array.
#include <cstdint>
#include <unordered_set>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/animation_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_position_records.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_variable_records.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

namespace {

using engine::transform::Transform;
using interpreter::ScriptHolder;
using interpreter::ScriptValue;
using interpreter::VariableArrayHeader;
using interpreter::VariableBlock;
using interpreter::VariableDescriptor;
using interpreter::VariableModel;

inline constexpr uint32_t kNodeSize = 8;


// The movers of one sweep.
struct Movers {
  void (*object)(uint32_t node, uint32_t by);
  void (*position)(uint32_t record, uint32_t by);
  void (*scene_node)(uint32_t node, uint32_t by);
};

void TranslateObject(uint32_t node, uint32_t by) {
  motion::animation::kTranslateObjectNode(node, by);
}
void TranslatePosition(uint32_t record, uint32_t by) {
  motion::animation::kTranslatePositionRecord(record, by);
}
void TranslateNode(uint32_t node, uint32_t by) {
  motion::animation::kTranslateSceneNode(node, by);
}
void TransformObject(uint32_t node, uint32_t by) {
  motion::animation::kTransformObjectNode(node, by);
}

inline constexpr Movers kTranslateMovers{TranslateObject, TranslatePosition, TranslateNode};
inline constexpr Movers kTransformMovers{TransformObject,
                                         motion::animation::TransformPositionRecord,
                                         motion::animation::TransformSceneNode};

// The array header of the holder's variable n, or 0 when the model does not describe it inside
// the object's values.
uint32_t ArrayStorage(uint32_t holder, uint32_t n) {
  if (holder == 0) return 0;
  const uint32_t block = vdk::guest::At<ScriptHolder>(holder).variables.get().address();
  if (block == 0) return 0;
  const VariableBlock& variables = vdk::guest::At<VariableBlock>(block);
  const uint32_t cell = variables.model_cell.get().address();
  const uint32_t storage = variables.storage;
  if (cell == 0 || storage == 0) return 0;
  const uint32_t model_address = vdk::guest::At<vdk::be_u32>(cell);
  if (model_address == 0) return 0;
  const VariableModel& model = vdk::guest::At<VariableModel>(model_address);
  const uint32_t descriptors = model.descriptors.get().address();
  if (descriptors == 0 || n >= model.variable_count) return 0;
  const uint64_t offset =
      vdk::guest::At<VariableDescriptor>(descriptors + n * uint32_t{sizeof(VariableDescriptor)})
          .offset;
  if (offset + sizeof(VariableArrayHeader) > model.storage_size) return 0;
  return storage + static_cast<uint32_t>(offset);
}

// Visits the variable numbers of count reference nodes from first; answers the node after them
// (or the first node outside the script's node array).
template <typename Visit>
uint32_t ForEachReference(uint32_t first, uint8_t count, Visit visit) {
  uint32_t node = first;
  for (uint32_t v = 0; v < count; ++v) {
    const interpreter::NodeArrayExtent array = interpreter::FindNodeArray(node);
    if (!array.Contains(node)) break;
    const uint32_t n = array.Read(node).payload & 0xFF;
    node += kNodeSize;
    visit(n);
  }
  return node;
}

using engine::objects::LiveKind;

// A graph's nodes are the graph's own blocks, reached only through its links: a link is followed
// when the whole node lies in committed guest memory.
bool InGuestMemory(uint32_t address, uint32_t size) {
  return vdk::guest::HoldsBytes(address, size);
}

// The number of nodes the graph's links hold from its first, at most its count: the walk ends
// at a link of 0, one outside guest memory or one back to a node already met, so a forged count
// or a looping or wild chain names no more keys than the graph holds.
int32_t LinkedNodes(uint32_t graph, int32_t count) {
  std::unordered_set<uint32_t> met;
  uint32_t node = vdk::guest::At<NodeGraph>(graph).first;
  int32_t held = 0;
  while (held < count && node != 0 && InGuestMemory(node, sizeof(GraphNode)) &&
         met.insert(node).second) {
    ++held;
    node = vdk::guest::At<GraphNode>(node).next;
  }
  return held;
}

class Sweep {
 public:
  Sweep(uint32_t owner, uint32_t scratch, uint32_t by, uint32_t visited, const Movers& movers)
      : holder_(interpreter::VariableHolderOf(owner)), scratch_(scratch), by_(by), movers_(movers) {
    visited_.insert(visited);
  }

  // Consumes count variable nodes from first; answers the node after them (or the first node
  // outside the script's node array).
  uint32_t Run(uint32_t first, uint8_t count) {
    return ForEachReference(first, count, [this](uint32_t n) { SweepVariable(n); });
  }

 private:
  void SweepVariable(uint32_t n) {
    const uint32_t storage = ArrayStorage(holder_, n);
    if (storage == 0) return;
    const VariableArrayHeader& array = vdk::guest::At<VariableArrayHeader>(storage);
    const uint32_t type = array.element_type;
    const uint8_t count = array.count;
    for (uint32_t e = 0; e < count; ++e) {
      if (interpreter::kLoadObjectVariable(n, e & 0xFF, holder_, scratch_) != 1) continue;
      const uint32_t word = vdk::guest::At<ScriptValue>(scratch_).word[0];
      Move(type, word);
    }
  }

  // A non-zero word naming a live record of the kind; any other non-zero word is reported (76).
  static bool Named(uint32_t word, LiveKind kind, uint32_t size) {
    if (word == 0) return false;
    if (engine::objects::IsLiveRecord(kind, word, size)) return true;
    interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
    return false;
  }
  static bool NamedPosition(uint32_t word) {
    return Named(word, LiveKind::kRecord, sizeof(interpreter::PositionRecord));
  }

  // True the first time the thing is met in the call.
  bool FirstVisit(uint32_t thing) { return visited_.insert(thing).second; }

  void Move(uint32_t type, uint32_t word) {
    switch (type) {
      case interpreter::kObjectReferenceVariable: {
        if (!Named(word, LiveKind::kGameObject, sizeof(engine::objects::GameObject))) return;
        const uint32_t node = engine::objects::NodeOfObject(word).address();
        if (node != 0 && FirstVisit(node)) movers_.object(node, by_);
        return;
      }
      case interpreter::kPositionVariable:
        if (!NamedPosition(word)) return;
        if (FirstVisit(word)) movers_.position(word, by_);
        return;
      case interpreter::kGraphVariable: {
        if (!Named(word, LiveKind::kList, sizeof(NodeGraph))) return;
        const int32_t nodes = LinkedNodes(word, static_cast<int32_t>(kGetNodeCount(word)));
        if (nodes <= 0 || !FirstVisit(word)) return;
        const vdk::guest::StackLocal<vdk::be_u32> value;
        for (int32_t i = 0; i < nodes; ++i) {
          const uint32_t key = kGetNodeByIndex(word, i, vdk::GuestPtr<vdk::be_u32>(value.address()));
          // A graph's keys are words a script gave: each must be a position record too.
          if (key != 0 && NamedPosition(key)) movers_.position(key, by_);
        }
        return;
      }
      case interpreter::kSceneNodeVariable:
        if (!Named(word, LiveKind::kHandle, sizeof(engine::scene::SceneNode))) return;
        if (FirstVisit(word)) movers_.scene_node(word, by_);
        return;
      default:
        return;
    }
  }

  uint32_t holder_;
  uint32_t scratch_;
  uint32_t by_;
  const Movers& movers_;
  std::unordered_set<uint32_t> visited_;
};

}  // namespace

uint32_t TranslateReferencedObjects(uint32_t owner, uint32_t first, uint32_t scratch,
                                    uint32_t delta, uint32_t visited, uint32_t count) {
  vdk::guest::Enter(kTranslateReferencedObjects);
  Sweep sweep(owner, scratch, delta, visited, kTranslateMovers);
  return sweep.Run(first, static_cast<uint8_t>(count));
}
VDK_GUEST_FUNCTION(kTranslateReferencedObjects, TranslateReferencedObjects);

// The transform A, given in the frame of N's global transform G, made a world transform:
// T = G composed with (A composed with the inverse of G), orthonormalised. A reference node
// without its global transform (or one whose node or transform does not lie whole in guest
// memory) gives no frame: the reference nodes are consumed, nothing moves.
uint32_t TransformReferencedObjects(uint32_t owner, uint32_t first, uint32_t scratch,
                                    uint32_t transform, uint32_t reference, uint32_t count) {
  vdk::guest::Enter(kTransformReferencedObjects);
  using TransformPtr = vdk::GuestPtr<Transform>;
  const TransformPtr g(vdk::guest::Holds<engine::scene::SceneNode>(reference)
                           ? vdk::guest::At<engine::scene::SceneNode>(reference).global.get().address()
                           : 0);
  if (!vdk::guest::Holds<Transform>(g.address())) {  // no frame to express the transform in
    return ForEachReference(first, static_cast<uint8_t>(count), [](uint32_t) {});
  }
  engine::transform::kOrthonormalizeTransform(g);
  const vdk::guest::StackLocal<Transform> t;
  engine::transform::kInvertTransform(t.ptr(), g);
  engine::transform::kMultiplyTransforms(t.ptr(), TransformPtr(transform), t.ptr());
  engine::transform::kMultiplyTransforms(t.ptr(), g, t.ptr());
  engine::transform::kOrthonormalizeTransform(t.ptr());
  Sweep sweep(owner, scratch, t.address(), reference, kTransformMovers);
  return sweep.Run(first, static_cast<uint8_t>(count));
}
VDK_GUEST_FUNCTION(kTransformReferencedObjects, TransformReferencedObjects);

}  // namespace tavo::script::typed_values
