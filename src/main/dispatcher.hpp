#pragma once
#include "framework/call.hpp"

namespace korvi::shell {

// The application's command handler. Answers true when the call names one of the shell's
// own commands (it has then been answered, or handed to a task that answers it), false
// otherwise: the framework then answers "Command <name> not found".
bool dispatch_command(fw::CallPtr call);

}  // namespace korvi::shell
