#pragma once
// Shared fixture of the main-window tests: the window created as the program creates it, shown
// offscreen, with the settings folder pointed at a fresh directory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>

#include "app/Nrg1.h"
#include "files/Profile.h"
#include "support/Pixels.h"
#include "support/TempFiles.h"

class MainWindowTest : public ::testing::Test {
  protected:
    void TearDown() override {
        Form1 = nullptr;
        form_.reset();
    }

    // Creates and shows the window; `settings` (if any) is the settings file's text beforehand.
    void Create(const std::string& settings = "") {
        if (!settings.empty()) testfiles::WriteBytes(SettingsPath(), settings);
        form_ = std::make_unique<TForm1>(nullptr);
        Form1 = form_.get();
        form_->Show();
        form_->Repaint();
    }

    TForm1& F() { return *form_; }

    // A pixel of the window's client area.
    COLORREF At(int x, int y) { return testpixels::PixelAt(form_->Surface(), x, y); }

    std::string SettingsPath() const {
        return config_ /
               pfm::SettingsFileName(QCoreApplication::applicationFilePath().toStdString());
    }

    testfiles::TempDir config_{"pentix-main-window"};
    testfiles::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.Path()};
    std::unique_ptr<TForm1> form_;
};
