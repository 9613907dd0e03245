#pragma once

#include <cstdint>

#include "toolkit/event.h"

namespace libvexa {
class pWidget;
}

namespace vexa {

// The most derived class of a public object, kept in its Widget part.
enum class WidgetType : uint32_t {
    Widget = 0,
    Window = 1,
    MenuControl = 2,
    MenuGroup = 3,
    MenuItem = 4,
    MenuCheckItem = 5,
    MenuRadioItem = 6,
    MenuSeparator = 7,
    FormControl = 8,
    Frame = 9,
    Canvas = 10,
    Label = 11,
    Button = 12,
    Checkbox = 13,
    Radiobox = 14,
    Editbox = 15,
    Listbox = 16,
    Combobox = 17,
    Progressbar = 18,
    Slider = 19,
};

// The root of every public toolkit object. Each public object owns one platform
// object, made when it is constructed and deleted when it is destroyed; every layer
// of the public object refers to that same platform object through its own `p`.
// Construction draws the next widget identifier and registers the object; nothing
// native exists until the concrete class's create.
class Widget {
public:
    Widget();
    // Unregisters the object (lookup no longer finds it) and deletes the platform
    // object. Native windows and menus are left to process exit.
    ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    void setVisible(bool visible);
    void hide();
    bool visible();
    // The native handle as a word; 0 for kinds without one (menu entries).
    uintptr_t handle();

    WidgetType type;
    libvexa::pWidget& p;  // owned

protected:
    // Takes ownership of platform, which each derived layer has made for its kind.
    explicit Widget(libvexa::pWidget& platform);
};

}  // namespace vexa

namespace libvexa {

// The root of the platform tree. It makes no native call: kinds without a native
// window (menu entries) keep these operations as they are.
class pWidget {
public:
    pWidget() = default;
    pWidget(const pWidget&) = delete;
    pWidget& operator=(const pWidget&) = delete;

    virtual void setVisible(bool visible);
    virtual void hide();
    virtual bool visible();
    virtual uintptr_t handle();
    virtual ~pWidget();

    vexa::Widget* self = nullptr;  // not owned: the public object's Widget part
    uint32_t id = 0;               // from 100 on, in construction order
};

}  // namespace libvexa
