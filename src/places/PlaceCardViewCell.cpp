#include "places/PlaceCardViewCell.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cstdio>

#include "model/PlaceRoute.h"
#include "places/ImageLoader.h"
#include "places/RatingBadge.h"
#include "resources/Resources.h"
#include "store/PlaceModel.h"
#include "store/TagModel.h"

namespace peregra {

namespace {

constexpr double kPictureRadius = 10;

QString text(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString();
}

std::string formatted(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The text cut to the label's two lines, ending in an ellipsis when it is longer.
QString twoLines(const QLabel& label, const QString& full) {
    const int width = label.width() > 0 ? label.width() : 240;
    const QFontMetrics metrics(label.font());
    QTextLayout layout(full, label.font());
    layout.beginLayout();
    QStringList lines;
    for (int line = 0; line < 2; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid()) break;
        textLine.setLineWidth(width);
        // The last line takes the rest, shortened with an ellipsis when it does not fit.
        if (line == 1) {
            lines << metrics.elidedText(full.mid(textLine.textStart()), Qt::ElideRight, width);
        } else {
            lines << full.mid(textLine.textStart(), textLine.textLength()).trimmed();
        }
    }
    layout.endLayout();
    return lines.join('\n');
}

}  // namespace

PlaceCardViewCell::PlaceCardViewCell() {
    registerResources();
    QWidget* root = loadContentLayout("PlaceCardViewCell");
    if (root != nullptr) {
        imageOfPlace = root->findChild<QLabel*>("imageOfPlace");
        nameOfPlace = root->findChild<QLabel*>("nameOfPlace");
        ratingOfPlace = root->findChild<QLabel*>("ratingOfPlace");
        descriptionOfPlace = root->findChild<QLabel*>("descriptionOfPlace");
        adressOfPlace = root->findChild<QLabel*>("adressOfPlace");
    }
    // A layout without a part still gives a working card.
    for (QLabel** part : {&imageOfPlace, &nameOfPlace, &ratingOfPlace, &descriptionOfPlace, &adressOfPlace}) {
        if (*part == nullptr) {
            *part = new QLabel(contentView());
            (*part)->hide();
        }
    }
    descriptionOfPlace->setWordWrap(false);
    descriptionOfPlace->installEventFilter(this);
    resize(width(), static_cast<int>(height));
}

PlaceCardViewCell::~PlaceCardViewCell() = default;

void PlaceCardViewCell::showTexts(const std::optional<std::string>& name,
                                  const std::optional<std::string>& description) {
    nameOfPlace->setText(text(name));
    fullDescription_ = text(description).simplified();
    descriptionOfPlace->setText(twoLines(*descriptionOfPlace, fullDescription_));
}

bool PlaceCardViewCell::eventFilter(QObject* watched, QEvent* event) {
    // The two lines depend on the width, which is known only once the card is laid out.
    if (watched == descriptionOfPlace && event->type() == QEvent::Resize) {
        descriptionOfPlace->setText(twoLines(*descriptionOfPlace, fullDescription_));
    }
    return TableViewCell::eventFilter(watched, event);
}

void PlaceCardViewCell::configure(const PlaceRoute& place) {
    showTexts(place.title, place.description);
    adressOfPlace->setText(text(place.address));
    // A picker place without a rating reports 0.
    std::optional<double> rating = place.rating;
    if (place.trueType == "GooglePlace" && rating && *rating == 0) rating.reset();
    const std::string shown = rating ? formatted(*rating >= 10 ? "%.0f" : "%.1f", *rating) : std::string();
    ratingColor_ = RatingBadge::apply(*ratingOfPlace, rating, shown);

    startedDownload_ = false;
    if (place.trueType == "PlaceModel") {
        setPicture(platform::ui::Image::named("default_place"));
        startDownload(place.pictureLink);
    } else if (place.trueType == "Tag") {
        setPicture(platform::ui::Image::named(place.pictureLink.value_or("")));
    } else {
        setPicture(platform::ui::Image::named("google_place"));
    }
}

void PlaceCardViewCell::configure(const PlaceModel& place) {
    showTexts(place.title(), place.descript());
    adressOfPlace->setText(text(place.address()));
    // The store keeps -1 for a place without rating.
    const double value = place.rating();
    const std::optional<double> rating = value == -1 ? std::nullopt : std::optional<double>(value);
    ratingColor_ = RatingBadge::apply(*ratingOfPlace, rating, formatted("%.1f", value));

    startedDownload_ = false;
    setPicture(platform::ui::Image::named("default_place"));
    startDownload(place.imageURL());
}

void PlaceCardViewCell::configure(const TagModel& tag) {
    showTexts(tag.title(), tag.descript());
    startedDownload_ = false;
    setPicture(platform::ui::Image::named(tag.imageURL().value_or("")));
    // The badge shows nothing for a tag; its background stays as the layout has it.
    ratingOfPlace->setText(QString());
    QPalette palette = ratingOfPlace->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    ratingOfPlace->setPalette(palette);
}

void PlaceCardViewCell::startDownload(const std::optional<std::string>& address) {
    if (!address) return;
    startedDownload_ = loadImage(*address, *this, [this](const platform::ui::Image& image) { setPicture(image); });
}

void PlaceCardViewCell::setPicture(const platform::ui::Image& image) {
    picture_ = image;
    const QSize side = imageOfPlace->minimumSize().isEmpty() ? QSize(84, 84) : imageOfPlace->minimumSize();
    const qreal scale = imageOfPlace->devicePixelRatioF();
    QPixmap rounded(side * scale);
    rounded.setDevicePixelRatio(scale);
    rounded.fill(Qt::transparent);
    if (!image.isNull()) {
        // Fill the square and cut the overflow, keeping the picture's proportions.
        QSizeF size = image.size();
        if (size.isEmpty()) size = QSizeF(side);
        size.scale(QSizeF(side), Qt::KeepAspectRatioByExpanding);
        const QPixmap drawn = image.pixmap(size, scale);
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(side)), kPictureRadius, kPictureRadius);
        painter.setClipPath(clip);
        painter.fillPath(clip, QColor(236, 239, 241));
        painter.drawPixmap(QPointF((side.width() - size.width()) / 2, (side.height() - size.height()) / 2), drawn);
    }
    imageOfPlace->setPixmap(rounded);
    emit pictureSet();
}

}  // namespace peregra
