#pragma once
#include <memory>

#include "framework/json.hpp"

namespace korvi::fw {

class AppImpl;
class IpcCall;

// Runs one admitted core command ("plugin:<area>|<name>") on the main thread and answers the
// call: at once, or, for work that runs off the main thread, when that work is done. A name
// the framework does not have answers "Command <name> not found".
void run_core_command(AppImpl& app, const std::shared_ptr<IpcCall>& call);

}  // namespace korvi::fw
