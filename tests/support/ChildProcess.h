#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace peregra::test {

// Starts `program` and waits up to `milliseconds` for it to end; one that has not ended by then is
// killed and false is returned, so a hung child never outlives its test.
inline bool runsToItsEnd(QProcess& process, const QString& program, const QStringList& arguments,
                         int milliseconds) {
    process.start(program, arguments);
    if (!process.waitForStarted(10'000)) return false;
    if (process.waitForFinished(milliseconds)) return true;
    process.kill();
    process.waitForFinished();
    return false;
}

}  // namespace peregra::test
