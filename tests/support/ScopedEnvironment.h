#pragma once

#include <QLocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace peregra::test {

// Sets (or, with no value, removes) an environment variable for the life of the object and puts
// the old value back after.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// Sets the process's time zone and default locale for one scope and puts them back.
class ProcessZoneAndLocale {
public:
    ProcessZoneAndLocale(const char* zone, const QLocale& locale) : previousLocale_(QLocale()) {
        zone_.emplace("TZ", zone);
        ::tzset();
        QLocale::setDefault(locale);
    }
    ~ProcessZoneAndLocale() {
        zone_.reset();
        ::tzset();
        QLocale::setDefault(previousLocale_);
    }
    ProcessZoneAndLocale(const ProcessZoneAndLocale&) = delete;
    ProcessZoneAndLocale& operator=(const ProcessZoneAndLocale&) = delete;

private:
    std::optional<ScopedEnvironment> zone_;
    QLocale previousLocale_;
};

}  // namespace peregra::test
