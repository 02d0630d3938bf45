#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace peregra {

namespace {

// Loads the catalogue `name` of `locale` from `directory` into a translator owned by the
// application, and installs it; a translator that finds nothing goes at once.
bool install(const QLocale& locale, const QString& name, const QString& directory) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, name, QStringLiteral("_"), directory) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace

bool installTranslations(const QLocale& locale) {
    if (QCoreApplication::instance() == nullptr) return false;
    install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return install(locale, QStringLiteral("peregra"), QStringLiteral(":/i18n"));
}

}  // namespace peregra
