#pragma once
// Stored form data: a window's layout as a small text file, compiled in as a resource and read
// when the window is created.
//
// One item a line; '#' starts a comment, blank lines are free:
//
//   form Form1: TForm1                            the form itself, first, with its class
//   PaintBox1: TPaintBox in Form1 (32, 8, 336, 336)
//                                                 a control: name, kind, parent, bounds
//   Timer1: TTimer                                a component of the form that has no parent
//   New1: TMenuItem in Game1                      a menu item in a menu or in another item
//     Caption = "&New"                            the properties of the item above, indented
//     OnClick = New1Click                         an event bound to a handler of the form class
//
// Values are integers, "strings" (with \" and \\), names (true, false, enumeration values,
// colours, components, handlers), sets [fsBold, fsItalic] and lists of strings ["a", "b"], which
// may run over several lines. A property equal to its declared default is not stored.
//
// Reading: the components are created in the order of the file, owned by the form, named,
// placed in their parents and given their bounds; each one's stored properties are written in
// the declaration order of its kind, whatever their order in the file, a base kind's before its
// own. A picture is read straight into the component's own picture (no setter runs). References
// to components are written once every component exists. The form stays loading (csLoading)
// until its constructor calls FinishCreate, whose EndLoading runs the after-loading hooks.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/Classes.h"
#include "base/Errors.h"
#include "widgets/Controls.h"
#include "widgets/Forms.h"

