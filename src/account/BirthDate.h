#pragma once

#include <QDate>
#include <optional>
#include <string>

namespace peregra::birthDate {

// A birth date is kept in one of two texts: the display form "d MMM yyyy" in the device's
// locale, which the profile editor shows and writes, and the server form
// "yyyy-MM-dd'T'HH:mm:ss" (POSIX locale). Both are read and written in the device's time zone,
// so that the calendar day is kept.

// The day `text` names in the display form, or nothing.
std::optional<QDate> fromDisplay(const std::string& text);
// The day `text` names in the server form, or nothing.
std::optional<QDate> fromServer(const std::string& text);
std::string displayText(const QDate& day);
std::string serverText(const QDate& day);

// What the editor shows for a stored text: a display form as it is; a server form in the
// display form; anything else as it is.
std::string shown(const std::string& stored);
// What travels to the server for a text of the editor: a display form in the server form; the
// empty text, a server form and anything else as they are.
std::string forServer(const std::string& text);

}  // namespace peregra::birthDate
