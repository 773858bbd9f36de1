#pragma once
// The Qt side of a menu item, for the platform's own sources.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "widgets/Menus.h"

struct TMenuItem::Impl {
    QAction* action = nullptr;
    QMenu* menu = nullptr;   // created with the first child
    QPointer<QMenuBar> bar;  // the root item of a menu shown by a form: its children live here
    bool root = false;
};
