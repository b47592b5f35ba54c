#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dorvan/download_slot.hpp"
#include "framework/json.hpp"

// The catalogue installer's page commands, called by the dispatcher once it has taken the
// handles and arguments. None of them throws; every failure is an answer text.
namespace korvi::dorvan {

// The download commands take the label of the calling window: while the slot holds another
// window's download they answer "another window's download is in progress" and change
// nothing (see download_owner.hpp).
//
// korvi_dorvan_begin: answers the staged file's path (text).
fw::CommandResult dorvan_begin(DorvanSlot& slot, std::string_view caller, std::string_view filename,
                               std::optional<std::uint64_t> total);
// korvi_dorvan_chunk: answers the bytes received so far (number).
fw::CommandResult dorvan_chunk(DorvanSlot& slot, std::string_view caller, std::string data);
// korvi_dorvan_cancel: answers null.
fw::CommandResult dorvan_cancel(DorvanSlot& slot, std::string_view caller);
// korvi_dorvan_install (run it from a task: it waits for the blocking pool): answers
// {"exit":E[,"path":P]}. The slot stays the caller's until the install has answered.
fw::CommandResult dorvan_install(DorvanSlot& slot, std::string_view caller,
                                 std::optional<std::string> kind);
// korvi_dorvan_installed (from a task): answers the array of installed AppImages.
fw::CommandResult dorvan_installed();
// korvi_dorvan_launch: starts an installed platform program, answers null.
fw::CommandResult dorvan_launch(std::string_view path);

}  // namespace korvi::dorvan
