/*
 * Finds the silhouette of the projected layers. outline() gathers the faces as polygons, cuts each
 * layer edge where face edges cross it, and asks insideAny() about a point on either side of each
 * piece's middle. The polygons are pointers into the layers, so these must stay unchanged during
 * the call.
 */
#include "design/kestrin_cube_internal.h"

#include <algorithm>
#include <cmath>

namespace KestrinCube::detail {

namespace {

bool insideAny(const std::vector<const std::array<QPointF, 4>*>& polygons, QPointF point) {
    return std::any_of(polygons.begin(), polygons.end(),
                       [&](const std::array<QPointF, 4>* polygon) { return contains(*polygon, point); });
}

}  // namespace

// Each edge is cut wherever another face's edge crosses it; a piece whose
// both sides are covered by faces lies inside the drawing and is dropped, so
// the thick stroke follows only the silhouette.
std::vector<Segment> outline(const std::array<Layer, 3>& layers) {
    std::vector<const std::array<QPointF, 4>*> polygons;
    std::vector<Segment> polygonEdges;
    for (const Layer& layer : layers) {
        for (const Face& face : layer.faces) {
            polygons.push_back(&face.points);
            for (const Segment& edge : ring(face.points)) polygonEdges.push_back(edge);
        }
    }

    std::vector<Segment> result;
    std::vector<double> cuts;
    for (const Layer& layer : layers) {
        for (const Segment& segment : layer.edges) {
            const QPointF a = segment.a;
            const double dx = segment.b.x() - a.x();
            const double dy = segment.b.y() - a.y();
            const double length = std::hypot(dx, dy);

            // Drops the cuts of the edge before; the 1 makes the last piece end at b.
            cuts.assign(1, 1.0);
            for (const Segment& edge : polygonEdges) {
                const double ex = edge.b.x() - edge.a.x();
                const double ey = edge.b.y() - edge.a.y();
                const double den = dx * ey - dy * ex;
                // Parallel edges, the edge itself among them, have no single crossing.
                if (std::abs(den) < 0.000000001) continue;
                const double wx = edge.a.x() - a.x();
                const double wy = edge.a.y() - a.y();
                // Solves a + t * d = edge.a + u * e. For d = (10, 0) and an edge from (4, -5) to
                // (4, 5), t is 0.4 and u is 0.5.
                const double t = (wx * ey - wy * ex) / den;
                const double u = (wx * dy - wy * dx) / den;
                // The segment's own ends need no cut, while the slack on u keeps crossings at the
                // other edge's ends.
                if (0.000001 < t && t < 0.999999 && -0.000001 <= u && u <= 1.000001) cuts.push_back(t);
            }
            std::sort(cuts.begin(), cuts.end());

            // Keeps an edge of no length from dividing by zero.
            const double reach = std::max(length, 0.000000001);
            // Steps 1.1 points off the edge, square to it.
            const double nx = -dy / reach * 1.1;
            const double ny = dx / reach * 1.1;

            double prev = 0;
            for (const double t : cuts) {
                // An edge shared by two faces gives the same cut twice; the empty piece between is
                // skipped.
                if (t - prev >= 0.000001) {
                    const double along = (prev + t) * 0.5;
                    const QPointF mid(a.x() + dx * along, a.y() + dy * along);
                    const bool interior =
                        insideAny(polygons, {mid.x() + nx, mid.y() + ny}) && insideAny(polygons, {mid.x() - nx, mid.y() - ny});
                    if (!interior) {
                        result.push_back({{a.x() + dx * prev, a.y() + dy * prev}, {a.x() + dx * t, a.y() + dy * t}});
                    }
                }
                prev = t;
            }
        }
    }
    return result;
}

}  // namespace KestrinCube::detail
