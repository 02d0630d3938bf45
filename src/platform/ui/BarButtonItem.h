#pragma once

#include <QColor>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace peregra::platform::ui {

// A button of a navigation bar or toolbar: a system item, a title or an image, with an action.
// Shared (std::shared_ptr) between the screen that made it and the bar that shows it; the bar
// follows its changes through `changed`.
class BarButtonItem : public QObject {
    Q_OBJECT

public:
    enum class SystemItem { add, edit, done, cancel, flexibleSpace, fixedSpace };
    enum class Style { plain, done };
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem() = default;
    ~BarButtonItem() override;

    // "Edit", "Done" (bold), "Cancel", a plus sign, or space.
    static std::shared_ptr<BarButtonItem> makeSystem(SystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> makeTitle(const std::string& title, Style style,
                                                    Action action = {});
    static std::shared_ptr<BarButtonItem> makeImage(const Image& image, Style style, Action action = {});

    std::optional<SystemItem> systemItem() const { return systemItem_; }
    bool isSpace() const;
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const Image& image() const { return image_; }
    void setImage(const Image& image);
    Style style() const { return style_; }
    void setStyle(Style style);
    // An invalid colour: the bar's tint.
    QColor tintColor() const { return tintColor_; }
    void setTintColor(const QColor& color);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Width of a fixed space, in points.
    double width() const { return width_; }
    void setWidth(double width);

    // What assistive technology calls the item's button: the name given, else the title ("Add"
    // for the add item). An item showing only an image needs a name of its purpose.
    std::string accessibleName() const;
    void setAccessibleName(const std::string& name);

    void setAction(Action action) { action_ = std::move(action); }
    // What a tap does: runs the action when the item is enabled.
    void trigger();

signals:
    void changed();

private:
    std::optional<SystemItem> systemItem_;
    std::string title_;
    std::string accessibleName_;
    Image image_;
    Style style_ = Style::plain;
    QColor tintColor_;
    bool enabled_ = true;
    double width_ = 0;
    Action action_;
};

}  // namespace peregra::platform::ui
