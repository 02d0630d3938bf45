#pragma once

#include <string>
#include <utility>
#include <variant>

namespace peregra::platform::foundation {

// The failure half of a Result: a message fit for diagnostic output (it never holds a secret).
struct Failure {
    std::string message;
};

// An outcome handed to a completion: a value, or a failure with its message. Nothing is thrown
// across layers; callers look at the outcome instead.
template <typename T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    static Result failure(std::string message) { return Result(Failure{std::move(message)}); }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(state_).message; }

private:
    std::variant<T, Failure> state_;
};

}  // namespace peregra::platform::foundation
