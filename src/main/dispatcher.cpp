#include "main/dispatcher.hpp"

#include <exception>
#include <string>

#include "core/runtime.hpp"
#include "main/command_table.hpp"

namespace korvi::shell {
namespace {

// Bodies answer failures as values; an exception that escapes one anyway (out of memory)
// becomes the call's failure instead of ending the process.
fw::CommandResult run_contained(CommandRunner run, fw::Call& call) {
    try {
        return run(call);
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    } catch (...) {
        return std::unexpected(std::string("unknown error"));
    }
}

}  // namespace

bool dispatch_command(fw::CallPtr call) {
    const CommandRow* row = find_command(call->command());
    if (row == nullptr) return false;
    if (row->runs == Runs::at_once) {
        call->reply(run_contained(row->run, *call));
        return true;
    }
    core::spawn(
        [call = std::move(call), run = row->run] { call->reply(run_contained(run, *call)); });
    return true;
}

}  // namespace korvi::shell
