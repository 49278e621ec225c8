// The labels of the picture: none over another or over a symbol, all within
// the frame; those that must stand always there; the rest dropped where
// there is no room, and all of them where there is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <QRectF>

#include "plot/LabelPlacement.h"

namespace coordconv {
namespace {

bool Overlap(const QRectF& a, const QRectF& b) {
  return std::min(a.right(), b.right()) > std::max(a.left(), b.left()) &&
         std::min(a.bottom(), b.bottom()) > std::max(a.top(), b.top());
}

TEST(LabelPlacementTest, NoLabelCoversAnotherAndTheMarkedOnesStand) {
  const QRectF frame(0.0, 0.0, 400.0, 300.0);
  const QSizeF size(30.0, 14.0);
  struct Case {
    const char* what;
    std::vector<QPointF> points;
    std::vector<bool> always;
    std::size_t least, most;  // labels placed
  };
  std::vector<QPointF> grid, crowd, edges;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) grid.emplace_back(40.0 + 80.0 * i, 40.0 + 70.0 * j);
  for (int i = 0; i < 200; ++i) crowd.emplace_back(200.0 + (i % 20) * 0.5, 150.0 + (i / 20) * 0.5);
  edges = {{1.0, 1.0}, {399.0, 1.0}, {1.0, 299.0}, {399.0, 299.0}, {200.0, 0.5}};
  std::vector<bool> crowdAlways(crowd.size(), false);
  crowdAlways[7] = crowdAlways[150] = true;
  const Case cases[] = {
      // Points far apart: every label.
      {"grid", grid, std::vector<bool>(grid.size(), false), grid.size(), grid.size()},
      // Two hundred points on one spot: the two that must stand and no more
      // than the eight places around the spot hold.
      {"crowd", crowd, crowdAlways, 2, 8},
      // At the frame's corners and edges: inside it, each one.
      {"edges", edges, std::vector<bool>(edges.size(), true), edges.size(), edges.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LabelRequest> requests;
    std::vector<QRectF> symbols;
    for (std::size_t k = 0; k < c.points.size(); ++k) {
      requests.push_back({c.points[k], size, c.always[k]});
      symbols.emplace_back(c.points[k].x() - 3.0, c.points[k].y() - 3.0, 6.0, 6.0);
    }
    const auto placed = PlaceLabels(requests, frame, 4.0, symbols);
    ASSERT_EQ(placed.size(), requests.size());
    std::size_t count = 0;
    for (std::size_t k = 0; k < placed.size(); ++k) {
      if (c.always[k]) {
        EXPECT_TRUE(placed[k].has_value()) << k;
      }
      if (!placed[k]) continue;
      ++count;
      const QRectF& r = *placed[k];
      EXPECT_EQ(r.size(), size);
      EXPECT_TRUE(frame.contains(r)) << k;
      if (c.always[k]) continue;
      for (std::size_t j = 0; j < placed.size(); ++j)
        if (j != k && placed[j]) {
          EXPECT_FALSE(Overlap(r, *placed[j])) << k << " over " << j;
        }
      for (const QRectF& s : symbols) EXPECT_FALSE(Overlap(r, s)) << k;
    }
    EXPECT_GE(count, c.least);
    EXPECT_LE(count, c.most);
  }
}

// A label lies beside its point, the clearance away: above and right when
// nothing is in the way, elsewhere around it when something is.
TEST(LabelPlacementTest, ALabelLiesBesideItsPoint) {
  const QRectF frame(0.0, 0.0, 200.0, 200.0);
  const std::vector<LabelRequest> alone = {{QPointF(100.0, 100.0), QSizeF(20.0, 10.0), false}};
  const auto first = PlaceLabels(alone, frame, 5.0, {});
  ASSERT_TRUE(first[0].has_value());
  EXPECT_EQ(*first[0], QRectF(105.0, 85.0, 20.0, 10.0));
  // The place above and right taken by a symbol: another place around it.
  const std::vector<QRectF> blocking = {QRectF(104.0, 84.0, 22.0, 12.0)};
  const auto second = PlaceLabels(alone, frame, 5.0, blocking);
  ASSERT_TRUE(second[0].has_value());
  EXPECT_FALSE(Overlap(*second[0], blocking[0]));
  EXPECT_LE(std::abs(second[0]->center().x() - 100.0), 5.0 + 20.0);
  EXPECT_LE(std::abs(second[0]->center().y() - 100.0), 5.0 + 10.0);
  // A point outside the frame: no label.
  const std::vector<LabelRequest> outside = {{QPointF(-10.0, 50.0), QSizeF(20.0, 10.0), true}};
  EXPECT_FALSE(PlaceLabels(outside, frame, 5.0, {})[0].has_value());
}

}  // namespace
}  // namespace coordconv
