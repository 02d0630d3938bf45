#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace peregra::platform::ui {

// A constraint that holds one dimension of a view at `constant` points. Setting the constant
// resizes the view at once; a Qt layout that holds the view (a form's) places its neighbours
// again, so a header that gets shorter gives its height to the list below it. Owned by the view
// it constrains.
class LayoutConstraint : public QObject {
    Q_OBJECT

public:
    enum class Attribute { width, height };

    // Holds `item`'s `attribute` at `constant` from now on.
    LayoutConstraint(QWidget& item, Attribute attribute, double constant);
    ~LayoutConstraint() override;

    QWidget* firstItem() const { return item_.data(); }
    Attribute attribute() const { return attribute_; }
    double constant() const { return constant_; }
    void setConstant(double constant);

signals:
    void constantChanged(double constant);

private:
    void apply();

    QPointer<QWidget> item_;
    Attribute attribute_;
    double constant_;
};

}  // namespace peregra::platform::ui
