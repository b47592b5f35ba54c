#pragma once
#include <memory>
#include <span>
#include <string_view>
#include <variant>

#include "framework/json.hpp"

namespace korvi::fw {

class AppImpl;
class IpcCall;

// One core command of an area. Most answer at once on the main thread; one whose work runs
// off the main thread takes the call and answers it when that work is done.
using AnswerNow = CommandResult (*)(AppImpl&, const IpcCall&);
using AnswerLater = void (*)(AppImpl&, const std::shared_ptr<IpcCall>&);
struct CoreCommand {
    std::string_view name;
    std::variant<AnswerNow, AnswerLater> run;
};

// Runs `name` from `table`; false when the table has no such command.
bool run_from_table(std::span<const CoreCommand> table, AppImpl& app,
                    const std::shared_ptr<IpcCall>& call, std::string_view name);

}  // namespace korvi::fw
