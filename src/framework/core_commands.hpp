#pragma once
#include <memory>

namespace korvi::fw {

class IpcCall;

// Runs one admitted core command ("plugin:<area>|<name>") and answers the call: at once on
// the main thread, or from the blocking pool for commands that read files. A name no area
// has answers "Command <name> not found".
void run_core_command(std::shared_ptr<IpcCall> call);

}  // namespace korvi::fw
