// The convex hull of a plane point set, and whether a point lies in it, with
// exact orientation tests: a point on the boundary is inside, however its
// coordinates round.
#pragma once

#include <span>
#include <vector>

namespace coordconv {

// The sign of the determinant (b - a) x (c - a): 1 when a, b, c turn
// counterclockwise, -1 clockwise, 0 when they lie on one line. Exact for
// every finite input whose products do not overflow.
int Orientation(double ax, double ay, double bx, double by, double cx, double cy);

// The corners of the convex hull of points 1..n (positions 0 unused),
// counterclockwise from the one with the least x (then least y), as
// positions into the spans; points on an edge are not corners, points that
// are not finite are left out. Two corners when all points lie on one line,
// one when they coincide, none when n < 1.
std::vector<int> ConvexHull(std::span<const double> x, std::span<const double> y, int n);

// Whether (px, py) lies in the hull (boundary included).
bool InsideHull(const std::vector<int>& hull, std::span<const double> x, std::span<const double> y,
                double px, double py);

}  // namespace coordconv
