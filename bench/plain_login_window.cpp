// A second reference for bench_start: the log-in screen's logo, heading, fields and buttons in
// plain Qt Widgets, started and ended like the bare window. It pays what any Qt program showing
// them pays (the font set-up, shaping, the input method, an SVG picture) and nothing of ours.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QWidget>

#include "ReferenceWindow.h"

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

// The log-in screen's pieces on the reference window.
class LoginWindow : public peregra::bench::ReferenceWindow {
public:
    LoginWindow() : ReferenceWindow(QStringLiteral("Plain log-in")) {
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
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    LoginWindow window;
    window.show();
    return QApplication::exec();
}
