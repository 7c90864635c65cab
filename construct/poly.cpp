// ConstPoly: a polygon outline from a coordinate file, fanned into flat triangles, or
// triangulated where a fan would not fill it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "console/screen.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "construct/estimate.h"
#include "construct/node_chunks.h"
#include "construct/outline.h"
#include "odlib/mesh_rows.h"
#include "odlib/odlib.h"

namespace {

struct PolyAnswers {
  bool is3D = false;
  bool closePoly = false;
  double plane = 0;  // the z of every node of a 2D file
};

// The 2D/3D, Z plane and closing questions. Only "n" makes a 2D file, whose plane every
// vertex keeps; any other answer reads z from the file.
PolyAnswers AskPolyAnswers(std::string_view closePrompt) {
  PolyAnswers answers;
  answers.is3D = AskWord("Is Input File 3D (y/n) ") != "n";
  if (!answers.is3D) {
    AskDoubles("Z Plane Coordinate ", {&pd->z1});
    pd->z2 = pd->z3 = pd->z1;
    answers.plane = pd->z1;
  }
  answers.closePoly = AskWord(closePrompt) == "y";
  return answers;
}

// The fan around its centre, point 0: the outline nodes are the points 1 to n, each face
// joins the centre with a node before it and the node, and the closing face the centre with
// the first and the last node.
template <typename Mesh>
class Fan {
 public:
  Fan(Mesh& mesh, bool closePoly) : mesh_(mesh), closePoly_(closePoly) {}

  void Centre(const MeshPoint& centre) {
    mesh_.Point(centre);
    centre_ = centre;
    hasCentre_ = true;
  }
  // The next outline node; the first node of all when no centre was given is the centre.
  void Node(const MeshPoint& node) {
    if (!hasCentre_) {
      Centre(node);
      return;
    }
    mesh_.Point(node);
    ++last_;
    if (last_ == 1) {
      first_ = node;
    } else {
      mesh_.Face(0, last_ - 1, last_, centre_, before_, node);
    }
    before_ = node;
  }
  // The closing face; false when the file held no outline node.
  bool Close() {
    if (last_ == 0) return false;
    if (closePoly_) mesh_.Face(0, 1, last_, centre_, first_, before_);
    return true;
  }

 private:
  Mesh& mesh_;
  bool closePoly_;
  bool hasCentre_ = false;
  MeshPoint centre_{}, first_{}, before_{};
  long last_ = 0;
};

// The fan's check, fed the nodes of a telling: its centre is the given one, or else the
// first node.
struct FanWatch {
  FanShape shape;
  bool is3D;
  std::optional<FanCheck> check;

  FanWatch(FanShape fanShape, bool in3D, const MeshPoint* centre) : shape(fanShape), is3D(in3D) {
    if (centre != nullptr) check.emplace(shape, *centre, is3D);
  }
  void Node(const MeshPoint& p) {
    if (check) {
      check->Node(p);
    } else {
      check.emplace(shape, p, is3D);
    }
  }
  // A run of nodes as a reading hands them on, `width` numbers each.
  void Nodes(const double* run, size_t count, int width) {
    if (!check && count > 0) {
      Node(MeshPoint{run[0], run[1], 0});
      run += width;
      --count;
    }
    if (check) check->Nodes(run, count, width);
  }
  bool Serves() const { return !check || check->Serves(); }
};

// The watch fed from the chunks of a regular coordinate file: each chunk's nodes are checked
// where the chunk is read, once the check knows its centre, first outline node and turn. The
// parts are made with a copy of the check as it stood then, which holds all they read of it.
class FanWatchParts : public NodeRunParts {
 public:
  explicit FanWatchParts(FanWatch& watch) : watch_(watch) {}
  void Begin(size_t chunks) override { parts_.assign(chunks, {}); }
  bool Ready() override {
    if (!maker_ && watch_.check && watch_.check->Ready()) maker_ = watch_.check;
    return maker_.has_value();
  }
  // The check looks at x and y alone.
  int Wanted(int) const override { return 2; }
  void Part(size_t chunk, const double* nodes, size_t count, int width) override {
    if (maker_) {
      maker_->Extend(&parts_[chunk], nodes, count, width);
    } else {
      watch_.Nodes(nodes, count, width);  // on the calling thread, in order
    }
  }
  void Join(size_t chunk) override {
    if (watch_.check) watch_.check->Join(parts_[chunk]);
    parts_[chunk] = {};
  }

