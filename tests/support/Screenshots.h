#pragma once

// Pictures of screens for a person to look at, never compared by the tests. The one switch is
// the environment variable PEREGRA_SHOTS_DIR: it names the directory the pictures go to, and
// without it the tests that take them are skipped:
//   PEREGRA_SHOTS_DIR=/tmp/shots ctest -R Shots
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <optional>
#include <string>

#include "support/Wait.h"

namespace peregra::test {

// The directory to write to (made if needed), or nothing when screenshots are off.
inline std::optional<QString> shotsDirectory() {
    const QString chosen = qEnvironmentVariable("PEREGRA_SHOTS_DIR");
    if (chosen.isEmpty()) return std::nullopt;
    QDir().mkpath(chosen);
    return QDir(chosen).absolutePath();
}

// Skips the calling test unless screenshots are on; `directory` names the variable to hold the
// directory.
#define PEREGRA_SHOTS_OR_SKIP(directory)                                        \
    const std::optional<QString> directory = ::peregra::test::shotsDirectory(); \
    if (!directory) GTEST_SKIP() << "PEREGRA_SHOTS_DIR not set"

// Renders `widget` at twice its size on white, once pending work and deletions have run, to
// `directory`/`name`.png. Returns whether the file was written.
inline bool saveShot(QWidget& widget, const QString& directory, const std::string& name) {
    drainEvents();
    // What the event loop would have deleted before painting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QImage image(widget.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    widget.render(&painter);
    painter.end();
    return image.save(directory + "/" + QString::fromStdString(name) + ".png");
}

}  // namespace peregra::test
