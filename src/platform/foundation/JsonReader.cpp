/*
 * Reads the members of one JSON object under strict type rules, and checks JSON text before
 * parsing it. A scalar read goes through member, which stops after an earlier failure and sorts
 * out absent members, then through typedMember, which checks the type; only then is the value
 * taken out. Nested values and lists skip typedMember and leave the type check to their decoder.
 * The reads share error_, which keeps the first failure.
 */
#include "platform/foundation/JsonReader.h"

#include <limits>

namespace peregra::platform::foundation {

namespace {

// error() returns a reference, so the case without a failure needs a string that outlives the
// call.
const std::string kNoError;

}  // namespace

JsonReader::JsonReader(const nlohmann::json& value, std::string path)
    : value_(value), path_(std::move(path)) {
    // A reader of anything but an object starts out failed, so later reads end at the ok() test in
    // member.
    if (!value_.is_object()) fail(path_, "expected an object");
}

const std::string& JsonReader::error() const { return error_ ? *error_ : kNoError; }

std::string JsonReader::message(std::string_view path, std::string_view problem) {
    std::string text;
    if (!path.empty()) {
        text.append(path);
        text.append(": ");
    }
    text.append(problem);
    return text;
}

// The top-level path is empty and gets no dot. "route" stays "route", elementPath makes it
// "route[2]", and the key "trueID" then gives "route[2].trueID".
std::string JsonReader::memberPath(std::string_view objectPath, std::string_view key) {
    std::string text(objectPath);
    if (!text.empty()) text.push_back('.');
    text.append(key);
    return text;
}

std::string JsonReader::elementPath(std::string_view arrayPath, std::size_t index) {
    std::string text(arrayPath);
    text.push_back('[');
    text.append(std::to_string(index));
    text.push_back(']');
    return text;
}

std::string JsonReader::memberPath(std::string_view key) const { return memberPath(path_, key); }

void JsonReader::fail(std::string_view path, std::string_view problem) {
    // Failed reads hand out empty values, and a complaint about one of those must not replace the
    // real cause.
    if (!error_) error_ = message(path, problem);
}

void JsonReader::failWith(std::string message) {
    if (!error_) error_ = std::move(message);
}

// The result points into the caller's JSON value, so it holds only while that value lives and is
// not changed.
const nlohmann::json* JsonReader::member(std::string_view key, bool required) {
    if (!ok()) return nullptr;
    auto found = value_.find(key);
    if (found == value_.end()) {
        if (required) fail(memberPath(key), "missing");
        return nullptr;
    }
    if (found->is_null()) {
        if (required) fail(memberPath(key), "null");
        return nullptr;
    }
    return &*found;
}

const nlohmann::json* JsonReader::requiredMember(std::string_view key) { return member(key, true); }
const nlohmann::json* JsonReader::optionalMember(std::string_view key) { return member(key, false); }

const nlohmann::json* JsonReader::typedMember(std::string_view key, bool required, Kind kind) {
    const nlohmann::json* found = member(key, required);
    if (found == nullptr) return nullptr;
    switch (kind) {
        case Kind::String:
            if (found->is_string()) return found;
            fail(memberPath(key), "expected a string");
            return nullptr;
        case Kind::Integer:
            // True for signed and unsigned storage alike. 9223372036854775807 passes;
            // 9223372036854775808 is stopped by the range test, as get would turn it into a
            // negative number. 40.0 is stored as floating point and falls through to "expected an
            // integer".
            if (found->is_number_integer()) {
                // nlohmann keeps values above the signed range as unsigned; they do not fit.
                if (found->is_number_unsigned() &&
                    found->get<std::uint64_t>() >
                        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    fail(memberPath(key), "integer out of range");
                    return nullptr;
                }
                return found;
            }
            fail(memberPath(key), "expected an integer");
            return nullptr;
        case Kind::Number:
            // Covers integers too, so a member written as 4 reads as 4.0.
            if (found->is_number()) return found;
            fail(memberPath(key), "expected a number");
            return nullptr;
        case Kind::Boolean:
            if (found->is_boolean()) return found;
            fail(memberPath(key), "expected a boolean");
            return nullptr;
        case Kind::Array:
            if (found->is_array()) return found;
            fail(memberPath(key), "expected an array");
            return nullptr;
    }
    return nullptr;
}

std::string JsonReader::requiredString(std::string_view key) {
    const nlohmann::json* found = typedMember(key, true, Kind::String);
    // An empty string can be real data or the mark of a failure; only ok() tells them apart. The
    // zero and the false of the other required reads work the same way.
    return found != nullptr ? found->get<std::string>() : std::string{};
}

std::optional<std::string> JsonReader::optionalString(std::string_view key) {
    const nlohmann::json* found = typedMember(key, false, Kind::String);
    if (found == nullptr) return std::nullopt;
    return found->get<std::string>();
}

std::int64_t JsonReader::requiredInt64(std::string_view key) {
    const nlohmann::json* found = typedMember(key, true, Kind::Integer);
    return found != nullptr ? found->get<std::int64_t>() : 0;
}

std::optional<std::int64_t> JsonReader::optionalInt64(std::string_view key) {
    const nlohmann::json* found = typedMember(key, false, Kind::Integer);
    if (found == nullptr) return std::nullopt;
    return found->get<std::int64_t>();
}

double JsonReader::requiredDouble(std::string_view key) {
    const nlohmann::json* found = typedMember(key, true, Kind::Number);
    return found != nullptr ? found->get<double>() : 0.0;
}

std::optional<double> JsonReader::optionalDouble(std::string_view key) {
    const nlohmann::json* found = typedMember(key, false, Kind::Number);
    if (found == nullptr) return std::nullopt;
    return found->get<double>();
}

bool JsonReader::requiredBool(std::string_view key) {
    const nlohmann::json* found = typedMember(key, true, Kind::Boolean);
    return found != nullptr && found->get<bool>();
}

std::optional<bool> JsonReader::optionalBool(std::string_view key) {
    const nlohmann::json* found = typedMember(key, false, Kind::Boolean);
    if (found == nullptr) return std::nullopt;
    return found->get<bool>();
}

namespace {

// Element decoder for the string lists. It receives the full path, so a number as the second entry
// of "tags" gives "tags[1]: expected a string", which the reader keeps unchanged.
Result<std::string> readString(const nlohmann::json& element, std::string_view path) {
    if (!element.is_string()) return Failure{JsonReader::message(path, "expected a string")};
    return element.get<std::string>();
}

}  // namespace

std::vector<std::string> JsonReader::requiredStringList(std::string_view key) {
    return requiredList<std::string>(key, readString);
}

std::optional<std::vector<std::string>> JsonReader::optionalStringList(std::string_view key) {
    return optionalList<std::string>(key, readString);
}

// Counts the brackets open at each point, not their total. With maxDepth 2, "[[1],[2]]" passes
// because the depth falls back to 1 between the inner arrays, while "[[[" fails at its third
// bracket.
bool jsonNestingWithin(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                // The depth is unsigned and would wrap below zero on a stray closing bracket. Text
                // such as "][" passes here and is refused by the parser.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

Result<nlohmann::json> parseJsonText(std::string_view text) {
    // nlohmann takes a NUL byte for the end of the input and would accept "{}" followed by a NUL
    // and anything at all; a NUL can never be part of JSON text (not even inside a string).
    if (text.find('\0') != std::string_view::npos) return Failure{"not JSON"};
    // Has to come before the parse, which would otherwise build a value for each level first.
    if (!jsonNestingWithin(text)) return Failure{"JSON nested too deeply"};
    // The final false turns parse exceptions off; bad text comes back as a discarded value, tested
    // next.
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return Failure{"not JSON"};
    return value;
}

}  // namespace peregra::platform::foundation
