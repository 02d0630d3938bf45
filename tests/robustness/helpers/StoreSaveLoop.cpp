// Saves the application's store over and over until it is killed: each save k inserts a batch
// of places rated k and deletes the batch rated k - 2, and then writes "saved k" on its own
// line. Continues from what an earlier, killed run left. Argument: the store's directory.
#include <cstdio>
#include <string>

#include "platform/objectstore/FetchRequest.h"
#include "platform/objectstore/ManagedObject.h"
#include "platform/objectstore/ManagedObjectContext.h"
#include "platform/objectstore/PersistentContainer.h"
#include "store/StoreModel.h"

namespace os = peregra::platform::objectstore;

// Places per save; enough that a save spans several pages of the file.
constexpr int kBatch = 40;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    os::PersistentContainer container(peregra::kStoreName, peregra::makeStoreModel(), argv[1]);
    if (auto error = container.loadPersistentStores()) {
        std::fprintf(stderr, "load: %s %s\n", error->description.c_str(),
                     error->userInfoDescription().c_str());
        return 1;
    }
    os::ManagedObjectContext& context = container.viewContext();
    const os::FetchRequest everything{"PlaceModel", os::SortDescriptor{"rating", false}, std::nullopt};
    auto existing = context.fetch(everything);
    if (!existing.ok()) return 1;
    double next = existing.objects.empty() ? 0 : existing.objects.front()->number("rating").value_or(-1) + 1;
    const std::string filler(300, 'w');
    for (;; ++next) {
        auto all = context.fetch(everything);
        if (!all.ok()) return 1;
        for (const auto& place : all.objects) {
            if (place->number("rating").value_or(-1) <= next - 2) context.deleteObject(place);
        }
        for (int i = 0; i < kBatch; ++i) {
            auto place = context.insertNewObject("PlaceModel");
            place->setText("id", std::to_string(static_cast<long long>(next)) + "-" + std::to_string(i));
            place->setText("descript", filler);
            place->setNumber("rating", next);
        }
        if (auto error = context.save()) {
            std::fprintf(stderr, "save: %s\n", error->description.c_str());
            return 1;
        }
        std::printf("saved %lld\n", static_cast<long long>(next));
        std::fflush(stdout);
    }
}
