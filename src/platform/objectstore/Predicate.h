#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace peregra::platform::objectstore {

// A condition on one text attribute of an object: KEY OPERATOR[options] value. Matching is done
// on Unicode text, so case and diacritic folding is right beyond ASCII (Cyrillic, accented Latin).
// An absent value never matches.
struct PredicateOptions {
    bool caseInsensitive = false;       // [c]: letter case is ignored (Unicode case folding)
    bool diacriticInsensitive = false;  // [d]: accents and other combining marks are ignored
};

class Predicate {
public:
    enum class Operator { Contains, BeginsWith, EndsWith, Equal };
    using Options = PredicateOptions;

    Predicate(std::string key, Operator op, std::string value, Options options = {});

    // From a format text with one argument placeholder, such as "title CONTAINS[cd] %@":
    // an attribute name, one of CONTAINS, BEGINSWITH, ENDSWITH or ==, optional [c], [d] or [cd],
    // then %@, which stands for `argument`. Anything else is refused with a failure naming the
    // format.
    static foundation::Result<Predicate> fromFormat(std::string_view format, std::string argument);

    const std::string& key() const { return key_; }
    Operator op() const { return op_; }
    const std::string& argument() const { return value_; }
    Options options() const { return options_; }
    // The predicate written out, e.g. title CONTAINS[cd] "fee".
    std::string description() const;

    bool matches(const std::optional<std::string>& text) const;
    // The same for a present text.
    bool matchesText(std::string_view text) const;

private:
    std::string key_;
    Operator op_;
    std::string value_;
    Options options_;
    std::string foldedValue_;
    QString foldedNeedle_;
};

// The text as compared under the options: canonically decomposed, combining marks dropped when
// diacritics are ignored, case folded when case is ignored. UTF-8 in, UTF-8 out.
std::string foldForComparison(std::string_view text, Predicate::Options options);

}  // namespace peregra::platform::objectstore
