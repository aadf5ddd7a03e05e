#pragma once
// Running helper programs for the desktop device: always fork + exec with an
// argument vector, never a shell command line built from text.
#include <string>
#include <vector>

namespace notifier {

// Full path of a program found on PATH (or the name itself when it holds a '/'),
// empty when there is none.
std::string FindProgram(const std::string& name);

// Runs argv[0] (looked up on PATH) with `input` on its stdin, waits at most
// `timeoutSeconds` (then kills it) and returns its exit code, or -1 when it could not
// run or was killed. Stdout and stderr go to `output` when given.
int RunCommand(const std::vector<std::string>& argv, std::string* output = nullptr,
               double timeoutSeconds = 5.0, const std::string& input = {});

// Starts argv in a new session, detached from us (double fork, setsid), so it
// outlives the game. False when it could not be started.
bool RunDetached(const std::vector<std::string>& argv);

} // namespace notifier
