#pragma once
#include "framework/json.hpp"

namespace korvi::fw {

class AppImpl;
class IpcCall;

// Runs one admitted core command ("plugin:<area>|<name>") on the main thread. The framework
// provides the application queries and the event commands; any other core name answers
// "Command <name> not found".
CommandResult run_core_command(AppImpl& app, const IpcCall& call);

}  // namespace korvi::fw
