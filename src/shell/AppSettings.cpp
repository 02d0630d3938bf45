/*
 * Finds, reads and checks the settings file, giving either complete settings or a message that
 * names the file and the problem. settingsFile picks the path, load reads the bytes under a size
 * limit and parse turns them into settings, using addressProblem for the addresses and
 * readMapOptions for the optional keys. The first problem ends the work. Messages about a key's
 * value say what is wrong with it but do not quote it, as it may be secret.
 */
#include "shell/AppSettings.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <array>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/foundation/JsonReader.h"
#include "platform/net/Loopback.h"

namespace peregra {

namespace fs = std::filesystem;
using platform::foundation::Result;

namespace {

// load refuses anything larger than this 1 MiB before parsing.
constexpr qint64 kMaxSettingsFileBytes = 1024 * 1024;

// Line and column (both from 1) of a byte offset, for parse errors.
std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// The path as one line: a line break or another control character in a file name is written as
// an escape, so that the message stays the one line it promises to be.
std::string printablePath(const fs::path& file) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (const char c : file.string()) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters. As unsigned values they pass through unchanged, which keeps UTF-8 names
        // readable. A byte of 0x1b is written as \x1b.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\t') {
            text += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            text += "\\x";
            text += hex[byte >> 4];
            text += hex[byte & 0x0f];
        } else {
            text += c;
        }
    }
    return text;
}

std::string fileMessage(const fs::path& file, std::string_view problem) {
    return "settings file " + printablePath(file) + ": " + std::string(problem);
}

std::string keyMessage(const fs::path& file, std::string_view key, std::string_view problem) {
    return "settings file " + printablePath(file) + ": key \"" + std::string(key) +
           "\": " + std::string(problem);
}

// The optional map and location keys; an empty text on success, else the failure's message.
std::string readMapOptions(const nlohmann::json& document, const fs::path& file, AppSettings& settings) {
    if (const auto camera = document.find("mapCamera"); camera != document.end()) {
        // False means missing, not a number or out of range; the caller reports all three with one
        // message. The target may already be written when the range test fails, which is why the
        // caller passes locals.
        const auto number = [&](const char* name, double low, double high, double& target) {
            const auto found = camera->find(name);
            if (found == camera->end() || !found->is_number()) return false;
            target = found->get<double>();
            return target >= low && target <= high;
        };
        AppSettings::MapCamera value;
        double zoom = value.zoom;
        // The object test comes first, so the lookups run only on an object. All three numbers are
        // required once the key is present, zoom included. The settings get the camera only after
        // all have passed, never a half-read one.
        if (!camera->is_object() || !number("latitude", -85.05, 85.05, value.latitude) ||
            !number("longitude", -180, 180, value.longitude) || !number("zoom", 1, 21, zoom)) {
            return keyMessage(file, "mapCamera",
                              "must be an object of latitude (-85.05 to 85.05), longitude (-180 to 180) and "
                              "zoom (1 to 21)");
        }
        value.zoom = static_cast<float>(zoom);
        settings.mapCamera = value;
    }
    // An absent key and a good value both return an empty text; when the key is absent the target
    // keeps its value. Callers that need the key to be there must test the target themselves.
    const auto text = [&](const char* key, std::string& target) -> std::string {
        const auto found = document.find(key);
        if (found == document.end()) return {};
        if (!found->is_string() || found->get<std::string>().empty()) {
            return keyMessage(file, key, "must be a non-empty string");
        }
        target = found->get<std::string>();
        return {};
    };
    if (std::string problem = text("mapTileURLTemplate", settings.mapTileURLTemplate); !problem.empty()) {
        return problem;
    }
    if (std::string problem = text("mapTileAttribution", settings.mapTileAttribution); !problem.empty()) {
        return problem;
    }
    // Runs after both tile keys are read, because a template is accepted only together with an
    // attribution. An attribution on its own passes.
    if (!settings.mapTileURLTemplate.empty()) {
        const std::string& tiles = settings.mapTileURLTemplate;
        if (QString::fromStdString(tiles.substr(0, 8)).toLower() != QLatin1String("https://"))
            return keyMessage(file, "mapTileURLTemplate", "must begin with https://");
        for (const char* part : {"{z}", "{x}", "{y}"}) {
            if (tiles.find(part) == std::string::npos) {
                return keyMessage(file, "mapTileURLTemplate", std::string("must hold ") + part);
            }
        }
        if (settings.mapTileAttribution.empty()) {
            return keyMessage(file, "mapTileAttribution", "missing: tiles must be credited");
        }
    }
    std::string replay;
    if (std::string problem = text("locationReplayFile", replay); !problem.empty()) return problem;
    if (!replay.empty()) {
        fs::path path(replay);
        // A relative path counts from the settings file's folder, not from the working directory:
        // "../walk.txt" in /etc/a/settings.json becomes /etc/walk.txt. Normalising works on the
        // text alone, so whether the file exists is not checked here.
        if (path.is_relative()) path = file.parent_path() / path;
        settings.locationReplayFile = path.lexically_normal();
    }
    return {};
}

}  // namespace

