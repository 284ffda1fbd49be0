// Distance queries over the level's point graphs (each node's key the address of a position
// record): the least distance from a position to a graph's points, and the registry's graph
// nearest to a position.
#include <cstdint>
#include <cmath>
#include <limits>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/node_graph_records.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/node_graphs_internal.h"

namespace tavo::script::typed_values {

using vdk::guest::Enter;

float MinDistanceToGraphPoints(uint32_t graph, uint32_t position) {
  Enter(kMinDistanceToGraphPoints);
  const vdk::GuestPtr<vdk::be_f32> q(position);
  const float qx = q[0], qy = q[1], qz = q[2];
  // A graph without points is farther than any point.
  float least = std::numeric_limits<float>::infinity();
  const uint32_t count = GetNodeCount(graph);
  vdk::guest::StackLocal<vdk::be_u32> scratch;
  vdk::guest::StackLocal<engine::transform::Vector3> point;
  for (uint32_t i = 0; i < count && i < kMaxGraphWalk; ++i) {
    const uint32_t key = GetNodeByIndex(graph, static_cast<int32_t>(i), scratch.ptr());
    if (key == 0) break;
    interpreter::kResolveWorldPosition(key, point.address());
    const float dx = point->x - qx;
    const float dy = point->y - qy;
    const float dz = point->z - qz;
    float s = dx * dx;
    s = vdk::ppc::MultiplyAddSingle(dy, dy, s);
    s = vdk::ppc::MultiplyAddSingle(dz, dz, s);
    const float d = std::sqrt(s);
    if (i == 0 || d < least) least = d;
  }
  return least;
}
VDK_GUEST_FUNCTION(kMinDistanceToGraphPoints, MinDistanceToGraphPoints);

uint32_t FindNearestGraph(uint32_t position) {
  Enter(kFindNearestGraph);
  uint32_t cell = *kGraphRegistryHead;
  if (cell == 0) return 0;
  uint32_t best = vdk::GuestPtr<GraphRegistryCell>(cell)->graph;
  float least = MinDistanceToGraphPoints(best, position);
  cell = vdk::GuestPtr<GraphRegistryCell>(cell)->next;
  for (uint32_t n = 1; cell != 0 && n < kMaxGraphWalk; ++n) {
    const vdk::GuestPtr<GraphRegistryCell> c(cell);
    const float d = MinDistanceToGraphPoints(c->graph, position);
    if (d < least) {
      least = d;
      best = c->graph;
    }
    cell = c->next;
  }
  return best;
}
VDK_GUEST_FUNCTION(kFindNearestGraph, FindNearestGraph);

}  // namespace tavo::script::typed_values
