// A page starts no processes: the desktop notifier's commands all report failure,
// so notifications are logged as unavailable.
#include "platform/sdl/NotifierCommand.h"

namespace notifier {
std::string FindProgram(const std::string&) { return {}; }
int RunCommand(const std::vector<std::string>&, std::string*, double, const std::string&) { return -1; }
bool RunDetached(const std::vector<std::string>&) { return false; }
} // namespace notifier
