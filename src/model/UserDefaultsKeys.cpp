/*
 * Gives a key its storage name; values outside the enum also yield "token".
 */
#include "model/UserDefaultsKeys.h"

namespace peregra {

std::string_view toText(UserDefaultsKeys key) {
    switch (key) {
        case UserDefaultsKeys::token:
            return "token";
    }
    return "token";
}

}  // namespace peregra
