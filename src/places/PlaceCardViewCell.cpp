/*
 * Fills one card from a route stop, a cached place or a tag. Each configure writes the texts and
 * the spoken name, then sets a local picture; for places with an address a download follows, whose
 * answer replaces that picture. Local and downloaded pictures alike go through setPicture, which
 * rounds them, shows them and emits pictureSet.
 */
#include "places/PlaceCardViewCell.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStringList>

#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "places/ImageLoader.h"
#include "places/RatingBadge.h"
#include "places/TagNames.h"
#include "platform/foundation/NumberText.h"
#include "store/PlaceModel.h"
#include "store/TagModel.h"

namespace peregra {

namespace {

constexpr double kPictureRadius = 10;

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

// What assistive technology reads for the card: title, rating and address, leaving out what the
// place does not have.
QString spokenName(const std::optional<std::string>& title, const std::string& rating,
                   const std::optional<std::string>& address) {
    // Missing parts leave no stray comma: no title, the rating "4.5" and the address "Main Street"
    // read "4.5, Main Street".
    QStringList parts;
    for (const std::string& part : {text(title), rating, text(address)}) {
        if (!part.empty()) parts.append(QString::fromStdString(part));
    }
    return parts.join(QStringLiteral(", "));
}

// A tag's image asset; the placeholder when the name is missing or names no asset, which the
// seeded catalogue never does.
platform::ui::Image assetOrPlaceholder(const std::optional<std::string>& name) {
    platform::ui::Image image = name ? platform::ui::Image::named(*name) : platform::ui::Image();
    return image.isNull() ? platform::ui::Image::named("default_place") : image;
}

}  // namespace

PlaceCardViewCell::PlaceCardViewCell(platform::net::HttpClient& pictures) : pictures_(pictures) {
    ui.setupUi(contentView());
    RatingBadge::style(*ui.ratingOfPlace);
    setSize(width(), static_cast<int>(height));
}

PlaceCardViewCell::~PlaceCardViewCell() = default;

void PlaceCardViewCell::showTexts(const std::optional<std::string>& name,
                                  const std::optional<std::string>& description) {
    ui.nameOfPlace->setText(text(name));
    // Line breaks and runs of spaces become single spaces, so blank lines do not use up the little
    // room there is: "Old\n\n  town" becomes "Old town".
    ui.descriptionOfPlace->setText(QString::fromStdString(text(description)).simplified());
}

// Reads the label back, so the white space is already folded by showTexts.
QString PlaceCardViewCell::fullDescription() const {
    return QString::fromStdString(ui.descriptionOfPlace->text());
}

void PlaceCardViewCell::configure(const PlaceRoute& place) {
    showTexts(tagNames::stopTitle(place), tagNames::stopDescription(place));
    ui.adressOfPlace->setText(text(place.address));
    const std::optional<PlaceTypes> kind = placeTypesFromText(place.trueType);
    const std::optional<double>& rating = place.rating;
    // A rating of 10 or more is given no decimals and a lower one gets one, so 8 reads "8.0" and
    // 10 reads "10".
    const std::string shown =
        rating ? platform::foundation::fixedText(*rating, *rating >= 10 ? 0 : 1) : std::string();
    ratingColor_ = RatingBadge::apply(*ui.ratingOfPlace, rating, shown);
    setAccessibleName(spokenName(place.title, shown, place.address));

    // Cleared before setPicture, because that emits pictureSet, and a listener asking
    // startedDownload then must not get the answer of an earlier configure.
    startedDownload_ = false;
    // The kind decides how pictureLink is read: as a web address for a PlaceModel, as an asset
    // name for a Tag. For other kinds, or a type text that is not recognised, the link is ignored.
    if (kind == PlaceTypes::PlaceModel) {
        setPicture(platform::ui::Image::named("default_place"));
        startDownload(place.pictureLink);
    } else if (kind == PlaceTypes::Tag) {
        setPicture(assetOrPlaceholder(place.pictureLink));
    } else {
        setPicture(platform::ui::Image::named("google_place"));
    }
}

void PlaceCardViewCell::configure(const PlaceModel& place) {
    showTexts(place.title(), place.descript());
    ui.adressOfPlace->setText(text(place.address()));
    const std::optional<double> rating = place.rating();
    const std::string shown = rating ? platform::foundation::fixedText(*rating, 1) : std::string();
    ratingColor_ = RatingBadge::apply(*ui.ratingOfPlace, rating, shown);
    setAccessibleName(spokenName(place.title(), shown, place.address()));

    startedDownload_ = false;
    setPicture(platform::ui::Image::named("default_place"));
    startDownload(place.imageURL());
}

void PlaceCardViewCell::configure(const TagModel& tag) {
    showTexts(tagNames::title(tag.title(), tag.id()), tagNames::description(tag.descript()));
    // A tag has neither rating nor address, so its title alone is spoken.
    setAccessibleName(spokenName(tagNames::title(tag.title(), tag.id()), std::string(), std::nullopt));
    startedDownload_ = false;
    setPicture(assetOrPlaceholder(tag.imageURL()));
    // The badge shows nothing for a tag; its background stays as it was.
    ui.ratingOfPlace->setText(std::string());
    ui.ratingOfPlace->setTextColor(Qt::white);
}

// The callback may hold a bare `this` because loadImage runs it on the main thread and only while
// its owner, this card, exists. A failed download calls it with loadImage's default fallback,
// "default_place". Without an address, or with one loadImage refuses, the picture set by configure
// stays.
void PlaceCardViewCell::startDownload(const std::optional<std::string>& address) {
    if (!address) return;
    startedDownload_ = loadImage(pictures_, *address, *this,
                                 [this](const platform::ui::Image& image) { setPicture(image); });
}

void PlaceCardViewCell::setPicture(const platform::ui::Image& image) {
    picture_ = image;
    const QSize side =
        ui.imageOfPlace->minimumSize().isEmpty() ? QSize(84, 84) : ui.imageOfPlace->minimumSize();
    // The pixmap is made in device pixels: a side of 84 at a scale of 2 gives 168 x 168 pixels,
    // still shown as 84 x 84 points.
    const qreal scale = ui.imageOfPlace->devicePixelRatioF();
    // Asset pictures repeat on many cards; their rounded form is drawn once.
    const QString cacheKey = image.name().empty() ? QString()
                                                  : QString("peregra-card:%1:%2x%3@%4")
                                                        .arg(QString::fromStdString(image.name()))
                                                        .arg(side.width())
                                                        .arg(side.height())
                                                        .arg(scale);
    // A picture without a name has an empty key and is neither looked up nor stored. The key holds
    // the side and the scale as well, so a form drawn for one screen density is not reused on
    // another.
    QPixmap cached;
    if (!cacheKey.isEmpty() && QPixmapCache::find(cacheKey, &cached)) {
        ui.imageOfPlace->setPixmap(cached);
        // Sent on this path too, so a listener hears of a picture whether it was drawn now or
        // found in the cache.
        emit pictureSet();
        return;
    }
    QPixmap rounded(side * scale);
    rounded.setDevicePixelRatio(scale);
    rounded.fill(Qt::transparent);
    if (!image.isNull()) {
        // Fill the square and cut the overflow, keeping the picture's proportions.
        QSizeF size = image.size();
        if (size.isEmpty()) size = QSizeF(side);
        // A 200 x 100 picture on a side of 84 grows to 168 x 84. It is then drawn from x = (84 -
        // 168) / 2 = -42, so 42 points are cut off on the left and on the right.
        size.scale(QSizeF(side), Qt::KeepAspectRatioByExpanding);
        const QPixmap drawn = image.pixmap(size, scale);
        // The painter ends with this block, before the pixmap is cached and shown.
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(side)), kPictureRadius, kPictureRadius);
        painter.setClipPath(clip);
        // Painted first, so see-through parts of a picture show this light ground and not the card
        // behind it.
        painter.fillPath(clip, QColor(236, 239, 241));
        painter.drawPixmap(QPointF((side.width() - size.width()) / 2, (side.height() - size.height()) / 2),
                           drawn);
    }
    if (!cacheKey.isEmpty()) QPixmapCache::insert(cacheKey, rounded);
    ui.imageOfPlace->setPixmap(rounded);
    emit pictureSet();
}

}  // namespace peregra
