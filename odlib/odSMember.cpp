// odSMember: a member statement of the open object begins.
#include "odlib/odlib.h"

void odSMember(MemberKind kind) {
  if (!pf->CsgPending) return;
  if (++pf->Members == 1) {
    if (kind == MemberKind::Streamed) pf->out.EndHold("\n");
    return;
  }
  pf->CsgPending = false;
  if (pf->out.Holding()) {
    pf->out.EndHold(" " + pf->CsgType + " {\n");
    return;
  }
  // The first member went out as the declaration itself: the block takes it in by name.
  odEmitText("#declare %s = ", pf->Object);
  odEmitText("%s {\n", pf->CsgType);
  odEmitText("\tobject { %s }\n", pf->Object);
}
