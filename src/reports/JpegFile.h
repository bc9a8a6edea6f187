// JPEG pictures encoded with libjpeg from an image in memory.
#pragma once

#include <string>

#include <QImage>

// The image as JPEG file bytes at the given quality (1 to 100). Raises Exception with
// libjpeg's message when it fails.
std::string EncodeJpeg(const QImage& image, int quality);
