/*
 * Turns the text of a form description into live components on a form. Text goes through Tokenize
 * and Parser into a TFormData tree, which Check compares with two registries, one of component
 * kinds and one of form classes, before ReadForm creates, parents and fills the components. Kinds
 * and form classes must therefore be registered before data that names them is checked or read.
 * Check gathers its errors in a list, while the tokenizer, the parser and ReadForm stop at the
 * first one by throwing EFormDataError with file and line.
 */
#include "widgets/FormLoader.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>

#include "widgets/Menus.h"

namespace pfm {

// The base class gets the joined text, so "main.form", 7 and "expected a value" read "main.form:7:
// expected a value". The three parts are also kept apart for callers that want the line alone.
EFormDataError::EFormDataError(const std::string& file_, int line_, const std::string& message_)
    : EPlatformError(file_ + ":" + std::to_string(line_) + ": " + message_),
      file(file_),
      line(line_),
      message(message_) {}

// --- Parsing -------------------------------------------------------------------------------------

namespace {

// The smallest unit the parser sees. Which fields count depends on the kind: integer is set for
// Integer only, and text holds a string's content with quotes and escapes already removed.
struct Token {
    enum TKind { Name, Integer, String, Punct, EndOfLine, End } kind;
    std::string text;
    long long integer = 0;
    int line = 0;
    bool indented = false;  // the first token of an indented line
};

// The dot belongs to names, so a dotted property name is one token. The cast is needed because
// isalnum is undefined for negative char values, which bytes above 127 can be.
bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Line ends and indentation carry meaning in this format, so both survive as tokens or flags. The
// result always finishes with an End token, which Parser relies on to have something to peek at.
std::vector<Token> Tokenize(std::string_view text, const std::string& file) {
    std::vector<Token> tokens;
    int line = 1;
    int depth = 0;  // inside [ ]: line ends do not end the item
    int openedAt = 0;
    bool lineStart = true, indented = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            // An EndOfLine is added only after a real token. Blank lines, comment lines and
            // leading empty lines thus leave no trace, and the parser never meets two line ends in
            // a row.
            if (depth == 0 && !tokens.empty() && tokens.back().kind != Token::EndOfLine)
                tokens.push_back({Token::EndOfLine, "", 0, line});
            ++line, ++i;
            lineStart = true, indented = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            // Only the presence of leading blanks matters, not their number: one space and eight
            // spaces both mark a property line.
            if (lineStart) indented = true;
            ++i;
            continue;
        }
        // The newline itself is left for the next round, so that it still ends the item and
        // advances the line count. A '#' inside a string doesn't get here, because the string
        // branch consumes it.
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        // The flag is dropped inside brackets, where the leading blanks of a continued list mean
        // nothing.
        Token token{Token::Punct, "", 0, line, lineStart && indented && depth == 0};
        lineStart = false;
        if (c == '"') {
            token.kind = Token::String;
            for (++i;; ++i) {
                // A string has to close on its own line, even inside a list that spans several
                // lines.
                if (i >= text.size() || text[i] == '\n')
                    throw EFormDataError(file, line, "unterminated string");
                if (text[i] == '"') break;
                if (text[i] == '\\') {
                    if (i + 1 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\'))
                        throw EFormDataError(file, line, "unknown escape in a string");
                    ++i;
                }
                token.text += text[i];
            }
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '-' && i + 1 < text.size() &&
                    std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            token.kind = Token::Integer;
            // Steps over the first character unseen, because it may be a minus sign that the digit
            // loop would refuse.
            const std::size_t start = i++;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
            token.text = std::string(text.substr(start, i - start));
            // The limit counts the sign too, so 999999999999 and -99999999999 are the longest
            // accepted forms. It keeps stoll far from overflow, so no out_of_range exception can
            // escape without a line number.
            if (token.text.size() > 12) throw EFormDataError(file, line, "number too long");
            token.integer = std::stoll(token.text);
        } else if (NameChar(c)) {
            token.kind = Token::Name;
            const std::size_t start = i;
            while (i < text.size() && NameChar(text[i])) ++i;
            token.text = std::string(text.substr(start, i - start));
        } else if (std::string_view(":=(),[]").find(c) != std::string_view::npos) {
            token.text = std::string(1, c);
            // Remembers the line of the outermost open bracket only; in "[ [" the inner one leaves
            // openedAt alone.
            if (c == '[' && depth++ == 0) openedAt = line;
            // A stray ']' must not push the depth below zero, or later line ends would stop being
            // recognised. The token is still emitted and the parser rejects it.
            if (c == ']' && depth > 0) --depth;
            ++i;
        } else {
            throw EFormDataError(file, line, std::string("unexpected character '") + c + "'");
        }
        tokens.push_back(std::move(token));
    }
    // An unclosed bracket suppresses the line ends after it, so the error points to where the list
    // began instead of the end of the text.
    if (depth > 0) throw EFormDataError(file, openedAt, "unclosed '['");
    // Text without a final newline still gets its EndOfLine, which Header and Property both
    // demand.
    if (!tokens.empty() && tokens.back().kind != Token::EndOfLine)
        tokens.push_back({Token::EndOfLine, "", 0, line});
    tokens.push_back({Token::End, "", 0, line});
    return tokens;
}

// Recursive descent over the token list with one token of lookahead. The tokens are not changed
// after construction, so references returned by Peek and Next stay valid while pos_ moves on.
class Parser {
  public:
    Parser(std::vector<Token> tokens, std::string file)
        : tokens_(std::move(tokens)), file_(std::move(file)) {}

