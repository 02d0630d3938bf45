/*
 * Gives tests of the place screens a running application and two kinds of sample place. One
 * builder makes a route stop in memory, for cards and the editor; the other writes a record
 * through the shared store and returns the stored model. Both take the rating and picture link as
 * optionals, so a test can leave either out and see how a card copes.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "model/DBPlace.h"
#include "model/PlaceRoute.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "shell/AppDelegate.h"
#include "store/CoreDataManager.h"
#include "store/PlaceModel.h"
#include "support/RecordBuilders.h"

namespace peregra::test {

// The application with its real delegate (which owns the store "Model" in the test's data
// directory), installed once per process, and animations off.
class PlacesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each suite derived from this fixture runs this setup, so the check keeps a later suite
        // in the same process from building a second application.
        if (!platform::ui::Application::shared()) {
            platform::ui::Application::makeShared(
                std::make_unique<AppDelegate>(AppSettings{}, CoreDataManager::shared()));
        }
        platform::ui::View::setAnimationsEnabled(false);
    }

    // A stop of kind `trueType` ("PlaceModel", "GooglePlace" or "Tag") with every text a card shows.
    static std::shared_ptr<PlaceRoute> stop(const std::string& trueType, std::optional<double> rating,
                                            std::optional<std::string> pictureLink = std::nullopt) {
        // Text that names no kind gives an empty optional. That is not equal to Tag, so value_or
        // then makes the stop a PlaceModel.
        const std::optional<PlaceTypes> kind = placeTypesFromText(trueType);
        auto place = kind == PlaceTypes::Tag
                         ? tagStop("1", "Red Square")
                         : placeStop("Red Square", kind.value_or(PlaceTypes::PlaceModel), "55.75 37.61", "1");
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
        place.coordinates = PlaceCoordinates::fromText("55.74 37.62");
        place.address = "Lavrushinsky lane, 10";
        place.description = "Russian art";
        place.rating = rating;
        place.pictureLink = std::move(imageURL);
        // Saved through the same shared manager that the setup hands to the delegate.
        return CoreDataManager::shared().insertPlaceModel(place);
    }
};

}  // namespace peregra::test
