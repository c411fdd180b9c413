/*
 * Holds the process's one current host, counts termination signals for the event pump to collect,
 * and looks up paths and counts in the system and the environment. The signal handler and
 * TakeCloseSignal share only an atomic counter.
 */
#include "engine/host/host.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/host/headless_host.h"
#include "engine/host/sdl_host.h"

namespace host {

namespace {
// Never destroyed: destructors of static objects may still ask for the host.
std::unique_ptr<Host>& Current() {
    static auto* current = new std::unique_ptr<Host>;
    return *current;
}

std::atomic<int> thePendingCloseSignals{0};

// A signal handler may do very little, so it only counts. Relaxed order is enough because the
// count guards no other data.
extern "C" void OnCloseSignal(int) { thePendingCloseSignals.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

Host& GetHost() {
    if (!Current()) Current() = std::make_unique<HeadlessHost>();
    return *Current();
}

void SetHost(std::unique_ptr<Host> next) {
    // The old host goes first, so two hosts never live at once.
    Current().reset();
    Current() = std::move(next);
}

std::unique_ptr<Host> MakeDefaultHost() {
    const char* choice = std::getenv("KOLVAREN_HOST");
    if (choice != nullptr && std::strcmp(choice, "headless") == 0) return std::make_unique<HeadlessHost>();
    return MakeSdlHost();
}

void InstallCloseSignals() {
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // Lets many system calls that a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TakeCloseSignal() {
    int pending = thePendingCloseSignals.load(std::memory_order_relaxed);
    while (pending > 0) {
        // Takes off one signal rather than clearing the count, so two signals give two closes. A
        // failed exchange reloads pending, and the loop tests it again.
        if (thePendingCloseSignals.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed)) return true;
    }
    return false;
}

std::string ExecutablePath(const char* argv0) {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !path.empty()) return path.string();
    return argv0 != nullptr ? argv0 : "";
}

std::string CurrentFolder() {
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

u64 EnvironmentCount(const char* name) {
    const char* text = std::getenv(name);
    // strtoull would accept leading spaces and a sign, and turn "-3" into a huge number, so the
    // first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9') return 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return end != nullptr && *end == 0 ? static_cast<u64>(value) : 0;
}

}  // namespace host
