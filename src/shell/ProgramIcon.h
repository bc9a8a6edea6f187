// The program's icon: a raindrop over a runoff hydrograph, the window icon of every window.
#pragma once

#include <QIcon>

// The icon at the sizes desktops ask for; the shapes are those of data/icons/pluvexis.svg.
QIcon ProgramIcon();
