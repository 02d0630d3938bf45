#pragma once

// Records decoded straight from JSON text in one pass, without building a JSON document first:
// nlohmann's SAX parser hands over each token, and a stack of frames (one per open object or
// array) puts values into the records' fields by their field lists (model/Fields.h).
//
// The outcome is exactly that of parsing the text and then decoding the document with
// decodeFields: a text that does not parse is "not JSON" whatever else is wrong with it; within a
// record the first failing field in declaration order names the failure; a list fails at its
// first failing element; the last of two equal keys counts. Key paths are built only for a
// failure.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Fields.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Result.h"

namespace peregra::record_parser {

using platform::foundation::JsonReader;

enum class Token { Null, Boolean, Integer, Unsigned, Float, String };

// One scalar token; `text` points into the parser's buffer and may be moved from.
struct Scalar {
    Token token;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double number = 0;
    std::string* text = nullptr;
};

class Parser;

// An open object or array. `parent` and `slot` say where its outcome goes.
class Frame {
public:
    Frame(Frame* parent, std::size_t slot) : parent_(parent), slot_(slot) {}
    virtual ~Frame() = default;

    virtual void scalar(Parser& parser, Scalar& value) = 0;
    virtual void startObject(Parser& parser) = 0;
    virtual void startArray(Parser& parser) = 0;
    virtual void key(std::string_view) {}
    // The end of this frame's own object or array.
    virtual void end(Parser& parser) = 0;
    // A child failed with a message that already carries its path.
    virtual void childFailed(Parser& parser, std::size_t slot, std::string message) = 0;
    // Extends the path of this frame's value to that of its current child.
    virtual void appendChildPath(std::string& path) const = 0;

protected:
    Frame* parent_;
    std::size_t slot_;
};

// Skips one object or array whose content does not matter.
class SkipFrame final : public Frame {
public:
    SkipFrame() : Frame(nullptr, 0) {}
    void scalar(Parser&, Scalar&) override {}
    void startObject(Parser&) override { ++depth_; }
    void startArray(Parser&) override { ++depth_; }
    void end(Parser& parser) override;
    void childFailed(Parser&, std::size_t, std::string) override {}
    void appendChildPath(std::string&) const override {}

private:
    int depth_ = 0;
};

class Parser {
public:
    // The open frames, innermost last. A frame is owned here unless its parent keeps it (a list
    // reuses one frame for all its elements).
    struct Open {
        Frame* frame;
        std::unique_ptr<Frame> owned;
    };
    std::vector<Open> stack;
    std::optional<std::string> failure;

    template <class F, class... Args>
    void push(Args&&... args) {
        auto frame = std::make_unique<F>(std::forward<Args>(args)...);
        Frame* open = frame.get();
        stack.push_back({open, std::move(frame)});
    }
    void pushKept(Frame& frame) { stack.push_back({&frame, nullptr}); }
    // Only one value is skipped at a time (a skipped value holds nothing that is read).
    void skip() {
        skipping_ = SkipFrame();
        pushKept(skipping_);
    }
    void pop() { stack.pop_back(); }

    // The key path of `frame`'s value, from the top of the text.
    std::string pathOf(const Frame* frame) const {
        std::string path;
        for (const auto& open : stack) {
            if (open.frame == frame) break;
            open.frame->appendChildPath(path);
        }
        return path;
    }

