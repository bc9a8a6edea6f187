// A hatch's boundary paths read group by group, and lines and arcs joined into closed chains.
#include "exchange/DxfPaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

namespace {

constexpr double Degrees = std::numbers::pi / 180;

// Reads a record's groups in order, as a hatch's paths must be read: each path's groups stand in
// a fixed sequence, and the same codes (10, 20) serve every path and the seed points after them.
class TGroupCursor {
public:
  TGroupCursor(const TDxfRecord& record, std::size_t from) : Groups(record.Pairs), At(from) {}
  bool Next(int code) const { return At < Groups.size() && Groups.Code(At) == code; }
  // The value of the next group, which must have the code.
  bool Take(int code, double& value) {
    if (!Next(code)) return false;
    value = DxfReal(Groups.Value(At++));
    return true;
  }
  bool Point(int xCode, TDxfPoint& point) { return Take(xCode, point.X) && Take(xCode + 10, point.Y); }
  std::size_t Position() const { return At; }
  void Rewind(std::size_t to) { At = to; }

private:
  const TDxfGroups& Groups;
  std::size_t At;
};

int Whole(double value) { return std::isfinite(value) ? static_cast<int>(value) : -1; }

// Points of an arc of the ellipse (a circle with a ratio of 1) from the start parameter through
// the sweep (radians, negative clockwise), its end included.
bool ArcPoints(TDxfPoint centre, TDxfPoint major, double ratio, double start, double sweep, double chord,
               TDxfRing& points) {
  const double radius = std::hypot(major.X, major.Y);
  const int count = DxfChordCount(radius, sweep, chord);
  if (count == 0 || !(radius > 0)) return false;
  const TDxfPoint minor{-major.Y * ratio, major.X * ratio};
  for (int k = 0; k <= count; ++k) {
    const double t = start + sweep * k / count;
    points.push_back({centre.X + major.X * std::cos(t) + minor.X * std::sin(t),
                      centre.Y + major.Y * std::cos(t) + minor.Y * std::sin(t)});
  }
  return true;
}

// The sweep from start to end (radians) the way the edge turns: counter-clockwise within (0, 2 pi],
// clockwise the same, negative. A clockwise edge is written with its angles mirrored.
double Sweep(double& start, double end, bool counterClockwise) {
  if (!counterClockwise) {
    start = -start;
    end = -end;
  }
  constexpr double Turn = 2 * std::numbers::pi;
  double sweep = DxfSweepUp(counterClockwise ? end - start : start - end);
  if (sweep > Turn + 1e-12) {
    sweep = std::fmod(sweep, Turn);
    if (sweep <= 1e-12) sweep += Turn;
  }
  return counterClockwise ? sweep : -sweep;
}

bool Meets(TDxfPoint a, TDxfPoint b, double chord) { return std::hypot(a.X - b.X, a.Y - b.Y) <= chord; }

// The parameter of the ellipse's point at the angle from its major axis (radians), taken on
// continuously: the point at angle a is (cos t, ratio sin t) with tan a = ratio tan t, in the
// same quarter of the turn as the angle.
double EllipseParameter(double angle, double ratio) {
  const double offset = std::atan2(std::sin(angle), ratio * std::cos(angle)) - angle;
  return angle + std::remainder(offset, 2 * std::numbers::pi);
}

// One edge of a path as points from its start to its end; false when it cannot be read or drawn.
bool ReadEdge(TGroupCursor& groups, bool last, double chord, TDxfRing& points) {
  double type = 0;
  if (!groups.Take(72, type)) return false;
  TDxfPoint a, b;
  double radius = 0, ratio = 1, start = 0, end = 0, ccw = 1;
  switch (Whole(type)) {
    case 1:
      if (!groups.Point(10, a) || !groups.Point(11, b)) return false;
      points = {a, b};
      return true;
    case 2: {
      if (!groups.Point(10, a) || !groups.Take(40, radius) || !groups.Take(50, start) || !groups.Take(51, end) ||
          !groups.Take(73, ccw))
        return false;
      start *= Degrees;
      const double sweep = Sweep(start, end * Degrees, ccw != 0);
      return ArcPoints(a, {radius, 0}, 1, start, sweep, chord, points);
    }
    case 3: {
      if (!groups.Point(10, a) || !groups.Point(11, b) || !groups.Take(40, ratio) || !groups.Take(50, start) ||
          !groups.Take(51, end) || !groups.Take(73, ccw))
        return false;
      // Drawing programs write an elliptic edge's start and end as the angles of its points from
      // the major axis, not as the ellipse's parameters (which they equal on a circle alone).
      start *= Degrees;
      const double sweep = Sweep(start, end * Degrees, ccw != 0);
      if (!(ratio > 0)) return false;
      const double from = EllipseParameter(start, ratio);
      return ArcPoints(a, b, ratio, from, EllipseParameter(start + sweep, ratio) - from, chord, points);
    }
    case 4: {
      double degree = 0, rational = 0, periodic = 0, knotCount = 0, controlCount = 0;
      if (!groups.Take(94, degree) || !groups.Take(73, rational) || !groups.Take(74, periodic) ||
          !groups.Take(95, knotCount) || !groups.Take(96, controlCount))
        return false;
      std::vector<double> knots;
      for (int k = 0; k < Whole(knotCount); ++k)
        if (!groups.Take(40, knots.emplace_back())) return false;
      std::vector<TDxfPoint> control;
      std::vector<double> weights;
      for (int k = 0; k < Whole(controlCount); ++k) {
        if (!groups.Point(10, control.emplace_back())) return false;
        double weight = 1;
        if (rational != 0 && groups.Take(42, weight)) weights.push_back(weight);
      }
      // Later releases follow with the spline's fit data; after the last edge a 97 group may also
      // be the path's count of source objects, which a 97 of fit data precedes.
      double fitCount = 0;
      const std::size_t before = groups.Position();
      if (groups.Take(97, fitCount)) {
        const bool fit = fitCount > 0 ? groups.Next(11) : groups.Next(97) || !last;
        if (!fit) {
          groups.Rewind(before);
        } else {
          TDxfPoint skipped;
          for (int k = 0; k < Whole(fitCount); ++k)
            if (!groups.Point(11, skipped)) return false;
          if (groups.Next(12)) groups.Point(12, skipped);
          if (groups.Next(13)) groups.Point(13, skipped);
        }
      }
      std::string why;
      return DxfSplineChords(Whole(degree), knots, control, weights, chord, points, why);
    }
    default:
      return false;
  }
}

// The points a hatch's paths may take as chords: arcs are drawn far finer than the groups that
// write them, and a few bytes of arc edges may ask for gigabytes.
constexpr std::size_t MaxHatchPoints = 1 << 22;

// One boundary path as a closed ring in the hatch's own plane; false too when it takes more than
// room points.
bool ReadPath(TGroupCursor& groups, TDxfRing& ring, std::size_t room, double chord) {
  double flags = 0, count = 0;
  if (!groups.Take(92, flags)) return false;
  ring.clear();
  if ((Whole(flags) & 2) != 0) {
    double bulged = 0, closedFlag = 0;
    if (!groups.Take(72, bulged) || !groups.Take(73, closedFlag) || !groups.Take(93, count)) return false;
    std::vector<std::pair<TDxfPoint, double>> vertices;
    for (int v = 0; v < Whole(count); ++v) {
      auto& [point, bulge] = vertices.emplace_back(TDxfPoint{}, 0.0);
      if (!groups.Point(10, point)) return false;
      if (bulged != 0) groups.Take(42, bulge);
    }
    std::string why;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const auto& [a, bulge] = vertices[i];
      const TDxfPoint b = vertices[(i + 1) % vertices.size()].first;
      // A last vertex back on the first closes the path without a side.
      if (!DxfAppendBulge(ring, a, b, i + 1 == vertices.size() && Meets(a, b, chord) ? 0 : bulge, chord, why) ||
          ring.size() > room)
        return false;
    }
  } else {
    if (!groups.Take(93, count)) return false;
    const int edges = Whole(count);
    for (int e = 0; e < edges; ++e) {
      TDxfRing points;
      if (!ReadEdge(groups, e + 1 == edges, chord, points) || points.empty()) return false;
      // An edge drawn from its end to its start still joins the path; the first edge, too, when
      // the second starts or ends at its first point.
      if (e == 1 && !Meets(ring.back(), points.front(), chord) && !Meets(ring.back(), points.back(), chord) &&
          (Meets(ring.front(), points.front(), chord) || Meets(ring.front(), points.back(), chord)))
        std::reverse(ring.begin(), ring.end());
      if (!ring.empty() && !Meets(ring.back(), points.front(), chord) && Meets(ring.back(), points.back(), chord))
        std::reverse(points.begin(), points.end());
      if (!ring.empty() && !Meets(ring.back(), points.front(), chord)) return false;
      ring.insert(ring.end(), points.begin() + (ring.empty() ? 0 : 1), points.end());
      if (ring.size() > room) return false;
    }
  }
  double sources = 0, handle = 0;
  if (groups.Take(97, sources))
    for (int k = 0; k < Whole(sources); ++k)
      if (!groups.Take(330, handle) && !groups.Next(330)) break;
  while (ring.size() > 1 && Meets(ring.front(), ring.back(), chord)) ring.pop_back();
  return ring.size() >= 3;
}

