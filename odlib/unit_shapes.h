// The renderers' unit shapes (cube, disks, cones, pyramid): their placement from typed
// coordinates, and the one statement that scales, turns and moves them.
#pragma once

#include <string_view>

enum class Axis { X, Y, Z };

// The lines that tell one unit shape's statement from another's; the others are common.
struct UnitShapeText {
  std::string_view dkbShape;  // the DKB shape line, or the lines that make the shape
  std::string_view povOpen;   // the POV brace line that opens the shape
  std::string_view povShape;  // the POV shape line
  std::string_view povClose;  // the POV closing brace line and the empty line after it
  // POV-Ray 3.7's primitive of the same extent: its opening line (or lines)
  std::string_view native;
};

// Scale and translation of a shape lying along `axis` between the first and second end
// coordinates on it, its axis through the first point, its radius across the axis. Only
// the midpoint field of `axis` is set.
void PlaceAlongAxis(Axis axis);
// The box between the two corners: half the extents as scale, the middle as translation.
void PlaceBox();
// Writes the shape's statement with the placement and rotation of `pd` when the scene file is
// open: the intersection of the shape include file's unit shape in the first languages, and
// in POV-Ray 3.7 the primitive of the same extent that `text.native` opens.
void WriteUnitShape(const UnitShapeText& text);
