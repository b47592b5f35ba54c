#include "framework/call_arguments.hpp"

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace korvi::fw {
namespace {

namespace od = simdjson::ondemand;

enum class Kind { RequiredText, OptionalText, F64, F32, Count };

constexpr const char* kMissing = "a value is required here";

// One JSON reader per thread: a page call's arguments are read on whichever thread runs
// the command, one key at a time, each read a pass over the padded body from its start.
// The reader keeps the index of the body it read last, under the reading arguments' serial
// number (never reused, unlike an address), so the next read of the same body on the same
// thread starts again from that index instead of indexing the whole body once more (a
// download chunk is megabytes). A read that failed leaves no index behind.
struct ThreadReader {
    od::parser parser;
    od::document doc;
    std::uint64_t serial = 0;  // whose body `doc` indexes; 0: none
};

ThreadReader& thread_reader() {
    thread_local ThreadReader reader;
    return reader;
}

std::atomic<std::uint64_t> next_serial{1};

// The document of `body` (the arguments numbered `serial`), read from its start.
simdjson::error_code start_document(std::uint64_t serial, const std::string& body,
                                    od::document*& doc) {
    ThreadReader& reader = thread_reader();
    doc = &reader.doc;
    if (reader.serial == serial) {
        reader.doc.rewind();
        return simdjson::SUCCESS;
    }
    reader.serial = 0;
    if (auto error =
            reader.parser.iterate(body.data(), body.size(), body.capacity()).get(reader.doc)) {
        return error;
    }
    reader.serial = serial;
    return simdjson::SUCCESS;
}

void forget_index() {
    thread_reader().serial = 0;
}

std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: ").append(reason);
    return text;
}

const char* reader_reason(simdjson::error_code error) {
    return simdjson::error_message(error);
}

// The nearest single-precision value; a magnitude that rounds past the largest float becomes
// infinite (a plain cast of such a value is undefined behaviour).
float nearest_float(double value) {
    // Half a unit in the last place above FLT_MAX: from here on, round-to-nearest gives inf.
    const double overflow = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (std::fabs(value) >= overflow) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return value > 0 ? inf : -inf;
    }
    return static_cast<float>(value);
}

// The text of a string value that holds no escape, read in place. Starting a read has
// already checked the whole body's UTF-8 and refused control characters inside strings,
// so such a string is valid as it stands and needs no unescaping pass or copy (a download
// chunk is megabytes of base64). Anything else answers nullopt, for the full reader.
std::optional<std::string_view> plain_string(od::value& value) {
    const std::string_view token = value.raw_json_token();  // the quotes, maybe white space
    if (token.empty() || token.front() != '"') return std::nullopt;
    const std::size_t close = token.rfind('"');
    if (close == 0) return std::nullopt;
    const std::string_view text = token.substr(1, close - 1);
    if (text.find('\\') != std::string_view::npos) return std::nullopt;
    return text;
}

// A decoded value: absent, a text, or a number of one of the kinds.
struct Decoded {
    bool present = false;
    std::string text;
    std::optional<std::string_view> in_body;  // a text read in place, when asked for
    double f64 = 0;
    std::uint64_t count = 0;
};

// Looks `key` up among the object's members, each name compared after unescaping (a page may
// write `{"\u0074ext": ...}` for `text`); the first member of that name wins. Only names are
// unescaped: the values passed over are skipped in place.
simdjson::error_code find_member(od::object& object, std::string_view key, od::value& out) {
    for (auto field : object) {
        std::string_view name;
        if (auto error = field.unescaped_key().get(name)) return error;
        if (name == key) return field.value().get(out);
    }
    return simdjson::NO_SUCH_FIELD;
}

std::string shape_text(std::string_view command, std::string_view reason) {
    std::string text = "invalid args for command `";
    text.append(command).append("`: ").append(reason);
    return text;
}

// The page-facing text when `key` cannot be read from the body at all: a raw byte body has no
// keys, and a JSON body that is no well-formed object has none either. None when it can.
std::optional<std::string> unreadable_body(bool is_bytes, const char* shape_failure,
                                           std::string_view command, std::string_view key) {
    if (is_bytes) {
        std::string reason = "command ";
        reason.append(command)
            .append(" expected a value for key ")
            .append(key)
            .append(" but the IPC call used a bytes payload");
        return invalid_args(command, key, reason);
    }
    if (shape_failure != nullptr) return shape_text(command, shape_failure);
    return std::nullopt;
}

