#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/page_api_global.hpp"

namespace korvi::fw {

// The global through which every page reaches the host, put into every frame of every web
// view before the page's own scripts:
//   window.__KORVI_HOST__.invoke(cmd, args)  -> Promise: the command's JSON answer, or
//                                               rejected with its failure text. `args` is a
//                                               JSON-able object, or an ArrayBuffer /
//                                               typed array sent as a raw byte body.
//   window.__KORVI_HOST__.listen(event, cb)  -> Promise of an unlisten function (its `id`
//                                               is the handler id); cb({event, id, payload})
//   window.__KORVI_HOST__.unlisten(event, id) -> Promise
// A page without this global has no page API. The name is the build's one value
// KORVI_PAGE_API_GLOBAL, which the page scripts are filled in with too.
inline constexpr std::string_view kPageApiGlobal = generated::kPageApiGlobal;

// The page API script text (page_api.js with the global's name filled in).
std::string_view page_api_script();

// Script run in a page's top frame to hand `payload_json` (JSON text) to its listeners of
// `event` with the given handler ids. Both texts travel as string literals, so no payload
// can break out of the call.
std::string event_dispatch_script(std::string_view event, std::string_view payload_json,
                                  std::span<const std::uint64_t> handlers);

}  // namespace korvi::fw
