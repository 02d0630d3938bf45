// The Russian catalogue kept in translations/: finished, in step with the texts the sources
// mark, and built into the program as it is written.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QXmlStreamReader>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/TempDir.h"

namespace peregra {
namespace {

// One message of a Qt Linguist file.
struct Message {
    QString context;
    QString source;
    QString comment;
    bool numerus = false;
    QString type;             // of the translation: empty when finished
    QStringList translation;  // one text, or the plural forms

    // What names a message: lupdate and QTranslator tell messages apart by these.
    std::tuple<QString, QString, QString, bool> key() const { return {context, source, comment, numerus}; }
    std::string name() const {
        return (context + " / \"" + source.left(60) + "\"" + (comment.isEmpty() ? "" : " (" + comment + ")"))
            .toStdString();
    }
};

std::vector<Message> readCatalogue(const QString& path, QString* language = nullptr) {
    std::vector<Message> messages;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("TS")) {
            if (language != nullptr) *language = xml.attributes().value("language").toString();
        } else if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            Message message;
            message.context = context;
            message.numerus = xml.attributes().value("numerus") == QLatin1String("yes");
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("source")) {
                    message.source = xml.readElementText();
                } else if (xml.name() == QLatin1String("comment")) {
                    message.comment = xml.readElementText();
                } else if (xml.name() == QLatin1String("translation")) {
                    message.type = xml.attributes().value("type").toString();
                    if (message.numerus) {
                        while (xml.readNextStartElement()) message.translation << xml.readElementText();
                    } else {
                        message.translation << xml.readElementText();
                    }
                } else {
                    xml.skipCurrentElement();
                }
            }
            messages.push_back(message);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// The place markers of a text, sorted: "%1", "%2", …, and "%n".
QStringList placeholders(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("%(?:[1-9][0-9]?|n)"));
    QStringList found;
    for (auto match = marker.globalMatch(text); match.hasNext();) found << match.next().captured();
    found.sort();
    return found;
}

const QString kept = QStringLiteral(PEREGRA_RUSSIAN_TS);

TEST(RussianCatalogueTest, EveryMessageHasAFinishedTranslationKeepingItsPlaceMarkers) {
    QString language;
    const std::vector<Message> messages = readCatalogue(kept, &language);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(language == "ru" || language.startsWith("ru_")) << language.toStdString();
    for (const Message& message : messages) {
        SCOPED_TRACE(message.name());
        EXPECT_EQ(message.type.toStdString(), "") << "unfinished, vanished or obsolete";
        // Russian has three plural forms: one (1, 21), few (2–4, 22–24) and many (5–20, 25–30).
        ASSERT_EQ(message.translation.size(), message.numerus ? 3 : 1);
        for (const QString& text : message.translation) {
            EXPECT_FALSE(text.trimmed().isEmpty());
            EXPECT_EQ(placeholders(text), placeholders(message.source)) << text.toStdString();
            EXPECT_EQ(text.count('\n'), message.source.count('\n')) << text.toStdString();
        }
    }
}

// A text marked in the sources but missing here would stay English on a Russian screen, and one
// here that the sources no longer mark is dead weight: lupdate, run afresh over src/, must find
// exactly the messages this file holds (cmake --build build --target update_translations).
TEST(RussianCatalogueTest, HoldsExactlyTheTextsTheSourcesMark) {
    test::TempDir scratch;
    const QString fresh = QString::fromStdString((scratch.path() / "peregra_ru.ts").string());
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(PEREGRA_LUPDATE), {QStringLiteral(PEREGRA_SOURCES), "-ts", fresh,
                                                    "-locations", "none", "-no-obsolete", "-silent"});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

    std::set<std::tuple<QString, QString, QString, bool>> marked, held;
    std::map<std::tuple<QString, QString, QString, bool>, std::string> names;
    for (const Message& message : readCatalogue(fresh)) {
        marked.insert(message.key());
        names[message.key()] = message.name();
    }
    ASSERT_FALSE(marked.empty());
    for (const Message& message : readCatalogue(kept)) {
        held.insert(message.key());
        names[message.key()] = message.name();
    }
    for (const auto& key : marked)
        EXPECT_TRUE(held.count(key)) << "marked in the sources, not in the catalogue: " << names[key];
    for (const auto& key : held)
        EXPECT_TRUE(marked.count(key)) << "in the catalogue, marked nowhere: " << names[key];
}

// The catalogue the program carries is this file as lrelease made it.
TEST(RussianCatalogueTest, TheBuiltCatalogueGivesEveryTranslation) {
    QTranslator built;
    ASSERT_TRUE(built.load(QStringLiteral(":/i18n/peregra_ru.qm")));
    for (const Message& message : readCatalogue(kept)) {
        SCOPED_TRACE(message.name());
        const QByteArray context = message.context.toUtf8(), source = message.source.toUtf8(),
                         comment = message.comment.toUtf8();
        if (!message.numerus) {
            EXPECT_EQ(built.translate(context, source, comment).toStdString(),
                      message.translation.value(0).toStdString());
            continue;
        }
        const std::pair<int, int> formOf[] = {{1, 0}, {21, 0}, {3, 1}, {24, 1}, {5, 2}, {11, 2}, {12, 2}};
        for (const auto& [n, form] : formOf) {
            EXPECT_EQ(built.translate(context, source, comment, n).toStdString(),
                      message.translation.value(form).toStdString())
                << n;
        }
    }
}

}  // namespace
}  // namespace peregra