// Decodes `key`. A raw byte body has no keys; a JSON body must be one well-formed object
// (`shape_failure` is the reader's reason when it is not, else null).
std::expected<Decoded, std::string> decode(std::uint64_t serial, const std::string& body,
                                           bool is_bytes, const char* shape_failure,
                                           std::string_view command, std::string_view key,
                                           Kind kind, bool leave_in_body = false) {
    if (auto refusal = unreadable_body(is_bytes, shape_failure, command, key)) {
        return std::unexpected(std::move(*refusal));
    }
    auto fail = [&](simdjson::error_code error) {
        forget_index();
        return std::unexpected(invalid_args(command, key, reader_reason(error)));
    };
    od::document* doc = nullptr;
    if (auto error = start_document(serial, body, doc)) return fail(error);
    od::object object;
    if (auto error = doc->get_object().get(object)) return fail(error);
    od::value value;
    auto error = find_member(object, key, value);
    Decoded decoded;
    if (error == simdjson::NO_SUCH_FIELD) {
        if (kind == Kind::RequiredText) {
            std::string reason = "command ";
            reason.append(command).append(" missing required key ").append(key);
            return std::unexpected(invalid_args(command, key, reason));
        }
        return decoded;
    }
    if (error) return fail(error);
    if (kind != Kind::RequiredText) {
        bool is_null = false;
        if (auto null_error = value.is_null().get(is_null)) return fail(null_error);
        if (is_null) return decoded;
    }
    decoded.present = true;
    switch (kind) {
        case Kind::RequiredText:
        case Kind::OptionalText: {
            if (auto plain = plain_string(value)) {
                if (leave_in_body) {
                    decoded.in_body = plain;
                } else {
                    decoded.text.assign(*plain);
                }
                break;
            }
            std::string_view text;
            if (auto e = value.get_string().get(text)) return fail(e);
            decoded.text.assign(text);
            break;
        }
        case Kind::F64:
        case Kind::F32:
            if (auto e = value.get_double().get(decoded.f64)) return fail(e);
            break;
        case Kind::Count:
            if (auto e = value.get_uint64().get(decoded.count)) return fail(e);
            break;
    }
    return decoded;
}

// The reason a nested value failed, naming where it sits inside the argument ("items[0].kind").
struct Nested {
    std::string where;
    std::string reason;
};
template <class T>
using Read = std::expected<T, Nested>;

Nested nested(simdjson::error_code error, std::string where = {}) {
    return {std::move(where), reader_reason(error)};
}

std::string inner(std::string_view where, std::string_view part) {
    std::string path(where);
    if (!part.starts_with('[') && !path.empty()) path.push_back('.');
    path.append(part);
    return path;
}

// Reads `key` with `read` (a value that is present and not null); absent or null answers
// nullopt. A raw body, a body that is no well-formed object and a failed read answer the
// page-facing texts.
template <class T, class Reader>
std::expected<std::optional<T>, std::string> read_member(std::uint64_t serial,
                                                         const std::string& body, bool is_bytes,
                                                         const char* shape_failure,
                                                         std::string_view command,
                                                         std::string_view key, Reader read) {
    if (auto refusal = unreadable_body(is_bytes, shape_failure, command, key)) {
        return std::unexpected(std::move(*refusal));
    }
    auto fail = [&](const Nested& failure) {
        forget_index();
        std::string reason;
        if (!failure.where.empty()) reason.append("`").append(failure.where).append("`: ");
        reason.append(failure.reason);
        return std::unexpected(invalid_args(command, key, reason));
    };
    od::document* doc = nullptr;
    if (auto error = start_document(serial, body, doc)) return fail(nested(error));
    od::object object;
    if (auto error = doc->get_object().get(object)) return fail(nested(error));
    od::value value;
    auto error = find_member(object, key, value);
    if (error == simdjson::NO_SUCH_FIELD) return std::optional<T>();
    if (error) return fail(nested(error));
    bool is_null = false;
    if (auto null_error = value.is_null().get(is_null)) return fail(nested(null_error));
    if (is_null) return std::optional<T>();
    Read<T> result = read(value);
    if (!result) return fail(result.error());
    return std::optional<T>(std::move(*result));
}

