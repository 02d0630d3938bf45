// The browsing screens with the Russian catalogue installed: the tags under the Russian names
// the data gives (listed, searched and titled by them), while what is stored and sent keeps the
// English titles; the place description's headings and a place's tags in Russian.
#include <gtest/gtest.h>

#include <QLabel>

#include "BrowsingTestEnvironment.h"
#include "places/CollapsingView.h"
#include "places/PlaceCardViewCell.h"
#include "places/PlaceDescriptionViewController.h"
#include "places/PlaceDetailCell.h"
#include "places/TagPlacesTableViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/SegmentedControl.h"
#include "support/RecordBuilders.h"
#include "support/RussianCatalogue.h"

namespace peregra {
namespace {

namespace ui = platform::ui;
using test::drainEvents;
using test::StubAnswer;

class RussianBrowsingTest : public test::BrowsingTest {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp before any screen opens, and GoogleTest then skips the
        // test body. A missing catalogue is thus reported once instead of as a series of wrong
        // names.
        ASSERT_TRUE(russian_.loaded());
        BrowsingTest::SetUp();
        // The answer has to be in place before open(), because the search screen asks for its
        // first page as it opens.
        server.answerTarget("/api/places/20/1", StubAnswer::json("[]"));
        open();
    }
    PlaceCardViewCell* card(ui::TableView& list, int row) {
        return dynamic_cast<PlaceCardViewCell*>(list.cellForRowAtIndexPath({0, row}));
    }
    // Reads a list as the user would see it, row by row, so a test can compare names and order in
    // one step. A row without a card is recorded as "<no card>", which fails the comparison
    // readably.
    std::vector<std::string> names(ui::TableView& list) {
        std::vector<std::string> shown;
        for (int row = 0; row < list.numberOfRowsInSection(0); ++row) {
            list.scrollToRow({0, row});
            PlaceCardViewCell* each = card(list, row);
            shown.push_back(each != nullptr ? each->ui.nameOfPlace->text() : "<no card>");
        }
        // Returns to the top so that later lookups and taps by row number start from a known
        // position. An empty list has no row to scroll to.
        if (list.numberOfRowsInSection(0) > 0) list.scrollToRow({0, 0});
        return shown;
    }

private:
    // Built with the fixture before SetUp opens the screens, and destroyed only after TearDown, so
    // the names are Russian for the whole test body.
    test::RussianCatalogue russian_;
};

TEST_F(RussianBrowsingTest, TagsGoByTheirRussianNamesOnScreenAndByTheirEnglishTitlesToTheServer) {
    EXPECT_EQ(search->switcher->titleForSegment(SearchViewController::placesSegment), "Места");
    EXPECT_EQ(search->switcher->titleForSegment(SearchViewController::tagsSegment), "Категории");
    EXPECT_EQ(search->searchController->searchBar().placeholder(), "Поиск мест");

    selectSegment(SearchViewController::tagsSegment);
    // In the catalogue's order of names, as the English titles are in theirs.
    EXPECT_EQ(names(table()), (std::vector<std::string>{"Популярное", "Напитки", "Музей", "Кофе", "Искусство",
                                                        "Еда", "Достопримечательности"}));
    ASSERT_NE(card(table(), 0), nullptr);
    EXPECT_EQ(card(table(), 0)->fullDescription().toStdString(), "Самые популярные места");
    // Upper and lower case must both find "Музей", so the match has to ignore case for Cyrillic
    // letters as well as Latin ones.
    for (const char* typed : {"МУЗ", "муз"}) {
        SCOPED_TRACE(typed);
        // type() adds to the text already there, so without this the second round would search for
        // "МУЗмуз".
        clearText();
        type(typed);
        EXPECT_EQ(names(table()), std::vector<std::string>{"Музей"});
    }
    clearText();

    // A tag joins the route as it is stored and sent; its card there shows the Russian name.
    swipeAndTapAdd(table(), 5);
    // Row 5, counted from zero in the list above, is "Еда". The stop keeps the title "Food", while
    // its id is the Russian name in lower case.
    ASSERT_EQ(tabs->routePlaces->route.size(), 1U);
    EXPECT_EQ(tabs->routePlaces->route[0]->title, "Food");
    EXPECT_EQ(tabs->routePlaces->route[0]->id, "еда");
    tabs->userSelectTab(PeregraTabBarViewController::editorTab);
    drainEvents();
    EXPECT_EQ(names(editor->tableView()), std::vector<std::string>{"Еда"});
    EXPECT_EQ(card(editor->tableView(), 0)->fullDescription().toStdString(), "Где поесть");
    tabs->userSelectTab(PeregraTabBarViewController::searchTab);
    drainEvents();

    // The path carries the English title in lower case, so the stub is keyed by "museum" although
    // the tapped row 2 reads "Музей".
    server.answerTarget("/api/places/tag/museum", StubAnswer::json("[]"));
    table().userTapRow({0, 2});
    drainEvents();
    auto* tagPlaces = dynamic_cast<TagPlacesTableViewController*>(searchStack->topViewController());
    ASSERT_NE(tagPlaces, nullptr);
    EXPECT_EQ(tagPlaces->title(), "Музей");
    EXPECT_EQ(tagPlaces->category, "Museum");
    // The first request was the page of places asked for on opening. Showing, filtering and adding
    // tags sent none, so the tag's list is the second.
    awaitRequests(2);
    EXPECT_EQ(targets().back(), "/api/places/tag/museum");
}

TEST_F(RussianBrowsingTest, ThePlaceDescriptionShowsRussianHeadingsAndThePlacesRussianTags) {
    struct Case {
        const char* name;
        std::optional<std::string> englishTags, russianTags;
        const char* shownTags;
    };
    // Two Russian tags against two English ones are shown in Russian, each with a capital letter.
    // One against two cannot be paired, so the English list is shown. With no English list the
    // Russian one is not used at all, and the row says there is no information.
    for (const Case& c : {
             Case{"both lists", "Museum;Sights", "музей;достопримечательности",
                  "Музей; Достопримечательности"},
             Case{"no Russian list", "Museum;Sights", std::nullopt, "Museum; Sights"},
             Case{"lists that disagree", "Museum;Sights", "музей", "Museum; Sights"},
             Case{"no tags", std::nullopt, "музей", "Нет сведений"},
         }) {
        SCOPED_TRACE(c.name);
        auto place = test::placeStop("Musée océanographique", PlaceTypes::PlaceModel, "43.7308 7.4253", "p1");
        place->address = "Avenue Saint-Martin";
        // Cleared so that the description row has to show its "no information" text, whatever the
        // builder put there.
        place->description.reset();
        place->englishTags = c.englishTags;
        place->tags = c.russianTags;
        auto* screen = new PlaceDescriptionViewController(services);
        screen->placeRoute = place;
        searchStack->pushViewController(screen, false);
        drainEvents();
        std::vector<std::pair<std::string, std::string>> rows;
        // Rows 1 to 4 are the ones compared here, each a heading with its value; row 0 is left
        // out.
        for (int r = 1; r < 5; ++r) {
            auto* cell = dynamic_cast<PlaceDetailCell*>(
                screen->placeDescriptionView->tableView->cellForRowAtIndexPath({0, r}));
            ASSERT_NE(cell, nullptr);
            rows.emplace_back(cell->textLabel->text(), cell->detailTextLabel->text());
        }
        EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"Адрес", "Avenue Saint-Martin"},
                                                                          {"Описание", "Нет сведений"},
                                                                          {"Ограничения", "Нет сведений"},
                                                                          {"Категории", c.shownTags}}));
        // Popping the screen gives the next case the same navigation stack to start from.
        searchStack->popViewController(false);
        drainEvents();
    }
}

}  // namespace
}  // namespace peregra