// Whether the point lies inside the ring (crossings of a ray to the right).
bool Inside(const TDxfRing& ring, TDxfPoint p) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if ((ring[i].Y > p.Y) != (ring[j].Y > p.Y) &&
        p.X < (ring[j].X - ring[i].X) * (p.Y - ring[i].Y) / (ring[j].Y - ring[i].Y) + ring[i].X)
      inside = !inside;
  return inside;
}

// A point strictly inside the ring, away from its sides: the middle of the widest stretch inside
// it along the level line halfway across the widest band between its corners' heights, which
// meets no corner. A path touching the one about it shares its sides or corners, never its
// inside, so this point tells which paths hold it where a corner would not.
TDxfPoint InteriorPoint(const TDxfRing& ring) {
  std::vector<double> heights;
  for (const TDxfPoint& p : ring) heights.push_back(p.Y);
  std::sort(heights.begin(), heights.end());
  double y = ring.front().Y, band = -1;
  for (std::size_t k = 0; k + 1 < heights.size(); ++k)
    if (heights[k + 1] - heights[k] > band) {
      band = heights[k + 1] - heights[k];
      y = (heights[k] + heights[k + 1]) / 2;
    }
  std::vector<double> crossings;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if ((ring[i].Y > y) != (ring[j].Y > y))
      crossings.push_back(ring[i].X + (ring[j].X - ring[i].X) * (y - ring[i].Y) / (ring[j].Y - ring[i].Y));
  std::sort(crossings.begin(), crossings.end());
  TDxfPoint inside = ring.front();
  double widest = -1;
  for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
    if (crossings[k + 1] - crossings[k] > widest) {
      widest = crossings[k + 1] - crossings[k];
      inside = {(crossings[k] + crossings[k + 1]) / 2, y};
    }
  return inside;
}

}  // namespace