Read<std::string> read_text(od::value& value, const std::string& where) {
    if (auto plain = plain_string(value)) return std::string(*plain);
    std::string_view text;
    if (auto error = value.get_string().get(text)) return std::unexpected(nested(error, where));
    return std::string(text);
}

Read<bool> read_bool(od::value& value, const std::string& where) {
    bool flag = false;
    if (auto error = value.get_bool().get(flag)) return std::unexpected(nested(error, where));
    return flag;
}

Read<std::uint64_t> read_count(od::value& value, const std::string& where) {
    std::uint64_t count = 0;
    if (auto error = value.get_uint64().get(count)) return std::unexpected(nested(error, where));
    return count;
}

Read<double> read_number(od::value& value, const std::string& where) {
    double number = 0;
    if (auto error = value.get_double().get(number)) return std::unexpected(nested(error, where));
    return number;
}

// Each element of an array through `element` (given the element and its index).
template <class Element>
std::expected<void, Nested> each_element(od::value& value, const std::string& where,
                                         Element element) {
    od::array array;
    if (auto error = value.get_array().get(array)) return std::unexpected(nested(error, where));
    std::size_t index = 0;
    for (auto entry : array) {
        od::value item;
        const std::string at = inner(where, "[" + std::to_string(index) + "]");
        if (auto error = entry.get(item)) return std::unexpected(nested(error, at));
        if (auto done = element(item, at); !done) return std::unexpected(std::move(done.error()));
        ++index;
    }
    return {};
}

// A reader of a nested value used for the argument itself.
template <class Reader>
auto at_root(Reader read) {
    return [read](od::value& value) { return read(value, std::string()); };
}

// An array whose every element `read_one` reads; the first element it refuses fails the list.
template <class T, class Reader>
Read<std::vector<T>> read_list(od::value& value, const std::string& where, Reader read_one) {
    std::vector<T> list;
    auto done = each_element(
        value, where, [&](od::value& item, const std::string& at) -> std::expected<void, Nested> {
            auto one = read_one(item, at);
            if (!one) return std::unexpected(std::move(one.error()));
            list.push_back(std::move(*one));
            return {};
        });
    if (!done) return std::unexpected(std::move(done.error()));
    return list;
}

Read<std::uint8_t> read_byte(od::value& value, const std::string& where) {
    auto number = read_count(value, where);
    if (!number) return std::unexpected(std::move(number.error()));
    if (*number > 255) return std::unexpected(Nested{where, "a byte is a number from 0 to 255"});
    return static_cast<std::uint8_t>(*number);
}

Read<std::vector<std::uint8_t>> read_bytes(od::value& value, const std::string& where) {
    return read_list<std::uint8_t>(value, where, read_byte);
}

Read<std::vector<std::string>> read_texts(od::value& value, const std::string& where) {
    return read_list<std::string>(value, where, read_text);
}

constexpr const char* kNotAPair = "expected [rid, kind]";

Read<ResourceRef> read_resource(od::value& value, const std::string& where) {
    ResourceRef ref;
    std::size_t count = 0;
    auto done = each_element(value, where, [&](od::value& item, const std::string& at) {
        std::expected<void, Nested> fine;
        if (count == 0) {
            auto rid = read_count(item, at);
            if (!rid) return std::expected<void, Nested>(std::unexpected(rid.error()));
            ref.rid = *rid;
        } else if (count == 1) {
            auto kind = read_text(item, at);
            if (!kind) return std::expected<void, Nested>(std::unexpected(kind.error()));
            ref.kind = std::move(*kind);
        } else {
            return std::expected<void, Nested>(std::unexpected(Nested{where, kNotAPair}));
        }
        ++count;
        return fine;
    });
    if (!done) return std::unexpected(std::move(done.error()));
    if (count != 2) return std::unexpected(Nested{where, kNotAPair});
    return ref;
}

