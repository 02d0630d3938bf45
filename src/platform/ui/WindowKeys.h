#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace peregra::platform::ui {

class AlertController;

// What the window does with the keys a phone screen has no buttons for. Escape ends editing
// first, then closes the front alert (its cancel action) or the presented screen (its
// "Cancel"). While an alert is in front, Return runs its default action, Tab moves only among
// its own controls, and no other key reaches what is behind it. Return in a field and Tab
// between fields are the fields' own (TextField, Qt's focus chain).
class WindowKeys : public QObject {
    Q_OBJECT

public:
    // A child of `window` that watches the application's key events for it.
    explicit WindowKeys(QWidget& window);
    ~WindowKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool alertKey(AlertController& alert, const QWidget& receiver, QKeyEvent& key);
    bool escape();

    QWidget& window_;
};

}  // namespace peregra::platform::ui