namespace pfm {

// A fault in form data, with the file and line it was found at: "file:line: message".
struct EFormDataError : EPlatformError {
    EFormDataError(const std::string& file, int line, const std::string& message);
    std::string file;
    int line;
    std::string message;
};

// Form data as written, before any meaning is given to it.
struct TStoredValue {
    enum TKind { Integer, String, Name, List } kind = Integer;
    long long integer = 0;
    std::string text;                 // a string or a name
    std::vector<TStoredValue> items;  // a list's members
    int line = 0;
};
struct TStoredProperty {
    std::string name;
    TStoredValue value;
    int line = 0;
};
struct TStoredComponent {
    std::string name, kind, parent;  // the form's kind is its class; it has no parent
    bool placed = false;             // bounds were given
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<TStoredProperty> properties;
    int line = 0;
};
struct TFormData {
    std::string file;
    std::vector<TStoredComponent> components;  // the form first
};

// Reads the text; throws EFormDataError for a line that is not of the format.
TFormData ParseFormData(std::string_view text, const std::string& file);

// --- Kinds of components ------------------------------------------------------------------------

enum class TValueType {
    Integer,
    Boolean,
    String,
    Enumeration,
    Set,
    Color,
    Picture,
    Strings,
    Reference,
    Event
};
enum class TEventType { Notify, Mouse, Close };
using THandler = std::variant<TNotifyEvent, TMouseEvent, TCloseEvent>;

// A value given meaning by its property's type.
struct TPropertyValue {
    long long integer = 0;           // Integer, Boolean, Enumeration, Set, Color
    std::string text;                // String; Picture: the resource's path
    std::vector<std::string> lines;  // Strings
    TComponent* reference = nullptr;
    THandler handler;
};

struct TPropertyInfo {
    std::string name;
    TValueType type = TValueType::Integer;
    std::vector<std::pair<std::string, long long>> names;  // Enumeration and Set values
    TEventType event = TEventType::Notify;
    std::optional<long long> defaultInteger;  // the declared default, where there is one
    std::optional<std::string> defaultText;
    std::function<void(TComponent&, const TPropertyValue&)> write;
};

enum class TPlacement {
    Owned,     // no parent: a component of the form (timer, menu)
    Control,   // a parent control and bounds
    MenuItem,  // in a main menu or another menu item
};

struct TKindInfo {
    std::string name;
    std::string base;  // whose properties come first; empty for the root
    std::function<TComponent*(TComponent* owner)> create;  // empty for a kind never stored
    TPlacement placement = TPlacement::Owned;
    bool container = false;                                   // controls may be placed in it
    std::vector<TPropertyInfo> properties;                    // its own, in declaration order
    std::vector<std::pair<std::string, long long>> defaults;  // base defaults it declares anew
};

// The registry of kinds: the platform's own are always there; a unit above adds its controls'
// (a TKindRegistration at namespace scope). Registering a name again replaces it.
void RegisterKind(TKindInfo kind);
const TKindInfo* FindKind(std::string_view name);
// Whether `kind` is `base` or derives from it.
bool KindIs(const TKindInfo& kind, std::string_view base);
// Every property of the kind, the bases' first, each in declaration order, with the defaults
// the kind declares anew.
std::vector<TPropertyInfo> PropertiesOf(const TKindInfo& kind);

struct TKindRegistration {
    explicit TKindRegistration(TKindInfo kind) { RegisterKind(std::move(kind)); }
};

inline TPropertyInfo NewProperty(std::string name, TValueType type) {
    TPropertyInfo p;
    p.name = std::move(name);
    p.type = type;
    return p;
}
// A kind's entry: a kind that is never stored has no `create`.
inline TKindInfo NewKind(std::string name, std::string base,
                         std::function<TComponent*(TComponent*)> create = {},
                         TPlacement placement = TPlacement::Owned, bool container = false,
                         std::vector<TPropertyInfo> properties = {}) {
    TKindInfo k;
    k.name = std::move(name);
    k.base = std::move(base);
    k.create = std::move(create);
    k.placement = placement;
    k.container = container;
    k.properties = std::move(properties);
    return k;
}

// Property makers for a kind's table: C is the component class, `write` its setter.
template <class C>
std::function<void(TComponent&, const TPropertyValue&)> Writer(
    std::function<void(C&, const TPropertyValue&)> write) {
    return [write](TComponent& c, const TPropertyValue& v) { write(dynamic_cast<C&>(c), v); };
}
template <class C>
TPropertyInfo IntegerProperty(std::string name, std::optional<long long> def,
                              std::function<void(C&, long long)> set) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::Integer);
    p.defaultInteger = def;
    p.write = Writer<C>([set](C& c, const TPropertyValue& v) { set(c, v.integer); });
    return p;
}
template <class C>
TPropertyInfo BooleanProperty(std::string name, std::optional<bool> def,
                              std::function<void(C&, bool)> set) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::Boolean);
    if (def) p.defaultInteger = *def;
    p.write = Writer<C>([set](C& c, const TPropertyValue& v) { set(c, v.integer != 0); });
    return p;
}
template <class C>
TPropertyInfo StringProperty(std::string name, std::optional<std::string> def,
                             std::function<void(C&, const std::string&)> set) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::String);
    p.defaultText = std::move(def);
    p.write = Writer<C>([set](C& c, const TPropertyValue& v) { set(c, v.text); });
    return p;
}
template <class C, class E>
TPropertyInfo EnumProperty(std::string name, std::vector<std::pair<std::string, long long>> names,
                           std::optional<E> def, std::function<void(C&, E)> set) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::Enumeration);
    p.names = std::move(names);
    if (def) p.defaultInteger = static_cast<long long>(*def);
    p.write =
        Writer<C>([set](C& c, const TPropertyValue& v) { set(c, static_cast<E>(v.integer)); });
    return p;
}
template <class C>
TPropertyInfo SetProperty(std::string name, std::vector<std::pair<std::string, long long>> names,
                          std::optional<long long> def, std::function<void(C&, int)> set) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::Set);
    p.names = std::move(names);
    p.defaultInteger = def;
    p.write = Writer<C>([set](C& c, const TPropertyValue& v) { set(c, int(v.integer)); });
    return p;
}
template <class C>
TPropertyInfo ColorProperty(std::string name, std::optional<TColor> def,
                            std::function<void(C&, TColor)> set) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::Color);
    if (def) p.defaultInteger = *def;
    p.write = Writer<C>([set](C& c, const TPropertyValue& v) { set(c, TColor(v.integer)); });
    return p;
}
// A picture stored with the form: `read` loads the resource at `path` into the component's own
// picture and returns false when it cannot.
template <class C>
TPropertyInfo PictureProperty(std::string name, std::function<bool(C&, const std::string&)> read) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::Picture);
    p.write = Writer<C>([read](C& c, const TPropertyValue& v) {
        if (!read(c, v.text)) throw EPlatformError("Cannot load the picture " + v.text);
    });
    return p;
}
template <class C>
TPropertyInfo StringsProperty(std::string name,
                              std::function<void(C&, const std::vector<std::string>&)> set) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::Strings);
    p.write = Writer<C>([set](C& c, const TPropertyValue& v) { set(c, v.lines); });
    return p;
}
template <class C, class T>
TPropertyInfo ReferenceProperty(std::string name, std::function<void(C&, T*)> set) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::Reference);
    p.write = Writer<C>([set, n = p.name](C& c, const TPropertyValue& v) {
        T* target = dynamic_cast<T*>(v.reference);
        if (!target) throw EPlatformError(n + " names a component of the wrong kind");
        set(c, target);
    });
    return p;
}
template <class C, class Event>
TPropertyInfo EventProperty(std::string name, std::function<void(C&, const Event&)> set) {
    TPropertyInfo p = NewProperty(std::move(name), TValueType::Event);
    p.event = std::is_same_v<Event, TMouseEvent>   ? TEventType::Mouse
              : std::is_same_v<Event, TCloseEvent> ? TEventType::Close
                                                   : TEventType::Notify;
    p.write =
        Writer<C>([set](C& c, const TPropertyValue& v) { set(c, std::get<Event>(v.handler)); });
    return p;
}
template <class C, class Event>
TPropertyInfo EventProperty(std::string name, Event C::*slot) {
    return EventProperty<C, Event>(std::move(name),
                                   [slot](C& c, const Event& handler) { c.*slot = handler; });
}

