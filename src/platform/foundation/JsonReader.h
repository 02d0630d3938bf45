#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

namespace peregra::platform::foundation {

// Strict reading of the members of one JSON object.
//
// Rules: a missing or null optional member reads as absent; a required member that is missing
// or null, or any member of the wrong JSON type, fails the whole value. Members the reader is
// not asked about are ignored. The first failure is kept; later reads return empty values and
// record nothing, so a decoder reads every field and checks `ok()` once at the end.
//
// Error messages name the key path and the problem, never the value (values may be secrets):
// "route[2].trueID: missing", "rating: expected a number", "expected an object".
//
// Types: a text is a JSON string; an integer is a JSON number written without fraction or
// exponent that fits a signed 64-bit integer (40.5, 40.0 and 4e1 are not integers); a double
// takes any JSON number; a boolean only true or false; lists are arrays.
class JsonReader {
public:
    // `path` names `value` in error messages; empty for the top-level value. A value that is not
    // an object fails at once.
    explicit JsonReader(const nlohmann::json& value, std::string path = {});
    // The reader keeps a reference to the value, so a temporary would dangle.
    JsonReader(nlohmann::json&&, std::string = {}) = delete;

    bool ok() const { return !error_.has_value(); }
    // The first failure's message; empty while ok().
    const std::string& error() const;
    Failure failure() const { return Failure{error()}; }
    const std::string& path() const { return path_; }

    std::string requiredString(std::string_view key);
    std::optional<std::string> optionalString(std::string_view key);
    std::int64_t requiredInt64(std::string_view key);
    std::optional<std::int64_t> optionalInt64(std::string_view key);
    double requiredDouble(std::string_view key);
    std::optional<double> optionalDouble(std::string_view key);
    bool requiredBool(std::string_view key);
    std::optional<bool> optionalBool(std::string_view key);
    std::vector<std::string> requiredStringList(std::string_view key);
    std::optional<std::vector<std::string>> optionalStringList(std::string_view key);

    // A nested value decoded by `decode(const nlohmann::json&, std::string_view path)`, which
    // returns a Result<T>. Its failure message already carries the full path and is kept as is.
    template <class T, class Decode>
    T requiredValue(std::string_view key, Decode&& decode) {
        const nlohmann::json* member = requiredMember(key);
        return member != nullptr ? take<T>(decode(*member, memberPath(key))) : T{};
    }
    template <class T, class Decode>
    std::optional<T> optionalValue(std::string_view key, Decode&& decode) {
        const nlohmann::json* member = optionalMember(key);
        if (member == nullptr) return std::nullopt;
        T value = take<T>(decode(*member, memberPath(key)));
        if (!ok()) return std::nullopt;
        return value;
    }
    // A list whose elements are decoded by `decode` as above, each at "key[i]".
    template <class T, class Decode>
    std::vector<T> requiredList(std::string_view key, Decode&& decode) {
        const nlohmann::json* member = requiredMember(key);
        return member != nullptr ? readList<T>(*member, memberPath(key), decode) : std::vector<T>{};
    }
    template <class T, class Decode>
    std::optional<std::vector<T>> optionalList(std::string_view key, Decode&& decode) {
        const nlohmann::json* member = optionalMember(key);
        if (member == nullptr) return std::nullopt;
        std::vector<T> list = readList<T>(*member, memberPath(key), decode);
        if (!ok()) return std::nullopt;
        return list;
    }

    // The member for a nested value: nullptr when missing or null (then a failure is recorded
    // for a required member) or after an earlier failure.
    const nlohmann::json* requiredMember(std::string_view key);
    const nlohmann::json* optionalMember(std::string_view key);

    // Records a failure "path: problem" unless one is already kept.
    void fail(std::string_view path, std::string_view problem);
    // Keeps a failure message that already carries its path.
    void failWith(std::string message);

    std::string memberPath(std::string_view key) const;

    // Decodes every element of a JSON array with `decode(element, "path[i]")`.
    template <class T, class Decode>
    static Result<std::vector<T>> readArray(const nlohmann::json& value, std::string_view path,
                                            Decode&& decode) {
        if (!value.is_array()) return Failure{message(path, "expected an array")};
        std::vector<T> list;
        list.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto element = decode(value[i], elementPath(path, i));
            if (!element.ok()) return Failure{element.error()};
            list.push_back(std::move(element).value());
        }
        return list;
    }

    static std::string elementPath(std::string_view arrayPath, std::size_t index);
    static std::string memberPath(std::string_view objectPath, std::string_view key);
    // "path: problem", or the problem alone for the top-level value.
    static std::string message(std::string_view path, std::string_view problem);

private:
    enum class Kind { String, Integer, Number, Boolean, Array };
    const nlohmann::json* member(std::string_view key, bool required);
    const nlohmann::json* typedMember(std::string_view key, bool required, Kind kind);

    template <class T, class R>
    T take(R&& result) {
        if (!result.ok()) {
            failWith(result.error());
            return T{};
        }
        return std::forward<R>(result).value();
    }
    template <class T, class Decode>
    std::vector<T> readList(const nlohmann::json& value, const std::string& path, Decode& decode) {
        auto list = readArray<T>(value, path, decode);
        return take<std::vector<T>>(std::move(list));
    }

    const nlohmann::json& value_;
    std::string path_;
    std::optional<std::string> error_;
};

// How deep arrays and objects may nest in JSON text from outside. Every record of ours nests a
// few levels; far deeper text only costs memory and time (each level is a heap value).
inline constexpr std::size_t kMaxJsonDepth = 64;

// Whether the arrays and objects of `text` nest at most `maxDepth` levels (brackets inside
// strings do not count). One pass, no allocation, so it is safe on any input; text that is not
// JSON may pass, and is then the parser's to refuse.
bool jsonNestingWithin(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// Reads a JSON text; fails with "not JSON" (no position or content) when it does not parse, and
// with "JSON nested too deeply" when it nests deeper than kMaxJsonDepth.
Result<nlohmann::json> parseJsonText(std::string_view text);

}  // namespace peregra::platform::foundation
