// The meshes of the constructions as the scene file holds them: triangle statements, or one
// mesh2 block.
#include "odlib/mesh_writer.h"

#include <charconv>
#include <cstring>

#include "odlib/numfmt.h"
#include "odlib/odlib.h"

bool SceneTakesMesh2() {
  return SceneLang() == Lang::POV37;
}

namespace mesh2 {

namespace {

// The compact form of `value` written at `at`, which has kNumberRoom bytes: its end, or nullptr
// for a value only printf prints.
char* CompactAt(char* at, double value) {
  char* end = FastFixed6(at, value);
  if (end == nullptr) return nullptr;
  // "%lf" ends in a point and six digits.
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  if (end - at == 2 && at[0] == '-' && at[1] == '0') {
    at[0] = '0';
    end = at + 1;
  }
  return end;
}

}  // namespace

void AppendCompact(std::string& out, double value) {
  char text[kNumberRoom];
  char* end = CompactAt(text, value);
  if (end != nullptr) {
    out.append(text, static_cast<size_t>(end - text));
    return;
  }
  std::string slow;
  AppendFixed6(slow, value);
  size_t point = slow.find('.');
  if (point != std::string::npos) {
    size_t last = slow.find_last_not_of('0');
    slow.resize(last == point ? point : last + 1);
  }
  out.append(slow == "-0" ? "0" : slow);
}

std::string Compact(double value) {
  std::string text;
  AppendCompact(text, value);
  return text;
}

namespace {

void AppendIndex(std::string& out, long value) {
  char text[24];
  std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  out.append(text, static_cast<size_t>(r.ptr - text));
}

}  // namespace

// POV-Ray takes a comma after the last entry of a list as well. An entry is built on the
// stack and appended in one piece; a number only printf prints takes the appending road.
void List::Vector(double x, double y, double z) {
  if (written_ >= count_) return;
  char line[3 * kNumberRoom + 8];
  char* at = line;
  *at++ = '<';
  at = CompactAt(at, x);
  if (at != nullptr) *at++ = ',';
  if (at != nullptr) at = CompactAt(at, y);
  if (at != nullptr) *at++ = ',';
  if (at != nullptr) at = CompactAt(at, z);
  if (at == nullptr) {
    Vector(x, Compact(y), z);
    return;
  }
  ++written_;
  std::memcpy(at, ">,\n", 3);
  pf->out.Buffer().append(line, static_cast<size_t>(at + 3 - line));
  pf->out.Written();
}

void List::Vector(double x, std::string_view y, double z) {
  if (written_ >= count_) return;
  ++written_;
  std::string& out = pf->out.Buffer();
  char line[2 * kNumberRoom];
  char* at = CompactAt(line, x);
  if (at != nullptr) {
    *at++ = ',';
    out.push_back('<');
    out.append(line, static_cast<size_t>(at - line));
  } else {
    out.push_back('<');
    AppendCompact(out, x);
    out.push_back(',');
  }
  out.append(y);
  at = CompactAt(line + 1, z);
  if (at != nullptr) {
    line[0] = ',';
    std::memcpy(at, ">,\n", 3);
    out.append(line, static_cast<size_t>(at + 3 - line));
  } else {
    out.push_back(',');
    AppendCompact(out, z);
    out.append(">,\n");
  }
  pf->out.Written();
}

void List::Indices(long a, long b, long c) {
  if (written_ >= count_) return;
  ++written_;
  // Each number takes at most 20 characters.
  char line[3 * 21 + 4];
  char* at = line;
  *at++ = '<';
  at = std::to_chars(at, at + 20, a).ptr;
  *at++ = ',';
  at = std::to_chars(at, at + 20, b).ptr;
  *at++ = ',';
  at = std::to_chars(at, at + 20, c).ptr;
  std::memcpy(at, ">,\n", 3);
  pf->out.Buffer().append(line, static_cast<size_t>(at + 3 - line));
  pf->out.Written();
}

void List::FillUp(bool vectors) {
  while (written_ < count_) {
    if (vectors) {
      Vector(0, 0, 0);
    } else {
      Indices(0, 0, 0);
    }
  }
}

namespace {

void OpenList(std::string_view name, long count) {
  std::string& out = pf->out.Buffer();
  out.append("\t  ").append(name).append(" { ");
  AppendIndex(out, count);
  out.append(",\n");
  pf->out.Written();
}

// The list filled up and closed, told or not.
void CloseList(List& list, bool vectors) {
  list.FillUp(vectors);
  odEmit("\t  }\n");
}

}  // namespace

void WriteBlock(std::initializer_list<ListPlan> lists) {
  // A mesh of any size is not held back as the first member of an object.
  odSMember(MemberKind::Streamed);
  odEmit("\tmesh2 {\n");
  const ListPlan* plan = lists.begin();
  try {
    for (; plan != lists.end(); ++plan) {
      List list(plan->count);
      OpenList(plan->name, plan->count);
      try {
        plan->tell(list);
      } catch (...) {
        CloseList(list, plan->vectors);
        throw;
      }
      CloseList(list, plan->vectors);
    }
  } catch (...) {
    for (++plan; plan != lists.end(); ++plan) {
      List list(plan->count);
      OpenList(plan->name, plan->count);
      CloseList(list, plan->vectors);
    }
    odEmit("\t}\n");
    throw;
  }
  odEmit("\t}\n");
}

}  // namespace mesh2

void flat_mesh::Triangles::Face(long, long, long, const MeshPoint& pa, const MeshPoint& pb,
                                const MeshPoint& pc) {
  pd->x1 = pa.x;
  pd->y1 = pa.y;
  pd->z1 = pa.z;
  pd->x2 = pb.x;
  pd->y2 = pb.y;
  pd->z2 = pb.z;
  pd->x3 = pc.x;
  pd->y3 = pc.y;
  pd->z3 = pc.z;
  odATri();
}