// --- Form classes: the table of a form's fields and handlers -----------------------------------

struct TFieldEntry {
    std::string name;
    // Stores the component in the form's field; false when it is of another class.
    std::function<bool(TForm&, TComponent*)> assign;
};
struct THandlerEntry {
    std::string name;
    TEventType event;
    std::function<THandler(TForm&)> bind;
};
struct TFormClass {
    std::string name;  // as the form data names it: "TForm1"
    std::vector<TFieldEntry> fields;
    std::vector<THandlerEntry> handlers;
};

void RegisterFormClass(TFormClass formClass);
const TFormClass* FindFormClass(std::string_view name);
struct TFormClassRegistration {
    explicit TFormClassRegistration(TFormClass formClass) {
        RegisterFormClass(std::move(formClass));
    }
};

template <class F, class T>
TFieldEntry Field(std::string name, T* F::*member) {
    return {std::move(name), [member](TForm& form, TComponent* c) {
                T* typed = dynamic_cast<T*>(c);
                if (!typed) return false;
                static_cast<F&>(form).*member = typed;
                return true;
            }};
}
template <class F>
THandlerEntry Handler(std::string name, void (F::*member)(TObject*)) {
    return {std::move(name), TEventType::Notify, [member](TForm& form) -> THandler {
                F* f = &static_cast<F&>(form);
                return TNotifyEvent([f, member](TObject* sender) { (f->*member)(sender); });
            }};
}
template <class F>
THandlerEntry Handler(std::string name,
                      void (F::*member)(TObject*, TMouseButton, TShiftState, int, int)) {
    return {std::move(name), TEventType::Mouse, [member](TForm& form) -> THandler {
                F* f = &static_cast<F&>(form);
                return TMouseEvent([f, member](TObject* s, TMouseButton b, TShiftState sh, int x,
                                               int y) { (f->*member)(s, b, sh, x, y); });
            }};
}
template <class F>
THandlerEntry Handler(std::string name, void (F::*member)(TObject*, TCloseAction&)) {
    return {
        std::move(name), TEventType::Close, [member](TForm& form) -> THandler {
            F* f = &static_cast<F&>(form);
            return TCloseEvent([f, member](TObject* s, TCloseAction& a) { (f->*member)(s, a); });
        }};
}

// --- Checking and reading ------------------------------------------------------------------------

// Every fault of the data against the kinds and the form class: unknown kinds, names,
// properties and handlers, values of the wrong type, defaults stored, parents that cannot hold
// the component, a name used twice. Empty when the data can be read.
std::vector<EFormDataError> CheckFormData(const TFormData& data);

// Builds the form's layout from the form data in `resource` (a ":/…" path): checks it (throwing
// the first EFormDataError), then creates, places and sets every component, fills the form
// class's fields and binds its handlers. Call it from the form's constructor, before
// FinishCreate.
void ReadForm(TForm& form, const std::string& resource);
// The same from data already parsed (tests).
void ReadForm(TForm& form, const TFormData& data);

// The text of a compiled-in resource; throws EPlatformError when there is none.
std::string ReadResourceText(const std::string& resource);

namespace detail {
// The platform's own kinds (FormKinds.cpp), registered before any other, and the colour names
// form data may use.
std::vector<TKindInfo> StandardKinds();
const std::vector<std::pair<std::string, long long>>& ColorNames();
}  // namespace detail

}  // namespace pfm
