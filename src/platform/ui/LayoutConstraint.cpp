#include "platform/ui/LayoutConstraint.h"

#include <QLayout>
#include <algorithm>
#include <cmath>

namespace peregra::platform::ui {

LayoutConstraint::LayoutConstraint(QWidget& item, Attribute attribute, double constant)
    : QObject(&item), item_(&item), attribute_(attribute), constant_(constant) {
    apply();
}

LayoutConstraint::~LayoutConstraint() = default;

void LayoutConstraint::setConstant(double constant) {
    if (constant == constant_) return;
    constant_ = constant;
    apply();
    emit constantChanged(constant_);
}

void LayoutConstraint::apply() {
    QWidget* item = item_.data();
    if (item == nullptr) return;
    // Points are whole pixels on this platform; the constant itself keeps its fraction.
    const int points = static_cast<int>(std::lround(std::max(0.0, constant_)));
    if (attribute_ == Attribute::height) {
        item->setFixedHeight(points);
    } else {
        item->setFixedWidth(points);
    }
    // A layout that holds the view places it and its neighbours before anything is drawn, so
    // that a caller reading frames right after the change sees the new ones.
    if (QWidget* parent = item->parentWidget(); parent != nullptr) {
        if (QLayout* layout = parent->layout()) layout->activate();
    }
}

}  // namespace peregra::platform::ui
