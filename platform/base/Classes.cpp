/*
 * Implements an ownership tree of components, line lists with change notices, and a guard that
 * turns exceptions into reported messages. A component registers with its owner on construction
 * and leaves it on destruction, and an owner deletes whatever it still holds. Loading is a state
 * flag passed down that tree, with EndLoading clearing it and then calling Loaded. The general
 * list operations are built on Get, Insert, Clear and Count, which TStringList backs with a
 * vector. The guard sends messages to one replaceable global reporter, or to stderr when none is
 * set.
 */
#include "base/Classes.h"

#include <algorithm>
#include <cstdio>

#include "base/Errors.h"

// ---------------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    // A component created while its owner is loading joins that load, so the owner's EndLoading
    // also calls its Loaded.
    if (owner_) {
        owner_->components_.push_back(this);
        if (owner_->state_ & csLoading) state_ |= csLoading;
    }
}

TComponent::~TComponent() {
    state_ |= csDestroying;
    // The children go first, while components_ still exists, because each child's destructor
    // erases itself from that list.
    DestroyComponents();
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TComponent::DestroyComponents() {
    // Each deletion unregisters itself, and may delete further components of this owner.
    while (!components_.empty()) delete components_.back();
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= int(components_.size())) return nullptr;
    return components_[std::size_t(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

void TComponent::BeginLoading() {
    state_ |= csLoading;
}

// Lists the whole subtree depth first, each component ahead of the ones it owns.
void TComponent::CollectLoading(std::vector<TComponent*>& out) {
    for (TComponent* c : components_) {
        out.push_back(c);
        c->CollectLoading(out);
    }
}

// Flags are cleared across the subtree before the first Loaded call, so no handler meets a
// component still marked as loading. The second list remembers which ones were marked. It holds
// plain pointers, so a Loaded handler must not delete a component still waiting in it.
void TComponent::EndLoading() {
    std::vector<TComponent*> all;
    CollectLoading(all);
    std::vector<TComponent*> loaded;
    for (TComponent* c : all)
        if (c->state_ & csLoading) loaded.push_back(c);
    for (TComponent* c : all) c->state_ &= ~csLoading;
    const bool self = state_ & csLoading;
    state_ &= ~csLoading;
    for (TComponent* c : loaded) c->Loaded();
    if (self) Loaded();
}

void TComponent::SetDesigning(bool designing) {
    if (designing)
        state_ |= csDesigning;
    else
        state_ &= ~csDesigning;
}

void TComponent::Loaded() {
    state_ &= ~csLoading;
}

// ---------------------------------------------------------------------------------------------
// TStrings

int TStrings::Add(const std::string& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

std::string TStrings::Text() const {
    std::string text;
    for (int i = 0, n = Count(); i < n; ++i) {
        text += Get(i);
        text += '\n';
    }
    return text;
}

namespace {
// A final line break adds no empty line, but inner ones count: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
}  // namespace

void TStrings::SetText(const std::string& text) {
    Assign(SplitLines(text));
}

void TStrings::Assign(const TStrings& source) {
    if (&source == this) return;
    Assign(source.ToVector());
}

// Goes through Clear and Add, so a TStringList filled this way sends a notice per added line.
void TStrings::Assign(const std::vector<std::string>& lines) {
    Clear();
    for (const std::string& s : lines) Add(s);
}

std::vector<std::string> TStrings::ToVector() const {
    std::vector<std::string> out;
    for (int i = 0, n = Count(); i < n; ++i) out.push_back(Get(i));
    return out;
}

// The limit is exclusive. With three lines, Get accepts 0 to 2, while Insert passes Count() + 1
// and so also accepts 3, which appends.
void TStrings::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        throw pfm::EPlatformError("List index out of bounds (" + std::to_string(index) + ")");
}

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList& TStringList::operator=(const TStringList& other) {
    // Only the lines are copied; the target keeps its own OnChange handler.
    if (this != &other) {
        lines_ = other.lines_;
        Changed();
    }
    return *this;
}

std::string TStringList::Get(int index) const {
    CheckIndex(index, Count());
    return lines_[std::size_t(index)];
}

void TStringList::Set(int index, const std::string& s) {
    CheckIndex(index, Count());
    lines_[std::size_t(index)] = s;
    Changed();
}

void TStringList::Insert(int index, const std::string& s) {
    CheckIndex(index, Count() + 1);
    lines_.insert(lines_.begin() + index, s);
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    lines_.erase(lines_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (lines_.empty()) return;
    lines_.clear();
    Changed();
}

void TStringList::Assign(const TStrings& source) {
    if (&source == this) return;
    // Replacing the vector in one step gives a single notice for the whole assignment.
    lines_ = source.ToVector();
    Changed();
}

void TStringList::Changed() {
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// The error boundary

namespace {
// Constant-initialised, so a reporter installed by another unit's static initialiser stays.
TErrorReporter g_reporter = nullptr;

void Report(const std::string& message) {
    if (g_reporter)
        g_reporter(message);
    else
        std::fprintf(stderr, "error: %s\n", message.c_str());
}
}  // namespace

// Returns the earlier reporter so a caller can restore it; null brings back the stderr output.
TErrorReporter SetErrorReporter(TErrorReporter reporter) {
    const TErrorReporter previous = g_reporter;
    g_reporter = reporter;
    return previous;
}

// The reporter runs inside the catch clause, so an exception it throws leaves this function.
void RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("Unknown exception");
    }
}