Read<std::vector<ResourceRef>> read_resources(od::value& value, const std::string& where) {
    return read_list<ResourceRef>(value, where, read_resource);
}

// Every member of an object once, by unescaped name, the first of a name winning (as for the
// call's own keys); `member` answers false for a name it does not know, which is passed over.
template <class Member>
std::expected<void, Nested> each_member(od::value& value, const std::string& where, Member member) {
    od::object object;
    if (auto error = value.get_object().get(object)) return std::unexpected(nested(error, where));
    std::vector<std::string> seen;
    for (auto field : object) {
        std::string_view name;
        if (auto error = field.unescaped_key().get(name)) {
            return std::unexpected(nested(error, where));
        }
        od::value item;
        if (auto error = field.value().get(item)) return std::unexpected(nested(error, where));
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.emplace_back(name);
        bool is_null = false;
        if (auto error = item.is_null().get(is_null)) return std::unexpected(nested(error, where));
        if (auto done = member(std::string(name), item, is_null, inner(where, name)); !done) {
            return done;
        }
    }
    return {};
}

Read<Point> read_point(od::value& value, const std::string& where) {
    std::optional<double> x;
    std::optional<double> y;
    auto done = each_member(value, where,
                            [&](const std::string& name, od::value& item, bool is_null,
                                const std::string& at) -> std::expected<void, Nested> {
                                if (name != "x" && name != "y") return {};
                                if (is_null) return std::unexpected(Nested{at, kMissing});
                                auto number = read_number(item, at);
                                if (!number) return std::unexpected(number.error());
                                (name == "x" ? x : y) = *number;
                                return {};
                            });
    if (!done) return std::unexpected(std::move(done.error()));
    if (!x) return std::unexpected(Nested{inner(where, "x"), kMissing});
    if (!y) return std::unexpected(Nested{inner(where, "y"), kMissing});
    return Point{*x, *y};
}

std::expected<void, Nested> read_option(ItemOptions& options, const std::string& name,
                                        od::value& item, bool is_null, const std::string& at);

Read<ItemSpec> read_item_spec(od::value& value, const std::string& where) {
    od::json_type type;
    if (auto error = value.type().get(type)) return std::unexpected(nested(error, where));
    ItemSpec spec;
    if (type == od::json_type::array) {
        auto ref = read_resource(value, where);
        if (!ref) return std::unexpected(std::move(ref.error()));
        spec.existing = std::move(*ref);
        return spec;
    }
    if (type != od::json_type::object) {
        return std::unexpected(Nested{where, "expected {kind, ...options} or [rid, kind]"});
    }
    bool has_kind = false;
    auto done = each_member(value, where,
                            [&](const std::string& name, od::value& item, bool is_null,
                                const std::string& at) -> std::expected<void, Nested> {
                                if (name != "kind") {
                                    return read_option(spec.options, name, item, is_null, at);
                                }
                                if (is_null) return std::unexpected(Nested{at, kMissing});
                                auto kind = read_text(item, at);
                                if (!kind) return std::unexpected(kind.error());
                                spec.kind = std::move(*kind);
                                has_kind = true;
                                return {};
                            });
    if (!done) return std::unexpected(std::move(done.error()));
    if (!has_kind) return std::unexpected(Nested{inner(where, "kind"), kMissing});
    return spec;
}

Read<std::vector<ItemSpec>> read_item_specs(od::value& value, const std::string& where) {
    return read_list<ItemSpec>(value, where, read_item_spec);
}

// One known option into `options`; a null leaves it absent, other names are passed over.
std::expected<void, Nested> read_option(ItemOptions& options, const std::string& name,
                                        od::value& item, bool is_null, const std::string& at) {
    auto store = [&](auto& slot, auto read) -> std::expected<void, Nested> {
        if (is_null) return {};
        auto value = read(item, at);
        if (!value) return std::unexpected(std::move(value.error()));
        slot = std::move(*value);
        return {};
    };
    if (name == "id") return store(options.id, read_text);
    if (name == "text") return store(options.text, read_text);
    if (name == "accelerator") return store(options.accelerator, read_text);
    if (name == "item") return store(options.item, read_text);
    if (name == "enabled") return store(options.enabled, read_bool);
    if (name == "checked") return store(options.checked, read_bool);
    if (name == "icon") return store(options.icon, read_count);
    if (name == "items") return store(options.items, read_item_specs);
    return {};
}

