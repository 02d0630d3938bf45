// The local store against raw SQLite on the same rows, each comparison run alternately round by
// round (see Alternating.h):
// - writing 10,000 places (insertions and one save, processor time) against raw prepared inserts
//   in one transaction, once with places handed over and once with places the caller keeps;
// - a fetch of every place sorted by rating, descending, against the raw query with the same
//   order, at 1,000, 10,000 and 100,000 places, and the same through a result list in batches of
//   20 with every object asked for;
// - a title search (CONTAINS[cd]) against a raw scan with the same folding, at the same sizes;
// - the memory of 100,000 fetched places against the same rows as plain structs, and what is
//   left after they are dropped.
// The Google Benchmark figure at the end is a single timing of the write.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Alternating.h"
#include "BenchStore.h"
#include "model/DBPlace.h"
#include "model/DBRoute.h"
#include "model/PlaceRoute.h"
#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/FetchedResultsController.h"
#include "platform/objectstore/ManagedObject.h"
#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/objectstore/PersistentContainer.h"
#include "platform/objectstore/PersistentContainerProvider.h"
#include "platform/objectstore/Predicate.h"
#include "store/CoreDataManager.h"
#include "store/PlaceModel.h"
#include "store/StoreModel.h"

namespace {

namespace os = peregra::platform::objectstore;
namespace bench = peregra::bench;
constexpr int kPlaces = 10000;

std::filesystem::path benchDirectory() { return peregra::bench::benchDirectory("store"); }
using peregra::bench::BenchContainer;

// Titles in three scripts, so that folding has real work: Cyrillic, accented Latin, plain.
std::string titleOf(int i) {
    switch (i % 3) {
        case 0:
            return "Место номер " + std::to_string(i);
        case 1:
            return "Café Élysée " + std::to_string(i);
        default:
            return "Place number " + std::to_string(i);
    }
}

std::vector<peregra::DBPlace> places(int count = kPlaces) {
    std::vector<peregra::DBPlace> result(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& place = result[static_cast<std::size_t>(i)];
        place.id = "place-" + std::to_string(i);
        place.title = titleOf(i);
        place.coordinates = peregra::PlaceCoordinates::fromText("55." + std::to_string(7000 + i) + " 37." +
                                                                std::to_string(6000 + i));
        place.address = "Tverskaya street " + std::to_string(i);
        place.description = "A place worth a walk, with a long enough description to be realistic.";
        place.contacts = "+7 495 000-00-00";
        place.tags = "еда";
        place.feedbacks = std::vector<std::string>{"good", "fine", "would come again"};
        place.rating = (i * 7919) % 1000 / 100.0;
        place.pictureLink = "https://example.org/pictures/" + std::to_string(i) + ".jpg";
        place.dateTime = "2021-05-05 12:00:00";
    }
    return result;
}

constexpr const char* kColumns =
    "id, title, coordinates, address, descript, contacts, englishTags, russianTags, feedbacks, limitations, "
    "rating, imageURL, dateTime";

// The columns of a PlaceModel row, as a program without the object layer would hold them.
struct PlainPlace {
    std::optional<std::string> id, title, coordinates, address, descript, contacts, englishTags, russianTags,
        feedbacks, limitations;
    double rating = -1;
    std::optional<std::string> imageURL, dateTime;
};

std::optional<std::string> columnText(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::vector<PlainPlace> plainRows(sqlite3_stmt* statement) {
    std::vector<PlainPlace> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        PlainPlace& row = rows.emplace_back();
        std::optional<std::string>* texts[] = {
            &row.id,       &row.title,       &row.coordinates, &row.address,   &row.descript,
            &row.contacts, &row.englishTags, &row.russianTags, &row.feedbacks, &row.limitations};
        for (int i = 0; i < 10; ++i) *texts[i] = columnText(statement, i);
        row.rating = sqlite3_column_double(statement, 10);
        row.imageURL = columnText(statement, 11);
        row.dateTime = columnText(statement, 12);
    }
    sqlite3_reset(statement);
    return rows;
}

// The raw side's folding is the store's own: the same function, called once per row.
void foldedContains(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const auto* needle = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
    if (!text || !needle) {
        sqlite3_result_int(context, 0);
        return;
    }
    const std::string folded = os::foldForComparison(text, {true, true});
    sqlite3_result_int(context, folded.find(needle) != std::string::npos);
}

sqlite3* openRaw(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_create_function(db, "folded_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            foldedContains, nullptr, nullptr);
    return db;
}

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
        std::abort();
    }
    return statement;
}

