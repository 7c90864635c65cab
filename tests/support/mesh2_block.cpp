// A mesh2 block of a scene file read back.
#include "support/mesh2_block.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace {

// A list's entries: the three numbers of each, and its text.
struct Entries {
  // Entry i of `numbers` and entry i of `texts` come from the same place in the list. Indices are
  // held as doubles too, so one reader serves points, normals and faces.
  std::vector<std::vector<double>> numbers;
  std::vector<std::string> texts;
};

// The entries of the list `name` of the block at `text`: "<a,b,c>" each, behind the count,
// eight to a line with nothing between them, the last line holding the rest. False with `err`
// set when the list is not so.
bool ReadList(const std::string& block, const std::string& name, long* count, Entries* entries,
              std::string* err) {
  // A list that is absent is no error here: `count` keeps the caller's value, which is -1 in a
  // fresh Mesh2.
  size_t at = block.find("\t  " + name + " { ");
  if (at == std::string::npos) return true;
  size_t end = block.find("\t  }\n", at);
  if (end == std::string::npos) {
    *err = name + " is not closed";
    return false;
  }
  // Six is the tab and two blanks before the name plus the three characters of " { ", so `from`
  // stands at the count.
  size_t from = at + name.size() + 6;
  std::istringstream in(block.substr(from, end - from));
  std::string head;
  // sscanf alone would take "012," or "12 ,"; writing the number out again and comparing demands
  // the plain "12,".
  if (!std::getline(in, head) || std::sscanf(head.c_str(), "%ld", count) != 1 ||
      head != std::to_string(*count) + ",") {
    *err = name + " has no count";
    return false;
  }
  std::string line;
  bool shortLine = false;
  while (std::getline(in, line)) {
    // Judged when another line follows, since a short line is right at the end: 17 entries stand
    // as 8, 8 and 1.
    if (shortLine) {
      *err = name + ": a line of fewer than eight entries before " + line;
      return false;
    }
    size_t next = 0, onLine = 0;
    while (next < line.size()) {
      double a, b, c;
      int used = 0;
      // sscanf returns 3 even when the ">" is missing, but then it does not reach %n and `used`
      // stays 0. A blank or comma between two entries fails as well, because the next match must
      // start with "<".
      if (std::sscanf(line.c_str() + next, "<%lf,%lf,%lf>%n", &a, &b, &c, &used) != 3 ||
          used == 0 || line[next + static_cast<size_t>(used) - 1] != '>') {
        *err = name + ": entry " + line.substr(next);
        return false;
      }
      entries->numbers.push_back({a, b, c});
      entries->texts.push_back(line.substr(next, static_cast<size_t>(used)));
      next += static_cast<size_t>(used);
      ++onLine;
    }
    if (onLine == 0 || onLine > 8) {
      *err = name + ": a line of " + std::to_string(onLine) + " entries";
      return false;
    }
    shortLine = onLine < 8;
  }
  return true;
}

bool SamePoint(const Vec& a, const Vec& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

std::string ReadMesh2(const std::string& scene, Mesh2* mesh) {
  size_t open = scene.find("\tmesh2 {\n");
  if (open == std::string::npos) return "no mesh2 block";
  if (scene.find("\tmesh2 {\n", open + 1) != std::string::npos) return "two mesh2 blocks";
  size_t close = scene.find("\n\t}\n", open);
  if (close == std::string::npos) return "the block is not closed";
  // The 4 takes in the newline, tab, brace and newline that close the block.
  std::string block = scene.substr(open, close + 4 - open);
  std::string err;
  Entries points, normals, faces, normalIndices;
  long ignored = 0;
  // The first faulty list ends the chain. The counts read until then are already in `mesh`, the
  // entries are not.
  if (!ReadList(block, "vertex_vectors", &mesh->pointCount, &points, &err) ||
      !ReadList(block, "normal_vectors", &mesh->normalCount, &normals, &err) ||
      !ReadList(block, "face_indices", &mesh->faceCount, &faces, &err) ||
      !ReadList(block, "normal_indices", &ignored, &normalIndices, &err)) {
    return err;
  }
  mesh->hasNormalIndices = block.find("normal_indices") != std::string::npos;
  for (const auto& p : points.numbers) mesh->points.push_back({p[0], p[1], p[2]});
  for (const auto& n : normals.numbers) mesh->normals.push_back({n[0], n[1], n[2]});
  for (const auto& f : faces.numbers) {
    mesh->faces.push_back(
        {static_cast<long>(f[0]), static_cast<long>(f[1]), static_cast<long>(f[2])});
  }
  mesh->pointTexts = std::move(points.texts);
  mesh->faceTexts = std::move(faces.texts);
  return "";
}

// A missing point or face list has count -1 and no entries, so it fails here too. Normals are
// optional and left to StructureFault.
std::string CountFault(const Mesh2& mesh) {
  if (mesh.pointCount != static_cast<long>(mesh.points.size())) return "point count";
  if (mesh.faceCount != static_cast<long>(mesh.faces.size())) return "face count";
  for (const auto& f : mesh.faces) {
    for (long i : f) {
      if (i < 0 || i >= mesh.pointCount) return "index " + std::to_string(i) + " out of range";
    }
  }
  return "";
}

std::string StructureFault(const Mesh2& mesh) {
  // Must come first: the loop over the faces below uses their numbers as indices into `points`
  // without checking them again.
  if (std::string fault = CountFault(mesh); !fault.empty()) return fault;
  if (mesh.faceCount <= 0) return "no face";
  if (mesh.normalCount >= 0) {
    if (mesh.normalCount != static_cast<long>(mesh.normals.size())) return "normal count";
    if (mesh.normalCount != mesh.pointCount) return "not one normal per point";
    if (mesh.hasNormalIndices) return "normal indices";
    for (const Vec& n : mesh.normals) {
      // Rounding each component to six decimals moves the length by at most about 0.0000009, which
      // this tolerance allows.
      if (std::abs(std::hypot(n.x, n.y, n.z) - 1) > 2e-6) return "a normal is not unit long";
    }
  }
  for (const auto& f : mesh.faces) {
    if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2]) return "a face names a point twice";
    const Vec &a = mesh.points[f[0]], &b = mesh.points[f[1]], &c = mesh.points[f[2]];
    // Two different numbers can still name the same place, which would shrink the triangle to a
    // line or a point.
    if (SamePoint(a, b) || SamePoint(b, c) || SamePoint(a, c)) return "a face has equal points";
  }
  return "";
}
