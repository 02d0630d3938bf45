#pragma once

#include <QLoggingCategory>

namespace peregra::platform::keychain {

// "peregra.keychain": the credential store's lines.
Q_DECLARE_LOGGING_CATEGORY(lcKeychain)

}  // namespace peregra::platform::keychain
