#pragma once
// Small helpers for the platform's headless tests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <string>
#include <vector>

#include "base/TestHooks.h"
#include "support/Pixels.h"
#include "widgets/Forms.h"

// A form built in code, as the program's forms are.
class TTestForm : public TForm {
  public:
    explicit TTestForm(TComponent* owner = nullptr, int w = 200, int h = 100) : TForm(owner) {
        SetBorderStyle(bsSingle);
        SetClientSize(w, h);
    }
};

// The options dialog's face (340 x 251, Arial 17 bold), created: where standard controls live.
struct DialogFaceTest : ::testing::Test {
    TTestForm form{nullptr, 340, 251};
    void SetUp() override {
        form.Font()->SetName("Arial");
        form.Font()->SetHeight(17);
        form.Font()->SetStyle(fsBold);
        form.FinishCreate();
    }
};

inline void Pump() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

using testpixels::PixelAt;

// Records every message box and answers IDOK.
struct MessageBoxLog {
    std::vector<pfm::testing::MessageBoxCall> calls;
    pfm::testing::ScopedMessageBoxHandler scope{[this](const pfm::testing::MessageBoxCall& c) {
        calls.push_back(c);
        return IDOK;
    }};
};
