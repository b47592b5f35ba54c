#include "main/command_table.hpp"

#include <array>

#include "dorvan/dorvan_commands.hpp"
#include "dorvan/download_slot.hpp"
#include "framework/call_args.hpp"
#include "main/own_page.hpp"
#include "main/tts_commands.hpp"
#include "main/update_commands.hpp"
#include "main/window_commands.hpp"
#include "remote/rd_commands.hpp"
#include "signin/signin_commands.hpp"

namespace korvi::shell {
namespace {

using namespace fw::args;
using dorvan::DorvanSlot;
using dorvan::UpdateSlot;

// Each runner lists the command's handles and arguments in the order they are taken.
constexpr std::array kCommands = std::to_array<CommandRow>({
    {"tts_stop", Runs::at_once, take_and_run<tts_stop>},
    {"tts_speak", Runs::at_once,
     take_and_run<tts_speak, Text<"text">, OptionalText<"lang">, OptionalF32<"rate">>},
    {"tts_available", Runs::at_once, take_and_run<tts_available, DispatcherOwned<TtsAvailability>>},
    {"korvi_gate_open", Runs::at_once,
     take_and_run<gate_show_window, CallingWindow, CallingOrigin>},
    {"korvi_gate_show", Runs::at_once,
     take_and_run<gate_show_window, CallingWindow, CallingOrigin>},
    {"korvi_app_ready", Runs::at_once, take_and_run<app_ready, CallingWindow, CallingOrigin>},
    {"korvi_window_ctl", Runs::task,
     take_and_run<window_ctl, CallingWindow, Text<"op">, OptionalF64<"width">,
                  OptionalF64<"height">>},
    {"korvi_open_window", Runs::task,
     take_and_run<open_window, Application, Text<"url">, OptionalF64<"width">,
                  OptionalF64<"height">, OptionalText<"label">, OptionalText<"title">>},
    {"korvi_open_app_window", Runs::at_once, take_and_run<open_app_window, Text<"url">>},
    {"korvi_signin_state", Runs::at_once,
     take_and_run<signin::signin_state_command<is_own_page>, CallingWindow, CallingOrigin>},
    {"korvi_signin_mint", Runs::task,
     take_and_run<signin::signin_mint_command<is_own_page>, CallingWindow, CallingOrigin,
                  Text<"access">>},
    {"korvi_signin_share", Runs::task,
     take_and_run<signin::signin_share_command<is_own_page>, CallingWindow, CallingOrigin,
                  Text<"ticket">>},
    {"korvi_signin_forget", Runs::task, take_and_run<signin::signin_forget_command>},
    {"korvi_signin_forget_here", Runs::task,
     take_and_run<signin::signin_forget_here_command<is_own_page>, CallingWindow, CallingOrigin>},
    {"korvi_update_begin", Runs::at_once,
     take_and_run<update_begin, Managed<UpdateSlot>, Text<"filename">, OptionalCount<"total">>},
    {"korvi_update_chunk", Runs::at_once,
     take_and_run<update_chunk, Application, Managed<UpdateSlot>, TakenText<"data">>},
    {"korvi_update_install", Runs::at_once,
     take_and_run<update_install, Application, Managed<UpdateSlot>>},
    {"korvi_dorvan_begin", Runs::at_once,
     take_and_run<dorvan::dorvan_begin, Managed<DorvanSlot>, CallingLabel, Text<"filename">,
                  OptionalCount<"total">>},
    {"korvi_dorvan_chunk", Runs::at_once,
     take_and_run<dorvan::dorvan_chunk, Managed<DorvanSlot>, CallingLabel, TakenText<"data">>},
    {"korvi_dorvan_cancel", Runs::at_once,
     take_and_run<dorvan::dorvan_cancel, Managed<DorvanSlot>, CallingLabel>},
    {"korvi_dorvan_install", Runs::task,
     take_and_run<dorvan::dorvan_install, Managed<DorvanSlot>, CallingLabel, OptionalText<"kind">>},
    {"korvi_dorvan_installed", Runs::task, take_and_run<dorvan::dorvan_installed>},
    {"korvi_dorvan_launch", Runs::at_once, take_and_run<dorvan::dorvan_launch, Text<"path">>},
    {"korvi_rd_start", Runs::task, take_and_run<remote::rd_start_command>},
    {"korvi_rd_set_password", Runs::task,
     take_and_run<remote::rd_set_password_command, Text<"password">>},
    {"korvi_rd_new_password", Runs::task, take_and_run<remote::rd_new_password_command>},
    {"korvi_rd_info", Runs::task, take_and_run<remote::rd_info_command>},
});

}  // namespace

std::span<const CommandRow> command_table() {
    return kCommands;
}

const CommandRow* find_command(std::string_view name) {
    for (const CommandRow& row : kCommands) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

}  // namespace korvi::shell
