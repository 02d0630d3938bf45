#pragma once

#include <QUrl>
#include <vector>

namespace peregra::platform::foundation {

// Where a directory search looks.
enum class SearchPathDirectory { documentDirectory };
enum class SearchPathDomainMask { userDomainMask };

// The platform's file manager: finds the standard directories of the user.
class FileManager {
public:
    static FileManager& defaultManager();

    // The directories of `directory` in `domain`, most important first, as file URLs
    // ("file:///home/someone/Documents"). The directories need not exist yet. Empty when the
    // platform knows none.
    std::vector<QUrl> urls(SearchPathDirectory directory, SearchPathDomainMask domain) const;
};

}  // namespace peregra::platform::foundation
