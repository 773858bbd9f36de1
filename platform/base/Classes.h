#pragma once
// Components: ownership, names, the loading state of a stored layout and its after-loading hook;
// string lists; the error boundary through which every call from the window system into program
// code runs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The root of every class of the layer: a virtual destructor, so owners delete through it.
class TObject {
  public:
    virtual ~TObject() = default;
};
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TComponentStateFlag : int {
    csLoading = 0x1,     // the owner's layout is being built; setters may test for it
    csDesigning = 0x2,   // shown in a form designer (never set by the program; tests may set it)
    csDestroying = 0x4,  // the destructor has started
};
using TComponentState = int;

// A component belongs to its Owner, which destroys it (owned components die in reverse order of
// creation). Deleting a component earlier unregisters it from its owner. Components are
// heap-allocated and never copied.
class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* AOwner);  // inherits csLoading from a loading owner
    ~TComponent() override;                   // destroys the owned components, leaves the owner
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    TComponentState ComponentState() const { return state_; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const;  // in creation order; nullptr out of range
    TComponent* FindComponent(std::string_view name) const;  // direct owned components only

    // Layout building: BeginLoading sets csLoading on this component (components created with
    // it as owner inherit the flag). EndLoading clears csLoading on this component and on every
    // component it owns, directly or indirectly, then calls Loaded() on each of them in creation
    // order (depth first, owner before owned) and finally on this component itself.
    void BeginLoading();
    void EndLoading();
    void SetDesigning(bool designing);  // sets or clears csDesigning on this component only

    // Destroys the owned components now, in reverse order of creation.
    void DestroyComponents();

  protected:
    // The after-loading hook: runs once the stored settings have been applied. Derived classes
    // call the base first. The base clears csLoading.
    virtual void Loaded();

  private:
    void CollectLoading(std::vector<TComponent*>& out);
    TComponent* owner_ = nullptr;
    std::string name_;
    TComponentState state_ = 0;
    std::vector<TComponent*> components_;
};

// An ordered list of strings (the lines of a memo, a panel's text). Index errors throw
// pfm::EPlatformError("List index out of bounds (i)").
class TStrings : public TObject {
  public:
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual void Set(int index, const std::string& s) = 0;
    virtual void Insert(int index, const std::string& s) = 0;  // 0 <= index <= Count()
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    int Add(const std::string& s);  // appends; returns the new line's index
    std::string operator[](int index) const { return Get(index); }
    // Every line followed by "\n". SetText splits at "\n" (a "\r" before it is dropped); a final
    // line break does not start another line.
    virtual std::string Text() const;
    virtual void SetText(const std::string& text);
    virtual void Assign(const TStrings& source);  // replaces the contents with a copy
    void Assign(const std::vector<std::string>& lines);
    std::vector<std::string> ToVector() const;

  protected:
    void CheckIndex(int index, int limit) const;  // throws unless 0 <= index < limit
};

// A TStrings in memory. OnChange fires after every change.
class TStringList : public TStrings {
  public:
    TStringList() = default;
    TStringList(const TStringList& other) : TStrings(), lines_(other.lines_) {}
    TStringList& operator=(const TStringList& other);
    int Count() const override { return int(lines_.size()); }
    std::string Get(int index) const override;
    void Set(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void Assign(const TStrings& source) override;
    using TStrings::Assign;
    TNotifyEvent OnChange;

  private:
    void Changed();
    std::vector<std::string> lines_;
};

// The error boundary. Runs `handler`; a std::exception (or anything else) escaping it is passed
// to the installed reporter and swallowed, so the program goes on. The application object
// installs the reporter that shows the standard error box (inside a paint event: right after
// the paint); with none installed the message goes to stderr.
void RunGuarded(const std::function<void()>& handler);
// Receives the message of an error caught by RunGuarded ("Unknown exception" for a throw that
// is no std::exception). A plain function pointer: it is set during static initialisation.
using TErrorReporter = void (*)(const std::string& message);
TErrorReporter SetErrorReporter(TErrorReporter reporter);  // returns the previous one
