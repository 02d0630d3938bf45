#pragma once

#include <QLocale>

namespace peregra {

// Installs into the running application the catalogues for `locale`'s languages: Peregra's own,
// built into the program as ":/i18n/peregra_<language>.qm", and Qt's own texts (file dialogs and
// the like) where Qt's translations are installed. For a locale without a catalogue nothing is
// installed and every text stays as written. The catalogues belong to the application object.
// Returns whether Peregra's own catalogue was found.
bool installTranslations(const QLocale& locale = QLocale::system());

}  // namespace peregra
