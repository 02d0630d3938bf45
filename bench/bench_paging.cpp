// Paging the search tab's cache: 100 pages of 20 places, each page inserted into the store,
// saved, fetched again (both result lists of the screen, as it does) and the list reloaded and
// painted, against the same 2,000 rows written with raw SQLite prepared inserts (one transaction
// per page, as each page is one save) and one SELECT ... ORDER BY rating DESC over them.
//
// The two sides run alternately, round by round, in one process; the figures are the median of
// the per-round ratios with their spread, and the growth of one page's cost from the first ten
// pages to the last ten. A page should cost the same whether the cache holds 20 or 2,000 places:
// only the rows on screen get cells and are painted.
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchStore.h"
#include "model/DBPlace.h"
#include "places/PlaceCardViewCell.h"
#include "platform/net/HttpClient.h"
#include "platform/objectstore/FetchedResultsController.h"
#include "platform/objectstore/PersistentContainer.h"
#include "platform/objectstore/PersistentContainerProvider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "store/CoreDataManager.h"
#include "store/PlaceModel.h"
#include "store/StoreModel.h"
#include "store/TagModel.h"

namespace {

namespace os = peregra::platform::objectstore;
namespace ui = peregra::platform::ui;
using Clock = std::chrono::steady_clock;

// At least 10 pages are needed, since main slices the first ten and last ten page times out of
// each round. The printed labels "pages 91-100" and "page 100" are fixed text that fits only a
// value of 100.
constexpr int kPages = 100;
constexpr int kPageSize = 20;
// Odd, so that the median over rounds is the true middle value: with 7 rounds it is the fourth
// smallest.
constexpr int kRounds = 7;

// The same path on every call within one process, as the name depends only on the process id. The
// store and raw.sqlite therefore share one directory, and a single removal at the end clears both.
std::filesystem::path benchDirectory() { return peregra::bench::benchDirectory("paging"); }
using peregra::bench::BenchContainer;

// Builds the rows both sides write, the same on every run. The feedbacks must stay set on each
// place, because the raw SQLite side dereferences them without a check.
std::vector<peregra::DBPlace> places() {
    std::vector<peregra::DBPlace> result(kPages * kPageSize);
    for (std::size_t i = 0; i < result.size(); ++i) {
        auto& place = result[i];
        place.id = "place-" + std::to_string(i);
        place.title = "Place number " + std::to_string(i);
        // Four decimals for each index: place 0 gets "55.7000 37.6000" and place 1999 gets
        // "55.8999 37.7999".
        place.coordinates = peregra::PlaceCoordinates::fromText("55." + std::to_string(7000 + i) + " 37." +
                                                                std::to_string(6000 + i));
        place.address = "Tverskaya street " + std::to_string(i);
        place.description = "A place worth a walk, with a long enough description to be realistic.";
        place.contacts = "+7 495 000-00-00";
        place.tags = "еда";
        place.feedbacks = std::vector<std::string>{"good", "fine", "would come again"};
        // Ratings step through 101 values from 0 to 10.0 out of order (0, 3.7, 7.4, 1.0, ...), so
        // the rows arrive unsorted and sorting by rating has real work to do. With 2,000 rows each
        // value comes up 19 or 20 times.
        place.rating = static_cast<double>((i * 37) % 101) / 10;
        place.dateTime = "2021-05-05 12:00:00";
    }
    return result;
}

// The search tab's list over the cache, as the screen shows it: a fresh card per visible row.
class CachedPlaces : public ui::TableViewDataSource {
public:
    // Both controllers are made through the shared manager at construction, which main reaches
    // only after it has installed the container.
    std::unique_ptr<os::FetchedResultsController> places =
        peregra::CoreDataManager::shared().makeFetchedResultsController(peregra::PlaceModel::entityName,
                                                                        "rating");
    std::unique_ptr<os::FetchedResultsController> tags =
        peregra::CoreDataManager::shared().makeFetchedResultsController(peregra::TagModel::entityName,
                                                                        "title");
    // Counts over all pages of one round; it starts from zero each time because every round
    // constructs its own source.
    int cellsMade = 0;

