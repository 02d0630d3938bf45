// The place and route cards: what each record shows, the rating badge, the pictures, and the
// picture download against a real HTTP server.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>

#include "PlaceTestEnvironment.h"
#include "model/DBRoute.h"
#include "places/ImageLoader.h"
#include "places/PlaceCardViewCell.h"
#include "places/RatingBadge.h"
#include "places/RouteCardViewCell.h"
#include "places/UserInfoTableViewCell.h"
#include "platform/foundation/MainQueue.h"
#include "platform/maps/EncodedPath.h"
#include "platform/maps/PickedPlace.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "store/CoreDataManager.h"
#include "store/TagModel.h"
#include "support/StubHttpServer.h"
#include "support/Wait.h"

namespace peregra {
namespace {

using test::PlacesTest;

// The client the cards download their pictures through.
platform::net::HttpClient& pictures() { return platform::net::HttpClient::shared(); }

// The badge colours the tables below expect: white when there is no usable rating, red for the low
// end and green for 10. Green is hue 1/3, that is 120° on the colour circle.
const QColor kWhite(Qt::white);
const QColor kRed = QColor::fromHsvF(0, 1, 1);
const QColor kGreen = QColor::fromHsvF(1.0F / 3, 1, 1);

using CardTest = PlacesTest;

// The kind of record decides the format as well as the value: a server place rated 10 shows "10",
// a stored place rated 10 shows "10.0". A missing, infinite or not-a-number rating gives "--" on
// white, while a real 0 from a server or stored place stays a rating and is red.
TEST_F(CardTest, RatingBadgeTextAndColourByRecord) {
    struct Case {
        const char* name;
        // The card is filled through different overloads, for route stops and for stored places. A
        // function for each case lets one table cover them all.
        std::function<void(PlaceCardViewCell&)> configure;
        const char* text;
        QColor colour;
    };
    // For 9.96 the text is rounded to one decimal, "10.0", but the colour is still taken from the
    // unrounded 9.96, so it is not quite kGreen.
    const Case cases[] = {
        {"server place 10", [](auto& c) { c.configure(*stop("PlaceModel", 10)); }, "10", kGreen},
        {"server place 9.96", [](auto& c) { c.configure(*stop("PlaceModel", 9.96)); }, "10.0",
         RatingBadge::colorFor(9.96)},
        {"server place 8.5", [](auto& c) { c.configure(*stop("PlaceModel", 8.5)); }, "8.5",
         RatingBadge::colorFor(8.5)},
        {"server place 0", [](auto& c) { c.configure(*stop("PlaceModel", 0)); }, "0.0", kRed},
        {"server place without rating", [](auto& c) { c.configure(*stop("PlaceModel", std::nullopt)); }, "--",
         kWhite},
        {"picker place 0",
         [](auto& c) { c.configure(*PlaceRoute::fromPickedPlace(platform::maps::PickedPlace{})); }, "--",
         kWhite},
        {"picker place 4.4", [](auto& c) { c.configure(*stop("GooglePlace", 4.4)); }, "4.4",
         RatingBadge::colorFor(4.4)},
        {"stored place 10", [](auto& c) { c.configure(storedPlace(10)); }, "10.0", kGreen},
        {"stored place 0", [](auto& c) { c.configure(storedPlace(0)); }, "0.0", kRed},
        {"stored place -1", [](auto& c) { c.configure(storedPlace(std::nullopt)); }, "--", kWhite},
        {"server place not a number", [](auto& c) { c.configure(*stop("PlaceModel", std::nan(""))); }, "--",
         kWhite},
        {"server place infinite", [](auto& c) { c.configure(*stop("PlaceModel", HUGE_VAL)); }, "--", kWhite},
        {"picker place below minus infinity", [](auto& c) { c.configure(*stop("GooglePlace", -HUGE_VAL)); },
         "--", kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceCardViewCell card(pictures());
        c.configure(card);
        EXPECT_EQ(card.ui.ratingOfPlace->text(), c.text);
        // The colour is checked twice, as the card reports it and as the label's real background,
        // so the two cannot drift apart.
        EXPECT_EQ(card.ratingColor(), c.colour);
        EXPECT_EQ(card.ui.ratingOfPlace->backgroundColor(), c.colour);
    }
}

// The hue is the rating divided by 30: 5 gives 1/6 (yellow), 10 gives 1/3 (green) and 15 gives
// 1/2. Below zero it stays at red, so -3 equals 0.
TEST(RatingBadgeTest, HueRunsFromRedThroughYellowToGreenAndIsClampedOutside) {
    EXPECT_EQ(RatingBadge::colorFor(0), kRed);
    EXPECT_EQ(RatingBadge::colorFor(5), QColor::fromHsvF(1.0F / 6, 1, 1));
    EXPECT_EQ(RatingBadge::colorFor(10), kGreen);
    EXPECT_EQ(RatingBadge::colorFor(-3), kRed);
    // Beyond 10 the hue goes on round the circle, up to its end at 30.
    EXPECT_EQ(RatingBadge::colorFor(15), QColor::fromHsvF(0.5F, 1, 1));
    // 45 / 30 would be 1.5, outside the 0 to 1 that QColor accepts as a hue, and an unclamped
    // value would give an invalid colour.
    EXPECT_TRUE(RatingBadge::colorFor(45).isValid());
}

// Without a picture link the kind of stop picks a bundled picture and no download starts: the
// default for a server place, the named image for a tag, and the picker's own picture for a picked
// place.
TEST_F(CardTest, TextsAndPicturesByKindOfStop) {
    PlaceCardViewCell server(pictures());
    server.configure(*stop("PlaceModel", 7));
    EXPECT_EQ(server.ui.nameOfPlace->text(), "Red Square");
    EXPECT_EQ(server.ui.adressOfPlace->text(), "Moscow, Red Square");
    EXPECT_EQ(server.fullDescription(), "The central square of the city");
    EXPECT_EQ(server.picture().name(), "default_place");
    EXPECT_FALSE(server.startedDownload());

    PlaceCardViewCell tag(pictures());
    tag.configure(*stop("Tag", std::nullopt, "museum_tag"));
    EXPECT_EQ(tag.picture().name(), "museum_tag");
    EXPECT_FALSE(tag.picture().isNull());

    // A tag whose image name is not among the resources falls back to the default picture instead
    // of leaving the card blank.
    PlaceCardViewCell unknownTag(pictures());
    unknownTag.configure(*stop("Tag", std::nullopt, "no_such_image"));
    EXPECT_EQ(unknownTag.picture().name(), "default_place");

    PlaceCardViewCell picker(pictures());
    auto picked = stop("GooglePlace", 3);
    picked->title.reset();
    picked->address.reset();
    // The old text stands for a card that was filled before. Without it the check for an empty
    // label would pass even if configure() skipped absent titles.
    picker.ui.nameOfPlace->setText("stale");
    picker.configure(*picked);
    EXPECT_EQ(picker.picture().name(), "google_place");
    EXPECT_TRUE(picker.ui.nameOfPlace->text().empty());  // an absent text clears the label
    EXPECT_TRUE(picker.ui.adressOfPlace->text().empty());
}

// A tag has no rating to miss, so its badge is empty rather than "--". The address label is not
// touched by this overload: the text set before configure() must survive it.
TEST_F(CardTest, TagFromTheCatalogueShowsItsImageAndAnEmptyBadge) {
    TagModel tag = CoreDataManager::shared().insertTagModel("кофе", "Coffee", "", "coffee_tag");
    PlaceCardViewCell card(pictures());
    card.ui.adressOfPlace->setText("as loaded");
    card.configure(tag);
    EXPECT_EQ(card.ui.nameOfPlace->text(), "Coffee");
    EXPECT_EQ(card.picture().name(), "coffee_tag");
    EXPECT_TRUE(card.ui.ratingOfPlace->text().empty());
    EXPECT_EQ(card.ui.adressOfPlace->text(), "as loaded");
}

// How much text fits depends on the label's width, so the card gets a size, is shown and has its
// events run before the shown text is read.
TEST_F(CardTest, LongDescriptionsAreCutToTwoLines) {
    PlaceCardViewCell card(pictures());
    card.setSize(390, static_cast<int>(PlaceCardViewCell::height));
    card.show();
    auto place = stop("PlaceModel", 5);
    // The second word is 300 letters without a space, so wrapping between words alone cannot make
    // it fit. The text must end in an ellipsis on the second line at the latest.
    place->description = std::string(40, 'x') + " " + std::string(300, 'y');
    card.configure(*place);
    test::drainEvents();
    const QStringList lines = QString::fromStdString(card.ui.descriptionOfPlace->shownText()).split('\n');
    EXPECT_LE(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
}

// Titles, addresses and descriptions come from the server or the place picker: they are shown as
// the characters they are, never read as markup, and one-line parts stay on one line.
TEST_F(CardTest, OutsideTextsAreShownAsPlainTextOnTheirLines) {
    // Here title is what the record holds and shownTitle what must be readable on the card. Tags
    // and entities stay letter for letter, while a line feed, or a carriage return with its line
    // feed, becomes one space.
    struct Case {
        const char* name;
        std::string title;
        std::string shownTitle;
    };
    const Case cases[] = {
        {"markup", "<b>Bar</b> &amp;", "<b>Bar</b> &amp;"},
        {"heading", "<h1>Huge</h1>", "<h1>Huge</h1>"},
        {"picture", "<img src=x.png>", "<img src=x.png>"},
        {"line break tag", "Bar<br>Grill", "Bar<br>Grill"},
        {"line feed", "Bar\nGrill", "Bar Grill"},
        {"carriage return and line feed", "Bar\r\nGrill", "Bar Grill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceCardViewCell card(pictures());
        card.setSize(390, static_cast<int>(PlaceCardViewCell::height));
        card.show();
        auto place = stop("PlaceModel", 5);
        // The same text goes into all three fields. The description may take two lines, so only
        // its format is checked below, not its shown text.
        place->title = c.title;
        place->address = c.title;
        place->description = c.title;
        card.configure(*place);
        test::drainEvents();
        for (platform::ui::Label* label : {card.ui.nameOfPlace, card.ui.adressOfPlace}) {
            EXPECT_EQ(label->shownText(), c.shownTitle);
            // A label left to guess the format would draw the markup instead of showing it.
            EXPECT_EQ(label->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        }
        EXPECT_EQ(card.ui.descriptionOfPlace->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    }
}

// 1e30 is finite, so it counts as a rating and does not become "--". Its text is too long for the
// badge, which has to cut it with an ellipsis at its maximum width instead of taking room from the
// title.
TEST_F(CardTest, AnAbsurdRatingKeepsTheBadgeNarrowAndTheTitleReadable) {
    PlaceCardViewCell card(pictures());
    card.setSize(390, static_cast<int>(PlaceCardViewCell::height));
    card.show();
    card.configure(*stop("PlaceModel", 1e30));
    test::drainEvents();
    EXPECT_LE(card.ui.ratingOfPlace->width(), RatingBadge::maximumWidth);
    EXPECT_EQ(card.ui.nameOfPlace->shownText(), "Red Square");
    EXPECT_TRUE(QString::fromStdString(card.ui.ratingOfPlace->shownText()).endsWith(QChar(0x2026)));
}

// Pictures are looked up by name at run time, so the compiler cannot notice a misspelt name or a
// file left out of the resources. A new bundled picture should be added to this list.
TEST_F(CardTest, EveryNamedImageExists) {
    for (const char* name :
         {"play",        "stop",           "default_place", "google_place", "heart",         "heart_filled",
          "Background",  "profile_avatar", "google_map",    "properties",   "google-places", "trending_tag",
          "sights_tag",  "arts_tag",       "food_tag",      "museum_tag",   "coffee_tag",    "drinks_tag",
          "tab_profile", "tab_search",     "tab_map",       "tab_route"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(platform::ui::Image::named(name).isNull());
    }
}

// The ends are the first and the last stop, so a single stop appears on both sides and an empty
// route clears both labels. The badge shows a whole number, 7.6 as "8", but is coloured by the
// exact 7.6.
TEST_F(CardTest, RouteCardShowsBothEndsAndTheRating) {
    struct Case {
        const char* name;
        std::vector<const char*> titles;
        std::optional<double> rating;
        const char *from, *to, *badge;
        QColor colour;
    };
    const Case cases[] = {
        {"three stops", {"Start", "Middle", "End"}, 7.6, "Start", "End", "8", RatingBadge::colorFor(7.6)},
        {"one stop", {"Only"}, 10, "Only", "Only", "10", kGreen},
        {"no stops", {}, 1, "", "", "1", RatingBadge::colorFor(1)},
        {"no rating", {"A", "B"}, std::nullopt, "A", "B", "--", kWhite},
        {"rating not a number", {"A", "B"}, std::nan(""), "A", "B", "--", kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBRoute route;
        for (const char* title : c.titles) {
            auto place = std::make_shared<PlaceRoute>();
            place->title = title;
            route.route.push_back(place);
        }
        route.rating = c.rating;
        RouteCardViewCell card;
        // The old text makes the case without stops meaningful: the label must be emptied, not
        // just left as it was.
        card.ui.titleFrom->setText("stale");
        card.configure(route);
        EXPECT_EQ(card.ui.titleFrom->text(), c.from);
        EXPECT_EQ(card.ui.titleTo->text(), c.to);
        EXPECT_EQ(card.ui.rating->text(), c.badge);
        EXPECT_EQ(card.ratingColor(), c.colour);
    }
}

// Figures come from the legs if there are any, otherwise from the stored path, otherwise they stay
// empty. Two legs of 2400 m and 1740 s add up to 4800 m and 3480 s, shown as "4.8 km" and "58
// min".
TEST_F(CardTest, RouteCardShowsTheTotalDistanceAndTimeOnceKnown) {
    // North along a meridian, 1.112 km: 0.01° of latitude.
    const std::string path = platform::maps::EncodedPath::encode({{43.730, 7.42}, {43.740, 7.42}});
    struct Case {
        const char* name;
        bool withPath;
        std::optional<std::vector<RouteLeg>> legs;
        const char* figures;
    };
    // In the last case the path alone would give 1.1 km, so "300 m" proves that the legs were
    // used. Their 200 s are 3.3 minutes, shown as 3, and the leg of zeros adds nothing.
    const Case cases[] = {
        {"neither path nor legs", false, std::nullopt, ""},
        {"the service's legs", false, std::vector<RouteLeg>{{2400, 1740}, {2400, 1740}},
         "4.8 km \u00b7 58 min"},
        {"a stored path only: its length at walking speed", true, std::nullopt, "1.1 km \u00b7 13 min"},
        {"legs win over the path", true, std::vector<RouteLeg>{{300, 200}, {0, 0}}, "300 m \u00b7 3 min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBRoute route;
        // The stops have coordinates in every case, also in the one that expects no figures: the
        // card must not work out a distance from the stops themselves.
        for (const char* position : {"43.73 7.42", "43.735 7.4201", "43.74 7.42"}) {
            auto stop = std::make_shared<PlaceRoute>();
            stop->title = position;
            stop->coordinates = PlaceCoordinates::fromText(position);
            route.route.push_back(stop);
        }
        route.rating = 8;
        if (c.withPath) route.polylinePoints = path;
        route.legs = c.legs;
        RouteCardViewCell card;
        card.configure(route);
        EXPECT_EQ(card.ui.figures->text(), c.figures);
        EXPECT_EQ(card.ui.rating->text(), "8");
    }
}

// Keyboard focus needs a window that is on screen and active, so the cell is shown, waited for and
// activated before the field is asked to take it.
TEST_F(CardTest, ReturnInAProfileFieldClosesTheKeyboard) {
    UserInfoTableViewCell cell;
    cell.setSize(390, 52);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    cell.activateWindow();
    ASSERT_TRUE(cell.ui.property->becomeFirstResponder());
    // Focus is confirmed before the key is sent. Otherwise the last check would also pass for a
    // field that never had it.
    ASSERT_TRUE(cell.ui.property->isFirstResponder());
    QTest::keyClick(cell.ui.property->lineEdit(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_FALSE(cell.ui.property->isFirstResponder());
}

// Picture answers from a real server.
class PictureDownloadTest : public PlacesTest {
protected:
    // A small PNG made in memory. Its size of 6 by 4 is what the tests use to recognise the
    // downloaded picture.
    static std::string pngBytes() {
        QImage image(6, 4, QImage::Format_ARGB32);
        image.fill(QColor(20, 120, 220));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

    // Google Test builds a new fixture for each test, so the answers and the request count start
    // afresh every time.
    test::StubHttpServer server;
};

// A picture is accepted only if the status is 200, the content type is an image type, with or
// without parameters, and the body can be decoded. Each refused case breaks one of these and must
// leave the placeholder in place.
TEST_F(PictureDownloadTest, OnlyAValidImageAnswerReplacesThePlaceholder) {
    struct Case {
        const char* name;
        int status;
        const char* contentType;
        std::string body;
        bool accepted;
    };
    const Case cases[] = {
        {"png", 200, "image/png", pngBytes(), true},
        {"png with parameters", 200, "image/png; charset=binary", pngBytes(), true},
        {"not modified", 304, "image/png", "", false},
        {"server error with an image", 500, "image/png", pngBytes(), false},
        {"text", 200, "text/plain", pngBytes(), false},
        {"no content type", 200, "", pngBytes(), false},
        {"image type, no image", 200, "image/jpeg", "this is not a picture", false},
        {"image type, empty body", 200, "image/png", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offset from the start of the array is the case's index, giving /pictures/0.png,
        // /pictures/1.png and so on. With separate addresses one case cannot be served by
        // another's answer.
        const std::string target = "/pictures/" + std::to_string(&c - cases) + ".png";
        server.answerTarget(target, test::StubAnswer{c.status, c.contentType, c.body, {}, {}, false});
        PlaceCardViewCell card(pictures());
        // The spy is connected before configure(), which already sets the placeholder. The second
        // signal marks the end of the download, and it comes for refused answers too, so one wait
        // serves both outcomes.
        QSignalSpy shown(&card, &PlaceCardViewCell::pictureSet);
        card.configure(*stop("PlaceModel", 5, server.baseURL() + target));
        EXPECT_TRUE(card.startedDownload());
        EXPECT_EQ(card.picture().name(), "default_place");
        ASSERT_TRUE(test::waitUntil([&] { return shown.count() >= 2; }));
        if (c.accepted) {
            // Bundled pictures carry a name and downloaded ones do not, so an empty name shows
            // that the placeholder is gone.
            EXPECT_TRUE(card.picture().name().empty());
            EXPECT_EQ(card.picture().size(), QSizeF(6, 4));
        } else {
            EXPECT_EQ(card.picture().name(), "default_place");
        }
    }
    // One request per case: a refused answer is not asked for again.
    EXPECT_EQ(server.requestCount(), std::size(cases));
    for (const auto& request : server.requests()) EXPECT_EQ(request.method, "GET");
}

// Other schemes, text that is no address and an http address without a host are turned down before
// any request is made. Both overloads are tried, since route stops and stored places each bring
// their own link.
TEST_F(PictureDownloadTest, AddressesThatAreNotWebAddressesStartNothing) {
    for (const std::string& address :
         {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/a.png"),
          std::string("not an address"), std::string("data:image/png;base64,AAAA"), std::string("http://")}) {
        SCOPED_TRACE(address);
        PlaceCardViewCell fromRoute(pictures());
        fromRoute.configure(*stop("PlaceModel", 5, address));
        EXPECT_FALSE(fromRoute.startedDownload());
        EXPECT_EQ(fromRoute.picture().name(), "default_place");
        PlaceCardViewCell fromStore(pictures());
        fromStore.configure(storedPlace(5, address));
        EXPECT_FALSE(fromStore.startedDownload());
    }
    // Pending events run first, so a request that was only queued would have its chance to be
    // counted.
    test::drainEvents();
    EXPECT_EQ(server.requestCount(), 0U);
}

TEST_F(PictureDownloadTest, ThePictureIsHandedOverOnTheMainThread) {
    server.answerTarget("/main.png", test::StubAnswer{200, "image/png", pngBytes(), {}, {}, false});
    QObject owner;
    // Empty means the callback has not run yet, which a plain bool could not tell from a call on
    // the wrong thread.
    std::optional<bool> onMainThread;
    platform::ui::Image shown;
    // loadImage() returns true when it has started a download. The callback writes to locals of
    // this test, so the test has to wait for it before it ends.
    ASSERT_TRUE(
        loadImage(pictures(), server.baseURL() + "/main.png", owner, [&](const platform::ui::Image& image) {
            onMainThread = platform::foundation::isMainThread();
            shown = image;
        }));
    EXPECT_FALSE(onMainThread.has_value());  // never inside the call
    ASSERT_TRUE(test::waitUntil([&] { return onMainThread.has_value(); }));
    EXPECT_TRUE(*onMainThread);
    EXPECT_EQ(shown.size(), QSizeF(6, 4));
}

TEST_F(PictureDownloadTest, StoredPlacesDownloadTheirPictureToo) {
    server.answerTarget("/p.png", test::StubAnswer{200, "image/png", pngBytes(), {}, {}, false});
    PlaceCardViewCell card(pictures());
    QSignalSpy shown(&card, &PlaceCardViewCell::pictureSet);
    card.configure(storedPlace(5, server.baseURL() + "/p.png"));
    ASSERT_TRUE(test::waitUntil([&] { return shown.count() >= 2; }));
    EXPECT_EQ(card.picture().size(), QSizeF(6, 4));
}

// The card is the owner passed to loadImage(), and destroying it must cancel the callback. The
// flag lives in the test and not in the card, so a late call would be recorded without touching
// the dead card.
TEST_F(PictureDownloadTest, ACardDestroyedBeforeItsPictureArrivesIsLeftAlone) {
    server.answerTarget(
        "/slow.png",
        test::StubAnswer{200, "image/png", pngBytes(), {}, std::chrono::milliseconds(200), false});
    bool shownOnDeadCard = false;
    {
        auto card = std::make_unique<PlaceCardViewCell>(pictures());
        ASSERT_TRUE(loadImage(pictures(), server.baseURL() + "/slow.png", *card,
                              [&shownOnDeadCard](const platform::ui::Image&) { shownOnDeadCard = true; }));
    }
    // Waiting until the request has reached the server makes sure that an answer is really on its
    // way to the card that is gone.
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount() == 1; }));
    // The answer comes 200 ms later; give it time to travel through the background decoding.
    PlaceCardViewCell witness(pictures());
    QSignalSpy shown(&witness, &PlaceCardViewCell::pictureSet);
    // The witness asks after the slow request has arrived and waits 300 ms against its 200 ms.
    // Once the witness has its picture, the earlier answer has had time to come through.
    server.answerTarget(
        "/after.png",
        test::StubAnswer{200, "image/png", pngBytes(), {}, std::chrono::milliseconds(300), false});
    witness.configure(*stop("PlaceModel", 5, server.baseURL() + "/after.png"));
    ASSERT_TRUE(test::waitUntil([&] { return shown.count() >= 2; }));
    EXPECT_FALSE(shownOnDeadCard);
}

}  // namespace
}  // namespace peregra
