#pragma once
// Message boxes shown while a test runs an action.
#include <QString>

#include <functional>

// Runs action and returns the text of the message box it showed, closing it; empty for none.
QString MessageShownBy(const std::function<void()>& action);