 private:
  FanWatch& watch_;
  std::optional<FanCheck> maker_;
  std::vector<FanCheck::Part> parts_;
};

// The fan of the file's nodes from where it stands, around `centre` or, with none, around
// its first node, the nodes checked by `watch` too where given, in parts made by the reading's
// threads. False when the file holds no outline node.
template <typename Mesh>
bool TellFan(Mesh& mesh, const PolyAnswers& answers, const MeshPoint* centre,
             FanWatch* watch = nullptr) {
  Fan<Mesh> fan(mesh, answers.closePoly);
  if (centre != nullptr) fan.Centre(*centre);
  std::optional<FanWatchParts> parts;
  if (watch != nullptr) parts.emplace(*watch);
  ForEachPoint(
      mesh, answers.is3D, answers.plane, [&fan](const MeshPoint& p) { fan.Node(p); },
      parts ? &*parts : nullptr);
  return fan.Close();
}

// The fan's points and faces, the closing face counted only when it joins two nodes.
MeshCounts FanCounts(long outlineNodes, bool closePoly) {
  long faces = outlineNodes - 1 + (closePoly && outlineNodes >= 2 ? 1 : 0);
  return {outlineNodes + 1, faces < 0 ? 0 : faces};
}

// The faces of TellFan by their number, for a fan of `outline` nodes: face k joins the nodes
// k + 1 and k + 2, the closing face the first and the last node.
FaceRule FanFaces(long outline) {
  return [outline](long k, long* abc) {
    abc[0] = 0;
    abc[1] = k + 1 < outline ? k + 1 : 1;
    abc[2] = k + 1 < outline ? k + 2 : outline;
  };
}

// The fan as a mesh2 block from the nodes of the file: around its first node, or around a
// centre given before them.
NodeMesh FanMesh(const PolyAnswers& answers, bool aroundFirstNode) {
  NodeMesh mesh;
  mesh.points.is3D = answers.is3D;
  mesh.points.plane = answers.plane;
  bool close = answers.closePoly;
  long first = aroundFirstNode ? 1 : 0;  // the nodes that are no outline node
  mesh.counts = [close, first](long nodes) { return FanCounts(nodes - first, close); };
  mesh.faces = [](const MeshCounts& counts) { return FanFaces(counts.points - 1); };
  mesh.fewestNodes = first + 1;
  return mesh;
}

// A reading of the nodes alone, its comment lines skipped.
struct NodesOnly {
  Comments CommentLines() const { return Comments::Skip; }
  bool NeedsCoordinates() const { return true; }
  bool ChecksCoordinates() const { return true; }
};

// A reading beyond those of the size the construction was estimated at: its ticks are not
// counted, so that the progress line goes as the estimate says.
class UncountedReading {
 public:
  explicit UncountedReading(bool uncounted = true) : was_(progressOn) {
    if (uncounted) progressOn = false;
  }
  ~UncountedReading() { progressOn = was_; }
  bool Was() const { return was_; }
  UncountedReading(const UncountedReading&) = delete;
  UncountedReading& operator=(const UncountedReading&) = delete;

