#include "engine/host/host.h"

#include <cstdlib>
#include <cstring>

#include "engine/host/headless_host.h"
#include "engine/host/sdl_host.h"

namespace host {

namespace {
std::unique_ptr<Host>& Current() {
    static std::unique_ptr<Host> current;
    return current;
}
}  // namespace

Host& GetHost() {
    if (!Current()) Current() = std::make_unique<HeadlessHost>();
    return *Current();
}

void SetHost(std::unique_ptr<Host> next) { Current() = std::move(next); }

std::unique_ptr<Host> MakeDefaultHost() {
    const char* choice = std::getenv("KOLVAREN_HOST");
    if (choice != nullptr && std::strcmp(choice, "headless") == 0) return std::make_unique<HeadlessHost>();
    return MakeSdlHost();
}

}  // namespace host
