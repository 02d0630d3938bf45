/*
 * Parses JSON through a SAX handler that can halt the reader at the first offence. Containers
 * being built sit on a stack of frames: a scalar goes straight into the top frame, and a container
 * joins its parent when it closes. The first refusal is kept as the failure message; otherwise the
 * finished root is moved out to the caller.
 */
#include "core/StrictJson.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace peregra::server {

namespace {

using nlohmann::json;

// Builds the value as nlohmann's own DOM reader does, refusing repeated keys and deep nesting.
class StrictBuilder : public json::json_sax_t {
public:
    explicit StrictBuilder(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() override { return put(json(nullptr)); }
    bool boolean(bool value) override { return put(json(value)); }
    bool number_integer(number_integer_t value) override { return put(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return put(json(value)); }
    bool string(string_t& value) override { return put(json(std::move(value))); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t& key) override {
        // Checked before the member's value is read, so {"a":1,"a":2} stops at the second name
        // instead of overwriting the first value.
        if (!frames_.back().keys.insert(key).second) return fail("a member name occurs twice in one object");
        frames_.back().key = std::move(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return fail("not JSON");
    }

    json take() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    struct Frame {
        json value;
        std::set<std::string> keys;
        std::string key;
    };

    bool fail(std::string message) {
        // Returning false ends the parse, and the earliest message wins over any later one.
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    bool put(json value) {
        if (frames_.empty()) {
            root_ = std::move(value);
        } else if (frames_.back().value.is_object()) {
            // The name was left here by key(). A nested container has a frame of its own, so the
            // outer name survives until that container closes.
            frames_.back().value[frames_.back().key] = std::move(value);
        } else {
            frames_.back().value.push_back(std::move(value));
        }
        return true;
    }
    bool open(json container) {
        // With maxDepth 2, [[1]] passes (0, then 1 open frames) and [[[1]]] is refused at the
        // third bracket. Scalars do not count.
        if (static_cast<int>(frames_.size()) >= maxDepth_) return fail("nested too deeply");
        frames_.push_back(Frame{std::move(container), {}, {}});
        return true;
    }
    bool close() {
        json value = std::move(frames_.back().value);
        // The pop must come before put(), so that the value lands in the parent, or in root_ when
        // no frame is left.
        frames_.pop_back();
        return put(std::move(value));
    }

    int maxDepth_;
    std::vector<Frame> frames_;
    json root_;
    std::string error_;
};

}  // namespace

platform::foundation::Result<json> parseStrictJson(std::string_view text, int maxDepth) {
    // The reader takes a NUL byte for the end of the input and would accept a value followed by a
    // NUL and anything at all; a NUL is never part of JSON text, not even inside a string.
    if (text.find('\0') != std::string_view::npos)
        return platform::foundation::Failure{"a NUL byte is not JSON"};
    StrictBuilder builder(maxDepth);
    // The last argument makes the reader demand the end of the text after the value, so `1 2`
    // fails.
    const bool parsed = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    if (!parsed) {
        return platform::foundation::Failure{builder.error().empty() ? "not JSON" : builder.error()};
    }
    return builder.take();
}

}  // namespace peregra::server