// An empty result means the address is acceptable. The tests run one after another and the first
// that fails gives the message, so the narrower cases stand before the general ones.
std::string AppSettings::addressProblem(std::string_view address) {
    if (address.empty()) return "empty value";
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Tested on the raw bytes before QUrl sees the text; 0x20 is the blank itself.
        if (byte <= 0x20 || byte == 0x7f) return "contains a blank or control character";
    }
    const QString text = QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()));
    // Looked for in the text because QUrl would read "localhost:8080" as an address with the
    // scheme "localhost".
    const qsizetype separator = text.indexOf(QLatin1String("://"));
    if (separator < 0) return "not an address: must begin with https://";
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();  // lower case
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return "must begin with https://";
    if (!url.isValid()) {
        // QUrl tells the reason only in words, so its text is searched for "port"; any other error
        // is reported as the host's.
        return url.errorString().contains(QLatin1String("port")) ? "invalid port" : "invalid host";
    }
    if (url.path() == QLatin1String("/") && !url.hasQuery() && !url.hasFragment()) {
        return "must not end with a slash";
    }
    if (!url.path().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return "must hold only scheme and host (and port): no path, query or fragment";
    }
    if (url.authority().contains('@')) return "must not hold a user name or password";
    if (url.host().isEmpty()) return "no host";
    // QUrl reads "host:" as a host without a port, and port 0 as a port.
    if (text.endsWith(':') || url.port() == 0) return "invalid port";

    // Matters only for http, since https is accepted for any host.
    const bool loopback = platform::net::isLoopbackHost(url.host());
    if (scheme == QLatin1String("http") && !loopback) {
        return "plain http is accepted only for a loopback host (127.0.0.0/8, ::1, localhost); "
               "use https://";
    }
    return {};
}

// The text is all that is read here; file serves the messages and is the base for a relative
// replay path.
Result<AppSettings> AppSettings::parse(std::string_view text, const fs::path& file) {
    // The position is all a message may say: the text around it could be a key.
    const auto notJsonAt = [&](std::size_t offset) {
        const auto [line, column] = lineAndColumn(text, offset);
        return Result<AppSettings>::failure(fileMessage(file, "not valid JSON (error at line " +
                                                                  std::to_string(line) + ", column " +
                                                                  std::to_string(column) + ")"));
    };
    // The parser would take a NUL for the end of the text and ignore what follows it.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) return notJsonAt(nul);
    // Checked before the parser runs, so that deep nesting is refused before a document is built
    // from it.
    if (!platform::foundation::jsonNestingWithin(text)) {
        return Result<AppSettings>::failure(fileMessage(file, "not valid JSON (nested too deeply)"));
    }
    nlohmann::json document;
    // The parser counts bytes from 1 and notJsonAt from 0, so byte 5 becomes offset 4; the test
    // for 0 keeps the subtraction from wrapping round. parse_error derives from exception and so
    // has to be caught first.
    try {
        document = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        // The library's own message quotes the text it read last.
        return notJsonAt(error.byte > 0 ? error.byte - 1 : 0);
    } catch (const nlohmann::json::exception&) {
        // A number beyond a double's range, for one; the message would quote it.
        return Result<AppSettings>::failure(fileMessage(file, "not valid JSON (a value is out of range)"));
    }
    // An array or a bare value is valid JSON too, but the settings are looked up by key.
    if (!document.is_object()) {
        return Result<AppSettings>::failure(fileMessage(file, "the top level is not a JSON object"));
    }

    AppSettings settings;
    struct Entry {
        const char* key;
        std::string AppSettings::*field;
        bool isAddress;
    };
    // Each key listed here is required, and its value is stored through the member pointer beside
    // it. A key with isAddress set must also pass addressProblem. Optional keys belong in
    // readMapOptions instead.
    static constexpr std::array entries{
        Entry{"routeServerBaseURL", &AppSettings::routeServerBaseURL, true},
        Entry{"mapKitAPIKey", &AppSettings::mapKitAPIKey, false},
        Entry{"placesAPIKey", &AppSettings::placesAPIKey, false},
        Entry{"googleDirectionAPIKey", &AppSettings::googleDirectionAPIKey, false},
        Entry{"directionsServiceBaseURL", &AppSettings::directionsServiceBaseURL, true},
        Entry{"navigationLinkBaseURL", &AppSettings::navigationLinkBaseURL, true},
    };
    for (const Entry& entry : entries) {
        const auto found = document.find(entry.key);
        if (found == document.end()) {
            return Result<AppSettings>::failure(keyMessage(file, entry.key, "missing"));
        }
        if (!found->is_string()) {
            return Result<AppSettings>::failure(keyMessage(file, entry.key, "not a string"));
        }
        std::string value = found->get<std::string>();
        // Keys are only required to be present: their length is the provider's business.
        if (value.empty()) {
            return Result<AppSettings>::failure(keyMessage(file, entry.key, "empty value"));
        }
        if (entry.isAddress) {
            if (std::string problem = addressProblem(value); !problem.empty()) {
                return Result<AppSettings>::failure(keyMessage(file, entry.key, problem));
            }
        }
        settings.*entry.field = std::move(value);
    }
    // Built only now because the text has passed addressProblem, which parses in the same strict
    // mode.
    settings.routeServer = QUrl(QString::fromStdString(settings.routeServerBaseURL), QUrl::StrictMode);
    // The message already names file and key, so it is passed on as it is.
    if (std::string problem = readMapOptions(document, file, settings); !problem.empty()) {
        return Result<AppSettings>::failure(problem);
    }
    return settings;
}