bool DxfHatchAreas(const TDxfRecord& hatch, const TDxfReading& reading, std::vector<TDxfArea>& areas,
                   std::string& why) {
  // The paths are drawn in the hatch's own plane, at its elevation point's height.
  const TDxfTransform map = reading.Ground(hatch);
  const double chord = reading.Chord / map.Stretch(), elevation = DxfElevation(hatch);
  areas.clear();
  const std::size_t first = hatch.Pairs.Find(91);
  TGroupCursor groups(hatch, first);
  double count = 0;
  if (!groups.Take(91, count) || Whole(count) < 1) {
    why = "a hatch without boundary paths";
    return false;
  }
  // Paths, vertices, knots and control points are kept as they are read: a count that the groups
  // do not bear out asks for no memory.
  std::vector<TDxfRing> rings;
  std::size_t room = MaxHatchPoints;
  for (int k = 0; k < Whole(count); ++k) {
    if (!ReadPath(groups, rings.emplace_back(), room, chord)) {
      why = rings.back().size() > room
                ? "a hatch whose boundary paths take more than " + std::to_string(MaxHatchPoints) +
                      " points to draw within " + DxfNumber(reading.Chord) + " drawing units"
                : "a hatch whose boundary path " + std::to_string(k + 1) + " cannot be read as a closed outline";
      return false;
    }
    room -= rings.back().size();
  }
  for (TDxfRing& ring : rings)
    for (TDxfPoint& point : ring) point = map(point, elevation);
  double style = 0;
  TGroupCursor(hatch, groups.Position()).Take(75, style);
  // Each path's depth: the paths it lies inside, the least of them its parent. Paths do not
  // cross, so one point strictly inside a path tells (a corner of an island may lie on the side
  // of the path about it); only the larger paths whose boxes hold it are asked, so that a hatch
  // of thousands of islands does not ask each of every other.
  std::vector<double> size(rings.size());
  for (std::size_t i = 0; i < rings.size(); ++i) size[i] = std::abs(DxfRingArea(rings[i]));
  std::vector<std::size_t> order(rings.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size[a] > size[b]; });
  std::vector<std::size_t> rank(rings.size());
  for (std::size_t n = 0; n < order.size(); ++n) rank[order[n]] = n;
  TDxfBoxIndex boxes;
  for (const TDxfRing& ring : rings) boxes.Add(DxfRingBox(ring));
  std::vector<int> depth(rings.size(), 0);
  std::vector<long> parent(rings.size(), -1);
  for (std::size_t n = 0; n < order.size(); ++n) {
    const TDxfPoint point = InteriorPoint(rings[order[n]]);
    std::vector<std::size_t> around = boxes.Meeting({point.X, point.Y, point.X, point.Y});
    std::sort(around.begin(), around.end(), [&](std::size_t a, std::size_t b) { return rank[a] > rank[b]; });
    for (const std::size_t m : around)
      if (rank[m] < n && Inside(rings[m], point)) {
        depth[order[n]] = depth[m] + 1;
        parent[order[n]] = static_cast<long>(m);
        break;
      }
  }
  std::map<std::size_t, std::size_t> areaOf;  // a ring of ground: its area's number
  for (const std::size_t i : order) {
    const bool ground = Whole(style) == 2 ? depth[i] == 0 : Whole(style) == 1 ? depth[i] == 0 : depth[i] % 2 == 0;
    if (ground) {
      areaOf[i] = areas.size();
      areas.push_back({rings[i], {}});
    } else if (parent[i] >= 0 && areaOf.count(static_cast<std::size_t>(parent[i])) != 0 &&
               (Whole(style) == 0 || (Whole(style) == 1 && depth[i] == 1))) {
      areas[areaOf[static_cast<std::size_t>(parent[i])]].Holes.push_back(rings[i]);
    }
  }
  return true;
}

