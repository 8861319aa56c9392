#pragma once
// The framework's own reach into TWindow: its widget and its child objects.

#include <vector>

#include "window.h"

class QWidget;

struct TFrameworkAccess {
    static void SetHandle(TWindow& window, QWidget* widget);
    static const std::vector<TWindow*>& Children(const TWindow& window) { return window.Children; }
    // Makes child a child of parent, as a frame takes its client.
    static void Adopt(TWindow& parent, TWindow& child);
};
