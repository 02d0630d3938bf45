/*
 * Parses a small predicate format and tests text against it. Both sides of a comparison are
 * brought to one folded form: the argument once, in the constructor, and the tested text on each
 * call. ASCII text is compared as bytes and other text as decomposed UTF-16, so the argument is
 * kept in both encodings. The two routes have to fold alike, since an argument folded by one may
 * meet a text folded by the other.
 */
#include "platform/objectstore/Predicate.h"

#include <QChar>
#include <QString>
#include <cctype>
#include <vector>

namespace peregra::platform::objectstore {

namespace {

// Decomposes first, so that "é" is the same text whether it came as one code point or as e plus an
// accent, and so that the accent is a code point of its own that can be dropped.
QString folded(std::string_view text, Predicate::Options options) {
    QString decomposed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                             .normalized(QString::NormalizationForm_D);
    if (options.diacriticInsensitive) {
        QString stripped;
        stripped.reserve(decomposed.size());
        // Walk by code point so that marks outside the basic plane are recognised too.
        for (qsizetype i = 0; i < decomposed.size();) {
            char32_t codePoint = decomposed.at(i).unicode();
            qsizetype length = 1;
            // A surrogate pair is judged as one code point, and its two halves are kept or dropped
            // together.
            if (decomposed.at(i).isHighSurrogate() && i + 1 < decomposed.size() &&
                decomposed.at(i + 1).isLowSurrogate()) {
                codePoint = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
                length = 2;
            }
            // Nonspacing marks alone are dropped; spacing and enclosing marks stay in the text,
            // and endsOnLetterBoundary still guards them.
            if (QChar::category(codePoint) != QChar::Mark_NonSpacing) {
                stripped.append(decomposed.mid(i, length));
            }
            i += length;
        }
        decomposed = stripped;
    }
    if (options.caseInsensitive) {
        // Folding can turn one letter into a composed form again; decompose once more so both
        // sides of a comparison have the same shape.
        decomposed = decomposed.toCaseFolded().normalized(QString::NormalizationForm_D);
    }
    return decomposed;
}

// A match may not end inside a letter: "e" is no part of "é" (e + combining acute) unless
// diacritics are ignored, and then the accent is gone already.
bool endsOnLetterBoundary(const QString& text, qsizetype end) {
    // A match that reaches the end of the text has no mark after it.
    if (end >= text.size()) return true;
    const QChar next = text.at(end);
    return next.category() != QChar::Mark_NonSpacing && next.category() != QChar::Mark_SpacingCombining &&
           next.category() != QChar::Mark_Enclosing;
}

bool isAscii(std::string_view text) {
    for (char c : text) {
        // char may be signed, and then a byte such as 0xC3 would be negative and pass for ASCII
        // without the cast.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Plain ASCII has no decomposition and no marks, and folds its case letter by letter: the
// Unicode steps would give the same text, only slower.
std::string asciiFolded(std::string_view text, Predicate::Options options) {
    std::string result(text);
    if (options.caseInsensitive) {
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

}  // namespace

std::string foldForComparison(std::string_view text, Predicate::Options options) {
    if (isAscii(text)) return asciiFolded(text, options);
    const QByteArray utf8 = folded(text, options).toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// The last two members are computed from the ones before them, so value_, options_, foldedValue_
// and foldedNeedle_ must stay declared in this order.
Predicate::Predicate(std::string key, Operator op, std::string value, Options options)
    : key_(std::move(key)),
      op_(op),
      value_(std::move(value)),
      options_(options),
      foldedValue_(foldForComparison(value_, options_)),
      foldedNeedle_(QString::fromUtf8(foldedValue_.data(), static_cast<qsizetype>(foldedValue_.size()))) {}

namespace {

std::string upper(std::string_view text) {
    std::string result(text);
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Splits at blanks, and also in front of '[' so that "CONTAINS[cd]" and "CONTAINS [cd]" read alike.
std::vector<std::string> tokens(std::string_view format) {
    // "title CONTAINS[cd] %@" gives four parts: title, CONTAINS, [cd] and %@.
    std::vector<std::string> result;
    std::string current;
    for (char c : format) {
        if (isSpace(c)) {
            if (!current.empty()) result.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next part
            // is collected.
            current.clear();
        } else if (c == '[' && !current.empty()) {
            result.push_back(std::move(current));
            current.assign(1, c);
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) result.push_back(std::move(current));
    return result;
}

// Checks the spelling alone; whether an entity has such an attribute is not known here.
bool isKey(const std::string& text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

}  // namespace

foundation::Result<Predicate> Predicate::fromFormat(std::string_view format, std::string argument) {
    const auto refuse = [&](const std::string& why) {
        return foundation::Result<Predicate>::failure(
            "Unsupported predicate format \"" + std::string(format) + "\": " + why +
            " (expected KEY CONTAINS|BEGINSWITH|ENDSWITH|== with optional [c], [d] or [cd], "
            "then %@)");
    };
    std::vector<std::string> parts = tokens(format);
    // Three parts without an option list, four with one.
    if (parts.size() < 3 || parts.size() > 4) return refuse("wrong number of parts");
    if (!isKey(parts[0])) return refuse("\"" + parts[0] + "\" is no attribute name");

    Operator op;
    // Operator words are accepted in either case, so "contains" works as well.
    const std::string word = upper(parts[1]);
    if (word == "CONTAINS") {
        op = Operator::Contains;
    } else if (word == "BEGINSWITH") {
        op = Operator::BeginsWith;
    } else if (word == "ENDSWITH") {
        op = Operator::EndsWith;
    } else if (word == "==" || word == "=") {
        op = Operator::Equal;
    } else {
        return refuse("unknown operator \"" + parts[1] + "\"");
    }

    Options options;
    if (parts.size() == 4) {
        const std::string flags = parts[2];
        // The shortest list is one letter in brackets, so "[]" is refused.
        if (flags.size() < 3 || flags.front() != '[' || flags.back() != ']') {
            return refuse("\"" + flags + "\" is no option list");
        }
        // Visits what lies between the brackets: positions 1 and 2 of "[cd]". Order and repeats do
        // not matter, so "[dc]" means the same.
        for (std::size_t i = 1; i + 1 < flags.size(); ++i) {
            const char flag = static_cast<char>(std::tolower(static_cast<unsigned char>(flags[i])));
            if (flag == 'c') {
                options.caseInsensitive = true;
            } else if (flag == 'd') {
                options.diacriticInsensitive = true;
            } else {
                return refuse("unknown option \"" + std::string(1, flags[i]) + "\"");
            }
        }
    }
    if (parts.back() != "%@") return refuse("the value must be the placeholder %@");
    // The argument is never split or parsed, so blanks, brackets or "%@" inside it are plain text
    // to search for.
    return Predicate(parts[0], op, std::move(argument), options);
}

// Shows the value itself where fromFormat demands %@, so the result is for reading and does not
// parse back.
std::string Predicate::description() const {
    std::string text = key_;
    switch (op_) {
        case Operator::Contains:
            text += " CONTAINS";
            break;
        case Operator::BeginsWith:
            text += " BEGINSWITH";
            break;
        case Operator::EndsWith:
            text += " ENDSWITH";
            break;
        case Operator::Equal:
            text += " ==";
            break;
    }
    if (options_.caseInsensitive || options_.diacriticInsensitive) {
        text += "[";
        if (options_.caseInsensitive) text += "c";
        if (options_.diacriticInsensitive) text += "d";
        text += "]";
    }
    text += " \"" + value_ + "\"";
    return text;
}

bool Predicate::matches(const std::optional<std::string>& text) const { return text && matchesText(*text); }

bool Predicate::matchesText(std::string_view text) const {
    if (isAscii(text)) {
        // No letter of an ASCII text carries a mark, so every match ends on a letter boundary.
        const std::string haystack = asciiFolded(text, options_);
        // With [cd], the argument "É" was folded to "e" and is found in "Fee", here "fee". An
        // argument that is still non-ASCII after folding cannot match in this branch.
        const std::string_view needle = foldedValue_;
        switch (op_) {
            case Operator::Contains:
                return haystack.find(needle) != std::string::npos;
            case Operator::BeginsWith:
                return std::string_view(haystack).starts_with(needle);
            case Operator::EndsWith:
                return std::string_view(haystack).ends_with(needle);
            case Operator::Equal:
                return haystack == needle;
        }
        return false;
    }
    const QString haystack = folded(text, options_);
    const QString& needle = foldedNeedle_;
    switch (op_) {
        case Operator::Contains:
            // A hit that cuts a letter is skipped and the search goes on one unit further. Without
            // [d], "e" in "éte" (e, accent, t, e) is refused at 0, where the accent follows, and
            // accepted at 3.
            for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
                if (endsOnLetterBoundary(haystack, at + needle.size())) return true;
            }
            return false;
        case Operator::BeginsWith:
            // Without [d], "e" does not begin "été": the accent comes right after the match.
            return haystack.startsWith(needle) && endsOnLetterBoundary(haystack, needle.size());
        case Operator::EndsWith:
            // The match runs to the end of the text, so no mark can follow it.
            return haystack.endsWith(needle);
        case Operator::Equal:
            return haystack == needle;
    }
    return false;
}

}  // namespace peregra::platform::objectstore
