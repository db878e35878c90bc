#pragma once

class MainUI;

// The tooltips of the main window's own controls.
class ControlTooltips
{
public:
    static void setTooltips (MainUI& window);
};
