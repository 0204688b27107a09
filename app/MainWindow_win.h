#pragma once
// MainWindow: the window list, the opacity slider, three buttons and the
// right-click menu with the two presets.

#include "app/framework/Framework_win.h"

const WindowLayout& MainWindowLayout();
