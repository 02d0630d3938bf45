#pragma once

#include <QColor>
#include <QString>
#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"
#include "ui_PlaceCardViewCell.h"

namespace peregra::platform::net {
class HttpClient;
}

namespace peregra {

struct PlaceRoute;
class PlaceModel;
class TagModel;

// The one place card of every list: picture, name, rating badge, two lines of description and
// the address, laid out by the layout "PlaceCardViewCell". Each row gets a fresh card.
class PlaceCardViewCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    // The row height the layout is drawn for.
    static constexpr double height = 108;

    // A card laid out by the layout "PlaceCardViewCell", downloading its pictures through `pictures`.
    explicit PlaceCardViewCell(platform::net::HttpClient& pictures);
    ~PlaceCardViewCell() override;

    // A stop of a route, a search result or a favourite.
    void configure(const PlaceRoute& place);
    // A place of the local cache.
    void configure(const PlaceModel& place);
    // A tag category of the catalogue.
    void configure(const TagModel& tag);

    // The parts of the layout (imageOfPlace, nameOfPlace, ratingOfPlace, descriptionOfPlace,
    // adressOfPlace), owned by the card's content view.
    Ui::PlaceCardViewCell ui;

    // The picture shown now and the badge's background colour.
    const platform::ui::Image& picture() const { return picture_; }
    QColor ratingColor() const { return ratingColor_; }
    // Whether a picture download was started by the last configure.
    bool startedDownload() const { return startedDownload_; }
    void setPicture(const platform::ui::Image& image);

    // The description as shown before it was cut to two lines.
    QString fullDescription() const;

signals:
    // A picture was put into imageOfPlace: the placeholder, a tag image or a download's answer.
    void pictureSet();

private:
    void startDownload(const std::optional<std::string>& address);
    void showTexts(const std::optional<std::string>& name, const std::optional<std::string>& description);

    platform::net::HttpClient& pictures_;
    platform::ui::Image picture_;
    QColor ratingColor_;
    bool startedDownload_ = false;
};

}  // namespace peregra