    // Each round consumes one whole line item, as Header and Property both run through their
    // EndOfLine. Indentation alone decides which of the two it is, and a property goes to the
    // component most recently read.
    TFormData Parse() {
        TFormData data;
        data.file = file_;
        while (Peek().kind != Token::End) {
            const Token& first = Peek();
            if (first.indented) {
                if (data.components.empty()) Fail(first, "a property before any component");
                data.components.back().properties.push_back(Property());
            } else {
                data.components.push_back(Header(data.components.empty()));
            }
        }
        if (data.components.empty()) throw EFormDataError(file_, 1, "no form in the file");
        return data;
    }

  private:
    const Token& Peek() const { return tokens_[pos_]; }
    // Stays on the last token instead of running past it, so errors at the end of the text can
    // still report a line from End.
    const Token& Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    [[noreturn]] void Fail(const Token& at, const std::string& message) const {
        throw EFormDataError(file_, at.line, message);
    }
    const Token& Expect(Token::TKind kind, const char* what) {
        const Token& t = Next();
        if (t.kind != kind) Fail(t, std::string("expected ") + what);
        return t;
    }
    void ExpectPunct(char c) {
        const Token& t = Next();
        if (t.kind != Token::Punct || t.text[0] != c) Fail(t, std::string("expected '") + c + "'");
    }
    // The optional counterpart of ExpectPunct: it consumes the character on a match and otherwise
    // leaves the position alone, so the caller can try something else.
    bool TakePunct(char c) {
        if (Peek().kind == Token::Punct && Peek().text[0] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    int Int() {
        const Token& t = Expect(Token::Integer, "a number");
        return int(t.integer);
    }

    // "form Name: Kind" first, then "Name: Kind [in Parent] [(left, top, width, height)]".
    TStoredComponent Header(bool first) {
        TStoredComponent c;
        c.line = Peek().line;
        const bool form = Peek().kind == Token::Name && Peek().text == "form";
        if (form) ++pos_;
        // Both directions are covered by one comparison: a first item without the word "form" and
        // a later item with it. As a result no other component can be named "form".
        if (form != first)
            Fail(Peek(), first ? "the file starts with \"form Name: Class\""
                               : "only the first item is the form");
        c.name = Expect(Token::Name, "a component name").text;
        ExpectPunct(':');
        c.kind = Expect(Token::Name, "a kind").text;
        if (!form && Peek().kind == Token::Name && Peek().text == "in") {
            ++pos_;
            c.parent = Expect(Token::Name, "a parent's name").text;
        }
        // The form itself accepts neither a parent nor bounds, so a '(' after its class falls
        // through to the end-of-line check and fails there.
        if (!form && TakePunct('(')) {
            // Lets Check tell bounds of (0, 0, 0, 0) from bounds that were left out.
            c.placed = true;
            c.left = Int();
            ExpectPunct(',');
            c.top = Int();
            ExpectPunct(',');
            c.width = Int();
            ExpectPunct(',');
            c.height = Int();
            ExpectPunct(')');
        }
        Expect(Token::EndOfLine, "the end of the line");
        return c;
    }

    TStoredProperty Property() {
        TStoredProperty p;
        p.line = Peek().line;
        p.name = Expect(Token::Name, "a property name").text;
        ExpectPunct('=');
        p.value = Value(true);
        Expect(Token::EndOfLine, "the end of the line");
        return p;
    }

    // Items are parsed with listAllowed false, so a list within a list fails as "expected a
    // value". An empty list is fine, but a trailing comma is not: after "[a," the next call meets
    // ']' and fails the same way.
    TStoredValue Value(bool listAllowed) {
        TStoredValue v;
        v.line = Peek().line;
        if (listAllowed && TakePunct('[')) {
            v.kind = TStoredValue::List;
            if (TakePunct(']')) return v;
            do v.items.push_back(Value(false));
            while (TakePunct(','));
            ExpectPunct(']');
            return v;
        }
        const Token& t = Next();
        switch (t.kind) {
            case Token::Integer:
                v.kind = TStoredValue::Integer;
                v.integer = t.integer;
                break;
            case Token::String:
                v.kind = TStoredValue::String;
                v.text = t.text;
                break;
            case Token::Name:
                v.kind = TStoredValue::Name;
                v.text = t.text;
                break;
            default:
                Fail(t, "expected a value");
        }
        return v;
    }

    std::vector<Token> tokens_;
    std::string file_;
    std::size_t pos_ = 0;
};

}  // namespace

TFormData ParseFormData(std::string_view text, const std::string& file) {
    return Parser(Tokenize(text, file), file).Parse();
}

// --- The registries ------------------------------------------------------------------------------

namespace {

// Built on first use, so it can be reached from static initialisers in other source files whatever
// their order. The transparent comparator allows lookups by string_view without building a string.
// Should two standard kinds share a name, emplace keeps the first.
std::map<std::string, TKindInfo, std::less<>>& Kinds() {
    static std::map<std::string, TKindInfo, std::less<>> kinds = [] {
        std::map<std::string, TKindInfo, std::less<>> map;
        for (TKindInfo& kind : detail::StandardKinds()) {
            std::string name = kind.name;
            map.emplace(std::move(name), std::move(kind));
        }
        return map;
    }();
    return kinds;
}

std::map<std::string, TFormClass, std::less<>>& FormClasses() {
    static std::map<std::string, TFormClass, std::less<>> classes;
    return classes;
}

}  // namespace

void RegisterKind(TKindInfo kind) {
    // The key is copied out first because the kind, with its name, is then moved into the map.
    std::string name = kind.name;
    // Registering a name again replaces the entry in place, standard kinds included. Pointers
    // handed out earlier by FindKind stay valid and then show the new content.
    Kinds().insert_or_assign(std::move(name), std::move(kind));
}

const TKindInfo* FindKind(std::string_view name) {
    const auto& kinds = Kinds();
    const auto it = kinds.find(name);
    return it == kinds.end() ? nullptr : &it->second;
}

// A kind counts as being itself. The walk ends at a kind without a base or at a base that isn't
// registered, and the base links must not form a loop.
bool KindIs(const TKindInfo& kind, std::string_view base) {
    for (const TKindInfo* k = &kind; k; k = k->base.empty() ? nullptr : FindKind(k->base))
        if (k->name == base) return true;
    return false;
}

// Collects the chain from the kind up to its root, then goes through it backwards so that
// inherited properties come first. Defaults are applied in a second pass in the same order, so
// later ones overwrite earlier ones: with 10 set by the base and 20 by the derived kind, the
// result is 20. The entries are copies, so the registry keeps its own defaults.
std::vector<TPropertyInfo> PropertiesOf(const TKindInfo& kind) {
    std::vector<const TKindInfo*> chain;
    for (const TKindInfo* k = &kind; k; k = k->base.empty() ? nullptr : FindKind(k->base))
        chain.push_back(k);
    std::vector<TPropertyInfo> properties;
    for (auto k = chain.rbegin(); k != chain.rend(); ++k)
        properties.insert(properties.end(), (*k)->properties.begin(), (*k)->properties.end());
    // The nearest kind's own default wins.
    for (auto k = chain.rbegin(); k != chain.rend(); ++k)
        for (const auto& [name, value] : (*k)->defaults)
            for (TPropertyInfo& p : properties)
                if (p.name == name) p.defaultInteger = value;
    return properties;
}

void RegisterFormClass(TFormClass formClass) {
    std::string name = formClass.name;
    FormClasses().insert_or_assign(std::move(name), std::move(formClass));
}

const TFormClass* FindFormClass(std::string_view name) {
    const auto& classes = FormClasses();
    const auto it = classes.find(name);
    return it == classes.end() ? nullptr : &it->second;
}

// --- Checking ------------------------------------------------------------------------------------

namespace {

// Each phrase completes the sentence "<property> takes ..." that Convert builds.
const char* TypeName(TValueType type) {
    switch (type) {
        case TValueType::Integer:
            return "a number";
        case TValueType::Boolean:
            return "true or false";
        case TValueType::String:
            return "a string";
        case TValueType::Enumeration:
            return "one of its names";
        case TValueType::Set:
            return "a set [...] of its names";
        case TValueType::Color:
            return "a colour (a number or a cl… name)";
        case TValueType::Picture:
            return "a picture's resource path";
        case TValueType::Strings:
            return "a list [...] of strings";
        case TValueType::Reference:
            return "a component's name";
        case TValueType::Event:
            return "a handler's name";
    }
    return "a value";
}

std::optional<long long> Lookup(const std::vector<std::pair<std::string, long long>>& names,
                                const std::string& name) {
    for (const auto& [n, v] : names)
        if (n == name) return v;
    return std::nullopt;
}

// A null form class simply has no handlers, so Check can go on reporting after an unknown form
// class.
const THandlerEntry* FindHandler(const TFormClass* formClass, const std::string& name) {
    if (!formClass) return nullptr;
    for (const THandlerEntry& h : formClass->handlers)
        if (h.name == name) return &h;
    return nullptr;
}

// Turns a stored value into a property value. References and handlers are only checked here
// (`known` holds the components' names); the reader resolves them. Returns an error message,
// or an empty string.
std::string Convert(const TPropertyInfo& p, const TStoredValue& v, const TFormClass* formClass,
                    const std::set<std::string, std::less<>>& known, TPropertyValue& out) {
    std::string wrong = p.name + " takes " + TypeName(p.type);
    switch (p.type) {
        case TValueType::Integer:
            if (v.kind != TStoredValue::Integer) return wrong;
            out.integer = v.integer;
            return {};
        case TValueType::Boolean:
            if (v.kind != TStoredValue::Name || (v.text != "true" && v.text != "false"))
                return wrong;
            out.integer = v.text == "true";
            return {};
        case TValueType::String:
            if (v.kind != TStoredValue::String) return wrong;
            out.text = v.text;
            return {};
        case TValueType::Picture:
            if (v.kind != TStoredValue::String) return wrong;
            if (!QFile::exists(QString::fromStdString(v.text)))
                return p.name + ": no picture " + v.text;
            out.text = v.text;
            return {};
        case TValueType::Color:
            if (v.kind == TStoredValue::Integer) {
                out.integer = v.integer;
                return {};
            }
            if (v.kind == TStoredValue::Name)
                if (auto c = Lookup(detail::ColorNames(), v.text)) {
                    out.integer = *c;
                    return {};
                }
            return wrong;
        case TValueType::Enumeration:
            if (v.kind == TStoredValue::Name)
                if (auto e = Lookup(p.names, v.text)) {
                    out.integer = *e;
                    return {};
                }
            return wrong;
        case TValueType::Set:
            if (v.kind != TStoredValue::List) return wrong;
            // Names combine as bits: two names with the values 1 and 4 give 5, a repeated name
            // changes nothing, and an empty list gives 0.
            out.integer = 0;
            for (const TStoredValue& item : v.items) {
                auto e =
                    item.kind == TStoredValue::Name ? Lookup(p.names, item.text) : std::nullopt;
                if (!e) return wrong;
                out.integer |= *e;
            }
            return {};
        case TValueType::Strings:
            if (v.kind != TStoredValue::List) return wrong;
            for (const TStoredValue& item : v.items) {
                if (item.kind != TStoredValue::String) return wrong;
                out.lines.push_back(item.text);
            }
            return {};
        case TValueType::Reference:
            if (v.kind != TStoredValue::Name) return wrong;
            if (!known.count(v.text)) return p.name + ": no component " + v.text;
            return {};
        case TValueType::Event: {
            if (v.kind != TStoredValue::Name) return wrong;
            const THandlerEntry* h = FindHandler(formClass, v.text);
            if (!h) return p.name + ": the form class has no handler " + v.text;
            // The handler exists but was registered for a different event type, so binding it to
            // this property would not fit.
            if (h->event != p.event) return p.name + ": " + v.text + " takes other arguments";
            return {};
        }
    }
    return wrong;
}

// A property without a declared default never matches, and pictures, lists, references and events
// are never treated as defaults.
bool IsDefault(const TPropertyInfo& p, const TPropertyValue& v) {
    switch (p.type) {
        case TValueType::Integer:
        case TValueType::Boolean:
        case TValueType::Color:
        case TValueType::Enumeration:
        case TValueType::Set:
            return p.defaultInteger && *p.defaultInteger == v.integer;
        case TValueType::String:
            return p.defaultText && *p.defaultText == v.text;
        default:
            return false;
    }
}

// Walks the data once: what CheckFormData reports and what ReadForm needs.
struct Checked {
    const TFormClass* formClass = nullptr;
    std::vector<const TKindInfo*> kinds;  // per component; nullptr for an unknown kind
    std::vector<EFormDataError> errors;
};

// Goes on after an error so that one call can report several. Names are gathered beforehand
// because a reference may point forward, whereas a parent must already have been seen further up.
Checked Check(const TFormData& data) {
    Checked result;
    auto fail = [&](int line, const std::string& message) {
        result.errors.emplace_back(data.file, line, message);
    };
    std::set<std::string, std::less<>> names;
    for (const TStoredComponent& c : data.components) names.insert(c.name);

    std::map<std::string, const TKindInfo*, std::less<>> seen;
    for (std::size_t i = 0; i < data.components.size(); ++i) {
        const TStoredComponent& c = data.components[i];
        const TKindInfo* kind = nullptr;
        if (i == 0) {
            result.formClass = FindFormClass(c.kind);
            if (!result.formClass) fail(c.line, "no form class " + c.kind);
            kind = FindKind("TForm");
        } else {
            kind = FindKind(c.kind);
            // A kind registered without a create function can serve as a base for others but
            // cannot appear in a form.
            if (!kind || !kind->create) {
                fail(c.line, "no component kind " + c.kind);
                kind = nullptr;
            }
        }
        // Pushed for unknown kinds as well, which keeps this list index for index in step with
        // data.components.
        result.kinds.push_back(kind);
        if (seen.count(c.name)) fail(c.line, "the name " + c.name + " is used twice");
        if (kind && i > 0) {
            const TKindInfo* parent = nullptr;
            if (!c.parent.empty()) {
                const auto it = seen.find(c.parent);
                if (it == seen.end())
                    fail(c.line, "no component " + c.parent + " above this line");
                else
                    parent = it->second;
            }
            switch (kind->placement) {
                case TPlacement::Owned:
                    if (!c.parent.empty()) fail(c.line, c.kind + " takes no parent");
                    if (c.placed) fail(c.line, c.kind + " takes no bounds");
                    break;
                case TPlacement::Control:
                    if (c.parent.empty()) fail(c.line, c.kind + " needs a parent (in …)");
                    if (!c.placed) fail(c.line, c.kind + " needs its bounds (left, top, w, h)");
                    if (parent && !(parent->container || KindIs(*parent, "TForm")))
                        fail(c.line, c.parent + " cannot hold controls");
                    if (c.width < 0 || c.height < 0) fail(c.line, "a negative size");
                    break;
                case TPlacement::MenuItem:
                    if (c.parent.empty()) fail(c.line, c.kind + " needs a menu (in …)");
                    if (c.placed) fail(c.line, c.kind + " takes no bounds");
                    if (parent && !KindIs(*parent, "TMainMenu") && !KindIs(*parent, "TMenuItem"))
                        fail(c.line, c.parent + " is no menu");
                    break;
            }
        }
        // Added only after the parent lookup, so a component cannot name itself as parent. For a
        // repeated name the first entry remains.
        seen.emplace(c.name, kind);
        if (!kind) continue;

        const std::vector<TPropertyInfo> properties = PropertiesOf(*kind);
        std::set<std::string> given;
        for (const TStoredProperty& stored : c.properties) {
            const auto p =
                std::find_if(properties.begin(), properties.end(),
                             [&](const TPropertyInfo& q) { return q.name == stored.name; });
            if (p == properties.end()) {
                fail(stored.line, c.kind + " has no property " + stored.name);
                continue;
            }
            if (!given.insert(stored.name).second)
                fail(stored.line, stored.name + " is given twice");
            TPropertyValue value;
            const std::string error = Convert(*p, stored.value, result.formClass, names, value);
            if (!error.empty())
                fail(stored.line, error);
            else if (IsDefault(*p, value))
                fail(stored.line, stored.name + " is its declared default and is not stored");
        }
    }
    return result;
}

}  // namespace

std::vector<EFormDataError> CheckFormData(const TFormData& data) {
    return Check(data).errors;
}

// --- Reading -------------------------------------------------------------------------------------

std::string ReadResourceText(const std::string& resource) {
    // Opened without text translation, so carriage returns may come through; Tokenize skips them
    // as blanks.
    QFile file(QString::fromStdString(resource));
    if (!file.open(QIODevice::ReadOnly)) throw EPlatformError("No resource " + resource);
    return file.readAll().toStdString();
}

// The resource name doubles as the file name in error messages.
void ReadForm(TForm& form, const std::string& resource) {
    ReadForm(form, ParseFormData(ReadResourceText(resource), resource));
}

// Checks everything before touching the form, so data that fails Check leaves it unchanged.
// Components are then created in file order, which puts parents before their children, and
// references are written last.
void ReadForm(TForm& form, const TFormData& data) {
    Checked checked = Check(data);
    if (!checked.errors.empty()) throw checked.errors.front();
    // The pointer is set here, because a missing form class would have been reported as an error
    // above.
    const TFormClass& formClass = *checked.formClass;

    std::map<std::string, TComponent*, std::less<>> components;
    // The property is held by value since the list from PropertiesOf lives only as long as its
    // loop. The stored pointer refers into data, which outlasts this call.
    struct Deferred {
        TComponent* component;
        TPropertyInfo property;
        const TStoredProperty* stored;
    };
    std::vector<Deferred> references;
    std::set<std::string> assigned;

    for (std::size_t i = 0; i < data.components.size(); ++i) {
        const TStoredComponent& c = data.components[i];
        const TKindInfo& kind = *checked.kinds[i];
        auto fail = [&](int line, const std::string& message) -> EFormDataError {
            return EFormDataError(data.file, line, message);
        };
        TComponent* component = &form;
        if (i > 0) {
            component = kind.create(&form);
            component->SetName(c.name);
            // The lookup succeeds because Check accepts only parents listed earlier. The form is
            // in the map too, under its own name.
            TComponent* parent = c.parent.empty() ? nullptr : components.at(c.parent);
            if (kind.placement == TPlacement::Control) {
                // The cast trusts the registration: a kind with Control placement must create a
                // TControl, and one with MenuItem placement a TMenuItem.
                auto* control = static_cast<TControl*>(component);
                control->SetParent(dynamic_cast<TWinControl*>(parent));
                control->SetBounds(c.left, c.top, c.width, c.height);
            } else if (kind.placement == TPlacement::MenuItem) {
                auto* item = static_cast<TMenuItem*>(component);
                // A main menu takes items through its Items() root, while a menu item takes them
                // directly. Check has let through only these two, which is what permits the static
                // cast in the other branch.
                if (auto* menu = dynamic_cast<TMainMenu*>(parent))
                    menu->Items()->Add(item);
                else
                    static_cast<TMenuItem*>(parent)->Add(item);
            }
            const auto field = std::find_if(formClass.fields.begin(), formClass.fields.end(),
                                            [&](const TFieldEntry& f) { return f.name == c.name; });
            // Components without a matching field are allowed. The reverse is not, which is why
            // assigned names are recorded for the check at the end.
            if (field != formClass.fields.end()) {
                if (!field->assign(form, component))
                    throw fail(c.line, c.name + " is not of the kind its field holds");
                assigned.insert(c.name);
            }
        } else {
            form.SetName(c.name);
        }
        components[c.name] = component;

        // Stored properties in the kind's declaration order.
        for (const TPropertyInfo& p : PropertiesOf(kind)) {
            const auto stored =
                std::find_if(c.properties.begin(), c.properties.end(),
                             [&](const TStoredProperty& s) { return s.name == p.name; });
            if (stored == c.properties.end()) continue;
            // The target may be declared further down and not exist yet, so the write waits until
            // the loop has created everything.
            if (p.type == TValueType::Reference) {
                references.push_back({component, p, &*stored});
                continue;
            }
            TPropertyValue value;
            // The returned message is dropped because Check has already run the same conversion.
            // The empty name set does no harm, as only references consult it and they were set
            // aside above.
            Convert(p, stored->value, &formClass, {}, value);
            // Convert only verifies a handler's name and event; the callable tied to this form
            // instance is made here.
            if (p.type == TValueType::Event)
                value.handler = FindHandler(&formClass, stored->value.text)->bind(form);
            try {
                p.write(*component, value);
            } catch (const EFormDataError&) {
                throw;
            } catch (const std::exception& e) {
                throw fail(stored->line, e.what());
            }
        }
    }
    // Every component is in the map by now, so forward references and references between two
    // components that name each other both resolve.
    for (const Deferred& d : references) {
        TPropertyValue value;
        value.reference = components.at(d.stored->value.text);
        try {
            d.property.write(*d.component, value);
        } catch (const std::exception& e) {
            throw EFormDataError(data.file, d.stored->line, e.what());
        }
    }
    // Each declared field must have received a component, otherwise the form class would run with
    // a field that was never assigned. The error points to the form's own line, as there is no
    // component line to blame.
    for (const TFieldEntry& f : formClass.fields)
        if (!assigned.count(f.name))
            throw EFormDataError(data.file, data.components.front().line,
                                 "no component " + f.name + " for the field of " + formClass.name);
}

}  // namespace pfm