 private:
  bool was_;
};

// How the outline is to be filled, decided with all the nodes of the file, which are read
// into `nodes` from its start.
OutlineFill DecideWithAll(const PolyAnswers& answers, FanShape shape, const MeshPoint* centre,
                          std::vector<MeshPoint>* nodes) {
  if (!RewindCoordFile()) return {};
  ForEachPoint(NodesOnly{}, answers.is3D, answers.plane,
               [nodes](const MeshPoint& p) { nodes->push_back(p); });
  if (nodes->empty()) return {};
  return FillOutline(shape, centre != nullptr ? *centre : nodes->front(), *nodes);
}

// How the outline is to be filled, from the nodes of the whole file: checked in one reading
// with none kept, and only where that leaves it open, held in `nodes` and decided with all of
// them. `centre` is the fan's centre, or null for the file's first node. The file is left
// anywhere; a number that stops the construction is left for the writing to meet.
OutlineFill DecideFill(const PolyAnswers& answers, FanShape shape, const MeshPoint* centre,
                       std::vector<MeshPoint>* nodes, NodeChunks* chunks = nullptr) {
  try {
    UncountedReading uncounted;
    FanWatch watch(shape, answers.is3D, centre);
    const int width = answers.is3D ? 3 : 2;
    if (chunks != nullptr) {
      FanWatchParts parts(watch);
      chunks->Count(answers.is3D, Comments::Skip, false, &parts);
    } else {
      const NodeRuns runs = [&watch, width](const double* run, size_t count) {
        watch.Nodes(run, count, width);
      };
      if (!RewindCoordFile()) return {};
      ReadNodes(answers.is3D, Comments::Skip, runs);
    }
    if (watch.Serves()) return {};
    progressOn = uncounted.Was();
    return DecideWithAll(answers, shape, centre, nodes);
  } catch (const CoordNumberNotFinite&) {
    nodes->clear();
    return {};
  }
}

// The triangles of `fill`, corners numbered in `nodes`, into the open object, the comment
// lines of the file copied before them where `copyComments`.
void WriteFill(const std::vector<MeshPoint>& nodes, const OutlineFill& fill, bool copyComments) {
  const MeshRow& row = SceneMeshRow();
  // Only the comment lines of a row that counts first are a reading of the estimate: its
  // counting reading.
  UncountedReading uncounted(!row.CountsFirst());
  if (copyComments && RewindCoordFile()) {
    LineBuffer line;
    while (NextDataLine(line, row.firstComments)) {
    }
  }
  auto triangles = std::make_shared<const std::vector<std::array<long, 3>>>(fill.triangles);
  auto source = [&nodes, &triangles](auto& mesh) {
    for (const MeshPoint& p : nodes) mesh.Point(p);
    for (const auto& t : *triangles) {
      mesh.Face(t[0], t[1], t[2], nodes[static_cast<size_t>(t[0])],
                nodes[static_cast<size_t>(t[1])], nodes[static_cast<size_t>(t[2])]);
    }
    return true;
  };
  FacesOfCounts faces = [triangles](const MeshCounts&) -> FaceRule {
    return [triangles](long k, long* abc) {
      const std::array<long, 3>& t = (*triangles)[static_cast<size_t>(k)];
      abc[0] = t[0];
      abc[1] = t[1];
      abc[2] = t[2];
    };
  };
  WriteFlatMesh(
      source, [] { return true; }, nullptr, faces);
}

FillNote NoteOf(const OutlineFill& fill) {
  switch (fill.fill) {
    case Fill::Triangles:
      return FillNote::Triangulated;
    case Fill::CrossesItself:
      return FillNote::CrossesItself;
    case Fill::Fan:
      break;
  }
  return FillNote::None;
}

// The end of a polygon: the coordinate file closed, what was written sent out; or, where the
// file held too few nodes for it (`written` false), the user told. The result as ConstPoly1's.
int Finished(bool written) {
  if (!written) {
    TooFewNodes();
    return 1;
  }
  return CloseCoordFile() ? 0 : 1;
}

// Where `fill` triangulates the outline, its triangles written, the comment lines copied
// before them where `copyComments`; false, and nothing written, where the fan stands. `note`
// says which.
bool WroteTriangles(const std::vector<MeshPoint>& nodes, const OutlineFill& fill, bool copyComments,
                    FillNote* note) {
  *note = NoteOf(fill);
  if (fill.fill != Fill::Triangles) return false;
  WriteFill(nodes, fill, copyComments);
  return true;
}

// The fan around the first node as a mesh2 block from the counted chunks; the result as
// ConstPoly1's.
int WriteFanBlock(const PolyAnswers& answers, NodeChunks& chunks) {
  return Finished(chunks.WriteBlock(FanMesh(answers, true), nullptr));
}

// The fan as a mesh2 block from the counted chunks of a regular coordinate file, into a scene
// file that can be cut back to where the block begins: the fan is checked in the points'
// reading, and where that leaves the outline open, the outline is decided with all of its
// nodes, and where it is to be triangulated, the block is taken back and its triangles written
// instead. The counting reading has copied the comment lines. Where the scene file cannot be
// cut back after all (a write failed), `uncut` writes the polygon. The result as ConstPoly1's.
int CheckedFanBlock(const PolyAnswers& answers, FanShape shape, NodeChunks& chunks,
                    const NodeMesh& mesh, const MeshPoint* centre, FillNote* note,
                    const std::function<int()>& uncut) {
  FanWatch watch(shape, answers.is3D, centre);
  auto parts = std::make_shared<FanWatchParts>(watch);
  const long long primed = chunks.Prime(*parts);
  StreamedMember member;
  const long long mark = pf->out.Mark();
  if (mark < 0) return uncut();
  if (!chunks.WriteBlock(mesh, centre, parts, primed)) return Finished(false);
  if (!watch.Serves()) {
    UncountedReading uncounted;
    std::vector<MeshPoint> nodes;
    OutlineFill fill = DecideWithAll(answers, shape, centre, &nodes);
    *note = NoteOf(fill);
    if (fill.fill == Fill::Triangles && pf->out.CutBack(mark)) WriteFill(nodes, fill, false);
  }
  return Finished(true);
}

// The polygon as a mesh2 block from the chunks of a regular coordinate file, around its
// first node: checked as it is written where the scene file can be cut back, else the
// counting reading checks the fan too, and only where it leaves the outline
// open is it decided with all of its nodes. The result as ConstPoly1's.
int FanBlockOrFill(const PolyAnswers& answers, FanShape shape, NodeChunks& chunks, FillNote* note) {
  const Comments comments = SceneMeshRow().firstComments;
  if (pf->out.Rewritable()) {
    chunks.Count(answers.is3D, comments, false);
    // Uncut, the fan is checked before its block is written, in one more reading.
    auto uncut = [&] {
      std::vector<MeshPoint> nodes;
      OutlineFill fill = DecideFill(answers, shape, nullptr, &nodes, &chunks);
      if (WroteTriangles(nodes, fill, false, note)) return Finished(true);
      return WriteFanBlock(answers, chunks);
    };
    return CheckedFanBlock(answers, shape, chunks, FanMesh(answers, true), nullptr, note, uncut);
  }
  FanWatch watch(shape, answers.is3D, nullptr);
  FanWatchParts parts(watch);
  chunks.Count(answers.is3D, comments, false, &parts);
  if (!watch.Serves()) {
    std::vector<MeshPoint> nodes;
    OutlineFill fill = DecideWithAll(answers, shape, nullptr, &nodes);
    // Its comment lines were copied in the counting.
    if (WroteTriangles(nodes, fill, false, note)) return Finished(true);
  }
  return WriteFanBlock(answers, chunks);
}

// The polygon as triangle statements into a scene file that can be cut back to `mark`: the
// fan is written as it is read, and checked on the way. Where the check leaves it open, the
// fan is taken back and the outline decided with all of its nodes, and then triangulated or
// written again. The result as ConstPoly1's.
int FanOrFill(const PolyAnswers& answers, FanShape shape, const MeshPoint* centre, long long mark,
              FillNote* note) {
  FanWatch watch(shape, answers.is3D, centre);
  auto watched = [&](auto& mesh) { return TellFan(mesh, answers, centre, &watch); };
  if (!WriteFlatMesh(watched, RewindCoordFile)) return Finished(false);
  if (watch.Serves() || !pf->out.CutBack(mark)) return Finished(true);
  UncountedReading uncounted;
  std::vector<MeshPoint> nodes;
  OutlineFill fill = DecideWithAll(answers, shape, centre, &nodes);
  if (!WroteTriangles(nodes, fill, true, note) && RewindCoordFile()) {
    auto fan = [&](auto& mesh) { return TellFan(mesh, answers, centre); };
    WriteFlatMesh(fan, RewindCoordFile);
  }
  return Finished(true);
}

// The centre of the fan: the mean of the nodes, kept as the program's centre. With no node at
// all there is none; the next reading reports the file as too short.
MeshPoint FanCentre(const PolyAnswers& answers, const NodeSums& sums) {
  MeshPoint centre{0, 0, answers.plane};
  if (sums.count > 0) {
    const double nodes = static_cast<double>(sums.count);
    centre.x = sums.x / nodes;
    centre.y = sums.y / nodes;
    if (answers.is3D) centre.z = sums.z / nodes;
  }
  CheckComputed(sums.lastLine, {centre.x, centre.y, centre.z});
  pd->x1 = centre.x;
  pd->y1 = centre.y;
  pd->z1 = centre.z;
  return centre;
}

// The fan around the centre as a mesh2 block from the chunks the sums were read from:
// checked as it is written where the scene file can be cut back, else decided in a reading
// before the block. The result as ConstPoly1's.
int CentreFanBlock(const PolyAnswers& answers, FanShape shape, NodeChunks& chunks,
                   const NodeSums& sums, const MeshPoint& centre, FillNote* note) {
  const NodeMesh mesh = FanMesh(answers, false);
  TakeReach(mesh.points, sums.reach);
  auto decided = [&] {
    if (sums.count > 0) {
      std::vector<MeshPoint> nodes;
      OutlineFill fill = DecideFill(answers, shape, &centre, &nodes, &chunks);
      // Its comment lines were copied in the counting.
      if (WroteTriangles(nodes, fill, false, note)) return Finished(true);
    }
    return Finished(chunks.WriteBlock(mesh, &centre));
  };
  if (sums.count == 0 || !pf->out.Rewritable()) return decided();
  return CheckedFanBlock(answers, shape, chunks, mesh, &centre, note, decided);
}

// The fan around the centre from a stream of the file, its `numNodes` nodes summed: decided
// before it is written, or for triangle statements written and checked on the way (FanOrFill).
// The file is read again from its start: opened again when `regular`, else the pipe's copy.
// The result as ConstPoly1's.
int CentreFanStream(const PolyAnswers& answers, FanShape shape, long long numNodes,
                    const MeshPoint& centre, bool regular, FillNote* note) {
  // For a row that counts first the sums' reading was its counting reading; a row that writes
  // the fan as it is told has it checked on the way where the scene file can be cut back.
  const bool counted = SceneMeshRow().CountsFirst();
  const long long mark = counted ? -1 : pf->out.Mark();
  if (numNodes > 0 && mark < 0) {
    std::vector<MeshPoint> nodes;
    OutlineFill fill = DecideFill(answers, shape, &centre, &nodes);
    // The counting reading has copied the comment lines.
    if (WroteTriangles(nodes, fill, !counted, note)) return Finished(true);
  }
  auto fan = [&](auto& mesh) { return TellFan(mesh, answers, &centre); };
  bool written = false;
  if (counted) {
    NodeMesh mesh = FanMesh(answers, false);
    MeshCounts counts = mesh.counts(static_cast<long>(numNodes));
    written = numNodes > 0 && WriteFlatMesh(fan, RewindCoordFile, &counts, mesh.faces);
  } else {
    if (regular ? !CloseCoordFile() || !OpenCoordFile() : !RewindCoordFile()) {
      if (!regular) CloseCoordFile();  // tells the read error
      return 1;
    }
    if (mark >= 0) return FanOrFill(answers, shape, &centre, mark, note);
    written = WriteFlatMesh(fan, RewindCoordFile);
  }
  return Finished(written);
}
}  // namespace