    // The count comes from the controller's fetched objects, so the paging loop fetches before it
    // reloads the table.
    int numberOfRowsInSection(ui::TableView&, int) override {
        return static_cast<int>(places->fetchedObjects().size());
    }
    std::unique_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override {
        ++cellsMade;
        auto card =
            std::make_unique<peregra::PlaceCardViewCell>(peregra::platform::net::HttpClient::shared());
        // A path with no object behind it still yields a card, left unconfigured, so the table
        // gets a cell either way.
        if (auto object = places->objectAtIndexPath({0, path.row}))
            card->configure(peregra::PlaceModel(object));
        return card;
    }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Sorts its own copy, so the caller's page order survives for the slicing. For an even count it
// takes the upper of the two middle values: of ten values, the sixth smallest. The input must not
// be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// For each page the three parts add up to the perPage entry, because neighbouring parts share a
// clock reading.
struct ScreenRound {
    double total = 0;
    std::vector<double> perPage;
    // The page's three parts: insert and save, fetch, reload and paint.
    std::vector<double> saving, fetching, showing;
    int cellsMade = 0;
};

// Empties the place table first, so that each round grows the cache from 20 to 2,000 rows and page
// n means the same amount of data in every round. The emptying and the table's set-up stay outside
// the timed stretch.
ScreenRound pageThroughTheStore(const std::vector<peregra::DBPlace>& input) {
    auto& store = peregra::CoreDataManager::shared();
    store.deleteAllData(peregra::PlaceModel::entityName);
    store.saveContext();
    CachedPlaces source;
    ui::TableView table;
    table.setRowHeight(peregra::PlaceCardViewCell::height);
    table.setDataSource(&source);
    table.setSize(390, 700);
    table.show();
    // One image of the table's own size, reused by every page, so that its allocation is not part
    // of any page's time.
    QImage frame(390, 700, QImage::Format_ARGB32_Premultiplied);
    ScreenRound round;
    const auto start = Clock::now();
    for (int page = 0; page < kPages; ++page) {
        const auto pageStart = Clock::now();
        for (int i = 0; i < kPageSize; ++i)
            store.insertPlaceModel(input[static_cast<std::size_t>(page * kPageSize + i)]);
        store.saveContext();
        const auto saved = Clock::now();
        // The tag list is fetched only when the first call's result tests false; whatever runs
        // here counts as fetching.
        if (!source.places->performFetch()) source.tags->performFetch();
        const auto fetched = Clock::now();
        table.reloadData();
        QPainter painter(&frame);
        table.render(&painter);
        painter.end();
        // No event loop runs inside this loop, so objects handed to deleteLater would pile up from
        // page to page. Deleting them here keeps memory level and charges the cost to the page
        // that caused it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto shown = Clock::now();
        round.perPage.push_back(seconds(shown - pageStart));
        round.saving.push_back(seconds(saved - pageStart));
        round.fetching.push_back(seconds(fetched - saved));
        round.showing.push_back(seconds(shown - fetched));
    }
    round.total = seconds(Clock::now() - start);
    round.cellsMade = source.cellsMade;
    // The table holds a pointer to a local source, so the link is cut before either is destroyed.
    table.setDataSource(nullptr);
    return round;
}

// Returns the seconds for the inserts, commits and final select. Removing the old file, opening
// the database, creating the table and preparing the insert happen before the clock starts.
double rawInsertsAndOneSelect(const std::vector<peregra::DBPlace>& input) {
    const auto file = benchDirectory() / "raw.sqlite";
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE place (pk INTEGER PRIMARY KEY, id TEXT, title TEXT, coordinates TEXT, "
                 "address TEXT, descript TEXT, contacts TEXT, englishTags TEXT, russianTags TEXT, "
                 "feedbacks TEXT, limitations TEXT, rating REAL NOT NULL DEFAULT (-1), imageURL TEXT, "
                 "dateTime TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO place (id, title, coordinates, address, descript, contacts, englishTags, "
                       "russianTags, feedbacks, limitations, rating, imageURL, dateTime) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                       -1, &insert, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the text at once, which is needed because some arguments
    // are temporaries that die when the call returns. Absent values are bound to null explicitly:
    // bindings survive sqlite3_reset, so a skipped column would keep the previous row's value.
    const auto bind = [&](int index, const std::optional<std::string>& text) {
        if (text) {
            sqlite3_bind_text(insert, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(insert, index);
        }
    };
    const auto start = Clock::now();
    for (int page = 0; page < kPages; ++page) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kPageSize; ++i) {
            const auto& place = input[static_cast<std::size_t>(page * kPageSize + i)];
            // Joined with semicolons into one column, as "good;fine;would come again", inside the
            // timed part.
            std::string feedbacks;
            for (std::size_t f = 0; f < place.feedbacks->size(); ++f)
                feedbacks += (f ? ";" : "") + (*place.feedbacks)[f];
            bind(1, place.id);
            bind(2, place.title);
            bind(3, place.coordinates ? std::optional(place.coordinates->text()) : std::nullopt);
            bind(4, place.address);
            bind(5, place.description);
            bind(6, place.contacts);
            bind(7, place.englishTags.value_or("None"));
            bind(8, place.tags);
            bind(9, feedbacks);
            bind(10, place.limitations);
            // A missing rating becomes -1, matching the column's default; the column does not
            // accept null.
            sqlite3_bind_double(insert, 11, place.rating.value_or(-1));
            bind(12, place.pictureLink);
            bind(13, place.dateTime);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* select = nullptr;
    // The table has no index on rating, so SQLite has to sort all the rows for this query.
    sqlite3_prepare_v2(db, "SELECT * FROM place ORDER BY rating DESC", -1, &select, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        // Asking for the size of every column makes SQLite produce each value, converting numbers
        // to text, so the select is read in full and not merely stepped over.
        for (int c = 0; c < sqlite3_column_count(select); ++c)
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, c));
    }
    const double elapsed = seconds(Clock::now() - start);
    // Both statements go before the close, since sqlite3_close refuses a connection that still has
    // unfinalized statements.
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    // Zero bytes means that no row came back, and a time for work that was not done would make the
    // ratio meaningless.
    if (bytes == 0) std::abort();
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which picks the platform plugin. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::View::setAnimationsEnabled(false);
    BenchContainer container(benchDirectory());
    peregra::CoreDataManager::shared().usePersistentContainer(&container);
    peregra::CoreDataManager::shared().seedTagCatalogue();
    peregra::CoreDataManager::shared().saveContext();
    const auto input = places();

    pageThroughTheStore(input);  // warm-up: fonts, images, statements
    std::vector<double> ratios, screenTotals, rawTotals, firstPages, lastPages, growths;
    // Per part: first ten pages, last ten pages.
    std::vector<double> parts[3][2];
    int cellsPerRound = 0;
    for (int round = 0; round < kRounds; ++round) {
        const ScreenRound screen = pageThroughTheStore(input);
        const double raw = rawInsertsAndOneSelect(input);
        ratios.push_back(screen.total / raw);
        screenTotals.push_back(screen.total);
        rawTotals.push_back(raw);
        // Medians of ten pages rather than single pages, so that one slow save does not decide the
        // growth figure. A first of 2 ms and a last of 3 ms give a growth of 1.5; 1 means that the
        // cost stayed flat.
        const double first = median(std::vector<double>(screen.perPage.begin(), screen.perPage.begin() + 10));
        const double last = median(std::vector<double>(screen.perPage.end() - 10, screen.perPage.end()));
        firstPages.push_back(first);
        lastPages.push_back(last);
        growths.push_back(last / first);
        // Overwritten each round, so the figure printed is the last round's.
        cellsPerRound = screen.cellsMade;
        // The order must match the names printed below: saving, fetching, showing. The pointers
        // refer to this round's result and are used only within the iteration.
        const std::vector<double>* series[3] = {&screen.saving, &screen.fetching, &screen.showing};
        for (int part = 0; part < 3; ++part) {
            parts[part][0].push_back(
                median(std::vector<double>(series[part]->begin(), series[part]->begin() + 10)));
            parts[part][1].push_back(
                median(std::vector<double>(series[part]->end() - 10, series[part]->end())));
        }
    }
    std::printf("paging %d pages of %d places, %d rounds alternating\n", kPages, kPageSize, kRounds);
    std::printf("store path total: median %.1f ms\n", median(screenTotals) * 1e3);
    std::printf("raw SQLite total: median %.1f ms\n", median(rawTotals) * 1e3);
    // The spread here is the smallest and largest ratio of all rounds, not quartiles.
    std::printf("ratio store/raw: median %.2f (spread %.2f to %.2f)\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("one page, pages 1-10: median %.2f ms; pages 91-100: median %.2f ms\n",
                median(firstPages) * 1e3, median(lastPages) * 1e3);
    std::printf("growth page 100 / page 1: median %.2f (spread %.2f to %.2f)\n", median(growths),
                *std::min_element(growths.begin(), growths.end()),
                *std::max_element(growths.begin(), growths.end()));
    const char* names[3] = {"insert + save", "refetch", "reload + paint"};
    for (int part = 0; part < 3; ++part) {
        std::printf("  %s: pages 1-10 %.2f ms, pages 91-100 %.2f ms\n", names[part],
                    median(parts[part][0]) * 1e3, median(parts[part][1]) * 1e3);
    }
    std::printf("cards made per page: %.1f (the rows on screen)\n",
                static_cast<double>(cellsPerRound) / kPages);
    // The container is a local of main, so the shared manager is detached from it before it goes
    // out of scope.
    peregra::CoreDataManager::shared().usePersistentContainer(nullptr);
    std::filesystem::remove_all(benchDirectory());
    return 0;
}
