/*
 * Writes stops and a walking path as GPX, and reads GPX 1.0 or 1.1 back into a list of points. On
 * the way out, text builds the whole document in memory and write stores it through a QSaveFile,
 * so a failure leaves an earlier file as it was. On the way in, read limits the size and hands the
 * bytes to parse, which walks the elements once and settles on one kind of point. No state is kept
 * between calls, and failures come back as return values: write gives a message, or nothing on
 * success.
 */
#include "routing/GpxFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <charconv>
#include <cmath>

#include "model/PlaceRoute.h"

namespace peregra {

namespace maps = platform::maps;
using platform::foundation::Result;

namespace {

// Plain decimal, as short as still reads back to the same number: the schema's decimal type
// has no exponent form.
QString decimalText(double value) {
    char buffer[64];
    // The fixed format gives 0.00001 as "0.00001", not "1e-05", and to_chars ignores the locale,
    // so the separator is a point everywhere.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, static_cast<int>(written.ptr - buffer));
}

// Leaves the element open so that the caller can add a name and desc; the caller must write the
// end element. A longitude of 180 goes out as -180, the same meridian.
void writePoint(QXmlStreamWriter& xml, const char* element, const maps::Coordinate& at) {
    xml.writeStartElement(element);
    xml.writeAttribute("lat", decimalText(at.latitude));
    // The format's longitudes run from -180 up to but not including 180.
    xml.writeAttribute("lon", decimalText(at.longitude >= 180 ? at.longitude - 360 : at.longitude));
}

// Both 180 and -180 are accepted on reading, although the writer only produces the latter. The
// finite test matters because "nan" and "inf" parse as numbers.
bool inRange(const maps::Coordinate& at) {
    return std::isfinite(at.latitude) && std::isfinite(at.longitude) && at.latitude >= -90 && at.latitude <= 90 &&
           at.longitude >= -180 && at.longitude <= 180;
}

std::optional<double> number(QStringView text) {
    bool ok = false;
    // An absent attribute arrives as empty text, which fails to convert and so counts as no number
    // rather than 0.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// A point element's position; nothing when it has no readable lat and lon.
std::optional<maps::Coordinate> positionOf(const QXmlStreamReader& xml) {
    const auto lat = number(xml.attributes().value("lat"));
    const auto lon = number(xml.attributes().value("lon"));
    if (!lat || !lon) return std::nullopt;
    return maps::Coordinate{*lat, *lon};
}

}  // namespace

QByteArray GpxFile::text(const Stops& stops, const std::vector<maps::Coordinate>& path) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    // Both declarations come before the start element so that they land on gpx itself and its
    // names carry no prefix.
    xml.writeDefaultNamespace(gpxNamespace);
    xml.writeNamespace("http://www.w3.org/2001/XMLSchema-instance", "xsi");
    xml.writeStartElement(gpxNamespace, "gpx");
    xml.writeAttribute("version", "1.1");
    xml.writeAttribute("creator", "Peregra");
    xml.writeAttribute("http://www.w3.org/2001/XMLSchema-instance", "schemaLocation",
                       QString(gpxNamespace) + " http://www.topografix.com/GPX/1/1/gpx.xsd");
    xml.writeStartElement("metadata");
    xml.writeTextElement("name", "Walking route");
    xml.writeEndElement();
    for (const auto& stop : stops) {
        const auto pair = stop ? stop->coordinatePair() : std::nullopt;
        // A null stop or one without coordinates is left out, so the file may hold fewer waypoints
        // than there are stops; the order of the rest is kept.
        if (!pair) continue;
        writePoint(xml, "wpt", *pair);
        // The schema fixes the order of a point's children, name before desc, just as it puts all
        // wpt elements before the trk.
        if (stop->title) xml.writeTextElement("name", QString::fromStdString(*stop->title));
        if (stop->address) xml.writeTextElement("desc", QString::fromStdString(*stop->address));
        xml.writeEndElement();
    }
    if (!path.empty()) {
        xml.writeStartElement("trk");
        xml.writeTextElement("name", "Walking route");
        xml.writeStartElement("trkseg");
        for (const maps::Coordinate& at : path) {
            writePoint(xml, "trkpt", at);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

std::optional<std::string> GpxFile::write(const QString& file, const Stops& stops,
                                          const std::vector<maps::Coordinate>& path) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return "cannot write " + file.toStdString() + ": " + out.errorString().toStdString();
    const QByteArray content = text(stops, path);
    // A short write counts as failure too; cancelling keeps the partial content from replacing the
    // file.
    if (out.write(content) != content.size()) {
        out.cancelWriting();
        return "cannot write " + file.toStdString() + ": " + out.errorString().toStdString();
    }
    // The data sits in a temporary file until commit renames it over the target, so success is
    // known only after this.
    if (!out.commit()) return "cannot write " + file.toStdString() + ": " + out.errorString().toStdString();
    return std::nullopt;
}

Result<std::vector<GpxPoint>> GpxFile::read(const QString& file) {
    using Outcome = Result<std::vector<GpxPoint>>;
    const QFileInfo info(file);
    // Refuses an oversized file before reading it; a missing one falls through and fails at open.
    if (info.exists() && info.size() > maxBytes)
        return Outcome::failure(QT_TRANSLATE_NOOP("peregra::GpxFile", "the file is larger than 10 MB"));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Outcome::failure(QT_TRANSLATE_NOOP("peregra::GpxFile", "the file cannot be read"));
    // Read one byte past the limit, in case the file grew since it was looked at.
    const QByteArray content = in.read(maxBytes + 1);
    if (content.size() > maxBytes)
        return Outcome::failure(QT_TRANSLATE_NOOP("peregra::GpxFile", "the file is larger than 10 MB"));
    return parse(content);
}

Result<std::vector<GpxPoint>> GpxFile::parse(const QByteArray& text) {
    using Outcome = Result<std::vector<GpxPoint>>;
    QXmlStreamReader xml(text);
    // Empty input ends here as well, having no root element.
    if (!xml.readNextStartElement())
        return Outcome::failure(QT_TRANSLATE_NOOP("peregra::GpxFile", "the file is not XML"));
    // The namespace must match too: a gpx element without one is refused.
    const bool gpx = xml.name() == QLatin1String("gpx") &&
                     (xml.namespaceUri() == QLatin1String(gpxNamespace) ||
                      xml.namespaceUri() == QLatin1String("http://www.topografix.com/GPX/1/0"));
    if (!gpx) return Outcome::failure(QT_TRANSLATE_NOOP("peregra::GpxFile", "the file is not GPX"));

    std::vector<GpxPoint> waypoints;
    std::vector<GpxPoint> routePoints;  // of the first route only
    std::vector<GpxPoint> trackEnds;    // the first and the last track point
    int routesSeen = 0;
    // Remembered rather than returned at once, so that malformed XML is reported first. One bad
    // point of any kind fails the whole file: a trkpt at latitude 91 does so even beside good
    // waypoints.
    bool outOfRange = false;
    // The point whose name and desc are being read, its element and its depth.
    std::optional<GpxPoint> open;
    QString openElement;
    int depth = 1;  // the gpx element's children are at depth 2
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QString name = xml.name().toString();
            // Only a rte directly under gpx counts; from the second on, routesSeen is no longer 1
            // and the points are dropped below.
            if (name == "rte" && depth == 2) ++routesSeen;
            if (!open && (name == "wpt" || name == "rtept" || name == "trkpt")) {
                const auto at = positionOf(xml);
                if (!at || !inRange(*at)) {
                    outOfRange = true;
                } else {
                    open = GpxPoint{*at, std::nullopt, std::nullopt};
                    openElement = name;
                }
            } else if (open && (name == "name" || name == "desc")) {
                // Reached only inside a point, so the names of the metadata, a route or a track
                // are not taken for a point's. Nested markup is skipped instead of raising an
                // error.
                const std::string value =
                    xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
                // Without this the depth would drift, as the loop never sees the end tag: in a wpt
                // at depth 2 a name raises it to 3, and this brings it back to 2.
                --depth;  // the reader is at the element's end now
                // Blank text leaves the field unset instead of storing an empty string.
                if (!value.empty()) (name == "name" ? open->name : open->description) = value;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Ends of other elements inside the point, such as ele, must not close it.
            if (open && xml.name() == openElement) {
                if (openElement == "wpt") {
                    waypoints.push_back(*open);
                } else if (openElement == "rtept" && routesSeen == 1) {
                    routePoints.push_back(*open);
                } else if (openElement == "trkpt") {
                    // Points A, B, C give [A], then [A, B], then [A, C]: the second slot is
                    // overwritten each time. A single point gives one entry, and several tracks
                    // count as one run.
                    if (trackEnds.size() < 2) trackEnds.push_back(*open);
                    trackEnds.back() = *open;
                }
                open.reset();
            }
            --depth;
        }
    }
    // The loop also stops at an error, so the points gathered up to there are discarded rather
    // than returned as a shortened list.
    if (xml.hasError())
        return Outcome::failure(QT_TRANSLATE_NOOP("peregra::GpxFile", "the file is not well-formed XML"));
    if (outOfRange)
        return Outcome::failure(
            QT_TRANSLATE_NOOP("peregra::GpxFile", "a point of the file has no position or one out of range"));
    // The kinds are never mixed: waypoints win wherever they stand in the file, then the first
    // route, then the track's ends. A file written with both stops and a path therefore reads back
    // as its stops.
    if (!waypoints.empty()) return waypoints;
    if (!routePoints.empty()) return routePoints;
    if (!trackEnds.empty()) return trackEnds;
    return Outcome::failure(QT_TRANSLATE_NOOP("peregra::GpxFile", "the file holds no points"));
}

}  // namespace peregra
