// The benchmark's reference writer: the mesh constructions done the straightforward way,
// one formatted print per line, to check the program's bytes and to time them against.
#pragma once

#include <cstdio>

enum class Construction { Sweep, PolyFirstNode, PolyCentre, Extrude };

// Everything a construction's dialogue asks, as typed answers would give it.
struct MeshAnswers {
  Construction kind;
  bool dkb;         // the scene file type: DKB, else POV
  long double arc;  // sweep: total rotation in degrees
  int seg;          // sweep: segments per band
  int smooth;       // sweep: 0 flat, else smooth triangles
  bool is3D;        // polygon and extrusion: the file holds x, y and z
  double zPlane;    // 2D polygon
  double zTop;      // 2D extrusion
  double zBottom;   // 2D extrusion
  double zRel;      // 3D extrusion
  bool close;       // polygon and extrusion: close the figure
};

// Reads the coordinate file `in` and writes the construction's text to `out`; returns the
// number of triangles written.
long ReferenceMesh(const MeshAnswers& answers, std::FILE* in, std::FILE* out);
// The whole scene file of a session that opens it, starts the union `Bench`, runs the
// construction and leaves: the include lines, the declaration around the mesh and its
// instance.
long ReferenceScene(const MeshAnswers& answers, std::FILE* in, std::FILE* out);