void printQueryPlan(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* plan = prepare(db, "EXPLAIN QUERY PLAN " + sql);
    while (sqlite3_step(plan) == SQLITE_ROW) {
        std::printf("    plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    }
    sqlite3_finalize(plan);
}

void writeRatio() {
    BenchContainer container(benchDirectory() / "write");
    auto& manager = peregra::CoreDataManager::shared();
    manager.usePersistentContainer(&container);
    const auto input = places();

    const auto file = benchDirectory() / "raw-write.sqlite";
    sqlite3* db = openRaw(file);
    sqlite3_exec(db,
                 "CREATE TABLE place (pk INTEGER PRIMARY KEY, id TEXT, title TEXT, coordinates TEXT, "
                 "address TEXT, descript TEXT, contacts TEXT, englishTags TEXT, russianTags TEXT, "
                 "feedbacks TEXT, limitations TEXT, rating REAL NOT NULL DEFAULT (-1), imageURL TEXT, "
                 "dateTime TEXT)",
                 nullptr, nullptr, nullptr);
    // The same index as the store's, so that both sides keep it up to date.
    sqlite3_exec(db, "CREATE INDEX place_rating ON place (rating DESC)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert =
        prepare(db, std::string("INSERT INTO place (") + kColumns +
                        ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    const auto bind = [&](int index, const auto& text) {
        if (text) {
            sqlite3_bind_text(insert, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_null(insert, index);
        }
    };
    const auto raw = [&] {
        const double seconds = bench::cpuSecondsOf([&] {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (const auto& place : input) {
                // The same work the store does per place: join the feedbacks, default the rest.
                const std::optional<std::string> feedbacks = peregra::joinFeedbacks(*place.feedbacks);
                const std::optional<std::string> englishTags = place.englishTags.value_or("None");
                bind(1, place.id);
                bind(2, place.title);
                bind(3, place.coordinates ? &place.coordinates->text() : nullptr);
                bind(4, place.address);
                bind(5, place.description);
                bind(6, place.contacts);
                bind(7, englishTags);
                bind(8, place.tags);
                bind(9, feedbacks);
                bind(10, place.limitations);
                sqlite3_bind_double(insert, 11, place.rating.value_or(-1));
                bind(12, place.pictureLink);
                bind(13, place.dateTime);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        });
        sqlite3_exec(db, "DELETE FROM place", nullptr, nullptr, nullptr);
        return seconds;
    };
    // The places are handed over as a decoded answer hands them: the store takes their texts. The
    // copy that the store side consumes is made before its clock starts.
    const auto store = [&] {
        auto batch = input;
        const double seconds = bench::cpuSecondsOf([&] {
            for (auto& place : batch) manager.insertPlaceModel(std::move(place));
            manager.saveContext();
        });
        manager.deleteAllData(peregra::PlaceModel::entityName);
        manager.saveContext();
        return seconds;
    };
    // Places that the caller keeps: each text is copied into the store.
    const auto storeCopying = [&] {
        const double seconds = bench::cpuSecondsOf([&] {
            for (const auto& place : input) manager.insertPlaceModel(place);
            manager.saveContext();
        });
        manager.deleteAllData(peregra::PlaceModel::entityName);
        manager.saveContext();
        return seconds;
    };
    bench::report("write 10000 places / raw inserts (cpu)", bench::alternate(21, store, raw));
    bench::report("write 10000 kept places / raw inserts (cpu)", bench::alternate(21, storeCopying, raw));
    sqlite3_finalize(insert);
    sqlite3_close(db);
    manager.usePersistentContainer(nullptr);
}

// Bytes the program holds from the allocator, large blocks (which live in their own mappings)
// included.
std::size_t heapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void fetchRatios() {
    const std::string sortedSql = std::string("SELECT ") + kColumns + " FROM PlaceModel ORDER BY rating DESC";
    const std::string searchSql = std::string("SELECT ") + kColumns +
                                  " FROM PlaceModel WHERE folded_contains(title, ?1) ORDER BY rating DESC";
    const std::string needle = "мест";
    const auto predicate = os::Predicate::fromFormat("title CONTAINS[cd] %@", needle).value();
    std::vector<std::pair<std::size_t, double>> sortedGrowth, searchGrowth, rawSortedGrowth, rawSearchGrowth;
    for (const auto& [count, rounds] : {std::pair{1000, 41}, std::pair{10000, 15}, std::pair{100000, 7}}) {
        BenchContainer container(benchDirectory() / ("fetch-" + std::to_string(count)));
        os::ManagedObjectContext& context = container.persistentContainer().viewContext();
        peregra::CoreDataManager::shared().usePersistentContainer(&container);
        for (auto& place : places(count))
            peregra::CoreDataManager::shared().insertPlaceModel(std::move(place));
        peregra::CoreDataManager::shared().saveContext();
        peregra::CoreDataManager::shared().usePersistentContainer(nullptr);

        sqlite3* db = openRaw(container.persistentContainer().storeURL());
        sqlite3_stmt* sorted = prepare(db, sortedSql);
        sqlite3_stmt* search = prepare(db, searchSql);
        const std::string foldedNeedle = os::foldForComparison(needle, {true, true});
        sqlite3_bind_text(search, 1, foldedNeedle.c_str(), -1, SQLITE_STATIC);
        if (count == 100000) {
            std::printf("  plan of the raw sorted fetch:\n");
            printQueryPlan(db, sortedSql);
            std::printf(
                "  plan of the store's sorted fetch: %s\n",
                context.queryPlan({"PlaceModel", os::SortDescriptor{"rating", false}, std::nullopt}).c_str());
            std::printf(
                "  plan of the store's title search: %s\n",
                context.queryPlan({"PlaceModel", os::SortDescriptor{"rating", false}, predicate}).c_str());
        }

        std::size_t storeRows = 0, rawRows = 0;
        const auto sortedFigures = bench::alternate(
            rounds,
            [&] {
                return bench::secondsOf([&] {
                    storeRows =
                        context.fetch({"PlaceModel", os::SortDescriptor{"rating", false}, std::nullopt})
                            .objects.size();
                });
            },
            [&] { return bench::secondsOf([&] { rawRows = plainRows(sorted).size(); }); });
        if (storeRows != rawRows || storeRows != static_cast<std::size_t>(count)) std::abort();
        bench::report("sorted fetch " + std::to_string(count) + " / raw ORDER BY", sortedFigures);
        sortedGrowth.emplace_back(count, sortedFigures.measuredSeconds);
        rawSortedGrowth.emplace_back(count, sortedFigures.referenceSeconds);

        const auto searchFigures = bench::alternate(
            rounds,
            [&] {
                return bench::secondsOf([&] {
                    storeRows = context.fetch({"PlaceModel", os::SortDescriptor{"rating", false}, predicate})
                                    .objects.size();
                });
            },
            [&] { return bench::secondsOf([&] { rawRows = plainRows(search).size(); }); });
        if (storeRows != rawRows || storeRows == 0) std::abort();
        bench::report("title CONTAINS[cd] " + std::to_string(count) + " / raw scan", searchFigures);
        searchGrowth.emplace_back(count, searchFigures.measuredSeconds);
        rawSearchGrowth.emplace_back(count, searchFigures.referenceSeconds);

        // A result list in batches of 20, every object asked for: the batches' reads against the
        // same raw query. A fresh list each round, so that no object is alive from the last one.
        const auto batchedFigures = bench::alternate(
            rounds,
            [&] {
                return bench::secondsOf([&] {
                    os::FetchedResultsController list(
                        {"PlaceModel", os::SortDescriptor{"rating", false}, std::nullopt, 20}, context);
                    if (list.performFetch()) std::abort();
                    storeRows = list.fetchedObjects().size();
                });
            },
            [&] { return bench::secondsOf([&] { rawRows = plainRows(sorted).size(); }); });
        if (storeRows != rawRows || storeRows != static_cast<std::size_t>(count)) std::abort();
        bench::report("batched list " + std::to_string(count) + ", all objects / raw", batchedFigures);

        if (count == 100000) {
            // A context of its own, which has handed out no object yet.
            BenchContainer fresh(benchDirectory() / ("fetch-" + std::to_string(count)));
            os::ManagedObjectContext& freshContext = fresh.persistentContainer().viewContext();
            malloc_trim(0);
            const std::size_t before = heapInUse();
            auto fetched =
                freshContext.fetch({"PlaceModel", os::SortDescriptor{"rating", false}, std::nullopt});
            const std::size_t withObjects = heapInUse();
            fetched.objects.clear();
            fetched.objects.shrink_to_fit();
            malloc_trim(0);
            const std::size_t afterDrop = heapInUse();
            auto plain = plainRows(sorted);
            const std::size_t withPlain = heapInUse();
            const double objectMiB = static_cast<double>(withObjects - before) / (1 << 20);
            const double plainMiB = static_cast<double>(withPlain - afterDrop) / (1 << 20);
            std::printf(
                "%-44s ratio %.3f  fetched %.1f MiB  plain structs %.1f MiB  kept after drop %.1f MiB\n",
                "memory of 100000 fetched places / structs", objectMiB / plainMiB, objectMiB, plainMiB,
                static_cast<double>(afterDrop) / (1 << 20) - static_cast<double>(before) / (1 << 20));
            plain.clear();
            plain.shrink_to_fit();

            // What a table over the whole cache holds: the list with its first screenful built.
            os::FetchRequest listed{"PlaceModel", os::SortDescriptor{"rating", false}, std::nullopt, 20};
            const std::size_t beforeList = heapInUse();
            os::FetchedResultsController list(listed, context);
            const double listSeconds = bench::secondsOf([&] {
                list.performFetch();
                for (int row = 0; row < 8; ++row) benchmark::DoNotOptimize(list.objectAtIndexPath({0, row}));
            });
            std::printf("%-44s %.1f ms, holds %.1f MiB with %zu objects built\n",
                        "result list of 100000 places, one screenful", listSeconds * 1e3,
                        static_cast<double>(heapInUse() - beforeList) / (1 << 20),
                        list.numberOfBuiltObjects());
        }
        sqlite3_finalize(sorted);
        sqlite3_finalize(search);
        sqlite3_close(db);
    }
    bench::reportGrowth("sorted fetch", sortedGrowth);
    bench::reportGrowth("title CONTAINS[cd]", searchGrowth);
    bench::reportGrowth("raw sorted fetch", rawSortedGrowth);
    bench::reportGrowth("raw title scan", rawSearchGrowth);
}

void BM_StoreInsertAndSave(benchmark::State& state) {
    static BenchContainer container(benchDirectory() / "single");
    auto& manager = peregra::CoreDataManager::shared();
    manager.usePersistentContainer(&container);
    const auto input = places();
    for (auto _ : state) {
        for (const auto& place : input) manager.insertPlaceModel(place);
        manager.saveContext();
        state.PauseTiming();
        manager.deleteAllData(peregra::PlaceModel::entityName);
        manager.saveContext();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_StoreInsertAndSave)->Unit(benchmark::kMillisecond);

// What one change of the route under composition costs: a route of 12 server places, kept for its
// user at each change (encoded, written and saved in one transaction).
void BM_KeepRouteAtEachChange(benchmark::State& state) {
    static BenchContainer container(benchDirectory() / "route");
    auto& manager = peregra::CoreDataManager::shared();
    manager.usePersistentContainer(&container);
    peregra::DBRoute route;
    for (const auto& place : places(12)) route.route.push_back(peregra::PlaceRoute::fromDBPlace(place));
    std::int64_t priority = 10;
    for (auto _ : state) {
        route.ratingPriority = priority = priority == 100 ? 10 : priority + 1;
        manager.keepRoute("walker", route);
    }
}
BENCHMARK(BM_KeepRouteAtEachChange)->Unit(benchmark::kMicrosecond);

}  // namespace

// Ratios first, then the single figure; "--ratios-only" skips the single figure and a
// "--benchmark_filter=..." the ratios.
int main(int argc, char** argv) {
    bool ratios = true, single = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ratios-only") == 0) single = false;
        if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0) ratios = false;
    }
    if (ratios) {
        writeRatio();
        fetchRatios();
    }
    if (single) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::filesystem::remove_all(benchDirectory());
    return 0;
}
