// The framing of a POV-Ray 3.7 object: its CSG block opens only with its second member, as
// POV-Ray wants, so that an object of one member is declared as that member itself. Until
// then the scene file holds back what follows the declaration's name, and this is the one
// place that tells it what goes in at the held point.
#include "odlib/odlib.h"

namespace {

// The text that opens the block at the held point, after "#declare NAME =".
std::string BlockAtHold() {
  return " " + pf->CsgType + " {\n";
}

// What lets the held text go when the object turns out to be its first member.
constexpr std::string_view kDeclaredAsMember = "\n";

}  // namespace

void BeginObjectFrame(bool blockLater) {
  pf->Frame = blockLater ? ObjectFraming::NoMember : ObjectFraming::Settled;
  if (blockLater) pf->out.Hold(kDeclaredAsMember);
}

void odSMember(MemberKind kind) {
  switch (pf->Frame) {
    case ObjectFraming::Settled:
      return;
    case ObjectFraming::NoMember:
      pf->Frame = ObjectFraming::FirstMember;
      if (kind == MemberKind::Streamed) pf->out.EndHold(kDeclaredAsMember);
      return;
    case ObjectFraming::FirstMember:
      pf->Frame = ObjectFraming::Settled;
      if (pf->out.Holding()) {
        pf->out.EndHold(BlockAtHold());
        return;
      }
      // The first member went out as the declaration itself: the block takes it in by name.
      odEmitText("#declare %s = ", pf->Object);
      odEmitText("%s {\n", pf->CsgType);
      odEmitText("\tobject { %s }\n", pf->Object);
      return;
  }
}

StreamedMember::StreamedMember() {
  odSMember(MemberKind::Streamed);
  framed_ = pf->Frame;
  pf->Frame = ObjectFraming::Settled;
}

StreamedMember::~StreamedMember() {
  pf->Frame = framed_;
}

bool EndObjectFrame() {
  const ObjectFraming frame = pf->Frame;
  pf->Frame = ObjectFraming::Settled;
  switch (frame) {
    case ObjectFraming::Settled:
      return false;
    case ObjectFraming::FirstMember:
      pf->out.EndHold(kDeclaredAsMember);
      odEmit("\n");
      return true;
    case ObjectFraming::NoMember:
      // An object without members is an empty block, about which POV-Ray warns.
      if (pf->out.Holding()) {
        pf->out.EndHold(BlockAtHold());
      } else {
        odEmitText("%s {\n", pf->CsgType);
      }
      odEmit("}\n\n");
      return true;
  }
  return false;
}

void CarryObjectFrame(const POVFile& from, POVFile* to) {
  to->Frame = from.Frame;
  if (!from.out.Holding()) return;
  to->out.Hold(from.out.IfLetGo());
  to->out.Put(from.out.HeldText());
}
