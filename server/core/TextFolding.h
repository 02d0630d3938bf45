#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace peregra::server {

// UTF-8 text case-folded by Unicode rules ("Café" and "CAFÉ" fold alike), for comparing tags
// regardless of case.
std::string caseFolded(std::string_view text);

// The form user names are compared in, after the user-name profile of PRECIS: compatibility
// forms mapped to their plain letters (fullwidth "ａｎｎａ" is "anna"), case folded and composed
// again, so that look-alike spellings of one name are one account.
std::string userNameKey(std::string_view name);

// Why a user name cannot be taken, or empty when it can: empty, over `maxBytes`, blanks around
// it, or a control or format character (a line break, a zero-width space, a direction mark)
// that would make a name look like another.
std::string userNameProblem(std::string_view name, std::size_t maxBytes);

// The number of Unicode characters (code points) of valid UTF-8 text.
std::size_t characterCount(std::string_view text);

// The form titles are searched in: canonical decomposition, combining marks dropped, case
// folded, so that "musee" finds "Musée" and "ежик" finds "Ёжик".
std::string searchFolded(std::string_view text);

}  // namespace peregra::server
