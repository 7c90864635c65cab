// The languages' rows of the mesh writer.
#include "odlib/mesh_rows.h"

#include <string>

namespace {

// The vertex lines are the same in every language; POV takes its vectors without commas, and
// POV-Ray 3.7 the first POV language's triangles (its meshes are mesh2 blocks, though).
constexpr TriangleWords kPovWords{"      triangle {\n", "      }\n\n", "      smooth_triangle {\n",
                                  "      }\n\n"};

// The text of a sweep's vertex lines but for their numbers: "        <%Lg %Lg %Lf>\n", and
// "        <%Lg %Lg %Lg>  <%Lg 0 %Lg>\n" with its normal's 0.
constexpr double kSweepFlatLine = 13, kSweepSmoothLine = 20;
// The heights of those lines in "%Lg"; the points of a flat triangle in "%lf".
constexpr NumberForm kHeights = NumberForm::General, kPoints = NumberForm::Fixed6;

// A row of triangle statements, told once, its comment lines copied as they stand.
constexpr MeshRow TriangleRow(TriangleWords words, MeshBytes bytes, bool twinned) {
  return {.form = MeshRow::Form::Triangles,
          .firstComments = Comments::Copy,
          .doubles = false,
          .twinned = twinned,
          .words = words,
          .bytes = bytes};
}

// The bytes: DKB's "      Triangle\n", "      End_Triangle\n\n", ...; POV's
// "      triangle {\n", "      }\n\n", ...
constexpr LangRows<MeshRow> kMeshRows = {{
    TriangleRow({"      Triangle\n", "      End_Triangle\n\n", "      Smooth_Triangle\n",
                 "      End_Smooth_Triangle\n\n"},
                {35, 49, kSweepFlatLine, kSweepSmoothLine, 60, 0, kHeights, kPoints}, true),
    TriangleRow(kPovWords, {26, 33, kSweepFlatLine, kSweepSmoothLine, 62, 0, kHeights, kPoints},
                false),
    // A mesh2 entry's "<", ">" and two commas, and the line end behind every eighth entry.
    {.form = MeshRow::Form::Block,
     .firstComments = Comments::CopyClosed,
     .doubles = true,
     .twinned = false,
     .words = kPovWords,
     .bytes = {0, 0, 0, 0, 0, 4 + 1.0 / 8, NumberForm::Compact6, NumberForm::Compact6}},
}};

}  // namespace

const MeshRow& MeshRowIn(Lang lang) {
  return InLang(kMeshRows, lang);
}

// A scene of no language (no file open) writes no mesh; what is asked of it is the POV row.
const MeshRow& SceneMeshRow() {
  Lang lang = SceneLang();
  return MeshRowIn(lang == Lang::None ? Lang::POV : lang);
}

void mesh2::WriteFlatLists(const MeshCounts& counts, const FacesOfCounts& faces,
                           const std::function<void(List&)>& points) {
  if (counts.faces == 0) return;
  WriteBlock({{"vertex_vectors", counts.points, true, points},
              {"face_indices", counts.faces, false,
               [&](List& list) { TellFaces(list, counts.faces, faces(counts)); }}});
}

void WriteFlatBlock(const MeshCounts& counts, const MeshPoint* leading, const FacesOfCounts& faces,
                    const std::function<void(mesh2::BlockPoints&)>& tell) {
  mesh2::WriteFlatLists(counts, faces, [&](mesh2::List& list) {
    if (leading != nullptr) {
      list.Text(1, [p = *leading](std::string& out, long first, long) {
        const double at[3] = {p.x, p.y, p.z};
        mesh2::EntryText(out, first).Vector(at);
      });
    }
    mesh2::BlockPoints points(list);
    tell(points);
  });
}
