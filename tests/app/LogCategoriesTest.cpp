// The categories the program's diagnostic lines belong to, by the names README.md lists for
// QT_LOGGING_RULES.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <string>
#include <vector>

#include "account/AccountLog.h"
#include "places/PlacesLog.h"
#include "platform/foundation/Diagnostic.h"
#include "platform/foundation/FoundationLog.h"
#include "platform/keychain/KeychainLog.h"
#include "platform/location/LocationLog.h"
#include "platform/mapview/MapViewLog.h"
#include "platform/net/NetLog.h"
#include "platform/objectstore/ObjectStoreLog.h"
#include "platform/ui/UiLog.h"
#include "routing/RoutingLog.h"
#include "shell/AppLog.h"
#include "store/StoreLog.h"
#include "support/DiagnosticLines.h"
#include "support/LoggingRules.h"

namespace peregra {
namespace {

namespace pf = platform;

struct Category {
    const QLoggingCategory& (*category)();
    std::string name;
};

const std::vector<Category>& categories() {
    static const std::vector<Category> all = {
        {pf::foundation::lcFoundation, "peregra.foundation"},
        {pf::net::lcNet, "peregra.net"},
        {pf::location::lcLocation, "peregra.location"},
        {pf::objectstore::lcObjectStore, "peregra.objectstore"},
        {pf::ui::lcUi, "peregra.ui"},
        {pf::mapview::lcMapView, "peregra.mapview"},
        {pf::keychain::lcKeychain, "peregra.keychain"},
        {lcStore, "peregra.store"},
        {lcApp, "peregra.app"},
        {lcPlaces, "peregra.places"},
        {lcRouting, "peregra.routing"},
        {lcAccount, "peregra.account"},
    };
    return all;
}

// One line in every category, each line its category's name.
std::vector<std::string> linesWritten() {
    test::DiagnosticLines captured;
    for (const Category& c : categories()) platform::foundation::diagnostic(c.category(), c.name);
    return captured.lines();
}

TEST(LogCategories, EachIsNamedAsListedAndShowsItsEventsButNotItsDebugLinesByDefault) {
    std::vector<std::string> names;
    for (const Category& c : categories()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.category().categoryName(), c.name);
        EXPECT_TRUE(c.category().isInfoEnabled());
        EXPECT_TRUE(c.category().isWarningEnabled());
        EXPECT_FALSE(c.category().isDebugEnabled());
        names.push_back(c.name);
    }
    EXPECT_EQ(linesWritten(), names);
}

TEST(LogCategories, ARuleSilencesItsCategoryAndLeavesTheOthers) {
    for (const Category& silenced : categories()) {
        SCOPED_TRACE(silenced.name);
        test::LoggingRules rules(QString::fromStdString(silenced.name + "=false"));
        std::vector<std::string> expected;
        for (const Category& c : categories()) {
            if (&c != &silenced) expected.push_back(c.name);
        }
        EXPECT_EQ(linesWritten(), expected);
    }
}

}  // namespace
}  // namespace peregra
