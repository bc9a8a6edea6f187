// Pictures of windows as the tests leave them, for a person to look at. Nothing is written on a
// passing run; a failing test's pictures go to its own folder under the test temporary folder, and
// PLUVEXIS_TEST_PICTURES=folder asks for every picture of every test in that folder.
#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Keeps the picture under the name (a file name ending in .png) until the test ends.
void KeepPicture(const QImage& image, const QString& name);
// The widget grabbed as it is drawn now; returns the picture for the test to inspect.
QImage KeepPicture(QWidget& widget, const QString& name);

// The folder a failing test's pictures are written to ("<temp>/pluvexis-pictures/Suite.Test/").
QString FailedPictureFolder(const QString& suite, const QString& test);

// Installed once by the test program: writes the pictures of a failed test when it ends.
void InstallPictureKeeper();