bool DxfPiecePoints(const TDxfPlaced& placed, double chord, TDxfRing& points) {
  const TDxfRecord& piece = *placed.Entity;
  const TDxfTransform map = placed.Ground();
  points.clear();
  if (piece.Type() == "LINE") {
    points = {map({piece.GetDouble(10), piece.GetDouble(20)}, piece.GetDouble(30)),
              map({piece.GetDouble(11), piece.GetDouble(21)}, piece.GetDouble(31))};
    return true;
  }
  const double start = piece.GetDouble(50) * Degrees;
  const double sweep = DxfSweepUp(piece.GetDouble(51) * Degrees - start);
  if (!ArcPoints({piece.GetDouble(10), piece.GetDouble(20)}, {piece.GetDouble(40), 0}, 1, start, sweep,
                 chord / map.Stretch(), points))
    return false;
  for (TDxfPoint& point : points) point = map(point, piece.GetDouble(30));
  return true;
}

void DxfChains(const std::vector<TDxfPlaced>& pieces, double chord, std::vector<TDxfChain>& chains,
               std::vector<TDxfLoose>& loose) {
  // Each piece as points from one end to the other, in the world.
  std::vector<TDxfRing> paths(pieces.size());
  std::vector<bool> drawn(pieces.size(), false);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    drawn[i] = DxfPiecePoints(pieces[i], chord, paths[i]);
    if (!drawn[i]) loose.push_back({pieces[i], "an arc that cannot be drawn within " + DxfNumber(chord) + " drawing units"});
  }
  // Ends that meet share a node: ends are put on a grid of the tolerance and matched with the
  // ends in the cells about them.
  std::vector<TDxfPoint> nodes;
  // Cells are whole numbers kept as doubles: a coordinate beyond any whole type keeps a cell of its
  // own (past 2^53 its neighbours are the cell itself).
  std::map<std::pair<double, double>, std::vector<std::size_t>> cells;
  auto nodeOf = [&](TDxfPoint p) {
    const double cx = std::floor(p.X / chord), cy = std::floor(p.Y / chord);
    for (const double x : {cx - 1, cx, cx + 1})
      for (const double y : {cy - 1, cy, cy + 1})
        if (const auto found = cells.find({x, y}); found != cells.end())
          for (const std::size_t n : found->second)
            if (Meets(nodes[n], p, chord)) return n;
    nodes.push_back(p);
    cells[{cx, cy}].push_back(nodes.size() - 1);
    return nodes.size() - 1;
  };
  std::vector<std::array<std::size_t, 2>> ends(pieces.size());
  std::vector<std::vector<std::size_t>> at;  // the pieces at each node
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!drawn[i]) continue;
    // A piece lying wholly within the tolerance of its start (a line of no length at a corner, a
    // traverse's closing line of a few thousandths, a fillet of a tiny radius) is one point: it
    // adds nothing to a ring, and its ends joined at that point would make a branch of it.
    if (std::all_of(paths[i].begin(), paths[i].end(), [&](TDxfPoint p) { return Meets(paths[i].front(), p, chord); })) {
      drawn[i] = false;
      loose.push_back({pieces[i], "a piece lying within the " + DxfNumber(chord) +
                                      " drawing units in which points are taken as one: it adds nothing to a ring"});
      continue;
    }
    ends[i] = {nodeOf(paths[i].front()), nodeOf(paths[i].back())};
    at.resize(nodes.size());
    at[ends[i][0]].push_back(i);
    at[ends[i][1]].push_back(i);
  }
  // Connected linework: closed without a branch when every node holds two ends.
  std::vector<long> component(pieces.size(), -1);
  long components = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!drawn[i] || component[i] >= 0) continue;
    std::vector<std::size_t> stack{i}, members;
    component[i] = components;
    bool simple = true;
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      members.push_back(p);
      for (const std::size_t node : ends[p]) {
        if (at[node].size() != 2) simple = false;
        for (const std::size_t q : at[node])
          if (component[q] < 0) {
            component[q] = components;
            stack.push_back(q);
          }
      }
    }
    ++components;
    std::sort(members.begin(), members.end());
    const bool selfClosed = members.size() == 1 && ends[i][0] == ends[i][1];
    if (!simple && !selfClosed) {
      const bool branches = std::any_of(members.begin(), members.end(), [&](std::size_t p) {
        return at[ends[p][0]].size() > 2 || at[ends[p][1]].size() > 2;
      });
      for (const std::size_t p : members)
        loose.push_back({pieces[p], branches ? "a piece of linework that branches (lines shared by areas side by side): "
                                               "join each area's lines into a closed polyline"
                                             : "a piece of linework whose ends meet no closed chain"});
      continue;
    }
    // Walk the cycle from its earliest piece.
    TDxfChain chain;
    std::size_t piece = members.front(), node = ends[piece][0];
    do {
      chain.Members.push_back(pieces[piece]);
      TDxfRing path = paths[piece];
      if (ends[piece][0] != node) std::reverse(path.begin(), path.end());
      chain.Ring.insert(chain.Ring.end(), path.begin(), path.end() - 1);
      node = ends[piece][0] == node ? ends[piece][1] : ends[piece][0];
      const auto& there = at[node];
      piece = there[0] == piece ? there[1] : there[0];
    } while (piece != members.front() && chain.Members.size() <= members.size());
    chains.push_back(std::move(chain));
  }
}
