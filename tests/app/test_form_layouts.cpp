// Every window against its form file: each stored component is there, of its kind, in its parent,
// at its bounds and with its caption; and the layouts keep their rules: controls inside their
// parent's client area, tab orders counting from 0 without gaps, no two shown controls on top of
// each other.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/Unit3.h"
#include "dialogs/Unit2.h"
#include "dialogs/Unit4.h"
#include "dialogs/Unit5.h"
#include "resources/ResourcePaths.h"
#include "test_nrg1_support.h"
#include "widgets/FormLoader.h"
#include "widgets/Menus.h"
#include "widgets/StdCtrls.h"

namespace {

struct Window {
    const char* resource;
    std::function<std::unique_ptr<TForm>()> make;
};

class FormLayouts : public MainWindowTest {
  protected:
    std::vector<Window> Windows() {
        return {
            {ResourcePaths::Form1, [] { return std::make_unique<TForm1>(nullptr); }},
            {ResourcePaths::Form3,
             [] {
                 return std::make_unique<TForm3>(nullptr, Form1->OpponentSkill,
                                                 Form1->YourFirstMove);
             }},
            {ResourcePaths::AboutBox, [] { return std::make_unique<TAboutBox>(nullptr); }},
            {ResourcePaths::Form4, [] { return std::make_unique<TForm4>(nullptr); }},
            {ResourcePaths::Form5, [] { return std::make_unique<TForm5>(nullptr); }},
        };
    }
};

const pfm::TStoredProperty* Stored(const pfm::TStoredComponent& c, const std::string& name) {
    for (const pfm::TStoredProperty& p : c.properties)
        if (p.name == name) return &p;
    return nullptr;
}

bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Where the layout itself breaks a rule, by a pixel: the divider runs from the top of the client
// area to one pixel past its bottom, and the two radio buttons share one row of pixels.
const char* const kPastTheEdge[] = {"Form1.Bevel1"};
const std::pair<std::string, std::string> kTouching[] = {{"RadioButton1", "RadioButton2"}};

bool Touching(const std::string& a, const std::string& b) {
    return std::find(std::begin(kTouching), std::end(kTouching), std::pair(a, b)) !=
           std::end(kTouching);
}

TEST_F(FormLayouts, EveryWindowIsItsFormFile) {
    Create();  // the main window that the options dialog writes to
    for (const Window& w : Windows()) {
        SCOPED_TRACE(w.resource);
        const pfm::TFormData data =
            pfm::ParseFormData(pfm::ReadResourceText(w.resource), w.resource);
        const std::unique_ptr<TForm> form = w.make();
        const pfm::TStoredComponent& stored = data.components.front();
        EXPECT_EQ(form->Name(), stored.name);
        if (auto* caption = Stored(stored, "Caption")) {
            EXPECT_EQ(form->Caption(), caption->value.text);
        }
        EXPECT_EQ(form->ClientWidth(), Stored(stored, "ClientWidth")->value.integer);
        EXPECT_EQ(form->ClientHeight(), Stored(stored, "ClientHeight")->value.integer);

        std::map<std::string, std::vector<TControl*>> shownChildren;  // by parent
        for (std::size_t i = 1; i < data.components.size(); ++i) {
            const pfm::TStoredComponent& c = data.components[i];
            SCOPED_TRACE(c.name);
            TComponent* component = form->FindComponent(c.name);
            ASSERT_NE(component, nullptr);
            const std::unique_ptr<TComponent> fresh(pfm::FindKind(c.kind)->create(nullptr));
            const TComponent& loaded = *component;
            const TComponent& made = *fresh;
            EXPECT_EQ(typeid(loaded), typeid(made)) << c.kind;

            const auto* caption = Stored(c, "Caption");
            if (auto* item = dynamic_cast<TMenuItem*>(component)) {
                TComponent* parent = form->FindComponent(c.parent);
                auto* menu = dynamic_cast<TMainMenu*>(parent);
                EXPECT_EQ(item->Parent(), menu ? menu->Items() : parent);
                if (caption) {
                    EXPECT_EQ(item->Caption(), caption->value.text);
                }
            }
            auto* control = dynamic_cast<TControl*>(component);
            if (!control) continue;
            ASSERT_NE(control->Parent(), nullptr);
            EXPECT_EQ(control->Parent()->Name(), c.parent);
            if (caption) {
                EXPECT_EQ(control->Caption(), caption->value.text);
            }
            const TRect bounds = control->BoundsRect();
            auto* label = dynamic_cast<TLabel*>(control);
            if (label && label->AutoSize()) {  // sized to its text; its place is stored
                EXPECT_EQ(bounds.Left, c.left);
                EXPECT_EQ(bounds.Top, c.top);
            } else {
                EXPECT_EQ(bounds, Bounds(c.left, c.top, c.width, c.height));
            }
            if (auto* order = Stored(c, "TabOrder")) {
                EXPECT_EQ(dynamic_cast<TWinControl&>(*control).TabOrder(), order->value.integer);
            }

            const std::string path = stored.name + "." + c.name;
            const bool pastTheEdge = std::find(std::begin(kPastTheEdge), std::end(kPastTheEdge),
                                               path) != std::end(kPastTheEdge);
            const TWinControl* parent = control->Parent();
            EXPECT_EQ(bounds.Left >= 0 && bounds.Top >= 0 &&
                          bounds.Right <= parent->ClientWidth() &&
                          bounds.Bottom <= parent->ClientHeight(),
                      !pastTheEdge)
                << "outside " << parent->Name() << "'s client area";
            if (control->Visible()) shownChildren[c.parent].push_back(control);
        }

        for (const auto& [parent, children] : shownChildren)
            for (std::size_t a = 0; a < children.size(); ++a)
                for (std::size_t b = a + 1; b < children.size(); ++b)
                    EXPECT_EQ(Overlap(children[a]->BoundsRect(), children[b]->BoundsRect()),
                              Touching(children[a]->Name(), children[b]->Name()))
                        << children[a]->Name() << " and " << children[b]->Name() << " in "
                        << parent;

        // Within each parent the tab orders set count 0, 1, 2 … without a gap or a repeat.
        for (const pfm::TStoredComponent& c : data.components) {
            auto* parent = dynamic_cast<TWinControl*>(
                c.name == stored.name ? form.get() : form->FindComponent(c.name));
            if (!parent) continue;
            std::vector<int> orders;
            for (int i = 0; i < parent->ControlCount(); ++i)
                if (auto* child = dynamic_cast<TWinControl*>(parent->Controls(i)))
                    if (child->TabOrder() >= 0) orders.push_back(child->TabOrder());
            std::sort(orders.begin(), orders.end());
            for (std::size_t i = 0; i < orders.size(); ++i)
                EXPECT_EQ(orders[i], int(i)) << "tab orders in " << c.name;
        }
    }
}

// The program sizes its scale to the main window before the window exists.
TEST_F(FormLayouts, TheMainWindowsSizeBeforeItExistsIsItsFormFilesSize) {
    const pfm::TFormData data =
        pfm::ParseFormData(pfm::ReadResourceText(ResourcePaths::Form1), ResourcePaths::Form1);
    EXPECT_EQ(Stored(data.components.front(), "ClientWidth")->value.integer, TForm1::kClientWidth);
    EXPECT_EQ(Stored(data.components.front(), "ClientHeight")->value.integer,
              TForm1::kClientHeight);
}

}  // namespace
