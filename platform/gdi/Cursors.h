#pragma once
// Cursors. LoadCursor(nullptr, id) gives the system cursor (nullptr for unknown ids); SetCursor
// puts it up for the whole application at once and returns the previous one.
#include <cstddef>

struct CursorObject;
using HCURSOR = const CursorObject*;
constexpr int IDC_ARROW = 32512, IDC_WAIT = 32514;
HCURSOR LoadCursor(std::nullptr_t instance, int id);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
