#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/AppDelegate.h"
#include "model/DBPlace.h"
#include "model/PlaceRoute.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "resources/Resources.h"
#include "store/CoreDataManager.h"
#include "store/PlaceModel.h"

namespace peregra::test {

// The application with its real delegate (which owns the store "Model" in the test's data
// directory), installed once per process, and animations off.
class PlacesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!platform::ui::Application::shared()) {
            platform::ui::Application::makeShared(std::make_unique<AppDelegate>(AppSettings{}));
        }
        platform::ui::View::setAnimationsEnabled(false);
        registerResources();
    }

    static std::shared_ptr<PlaceRoute> stop(std::string trueType, std::optional<double> rating,
                                            std::optional<std::string> pictureLink = std::nullopt) {
        auto place = std::make_shared<PlaceRoute>();
        place->type = trueType == "Tag" ? "category" : "unknown";
        place->id = "55.75 37.61";
        place->trueType = std::move(trueType);
        place->trueID = "1";
        place->title = "Red Square";
        place->address = "Moscow, Red Square";
        place->description = "The central square of the city";
        place->rating = rating;
        place->pictureLink = std::move(pictureLink);
        return place;
    }

    static PlaceModel storedPlace(std::optional<double> rating,
                                  std::optional<std::string> imageURL = std::nullopt) {
        DBPlace place;
        place.id = "7";
        place.title = "Tretyakov Gallery";
        place.coordinates = "55.74 37.62";
        place.address = "Lavrushinsky lane, 10";
        place.description = "Russian art";
        place.rating = rating;
        place.pictureLink = std::move(imageURL);
        return CoreDataManager::shared().insertPlaceModel(place);
    }
};

}  // namespace peregra::test