Read<ItemOptions> read_item_options(od::value& value, const std::string& where) {
    ItemOptions options;
    auto done = each_member(
        value, where,
        [&](const std::string& name, od::value& item, bool is_null, const std::string& at) {
            return read_option(options, name, item, is_null, at);
        });
    if (!done) return std::unexpected(std::move(done.error()));
    return options;
}

// Deeper nesting is refused: the walk below recurses, and no call needs more than a few levels.
constexpr int kMaxDepth = 512;

// Reads every value below `value` so the reader checks each one: the on-demand reader only
// checks the nesting on its own, and would let `tru`, `01` or a bad escape through.
simdjson::error_code check_value(od::value value, int depth);

// Every member's name (unescaped, so a bad escape there is refused as well) and value.
simdjson::error_code check_members(od::object& object, int depth) {
    for (auto field : object) {
        std::string_view name;
        if (auto error = field.unescaped_key().get(name)) return error;
        od::value member;
        if (auto error = field.value().get(member)) return error;
        if (auto error = check_value(member, depth + 1)) return error;
    }
    return simdjson::SUCCESS;
}

simdjson::error_code check_value(od::value value, int depth) {
    if (depth > kMaxDepth) return simdjson::DEPTH_ERROR;
    od::json_type type;
    if (auto error = value.type().get(type)) return error;
    switch (type) {
        case od::json_type::object: {
            od::object object;
            if (auto error = value.get_object().get(object)) return error;
            return check_members(object, depth);
        }
        case od::json_type::array: {
            od::array array;
            if (auto error = value.get_array().get(array)) return error;
            for (auto element : array) {
                od::value item;
                if (auto error = element.get(item)) return error;
                if (auto error = check_value(item, depth + 1)) return error;
            }
            return simdjson::SUCCESS;
        }
        case od::json_type::string: {
            if (plain_string(value)) {
                od::raw_json_string raw;  // steps past the string without copying it
                return value.get_raw_json_string().get(raw);
            }
            std::string_view text;
            return value.get_string().get(text);
        }
        case od::json_type::number: {
            // Any well-formed number, integers past 64 bits included, reads as a double.
            double number;
            return value.get_double().get(number);
        }
        case od::json_type::boolean: {
            bool flag;
            return value.get_bool().get(flag);
        }
        case od::json_type::null: {
            bool is_null = false;
            if (auto error = value.is_null().get(is_null)) return error;
            return is_null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
        }
    }
    return simdjson::INCORRECT_TYPE;
}

}  // namespace

CallArguments::Serial::Serial() : value(next_serial.fetch_add(1, std::memory_order_relaxed)) {}

CallArguments::CallArguments(std::string body, bool is_bytes)
    : body_(std::move(body)), is_bytes_(is_bytes) {
    if (!is_bytes_) body_.reserve(body_.size() + simdjson::SIMDJSON_PADDING);
}

CallArguments CallArguments::from_json(std::string body) {
    return {std::move(body), false};
}
CallArguments CallArguments::from_bytes(std::string body) {
    return {std::move(body), true};
}

const char* CallArguments::shape_failure() const {
    if (is_bytes_) return nullptr;
    if (spent_) return "the call's arguments were already taken";
    if (shape_checked_) return shape_failure_;
    auto walk = [&]() -> simdjson::error_code {
        od::document* doc = nullptr;
        if (auto error = start_document(serial_.value, body_, doc)) return error;
        od::object object;
        if (auto error = doc->get_object().get(object)) return error;
        // Every member down to the closing brace (the reader reports anything after it).
        return check_members(object, 0);
    };
    if (auto error = walk()) {
        forget_index();
        shape_failure_ = reader_reason(error);
    }
    shape_checked_ = true;
    return shape_failure_;
}

std::expected<void, std::string> CallArguments::check_shape(std::string_view command) const {
    const char* failure = shape_failure();
    if (failure == nullptr) return {};
    return std::unexpected(shape_text(command, failure));
}

