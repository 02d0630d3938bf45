#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace peregra {

// A JSON key as a template argument.
template <std::size_t N>
struct FieldKey {
    char text[N];
    constexpr FieldKey(const char (&key)[N]) { std::copy_n(key, N, text); }  // NOLINT: implicit on purpose
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// A value that travels as a JSON string but is held typed inside the app: `fromText` reads it
// (nothing for a text that is not one) and `text()` gives what to write.
template <class T>
concept TextCoded = requires(const T& value, std::string text) {
    { T::fromText(std::move(text)) } -> std::same_as<std::optional<T>>;
    { value.text() } -> std::convertible_to<std::string>;
};

// What a required field's text that its TextCoded type does not read fails with; an optional
// field's such text is read as absent, so that one unreadable value (a place's position that
// no map can use) costs that value and not the whole list it came in.
inline constexpr const char* kUnreadableText = "expected two numbers";

// A record may settle what its sources write in several ways once all its fields are read
// (`void settleDecoded()`); both decoders call it.
template <class R>
concept SettlesDecoded = requires(R& record) {
    record.settleDecoded();
};

namespace fields_detail {

template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
    using Record = R;
    using Type = T;
};

}  // namespace fields_detail

// One field of a record: its JSON key and the member that holds it. Whether it may be absent
// follows from the member's type: a std::optional is optional, anything else is required. A
// nested record held by shared_ptr is required unless declared with NullableField, which reads
// a missing or null key as nullptr and leaves the key out when the pointer is null.
template <FieldKey Key, auto Member>
struct Field {
    static constexpr std::string_view key = Key.view();
    static constexpr auto member = Member;
    using Record = typename fields_detail::MemberOf<decltype(Member)>::Record;
    using Type = typename fields_detail::MemberOf<decltype(Member)>::Type;
    static constexpr bool nullable = false;
};

template <FieldKey Key, auto Member>
struct NullableField : Field<Key, Member> {
    static constexpr bool nullable = true;
};

// A record's fields in the order they are declared, which is also the order in which decoding
// looks for the first failure. Each record lists its members here once, right beside their
// declarations; decoding, encoding and copying between records all read this list.
template <class... F>
struct RecordFields {
    static constexpr std::size_t size = sizeof...(F);

    template <class Visit>
    static void forEach(Visit&& visit) {
        (visit(F{}), ...);
    }

    // One entry per field, in order, made by `make(field)`.
    template <class Make>
    static constexpr auto table(Make make) {
        return std::array{make(F{})...};
    }
};

// One record's field list made of others, in the order given: records that share a set of
// fields (the shapes of a place) list the shared set once.
template <class... Lists>
struct JoinFields;
template <class... F>
struct JoinFields<RecordFields<F...>> {
    using type = RecordFields<F...>;
};
template <class... F, class... G, class... Rest>
struct JoinFields<RecordFields<F...>, RecordFields<G...>, Rest...> {
    using type = typename JoinFields<RecordFields<F..., G...>, Rest...>::type;
};
template <class... Lists>
using JoinedFields = typename JoinFields<Lists...>::type;

// Copies every field that `target`'s record names alike (same key, same type) in `source`'s
// record: a conversion between two records copies what both carry this way and sets the rest by
// hand.
template <class Source, class Target>
void copyFieldsNamedAlike(const Source& source, Target& target) {
    Target::Fields::forEach([&]<class TargetField>(TargetField) {
        Source::Fields::forEach([&]<class SourceField>(SourceField) {
            if constexpr (TargetField::key == SourceField::key &&
                          std::is_same_v<typename TargetField::Type, typename SourceField::Type>) {
                target.*TargetField::member = source.*SourceField::member;
            }
        });
    });
}

}  // namespace peregra
