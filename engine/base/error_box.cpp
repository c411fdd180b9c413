/*
 * Writes each error text to standard error first and then passes it to one replaceable,
 * process-wide sink.
 */
#include "engine/base/error_box.h"

#include <cstdio>
#include <utility>

namespace {
ErrorSink& Sink() {
    // Built on first use, so reporting works even during static initialisation.
    static ErrorSink sink;
    return sink;
}
}  // namespace

void ReportError(const char* text) {
    // A std::string can't be built from null, so null becomes an empty text.
    const std::string message = text != nullptr ? text : "";
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    if (Sink()) Sink()(message);
}

ErrorSink SetErrorSink(ErrorSink sink) { return std::exchange(Sink(), std::move(sink)); }