    // nlohmann's SAX interface.
    bool null() { return scalar(Scalar{Token::Null}); }
    bool boolean(bool value) {
        Scalar s{Token::Boolean};
        s.boolean = value;
        return scalar(s);
    }
    bool number_integer(std::int64_t value) {
        Scalar s{Token::Integer};
        s.integer = value;
        return scalar(s);
    }
    bool number_unsigned(std::uint64_t value) {
        Scalar s{Token::Unsigned};
        s.unsignedInteger = value;
        return scalar(s);
    }
    bool number_float(double value, const std::string&) {
        Scalar s{Token::Float};
        s.number = value;
        return scalar(s);
    }
    bool string(std::string& value) {
        Scalar s{Token::String};
        s.text = &value;
        return scalar(s);
    }
    bool binary(nlohmann::json::binary_t&) { return true; }
    bool start_object(std::size_t) {
        stack.back().frame->startObject(*this);
        return true;
    }
    bool key(std::string& name) {
        stack.back().frame->key(name);
        return true;
    }
    bool end_object() {
        stack.back().frame->end(*this);
        return true;
    }
    bool start_array(std::size_t) {
        stack.back().frame->startArray(*this);
        return true;
    }
    bool end_array() {
        stack.back().frame->end(*this);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool scalar(Scalar value) {
        stack.back().frame->scalar(*this, value);
        return true;
    }

    SkipFrame skipping_;
};

inline void SkipFrame::end(Parser& parser) {
    if (depth_-- == 0) parser.pop();
}

// Hands a failure up to `parent`, or makes it the parser's when there is none.
inline void report(Parser& parser, Frame* parent, std::size_t slot, std::string message) {
    if (parent) {
        parent->childFailed(parser, slot, std::move(message));
    } else if (!parser.failure) {
        parser.failure = std::move(message);
    }
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptionalTextCoded : std::false_type {};
template <TextCoded T>
struct IsOptionalTextCoded<std::optional<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

template <class R>
class RecordFrame;
template <class E>
class ListFrame;

// How a value of type T is read: each returns nothing when the token fits (and the frame it
// opened, if any, is pushed) or the problem.
template <class T>
struct Read {
    static const char* scalar(Scalar& value, T& into) {
        if constexpr (TextCoded<T>) {
            if (value.token != Token::String) return "expected a string";
            auto read = T::fromText(std::move(*value.text));
            if (!read) return kUnreadableText;
            into = std::move(*read);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (value.token != Token::String) return "expected a string";
            into = std::move(*value.text);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            if (value.token == Token::Integer) {
                into = value.integer;
            } else if (value.token == Token::Unsigned) {
                if (value.unsignedInteger >
                    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    return "integer out of range";
                }
                into = static_cast<std::int64_t>(value.unsignedInteger);
            } else {
                return "expected an integer";
            }
        } else if constexpr (std::is_same_v<T, double>) {
            if (value.token == Token::Float) {
                into = value.number;
            } else if (value.token == Token::Integer) {
                into = static_cast<double>(value.integer);
            } else if (value.token == Token::Unsigned) {
                into = static_cast<double>(value.unsignedInteger);
            } else {
                return "expected a number";
            }
        } else if constexpr (std::is_same_v<T, bool>) {
            if (value.token != Token::Boolean) return "expected a boolean";
            into = value.boolean;
        } else {
            return problem();
        }
        return nullptr;
    }
    static const char* startObject(Parser& parser, T& into, Frame* parent, std::size_t slot) {
        if constexpr (IsShared<T>::value) {
            into = std::make_shared<typename T::element_type>();
            parser.push<RecordFrame<typename T::element_type>>(*into, parent, slot);
            return nullptr;
        } else {
            return problem();
        }
    }
    // The same for an element of a list, reusing the list's frame for its elements.
    template <class Kept>
    static const char* startElementObject(Parser& parser, T& into, Kept& kept, Frame* parent,
                                          std::size_t slot) {
        if constexpr (IsShared<T>::value) {
            into = std::make_shared<typename T::element_type>();
            parser.pushKept(kept.emplace(*into, parent, slot));
            return nullptr;
        } else {
            return problem();
        }
    }
    static const char* startArray(Parser& parser, T& into, Frame* parent, std::size_t slot) {
        if constexpr (IsList<T>::value) {
            into.clear();
            parser.push<ListFrame<typename T::value_type>>(into, parent, slot);
            return nullptr;
        } else {
            return problem();
        }
    }
    static const char* problem() {
        if constexpr (std::is_same_v<T, std::string> || TextCoded<T>) {
            return "expected a string";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return "expected an integer";
        } else if constexpr (std::is_same_v<T, double>) {
            return "expected a number";
        } else if constexpr (std::is_same_v<T, bool>) {
            return "expected a boolean";
        } else if constexpr (IsShared<T>::value) {
            return "expected an object";
        } else {
            return "expected an array";
        }
    }
};

// The elements of one array, each read as E; the list fails at its first failing element and
// skips the rest.
template <class E>
class ListFrame final : public Frame {
public:
    ListFrame(std::vector<E>& list, Frame* parent, std::size_t slot) : Frame(parent, slot), list_(list) {}

    void scalar(Parser& parser, Scalar& value) override {
        if (failed_) return;
        current_ = count_++;
        if (const char* problem = Read<E>::scalar(value, list_.emplace_back())) fail(parser, problem);
    }
    void startObject(Parser& parser) override { open(parser, true); }
    void startArray(Parser& parser) override { open(parser, false); }
    void end(Parser& parser) override { parser.pop(); }
    void childFailed(Parser& parser, std::size_t, std::string message) override {
        if (failed_) return;
        failed_ = true;
        report(parser, parent_, slot_, std::move(message));
    }
    void appendChildPath(std::string& path) const override { path = JsonReader::elementPath(path, current_); }

private:
    void open(Parser& parser, bool object) {
        if (failed_) return parser.skip();
        current_ = count_++;
        E& element = list_.emplace_back();
        const char* problem = object ? Read<E>::startElementObject(parser, element, element_, this, current_)
                                     : Read<E>::startArray(parser, element, this, current_);
        if (problem) {
            fail(parser, problem);
            parser.skip();
        }
    }
    void fail(Parser& parser, const char* problem) {
        const std::string path = JsonReader::elementPath(parser.pathOf(this), current_);
        childFailed(parser, current_, JsonReader::message(path, problem));
    }

    template <class T>
    struct ElementFrame {
        using Type = int;  // no record: never used
    };
    template <class R>
    struct ElementFrame<std::shared_ptr<R>> {
        using Type = RecordFrame<R>;
    };
    // The frame of the element being read, made anew in place for each element.
    struct Kept {
        std::optional<typename ElementFrame<E>::Type> frame;
        template <class... Args>
        Frame& emplace(Args&&... args) {
            return frame.emplace(std::forward<Args>(args)...);
        }
    };

    std::vector<E>& list_;
    Kept element_;
    std::size_t count_ = 0;
    std::size_t current_ = 0;
    bool failed_ = false;
};

// The members of one object read into record R by its field list.
template <class R>
class RecordFrame final : public Frame {
    using Fields = typename R::Fields;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    enum class State : std::uint8_t { Unset, Present, Null, Failed };

public:
    RecordFrame(R& record, Frame* parent, std::size_t slot) : Frame(parent, slot), record_(record) {}

    void key(std::string_view name) override {
        current_ = find(name);
        if (current_ == kNone) return;
        // The last of two equal keys counts, so what the first one left is forgotten.
        states_[current_] = State::Unset;
        std::erase_if(nested_, [&](const auto& entry) { return entry.first == current_; });
    }

    void scalar(Parser&, Scalar& value) override {
        if (current_ == kNone) return;
        using Assign = void (*)(RecordFrame&, Scalar&);
        static constexpr auto assigners =
            Fields::table([]<class F>(F) -> Assign { return &assignScalar<F>; });
        assigners[current_](*this, value);
    }

    void startObject(Parser& parser) override { open(parser, true); }
    void startArray(Parser& parser) override { open(parser, false); }

    void end(Parser& parser) override {
        std::optional<std::string> failure;
        std::size_t index = 0;
        Fields::forEach([&]<class F>(F) {
            const std::size_t at = index++;
            if (failure) return;
            constexpr bool required = !IsOptional<typename F::Type>::value && !F::nullable;
            switch (states_[at]) {
                case State::Present:
                    return;
                case State::Failed:
                    failure = failureAt(parser, at);
                    return;
                case State::Null:
                    failure = fieldMessage(parser, F::key, "null");
                    return;
                case State::Unset:
                    if (required) failure = fieldMessage(parser, F::key, "missing");
                    return;
            }
        });
        Frame* parent = parent_;
        const std::size_t slot = slot_;
        if constexpr (SettlesDecoded<R>) {
            if (!failure) record_.settleDecoded();
        }
        parser.pop();  // this frame ends here
        if (failure) report(parser, parent, slot, std::move(*failure));
    }

    void childFailed(Parser&, std::size_t slot, std::string message) override {
        states_[slot] = State::Failed;
        nested_.emplace_back(slot, std::move(message));
    }

    void appendChildPath(std::string& path) const override {
        withField(current_, [&]<class F>(F) { path = JsonReader::memberPath(path, F::key); });
    }

private:
    template <class F>
    static void assignScalar(RecordFrame& self, Scalar& value) {
        using T = typename F::Type;
        auto& member = self.record_.*F::member;
        State& state = self.states_[self.current_];
        if (value.token == Token::Null) {
            if constexpr (IsOptional<T>::value) {
                member.reset();
                state = State::Present;
            } else if constexpr (F::nullable) {
                member = nullptr;
                state = State::Present;
            } else {
                state = State::Null;
            }
            return;
        }
        if constexpr (IsOptionalTextCoded<T>::value) {
            if (value.token == Token::String) {
                member = T::value_type::fromText(std::move(*value.text));
                state = State::Present;
                return;
            }
        }
        const char* problem = nullptr;
        if constexpr (IsOptional<T>::value) {
            problem = Read<typename T::value_type>::scalar(value, member.emplace());
        } else {
            problem = Read<T>::scalar(value, member);
        }
        self.settle(problem);
    }

    template <class Visit>
    static void withField(std::size_t wanted, Visit&& visit) {
        std::size_t index = 0;
        Fields::forEach([&]<class F>(F field) {
            if (index++ == wanted) visit(field);
        });
    }

    // Keys mostly arrive in declaration order, so the one after the last is tried first.
    std::size_t find(std::string_view name) const {
        static constexpr auto keys = Fields::table([]<class F>(F) { return F::key; });
        std::size_t found = previous_ + 1;
        if (found >= keys.size() || keys[found] != name) {
            found = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), name) - keys.begin());
            if (found == keys.size()) return kNone;
        }
        previous_ = found;
        return found;
    }

