/*
 * Builds the one-line English text for each way a route build can fail, and later turns that text
 * into the language of the screens. The makers join a fixed sentence with an optional detail, by
 * brackets or by a colon; `shown` finds the sentence again by that same punctuation, so the two
 * sides must change together. No state is kept between calls: the text itself is all that `shown`
 * has to go on.
 */
#include "routing/RouteBuildFailure.h"

#include <QCoreApplication>
#include <QString>

namespace peregra::routeBuildFailure {

namespace {

// Must equal the literal inside each QT_TRANSLATE_NOOP: Qt's tools collect the texts under that
// literal, and a lookup under another context finds nothing.
constexpr const char* kContext = "peregra::routeBuildFailure";

// The sentences a failure is made of, each alone, or with what the failing side said in
// brackets (kWithDetail) or after a colon (kWithWords). The diagnostic line keeps them as
// written; `shown` gives them in the language of the screens.
constexpr const char* kCannotBuild =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "Cannot build the route");
constexpr const char* kServerUnreachable =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "The route server could not be reached");
constexpr const char* kServerRefused =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "The route server refused the route");
constexpr const char* kServerUnreadable =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "The route server's answer could not be read");
constexpr const char* kNotJson = QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "it is not JSON");
constexpr const char* kNoPlaceForTag =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "The route server chose no place for a tag stop.");
constexpr const char* kNoPosition =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "A stop of the route has no position.");
constexpr const char* kDirectionsUnreachable =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "The directions service could not be reached");
constexpr const char* kDirectionsRefused =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "The directions service refused the request");
constexpr const char* kDirectionsUnreadable =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "The directions service's answer could not be read");
constexpr const char* kNoWalkingPath =
    QT_TRANSLATE_NOOP("peregra::routeBuildFailure", "No walking path was found between the stops.");

// A sentence passed to withDetail must be listed here, and one followed by a colon in kWithWords,
// or `shown` leaves the message untranslated.
constexpr const char* kWithDetail[] = {kServerUnreachable, kServerUnreadable, kDirectionsUnreachable,
                                       kDirectionsUnreadable};
constexpr const char* kWithWords[] = {kServerRefused, kDirectionsRefused};

// Another side's words may be long or hold line breaks; the alert shows the first few lines'
// worth, and the diagnostic line must stay one line. Cut at a character boundary of the UTF-8
// text.
std::string shortened(const std::string& text) {
    constexpr std::size_t limit = 300;
    std::string shown = text;
    for (char& c : shown) {
        // The cast matters where char is signed: bytes of multi-byte characters would be negative
        // there and turn into spaces.
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    if (shown.size() <= limit) return shown;
    // `end` is the first byte dropped. With a two-byte character at 299 and 300, shown[300] is a
    // continuation byte, so `end` steps back to 299 and the character goes whole.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0U) == 0x80U) --end;
    return shown.substr(0, end) + "…";
}

std::string withDetail(const std::string& sentence, const std::string& detail) {
    if (detail.empty()) return sentence + ".";
    return sentence + " (" + shortened(detail) + ").";
}

// Qt gives the source text back when it has no translation, which is why callers compare the
// result with what they passed in.
std::string translated(const std::string& text) {
    return QCoreApplication::translate(kContext, text.c_str()).toStdString();
}

// What a failing side said: a text of this file, or the transport's description of a failure.
std::string translatedDetail(const std::string& detail) {
    const std::string ours = translated(detail);
    if (ours != detail) return ours;
    return QCoreApplication::translate("peregra::platform::net", detail.c_str()).toStdString();
}

}  // namespace

// Meant for an outcome that gave no route, since every path returns a failure text. The order
// decides: the server's own words win over the HTTP status, even a 2xx one, and what reaches the
// end is a 2xx answer without words that could not be read.
std::string ofRouteServer(const CallOutcome<PlaceResponses>& outcome) {
    if (outcome.status == CallStatus::encodingFailed) return kCannotBuild;
    if (outcome.answeredStatus == 0) {
        return withDetail(kServerUnreachable, outcome.description);
    }
    if (outcome.serverText && !outcome.serverText->empty()) {
        return std::string(kServerRefused) + ": " + shortened(*outcome.serverText);
    }
    if (outcome.answeredStatus < 200 || outcome.answeredStatus > 299) {
        return std::string(kServerRefused) + ": HTTP " + std::to_string(outcome.answeredStatus);
    }
    return withDetail(kServerUnreadable,
                      outcome.status == CallStatus::failed ? kNotJson : outcome.description);
}

std::string unresolvedStop(bool tag) { return tag ? kNoPlaceForTag : kNoPosition; }

std::string directionsUnreachable(const std::string& detail) {
    return withDetail(kDirectionsUnreachable, detail);
}

std::string directionsRefused(const std::string& reason) {
    return std::string(kDirectionsRefused) + ": " + shortened(reason);
}

std::string directionsUnreadable(const std::string& detail) {
    return withDetail(kDirectionsUnreadable, detail);
}

std::string noWalkingPath() { return kNoWalkingPath; }

std::string shown(const std::string& message) {
    if (const std::string whole = translated(message); whole != message) return whole;
    for (const std::string sentence : kWithDetail) {
        if (message == sentence + ".") return translated(sentence) + ".";
        const std::string open = sentence + " (";
        // The 2 is the length of ")."; the strict comparison asks for at least one character of
        // detail between the brackets.
        if (message.size() > open.size() + 2 && message.starts_with(open) && message.ends_with(").")) {
            const std::string detail = message.substr(open.size(), message.size() - open.size() - 2);
            return translated(sentence) + " (" + translatedDetail(detail) + ").";
        }
    }
    for (const std::string sentence : kWithWords) {
        if (message.starts_with(sentence + ": "))
            return translated(sentence) + message.substr(sentence.size());
    }
    return message;
}

}  // namespace peregra::routeBuildFailure
