#pragma once

#include <QLoggingCategory>
#include <QString>

namespace peregra::test {

// Sets logging rules, written as QT_LOGGING_RULES takes them (";" or line breaks between rules),
// for the life of the object, then drops them. Rules in the environment still win, as they do
// for the program.
class LoggingRules {
public:
    explicit LoggingRules(const QString& rules) {
        QString lines = rules;
        QLoggingCategory::setFilterRules(lines.replace(u';', u'\n'));
    }
    ~LoggingRules() { QLoggingCategory::setFilterRules(QString()); }
    LoggingRules(const LoggingRules&) = delete;
    LoggingRules& operator=(const LoggingRules&) = delete;
};

}  // namespace peregra::test
