#pragma once
#include <span>
#include <string_view>

#include "framework/call.hpp"
#include "framework/json.hpp"

namespace korvi::shell {

enum class Runs {
    at_once,  // inside the dispatcher, on the thread that delivered the call
    task,     // as a detached task on the asynchronous run time
};

// Takes the command's handles and arguments from the call and runs its body.
using CommandRunner = fw::CommandResult (*)(const fw::Call&);

struct CommandRow {
    std::string_view name;
    Runs runs;
    CommandRunner run;
};

// The shell's 27 own commands, in a fixed order.
std::span<const CommandRow> command_table();

// The row whose name equals `name` byte for byte, or null.
const CommandRow* find_command(std::string_view name);

}  // namespace korvi::shell
