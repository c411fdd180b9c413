// Family 0x5f: no kind of the front end has a set-up yet, so each ends on its
// first update.
#include "flow/overlays/overlay_family5f.h"

#include "flow/overlays/overlay_list.h"

void InitOverlayFamily5F(COverlayTask&, const SpawnRecord&) {}
