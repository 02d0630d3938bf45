/*
 * Chooses the wording of tag names at the moment they are shown. The name functions share one
 * test, shownInRussian, which is evaluated again at each call, so nothing here has to be refreshed
 * when the translation in use changes. The two stop functions send only tag stops through this
 * choice and hand back any other stop's own text.
 */
#include "places/TagNames.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"

namespace peregra::tagNames {

namespace {

QString capitalised(const QString& name) {
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

}  // namespace

bool shownInRussian() {
    // Answered "ru" by the Russian catalogue, so that the tag names change with the other texts,
    // never with the locale alone.
    return QCoreApplication::translate("peregra::tagNames", "en",
                                       "The language of the tag names shown: ru shows the Russian names "
                                       "that the data gives") == QLatin1String("ru");
}

std::string title(const std::optional<std::string>& english, const std::optional<std::string>& russian) {
    if (russian && !russian->empty() && shownInRussian())
        return capitalised(QString::fromStdString(*russian)).toStdString();
    return english.value_or(std::string());
}

std::string list(const std::string& english, const std::optional<std::string>& russian) {
    if (!russian || russian->empty() || !shownInRussian()) return english;
    QStringList names = QString::fromStdString(*russian).split(';');
    // The two lists are matched by count alone: two Russian names against three English ones give
    // the whole English list. split keeps empty parts, so a trailing ";" counts as one more name.
    if (names.size() != QString::fromStdString(english).split(';').size()) return english;
    for (QString& name : names) name = capitalised(name);
    return names.join(';').toStdString();
}

std::optional<std::string> description(const std::optional<std::string>& text) {
    // The stored text is itself the lookup key, so a description without a translation comes back
    // unchanged. Null and empty skip the lookup and stay distinct.
    if (!text || text->empty()) return text;
    return QCoreApplication::translate("peregra::CoreDataManager", text->c_str()).toStdString();
}

std::optional<std::string> stopTitle(const PlaceRoute& stop) {
    if (stop.placeType() != PlaceTypes::Tag) return stop.title;
    // For a tag stop, id holds the Russian name.
    return title(stop.title, stop.id);
}

std::optional<std::string> stopDescription(const PlaceRoute& stop) {
    if (stop.placeType() != PlaceTypes::Tag) return stop.description;
    return description(stop.description);
}

}  // namespace peregra::tagNames