Result<AppSettings> AppSettings::load(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // Tested before error, because a missing file may set the error code as well and would then
    // get the vaguer message.
    if (status.type() == fs::file_type::not_found) {
        return Result<AppSettings>::failure(fileMessage(file, "does not exist"));
    }
    if (error) {
        return Result<AppSettings>::failure(fileMessage(file, "cannot be read (" + error.message() + ")"));
    }
    // status follows symbolic links, so a link to a regular file is fine. Directories, pipes and
    // devices are turned away before opening, which could block on a pipe.
    if (status.type() != fs::file_type::regular) {
        return Result<AppSettings>::failure(fileMessage(file, "cannot be read (not a regular file)"));
    }
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        return Result<AppSettings>::failure(
            fileMessage(file, "cannot be read (" + in.errorString().toStdString() + ")"));
    }
    // Far above any real settings file; a huge one is refused, not parsed.
    const auto tooLarge = [&file] {
        return Result<AppSettings>::failure(fileMessage(
            file, "too large (more than " + std::to_string(kMaxSettingsFileBytes / 1024) + " KiB)"));
    };
    // Saves reading a file already known to be too large. The size can change afterwards, so the
    // read asks for one byte more than allowed: getting that byte shows that the file is over the
    // limit.
    if (in.size() > kMaxSettingsFileBytes) return tooLarge();
    const QByteArray bytes = in.read(kMaxSettingsFileBytes + 1);
    if (bytes.size() > kMaxSettingsFileBytes) return tooLarge();
    // A failed read can still return some bytes, so the error is checked before they are parsed as
    // the whole file.
    if (in.error() != QFileDevice::NoError) {
        return Result<AppSettings>::failure(
            fileMessage(file, "cannot be read (" + in.errorString().toStdString() + ")"));
    }
    // Only a view of bytes, which stays alive until parse returns; the settings hold copies of
    // their values.
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return parse(text, file);
}

// The flag wins over the environment variable, and that over the default file. A variable set to
// an empty text counts as unset. The choice does not look at the disk, so a chosen file that is
// missing is reported by load rather than replaced by the next candidate.
fs::path AppSettings::settingsFile(const std::optional<fs::path>& flag) {
    if (flag) return *flag;
    if (const char* fromEnvironment = std::getenv("PEREGRA_SETTINGS");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fs::path(fromEnvironment);
    }
    return defaultFile();
}

fs::path AppSettings::defaultFile() {
    // The generic location plus our own folder, so that the path does not hang on the
    // application name Qt happens to have at the time.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return fs::path(base.toStdString()) / "peregra" / "settings.json";
}

}  // namespace peregra
