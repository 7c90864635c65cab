// The meshes of the constructions as the scene file holds them: triangle statements, or one
// mesh2 block.
#include "odlib/mesh_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "console/console.h"
#include "odlib/numfmt.h"
#include "odlib/odlib.h"

namespace mesh2 {

namespace {

void AppendIndex(std::string& out, long value) {
  char text[24];
  std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  out.append(text, static_cast<size_t>(r.ptr - text));
}

// The entries of a list stand kEntriesALine to a line with nothing between them, POV-Ray
// taking the commas between entries as optional. A run of records is formatted on its own,
// on the scene file's workers once a buffer has filled, and ends its last line: a list cut
// into runs only at its own entries (nothing else is put inside a list) has the same lines
// whoever formats it.
constexpr size_t kEntriesALine = 8;
// About 150 kB of entries a run, as many as a run of triangle statements takes; a whole
// number of lines.
constexpr size_t kEntriesARun = 768 * kEntriesALine;

// The forms of the two kinds of entries, for the scene file's runs of records.
constexpr char kVectorForm = 'v', kIndexForm = 'i';

void AppendVector(std::string& out, const double* v) {
  out.push_back('<');
  AppendCompact6(out, v[0]);
  out.push_back(',');
  AppendCompact6(out, v[1]);
  out.push_back(',');
  AppendCompact6(out, v[2]);
  out.push_back('>');
}

void AppendCoordinates(std::string& out, const EntryText::Coordinate* xyz) {
  out.push_back('<');
  for (int i = 0; i < 3; ++i) {
    if (xyz[i].text != nullptr) {
      out.append(xyz[i].text, xyz[i].length);
    } else {
      AppendCompact6(out, xyz[i].value);
    }
    out.push_back(i < 2 ? ',' : '>');
  }
}

}  // namespace

void EntryText::EntryDone() {
  static_assert(kLineRoom > kEntriesALine * (3 * kNumberRoom + 3), "a line of vector entries");
  if (++index_ % kEntriesALine != 0) return;
  *at_++ = '\n';
  Finish();
}

EntryText::Coordinate EntryText::Coordinate::Compact(double value, char* room) {
  const char* end = FastCompact6(room, value);
  if (end == nullptr || end - room > static_cast<std::ptrdiff_t>(kTextRoom)) {
    return {nullptr, 0, value};
  }
  return {room, static_cast<size_t>(end - room), value};
}

void EntryText::Vector(const double* v) {
  char* end = FastCompactVector(at_, v);
  if (end == nullptr) {
    Finish();
    AppendVector(out_, v);
  } else {
    at_ = end;
  }
  EntryDone();
}

void EntryText::Vector(const Coordinate* xyz) {
  static_assert(Coordinate::kTextRoom <= kNumberRoom, "a coordinate's text fits a number's room");
  char* at = at_;
  *at++ = '<';
  for (int i = 0; i < 3; ++i) {
    const Coordinate& c = xyz[i];
    if (c.text != nullptr) {
      std::memcpy(at, c.text, c.length);
      at += c.length;
    } else {
      at = FastCompact6(at, c.value);
      if (at == nullptr) {
        // A number only printf prints: the entry is made the long way.
        Finish();
        AppendCoordinates(out_, xyz);
        EntryDone();
        return;
      }
    }
    *at++ = i < 2 ? ',' : '>';
  }
  at_ = at;
  EntryDone();
}

void EntryText::Indices(long a, long b, long c) {
  at_ = FastIndices(at_, static_cast<uint64_t>(a), static_cast<uint64_t>(b),
                    static_cast<uint64_t>(c));
  EntryDone();
}

void EntryText::EndLine() {
  if (index_ % kEntriesALine == 0) return;
  *at_++ = '\n';
  Finish();
  // The line is ended: the next entry begins one.
  index_ += kEntriesALine - index_ % kEntriesALine;
}

void EntryText::Finish() {
  out_.append(line_, static_cast<size_t>(at_ - line_));
  at_ = line_;
}

namespace {

void FormatVectors(const void*, const double* records, size_t count, std::string& out) {
  EntryText text(out, 0);
  for (size_t i = 0; i < count; ++i) text.Vector(records + 3 * i);
  text.EndLine();
}

void FormatIndices(const void*, const double* records, size_t count, std::string& out) {
  EntryText text(out, 0);
  for (const double* f = records; f < records + 3 * count; f += 3) {
    text.Indices(static_cast<long>(f[0]), static_cast<long>(f[1]), static_cast<long>(f[2]));
  }
  text.EndLine();
}

}  // namespace

// The numbers of an entry are kept as a record of the scene file, formatted with the others
// of its run. A face's point numbers are far below 2^53, so a double holds them exactly.
void List::Vector(double x, double y, double z) {
  if (written_ >= count_) return;
  ++written_;
  pf->Extent.Take(x, y, z);
  double* record = pf->out.Record(&kVectorForm, FormatVectors, 3, kEntriesARun);
  record[0] = x;
  record[1] = y;
  record[2] = z;
}

void List::Indices(long a, long b, long c) {
  if (written_ >= count_) return;
  ++written_;
  double* record = pf->out.Record(&kIndexForm, FormatIndices, 3, kEntriesARun);
  record[0] = static_cast<double>(a);
  record[1] = static_cast<double>(b);
  record[2] = static_cast<double>(c);
}

void List::Text(long entries, const TextFormat& format) {
  // A list of millions of entries may come from one item of its construction: a signal
  // stops it between runs.
  CheckInterrupt(0);
  Append(entries, format);
}

void List::Append(long entries, const TextFormat& format) {
  long n = std::min(entries, count_ - written_);
  if (n <= 0) return;
  long first = written_;
  written_ += n;
  text_ = true;
  pf->out.PutFormatted([format, first, n](std::string& out) { format(out, first, n); });
}

void List::EndText() {
  if (text_ && written_ % static_cast<long>(kEntriesALine) != 0) odEmit("\n");
}

namespace {

// Origins, or faces 0 0 0, as text.
void PutNothings(bool vectors, std::string& out, long first, long n) {
  const double origin[3] = {0, 0, 0};
  EntryText text(out, first);
  for (long i = 0; i < n; ++i) {
    if (vectors) {
      text.Vector(origin);
    } else {
      text.Indices(0, 0, 0);
    }
  }
}

}  // namespace

void List::FillUp(bool vectors) {
  while (text_ && written_ < count_) {
    Append(static_cast<long>(kEntriesARun), [vectors](std::string& out, long first, long n) {
      PutNothings(vectors, out, first, n);
    });
  }
  while (written_ < count_) {
    if (vectors) {
      Vector(0, 0, 0);
    } else {
      Indices(0, 0, 0);
    }
  }
}

void TellFaces(List& list, long count, const FaceRule& rule) {
  const long run = static_cast<long>(kEntriesARun);
  for (long first = 0; first < count; first += run) {
    CheckInterrupt(static_cast<unsigned long long>(std::min(run, count - first)));
    list.Text(std::min(run, count - first), [rule](std::string& out, long from, long n) {
      EntryText text(out, from);
      long abc[3];
      for (long k = from; k < from + n; ++k) {
        rule(k, abc);
        text.Indices(abc[0], abc[1], abc[2]);
      }
    });
  }
}

namespace {

// A list of a block cut short, as it was left.
struct ListLeft {
  std::string_view name;
  long count;                // the count its field holds
  long entries;              // the entries it holds
  SceneFile::Place countAt;  // where that field stands in the file
};

// The count stands in a field as wide as the count announced, so that a block cut short has
// its true counts written into it at the end; a block written whole has the same bytes as if
// there were no field.
SceneFile::Place OpenList(std::string_view name, long count) {
  pf->out.Buffer().append("\t  ").append(name).append(" { ");
  SceneFile::Place countAt = pf->out.PlaceHere();
  std::string& out = pf->out.Buffer();
  AppendIndex(out, count);
  out.append(",\n");
  pf->out.Written();
  return countAt;
}

// The rest of a list cut short in a file that cannot be written over (a pipe): its count
// stands, and POV-Ray makes the missing entries itself, where it reads the file, with a loop;
// the file holds the loop alone, not the entries.
void PutFillLoop(long from, long count) {
  if (from >= count) return;
  pf->out.Put("#local Ondrel_Fill = " + std::to_string(from) + "; #while (Ondrel_Fill < " +
              std::to_string(count) + ") <0,0,0> #local Ondrel_Fill = Ondrel_Fill + 1; #end\n");
}

// One entry that stands for nothing, for a list that holds none: POV-Ray takes no empty one.
void PutOneNothing() {
  odEmit("<0,0,0>\n");
}

// Ends a block cut short by writing its lists' true counts into their fields. Normals fewer
// than the points must be given indices of their own: the face the block then holds (faces
// come after normals, so it is the one filled in) gets normal 0.
void EndCutBlock(const std::vector<ListLeft>& lists) {
  long points = 0, normals = -1, faces = 0;
  for (const ListLeft& list : lists) {
    if (list.name == "vertex_vectors") points = list.entries;
    if (list.name == "normal_vectors") normals = list.entries;
    if (list.name == "face_indices") faces = list.entries;
  }
  if (normals >= 0 && normals != points) {
    pf->out.Put("\t  normal_indices { " + std::to_string(faces) + ",\n");
    for (long k = 0; k < faces; ++k) PutOneNothing();
    odEmit("\t  }\n");
  }
  odEmit("\t}\n");
  for (const ListLeft& list : lists) {
    if (list.entries == list.count) continue;
    std::string field = std::to_string(list.entries);
    field.insert(0, std::to_string(list.count).size() - field.size(), ' ');
    if (!pf->out.Overwrite(list.countAt, field)) return;
  }
}

}  // namespace

void WriteBlock(std::initializer_list<ListPlan> lists) {
  // A mesh of any size is not held back as the first member of an object.
  odSMember(MemberKind::Streamed);
  // A large block's entries are formatted by the workers from its first one on. From about
  // 2 MB of block on, that is sooner than formatting its first 1 MiB here while they wait;
  // below, starting them takes longer than they save.
  constexpr long kLargeBlock = 100000;
  long entries = 0;
  for (const ListPlan& plan : lists) entries += plan.count;
  if (entries >= kLargeBlock) pf->out.ExpectLarge();
  odEmit("\tmesh2 {\n");
  // A telling cut short (a signal, a failed write) ends the block at once: where the file can
  // be written over, each list holds what was told of it and says so in its count, a list
  // that holds nothing taking one entry; else each list is made up to its count by a loop.
  const bool rewritable = pf->out.Rewritable();
  std::exception_ptr cut;
  std::vector<ListLeft> left;
  for (const ListPlan& plan : lists) {
    List list(plan.count);
    const bool begun = !cut;
    const long field = begun || !rewritable ? plan.count : 1;
    SceneFile::Place countAt = OpenList(plan.name, field);
    if (begun) {
      try {
        plan.tell(list);
      } catch (...) {
        cut = std::current_exception();
      }
    }
    if (!cut) list.FillUp(plan.vectors);  // told short: the file changed between tellings
    list.EndText();
    long held = list.Written();
    if (cut && !rewritable) PutFillLoop(held, plan.count);
    if (cut && rewritable && held == 0) {
      PutOneNothing();
      held = 1;
    }
    odEmit("\t  }\n");
    left.push_back({plan.name, field, held, countAt});
  }
  if (!cut) {
    odEmit("\t}\n");
    return;
  }
  if (rewritable) {
    EndCutBlock(left);
  } else {
    odEmit("\t}\n");
  }
  std::rethrow_exception(cut);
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
