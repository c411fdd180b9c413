#include "engine/host/sdl_host.h"

#include "engine/host/headless_host.h"

namespace host {

// The SDL host is not built yet; the program runs headless meanwhile.
std::unique_ptr<Host> MakeSdlHost() { return std::make_unique<HeadlessHost>(); }

}  // namespace host