    void open(Parser& parser, bool object) {
        if (current_ == kNone) return parser.skip();
        const std::size_t at = current_;
        withField(at, [&]<class F>(F) {
            using T = typename F::Type;
            auto& member = record_.*F::member;
            const char* problem = nullptr;
            if constexpr (IsOptional<T>::value) {
                using U = typename T::value_type;
                problem = object ? Read<U>::startObject(parser, member.emplace(), this, at)
                                 : Read<U>::startArray(parser, member.emplace(), this, at);
            } else {
                problem = object ? Read<T>::startObject(parser, member, this, at)
                                 : Read<T>::startArray(parser, member, this, at);
            }
            if (problem) parser.skip();
            settle(problem);
        });
    }

    void settle(const char* problem) {
        states_[current_] = problem ? State::Failed : State::Present;
        if (problem) problems_[current_] = problem;
    }

    std::string failureAt(const Parser& parser, std::size_t at) {
        for (auto& [slot, message] : nested_) {
            if (slot == at) return std::move(message);
        }
        std::string text;
        withField(at, [&]<class F>(F) { text = fieldMessage(parser, F::key, problems_[at]); });
        return text;
    }

    std::string fieldMessage(const Parser& parser, std::string_view key, const char* problem) const {
        return JsonReader::message(JsonReader::memberPath(parser.pathOf(this), key), problem);
    }