std::expected<std::string, std::string> CallArguments::text(std::string_view command,
                                                            std::string_view key) const {
    auto decoded =
        decode(serial_.value, body_, is_bytes_, shape_failure(), command, key, Kind::RequiredText);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    return std::move(decoded->text);
}

std::expected<std::string, std::string> CallArguments::take_text(std::string_view command,
                                                                 std::string_view key) {
    auto decoded = decode(serial_.value, body_, is_bytes_, shape_failure(), command, key,
                          Kind::RequiredText, true);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    std::string taken;
    if (decoded->in_body) {
        // The text moves to the front of the body's own storage, which becomes the answer.
        const std::string_view text = *decoded->in_body;
        std::memmove(body_.data(), text.data(), text.size());
        body_.resize(text.size());
        taken = std::move(body_);
    } else {
        taken = std::move(decoded->text);
    }
    forget_index();
    body_ = std::string();
    spent_ = true;
    return taken;
}

std::expected<std::optional<std::string>, std::string> CallArguments::optional_text(
    std::string_view command, std::string_view key) const {
    auto decoded =
        decode(serial_.value, body_, is_bytes_, shape_failure(), command, key, Kind::OptionalText);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    if (!decoded->present) return std::nullopt;
    return std::move(decoded->text);
}

std::expected<std::optional<double>, std::string> CallArguments::optional_f64(
    std::string_view command, std::string_view key) const {
    auto decoded =
        decode(serial_.value, body_, is_bytes_, shape_failure(), command, key, Kind::F64);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    if (!decoded->present) return std::nullopt;
    return decoded->f64;
}

std::expected<std::optional<float>, std::string> CallArguments::optional_f32(
    std::string_view command, std::string_view key) const {
    auto decoded =
        decode(serial_.value, body_, is_bytes_, shape_failure(), command, key, Kind::F32);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    if (!decoded->present) return std::nullopt;
    return nearest_float(decoded->f64);
}

std::expected<std::optional<std::uint64_t>, std::string> CallArguments::optional_count(
    std::string_view command, std::string_view key) const {
    auto decoded =
        decode(serial_.value, body_, is_bytes_, shape_failure(), command, key, Kind::Count);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    if (!decoded->present) return std::nullopt;
    return decoded->count;
}

std::expected<std::optional<bool>, std::string> CallArguments::optional_bool(
    std::string_view command, std::string_view key) const {
    return read_member<bool>(serial_.value, body_, is_bytes_, shape_failure(), command, key,
                             at_root(read_bool));
}

std::expected<std::optional<std::vector<std::uint8_t>>, std::string> CallArguments::optional_bytes(
    std::string_view command, std::string_view key) const {
    return read_member<std::vector<std::uint8_t>>(serial_.value, body_, is_bytes_, shape_failure(),
                                                  command, key, at_root(read_bytes));
}

std::expected<std::optional<std::vector<std::string>>, std::string> CallArguments::optional_texts(
    std::string_view command, std::string_view key) const {
    return read_member<std::vector<std::string>>(serial_.value, body_, is_bytes_, shape_failure(),
                                                 command, key, at_root(read_texts));
}

std::expected<std::optional<ResourceRef>, std::string> CallArguments::optional_resource(
    std::string_view command, std::string_view key) const {
    return read_member<ResourceRef>(serial_.value, body_, is_bytes_, shape_failure(), command, key,
                                    at_root(read_resource));
}

std::expected<std::optional<std::vector<ResourceRef>>, std::string>
CallArguments::optional_resources(std::string_view command, std::string_view key) const {
    return read_member<std::vector<ResourceRef>>(serial_.value, body_, is_bytes_, shape_failure(),
                                                 command, key, at_root(read_resources));
}

std::expected<std::optional<Point>, std::string> CallArguments::optional_point(
    std::string_view command, std::string_view key) const {
    return read_member<Point>(serial_.value, body_, is_bytes_, shape_failure(), command, key,
                              at_root(read_point));
}

std::expected<std::optional<ItemOptions>, std::string> CallArguments::optional_item_options(
    std::string_view command, std::string_view key) const {
    return read_member<ItemOptions>(serial_.value, body_, is_bytes_, shape_failure(), command, key,
                                    at_root(read_item_options));
}

}  // namespace korvi::fw
