// The reference side of bench_start: a bare Qt Widgets window of the application's size.
#include <QApplication>

#include "ReferenceWindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    peregra::bench::ReferenceWindow window(QStringLiteral("Bare"));
    window.show();
    return QApplication::exec();
}
