// The reference side of bench_start: a bare Qt Widgets window of the application's size, started
// and ended the same way (PEREGRA_QUIT_AFTER_FIRST_PAINT quits once it has been painted).
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

class BareWindow : public QWidget {
public:
    explicit BareWindow(bool quitAfterFirstPaint) : quitAfterFirstPaint_(quitAfterFirstPaint) {
        setWindowTitle(QStringLiteral("Bare"));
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
    bool quitAfterFirstPaint_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const char* quit = std::getenv("PEREGRA_QUIT_AFTER_FIRST_PAINT");
    BareWindow window(quit != nullptr && *quit != '\0');
    window.show();
    return QApplication::exec();
}
