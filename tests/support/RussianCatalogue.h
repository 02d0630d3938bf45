#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

namespace peregra::test {

// Shows Peregra's texts in Russian while it lives: the Russian catalogue that the build makes
// from translations/peregra_ru.ts and builds into every program linking peregra_translations
// (every screen test links it through peregra_app), installed as the start installs it.
class RussianCatalogue {
public:
    RussianCatalogue() {
        loaded_ = translator_.load(QStringLiteral(":/i18n/peregra_ru.qm")) &&
                  QCoreApplication::installTranslator(&translator_);
    }
    ~RussianCatalogue() { QCoreApplication::removeTranslator(&translator_); }
    RussianCatalogue(const RussianCatalogue&) = delete;
    RussianCatalogue& operator=(const RussianCatalogue&) = delete;

    // Whether the catalogue is there and installed; a test asserts it before it looks.
    bool loaded() const { return loaded_; }

private:
    QTranslator translator_;
    bool loaded_ = false;
};

}  // namespace peregra::test
