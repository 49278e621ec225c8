// Positions and sizes of the layouts are given in twips (1/1440 inch). At 96
// dots per inch a pixel is 15 twips; Qt's high-DPI scaling maps these
// device-independent pixels onto screens of other densities.
#pragma once

#include <QRect>
#include <QSize>

namespace coordconv {

inline constexpr int kTwipsPerPixel = 15;

constexpr int Pixels(int twips) { return twips / kTwipsPerPixel; }

inline QRect TwipRect(int left, int top, int width, int height) {
  return {Pixels(left), Pixels(top), Pixels(width), Pixels(height)};
}

inline QSize TwipSize(int width, int height) { return {Pixels(width), Pixels(height)}; }

}  // namespace coordconv