int ConstPoly1(FillNote* note) {
  if (!OpenCoordFile()) return 1;
  PolyAnswers answers = AskPolyAnswers("Do you want to close the Polygon (y/n) ");
  LongWork work;
  if (!work.Begin([&](const FileLines& f) { return FanSize(f, false, answers.closePoly); }))
    return 1;
  // The fill is decided before anything is written, so the file is read more than once: a
  // pipe's is copied first. One that cannot be copied writes nothing; its error is told on
  // closing the file.
  if (!SpoolCoordFile()) return Finished(true);
  const FanShape shape = answers.closePoly ? FanShape::FirstNode : FanShape::FirstNodeOpen;
  if (SceneMeshRow().form == MeshRow::Form::Triangles) {
    long long mark = pf->out.Mark();
    if (mark >= 0) return FanOrFill(answers, shape, nullptr, mark, note);
  } else {
    NodeChunks chunks;
    if (chunks.Usable()) return FanBlockOrFill(answers, shape, chunks, note);
  }
  std::vector<MeshPoint> nodes;
  OutlineFill fill = DecideFill(answers, shape, nullptr, &nodes);
  if (WroteTriangles(nodes, fill, true, note)) return Finished(true);
  nodes = {};
  RewindCoordFile();
  auto fan = [&answers](auto& mesh) { return TellFan(mesh, answers, nullptr); };
  return Finished(WriteNodeMesh(fan, FanMesh(answers, true)));
}

