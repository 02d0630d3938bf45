#include "platform/keychain/KeychainLog.h"

namespace peregra::platform::keychain {

// Debug lines stay off until a rule turns them on.
Q_LOGGING_CATEGORY(lcKeychain, "peregra.keychain", QtInfoMsg)

}  // namespace peregra::platform::keychain
