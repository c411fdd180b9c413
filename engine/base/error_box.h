#pragma once
// The one way the program tells the user of a failure. The text always goes
// to standard error; the host installs a sink that shows it in a message box.
#include <functional>
#include <string>

using ErrorSink = std::function<void(const std::string& text)>;

void ReportError(const char* text);
// Installs the sink that shows error texts to the user (null: none). Returns
// the previous sink, so tests can capture texts and put it back.
ErrorSink SetErrorSink(ErrorSink sink);
