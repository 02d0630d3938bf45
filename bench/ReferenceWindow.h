#pragma once

// The reference sides of bench_start: a white window of the application's size, started and
// ended like the application (PEREGRA_QUIT_AFTER_FIRST_PAINT quits once it has been painted).
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace peregra::bench {

class ReferenceWindow : public QWidget {
public:
    explicit ReferenceWindow(const QString& title) {
        const char* quit = std::getenv("PEREGRA_QUIT_AFTER_FIRST_PAINT");
        quitAfterFirstPaint_ = quit != nullptr && *quit != '\0';
        setWindowTitle(title);
        resize(390, 844);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(event->rect(), Qt::white);
        if (quitAfterFirstPaint_) {
            quitAfterFirstPaint_ = false;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool quitAfterFirstPaint_ = false;
};

}  // namespace peregra::bench
