// Mesh edge topology and shadow silhouettes: the faces and shared edges of an indexed triangle
// list, packed into one resource block (topology_records.h), stored as four tagged chunks, marked
// against a light and turned into the triangles of a shadow volume's silhouette.
//
// A topology read from a record is data: its counts, face-to-edge pointers and vertex indices are
// checked against its blocks and the mesh before it is kept, so every walk below stays inside it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "resource/mesh/topology/topology_records.h"

namespace tavo::resource::mesh {

// ---- Building

// The topology of N triangles (u16 triples at indices), built in the shared scratch and packed;
// the new block, or 0 when no block (or no scratch) can be had.
uint32_t BuildTopology(uint32_t indices, uint32_t triangle_count);

// One face per triangle in order and the distinct edges in order of first use at faces and
// edges (room for N faces and 3 N edges); stores N and the edge count in the two cells. A new edge
// takes the direction of the first triangle that uses it. Also called BuildEdgeTopology.
void BuildFacesAndEdges(uint32_t faces, uint32_t edges, vdk::GuestPtr<vdk::be_u32> face_count,
                        vdk::GuestPtr<vdk::be_u32> edge_count, uint32_t indices,
                        uint32_t triangle_count);
inline void BuildEdgeTopology(uint32_t faces, uint32_t edges,
                              vdk::GuestPtr<vdk::be_u32> face_count,
                              vdk::GuestPtr<vdk::be_u32> edge_count, uint32_t indices,
                              uint32_t triangle_count) {
  BuildFacesAndEdges(faces, edges, face_count, edge_count, indices, triangle_count);
}

// The first of the *count edges at edges that joins a and b in either order; without one, a new
// edge (a, b, counter 0) appended at the end (the count grows by one). Its address.
uint32_t FindOrAddEdge(uint32_t edges, vdk::GuestPtr<vdk::be_u32> count, uint16_t a, uint16_t b);

// Copies F faces and E edges into one new resource block (header, faces, edges) and rebases the
// face-to-edge pointers on the first face's edge A; 0 when no block can be had, or when a pointer
// falls outside the E source edges (a topology from a record). Also called
// BuildTopologyFromRecords.
uint32_t PackTopology(uint32_t faces, uint32_t edges, uint32_t face_count, uint32_t edge_count);
inline uint32_t BuildTopologyFromRecords(uint32_t faces, uint32_t edges, uint32_t face_count,
                                         uint32_t edge_count) {
  return PackTopology(faces, edges, face_count, edge_count);
}

// Frees a topology block (0: nothing). Also called FreeTopologyBlock.
void ReleaseTopologyBlock(uint32_t topology);
inline void FreeTopologyBlock(uint32_t topology) { ReleaseTopologyBlock(topology); }

// ---- Stored form: `sifa` (16), `sied` (8), `edda` (the edges), `fada` (the faces)

// Writes the four chunks of the topology; returns the stream. Also called WriteEdgeTopology.
uint32_t WriteTopologyChunks(uint32_t stream, uint32_t topology);
inline uint32_t WriteEdgeTopology(uint32_t stream, uint32_t topology) {
  return WriteTopologyChunks(stream, topology);
}

// Reads topology chunks until both record arrays have arrived whole (the size chunks before
// their data chunks; other tags skipped), packs them and stores the block in the cell; returns
// the stream. Nothing is stored when the stream ends first, when a data chunk is cut short, or
// when the records do not fit their chunks, point outside their edges or name a vertex at or
// above vertex_count (the mesh's). Also called ReadEdgeTopology.
uint32_t ReadTopologyChunks(uint32_t stream, vdk::GuestPtr<vdk::be_u32> topology,
                            uint32_t vertex_count);
inline uint32_t ReadEdgeTopology(uint32_t stream, vdk::GuestPtr<vdk::be_u32> topology,
                                 uint32_t vertex_count) {
  return ReadTopologyChunks(stream, topology, vertex_count);
}

// ---- Silhouettes

// Clears the lit marks and counters, then marks every face whose normal (TriangleNormal of its
// corners in winding order; positions + index * stride) has a dot product with the light's x, y,
// z not below 0.0, counting +1 on each of its edges stored in its winding and -1 on each stored
// reversed.
void MarkLitFaces(uint32_t topology, uint32_t stride, uint32_t positions, uint32_t light);

// One triangle per edge whose counter is +1 ((a, b, apex)) or -1 ((b, a, apex)), in edge order,
// as u16 triples at out (room for 3 * edge_count); stores the number of triangles.
void EmitSilhouetteTriangles(uint32_t topology, uint32_t out, vdk::GuestPtr<vdk::be_u32> count,
                             uint16_t apex);

// ---- Record helpers

// Fills a face: the three edges, bits 6, 5, 4 from bit 0 of the reversed flags, the lit mark
// cleared, bits 0 to 3 kept.
void InitTopologyFace(vdk::GuestPtr<TopologyFace> face, uint32_t reversed_a, uint32_t reversed_b,
                      uint32_t reversed_c, uint32_t edge_a, uint32_t edge_b, uint32_t edge_c);
// Fills an edge (a, b) with counter 0.
void InitTopologyEdge(vdk::GuestPtr<TopologyEdge> edge, uint16_t a, uint16_t b);
// True when the edge holds (y, x).
bool EdgeIsReverseOf(vdk::GuestPtr<TopologyEdge> edge, uint16_t x, uint16_t y);
// True when the edge holds (a, b) or (b, a).
bool EdgeJoins(vdk::GuestPtr<TopologyEdge> edge, uint16_t a, uint16_t b);
// Clears the face's lit mark; the new flags byte.
uint8_t ClearFaceLitMark(vdk::GuestPtr<TopologyFace> face);

// The unnormalised normal (p1 - p0) x (p2 - p1) of three 3-float positions (read unaligned) into
// out, each product rounded before the subtraction. Also called ComputeFaceNormal.
void TriangleNormal(uint32_t out, uint32_t p0, uint32_t p1, uint32_t p2);
inline void ComputeFaceNormal(uint32_t out, uint32_t p0, uint32_t p1, uint32_t p2) {
  TriangleNormal(out, p0, p1, p2);
}

}  // namespace tavo::resource::mesh
