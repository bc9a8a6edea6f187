// The help that is no single topic: the Help menu's index, manual and support addresses, and F1,
// which opens the topic of whatever has the focus.
#pragma once

#include <string>

class QWidget;

// Where a help setting leads: a web address or an absolute file as it stands, else a page of the
// help folder.
std::string HelpAddress(const std::string& setting);
// Opens the address of a help setting in the desktop's browser; a page that is missing or cannot
// be opened is reported, never passed over in silence.
void OpenHelpAddress(const std::string& setting);

// The help topic of a widget: its own "helpContext" property, else its nearest parent's; a menu
// gives its highlighted item's. 0 (the contents) when none has one.
int HelpContextOf(QWidget* widget);
// Makes F1 open help anywhere in the program: a dialog with a Help button answers as that button
// does, anything else by HelpContextOf the focused widget. The main window installs it, with its
// own topic for the diagram and the tool bars.
void InstallHelpKey(QWidget* mainWindow, int mainWindowContext);
