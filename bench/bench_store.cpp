// Writing a page-like burst of places into the local store: 10,000 place insertions and one
// save, against the same rows written with one raw SQLite prepared insert in one transaction.
// The ratio of the two is the cost of the object layer.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/DBPlace.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/objectstore/PersistentContainer.h"
#include "platform/objectstore/PersistentContainerProvider.h"
#include "store/CoreDataManager.h"
#include "store/StoreModel.h"

namespace {

namespace os = peregra::platform::objectstore;
constexpr int kPlaces = 10000;

std::filesystem::path benchDirectory() {
    static const std::filesystem::path directory = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("peregra-bench-store-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return directory;
}

class BenchContainer : public os::PersistentContainerProvider {
public:
    os::PersistentContainer& persistentContainer() override {
        if (!container_) {
            container_ = std::make_unique<os::PersistentContainer>(
                peregra::kStoreName, peregra::makeStoreModel(), benchDirectory());
            if (auto error = container_->loadPersistentStores()) std::abort();
        }
        return *container_;
    }

private:
    std::unique_ptr<os::PersistentContainer> container_;
};

std::vector<peregra::DBPlace> places() {
    std::vector<peregra::DBPlace> result(kPlaces);
    for (int i = 0; i < kPlaces; ++i) {
        auto& place = result[static_cast<std::size_t>(i)];
        place.id = "place-" + std::to_string(i);
        place.title = "Place number " + std::to_string(i);
        place.coordinates = "55." + std::to_string(7000 + i) + " 37." + std::to_string(6000 + i);
        place.address = "Tverskaya street " + std::to_string(i);
        place.description = "A place worth a walk, with a long enough description to be realistic.";
        place.contacts = "+7 495 000-00-00";
        place.tags = "еда";
        place.feedbacks = std::vector<std::string>{"good", "fine", "would come again"};
        place.rating = i % 10;
        place.pictureLink = "https://example.org/pictures/" + std::to_string(i) + ".jpg";
        place.dateTime = "2021-05-05 12:00:00";
    }
    return result;
}

void BM_StoreInsertAndSave(benchmark::State& state) {
    static BenchContainer container;
    peregra::CoreDataManager::shared().usePersistentContainer(&container);
    auto& manager = peregra::CoreDataManager::shared();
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

void BM_RawSqlitePreparedInsert(benchmark::State& state) {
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
    const auto input = places();
    const auto bind = [&](int index, const std::optional<std::string>& text) {
        if (text) {
            sqlite3_bind_text(insert, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(insert, index);
        }
    };
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const auto& place : input) {
            // The same work the store does per place: join the feedbacks, default the rest.
            std::string feedbacks;
            for (std::size_t i = 0; i < place.feedbacks->size(); ++i) {
                feedbacks += (i ? ";" : "") + (*place.feedbacks)[i];
            }
            bind(1, place.id);
            bind(2, place.title);
            bind(3, place.coordinates);
            bind(4, place.address);
            bind(5, place.description);
            bind(6, place.contacts);
            bind(7, place.englishTags.value_or("None"));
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
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM place", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqlitePreparedInsert)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchDirectory());
    return 0;
}
