#pragma once
// Runs a piece of a test where folder permissions hold. Permissions do not
// stop root, so when the tests run as root the piece runs in a child
// process that has become the user and group "nobody" (65534); otherwise in
// a child process of the same user. Folders the piece must write into need
// to be open to that user (mode 0777).
#include <functional>

// True when body ran to its end in the child without a test failure. The
// child ends without running destructors, so objects made before the call
// are cleaned up once, by the parent.
bool RunWithoutPrivileges(const std::function<void()>& body);