    R& record_;
    std::size_t current_ = kNone;
    mutable std::size_t previous_ = kNone;
    State states_[Fields::size] = {};
    const char* problems_[Fields::size] = {};
    std::vector<std::pair<std::size_t, std::string>> nested_;
};

// The root: the one value of the text, read as T.
template <class T>
class RootFrame final : public Frame {
public:
    explicit RootFrame(T& into) : Frame(nullptr, 0), into_(into) {}
    void scalar(Parser& parser, Scalar&) override { parser.failure = Read<T>::problem(); }
    void startObject(Parser& parser) override {
        if (const char* problem = Read<T>::startObject(parser, into_, nullptr, 0)) {
            parser.failure = problem;
            parser.skip();
        }
    }
    void startArray(Parser& parser) override {
        if (const char* problem = Read<T>::startArray(parser, into_, nullptr, 0)) {
            parser.failure = problem;
            parser.skip();
        }
    }
    void end(Parser&) override {}
    void childFailed(Parser&, std::size_t, std::string) override {}
    void appendChildPath(std::string&) const override {}

private:
    T& into_;
};

// Parses `text` into a T (a record's shared_ptr or a list of them).
template <class T>
platform::foundation::Result<T> parse(std::string_view text) {
    T value{};
    Parser parser;
    parser.push<RootFrame<T>>(value);
    const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &parser);
    if (!parsed) return platform::foundation::Failure{"not JSON"};
    if (parser.failure) return platform::foundation::Failure{std::move(*parser.failure)};
    return value;
}

}  // namespace peregra::record_parser
