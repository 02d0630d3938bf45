// A second reference for bench_start: the log-in screen's logo, heading, fields and buttons in
// plain Qt Widgets, started and ended like the bare window. It pays what any Qt program showing
// them pays (the font set-up, shaping, the input method, an SVG picture) and nothing of ours.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

class Logo : public QWidget {
public:
    explicit Logo(QWidget* parent) : QWidget(parent), picture_(QStringLiteral(LOGO_FILE)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        picture_.render(&painter, QRectF(rect()));
    }

private:
    QSvgRenderer picture_;
};

class LoginWindow : public QWidget {
public:
    explicit LoginWindow(bool quitAfterFirstPaint) : quitAfterFirstPaint_(quitAfterFirstPaint) {
        setWindowTitle(QStringLiteral("Plain log-in"));
        resize(390, 844);
        (new Logo(this))->setGeometry(145, 60, 100, 100);  // each owned by the window
        auto* heading = new QLabel(QStringLiteral("Peregra"), this);
        QFont large = heading->font();
        large.setPixelSize(26);
        large.setBold(true);
        heading->setFont(large);
        heading->setAlignment(Qt::AlignCenter);
        heading->setGeometry(40, 170, 310, 30);
        const char* placeholders[] = {"User name", "Password"};
        for (int i = 0; i < 2; ++i) {
            auto* field = new QLineEdit(this);
            field->setPlaceholderText(QString::fromLatin1(placeholders[i]));
            field->setGeometry(40, 240 + 56 * i, 310, 40);
        }
        auto* logIn = new QPushButton(QStringLiteral("Log In"), this);
        logIn->setEnabled(false);
        logIn->setGeometry(40, 372, 310, 48);
        (new QPushButton(QStringLiteral("Sign Up"), this))->setGeometry(40, 428, 310, 40);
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
    LoginWindow window(quit != nullptr && *quit != '\0');
    window.show();
    return QApplication::exec();
}
