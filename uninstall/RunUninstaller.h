#pragma once

#include <string>
#include <vector>

#include "common/MessagePump.h"
#include "platform/Machine.h"
#include "platform/SelfRemoval.h"

namespace qm::uninstall {

// How long the copy waits for the uninstaller that started it to end.
constexpr std::uint32_t kStarterWaitMs = 30000;

// The uninstaller's run, given the arguments of its command line; the program's exit code.
//
// Started from the destination folder (no arguments), it finds the installation beside itself,
// asks whether to remove it, has the installed program closed when it runs, and hands over to
// a copy of itself under the temporary folder, which it starts with the destination folder as
// its argument. The copy (a handle argument from its starter, and the folder) waits for the
// uninstaller in the folder to end, removes the installation, shows what it could not remove in
// one box, and has its own file and folder deleted when Windows next starts.
int RunUninstaller(platform::Machine& machine, platform::SelfRemoval& selfRemoval,
                   MessagePump& pump, const std::vector<std::string>& arguments);

}  // namespace qm::uninstall