int ConstPoly2(FillNote* note) {
  if (!OpenCoordFile()) return 1;
  PolyAnswers answers = AskPolyAnswers("Do you want to close the Polygon (y/n)");
  LongWork work;
  if (!work.Begin([&](const FileLines& f) { return FanSize(f, true, answers.closePoly); }))
    return 1;
  // The first reading finds the centre and the number of nodes, nothing more. A row that
  // counts first needs the counts before its mesh: then the comment lines go before it in this
  // same reading, which counts the file's chunks for a mesh2 block when it is a regular file.
  const MeshRow& row = SceneMeshRow();
  const Comments comments = row.CountsFirst() ? row.firstComments : Comments::Skip;
  // The fan reads its file twice: a pipe's is copied first, and the copy is read again. One
  // that cannot be copied writes nothing; its error is told on closing the file.
  const bool regular = CoordFileIsRegular();
  if (!SpoolCoordFile()) return Finished(true);
  std::optional<NodeChunks> chunks;
  if (row.form == MeshRow::Form::Block) chunks.emplace();
  bool chunked = chunks && chunks->Usable();
  NodeSums sums =
      chunked ? chunks->Count(answers.is3D, comments, true) : SumNodes(answers.is3D, comments);
  const MeshPoint centre = FanCentre(answers, sums);
  const FanShape shape = answers.closePoly ? FanShape::Centre : FanShape::CentreOpen;
  if (chunked) return CentreFanBlock(answers, shape, *chunks, sums, centre, note);
  return CentreFanStream(answers, shape, sums.count, centre, regular, note);
}

void ConstPoly() {
  if (!StartConstruction({15, "Construct Complex Polygon", 16})) return;
  std::string comNode = AskWord("Is 1st File Entry the Common Polygon Node (y/n) ");
  FillNote note = FillNote::None;
  int result = (comNode == "y") ? ConstPoly1(&note) : ConstPoly2(&note);
  if (result != 0) return;
  if (note == FillNote::Triangulated) {
    Print("\nNote: a fan would fall outside this outline, so it was triangulated\n");
  } else if (note == FillNote::CrossesItself) {
    Print("\nWarning: the outline crosses itself, so its fan may cover some area twice\n");
  }
  NoteIgnored();
  Print(NoInsideWarning());
  Print("\nPolygon Creation Complete - Press Enter to Return: ");
  GetKey();
}
