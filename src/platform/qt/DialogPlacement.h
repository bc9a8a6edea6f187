// Where dialogs open: wholly on the screen that holds the window they are opened from, the title
// bar a window manager adds counted in, and wide enough for their whole title. One rule for every
// dialog of the program: the dialog kit's place themselves as they show (after filling their
// fields), and every other dialog (message boxes, status windows, pickers, file and print
// dialogs) is placed by a filter of the application's events.
#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;

// Where a dialog's frame goes: centred on its owner's frame (on the area's centre without one),
// then moved as little as it takes to stand wholly inside the area, the available part of the
// screen that holds the owner; a frame larger than the area keeps its top left corner, with the
// title bar and the system menu, inside it.
QRect PlaceDialogFrame(const QRect& frame, const QRect& owner, const QRect& area);

// The frame a window manager puts around a dialog, as it stands once known, else as it is likely
// to be: a title bar above (the text's height and room around it) and thin borders.
QMargins DialogFrameMargins(const QWidget& dialog);

// The outer width a dialog needs for the window manager to show its whole title: the text in the
// title font, beside the icon and two buttons, each about as wide as the bar is high.
int DialogTitleWidth(const QString& title);

// The window a dialog is opened from: its parent's window, else the window the user was working
// in, else the program's main window; none before any is shown.
QWidget* DialogOwner(const QWidget& dialog);

// Widens the dialog so that its whole title shows, and keeps it so when its fields change later:
// where its layout sets its size, through a floor inside that layout.
void KeepDialogTitleWhole(QWidget& dialog);

// Places the dialog's frame on the available area of its owner's screen (the primary screen
// without one): centred on the owner, or with centreOnScreen on the area.
void PlaceDialogOnOwnerScreen(QWidget& dialog, bool centreOnScreen = false);

// A dialog that grew, or was put where it stood last time, moves as little as it takes to stand
// wholly on its screen again.
void KeepDialogOnScreen(QWidget& dialog);

// Whether the dialog has been placed by one of the above; a dialog so placed is left where it is
// by the filter below.
bool IsDialogPlaced(const QWidget& dialog);

// Marks a dialog that places itself as it first shows, once its fields are filled (with the two
// calls above): the filter leaves that placement to it, and from then on keeps it on its screen
// and its title whole as it does every dialog's. Installs the filter if it is not yet.
void PlacesItselfAsItShows(QWidget& dialog);

// Installs, once, the filter that gives every dialog of the application the rule above as it
// first shows, keeps one that grows on its screen and one whose title changes whole.
void InstallDialogPlacement();
