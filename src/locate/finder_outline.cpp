#include "locate/finder_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace glyphor {
namespace {

// Directions in which the ring is looked for from the centre, until one finds it.
constexpr int kStartRays = 8;

// The first pixel of the dark ring along the ray: past the centre and the light ring.
std::optional<std::array<int, 2>> ringPixel(const BinaryPixels& bits, PicturePoint centre,
                                            double dx, double dy, double reach) {
    int changes = 0;
    int colour = 1;
    for (double t = 0; t <= reach; t += 0.5) {
        const int x = static_cast<int>(std::floor(centre.x + dx * t));
        const int y = static_cast<int>(std::floor(centre.y + dy * t));
        const int c = bits.atOrLight(x, y);
        if (c != colour) {
            colour = c;
            if (++changes == 2) {
                return std::array<int, 2>{x, y};
            }
        }
    }
    return std::nullopt;
}

// The ring's pixels, four-connected from start, all within the box of reach round the
// centre; none when they reach its edge or number more than most.
std::optional<std::vector<std::array<int, 2>>> ringPixels(const BinaryPixels& bits,
                                                          PicturePoint centre, double reach,
                                                          std::array<int, 2> start,
                                                          std::size_t most) {
    const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - reach)));
    const int x1 = std::min(bits.width(), static_cast<int>(std::ceil(centre.x + reach)) + 1);
    const int y1 = std::min(bits.height(), static_cast<int>(std::ceil(centre.y + reach)) + 1);
    const int w = x1 - x0;
    const int h = y1 - y0;
    if (w <= 2 || h <= 2) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::array<int, 2>> ring{start};
    seen[static_cast<std::size_t>(start[1] - y0) * w + (start[0] - x0)] = 1;
    for (std::size_t next = 0; next < ring.size(); ++next) {
        const auto [x, y] = ring[next];
        if (x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1 || ring.size() > most) {
            return std::nullopt;
        }
        for (const auto& [dx, dy] : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx;
            const int ny = y + dy;
            std::uint8_t& s = seen[static_cast<std::size_t>(ny - y0) * w + (nx - x0)];
            if (s == 0 && bits.at(nx, ny) == 1) {
                s = 1;
                ring.push_back({nx, ny});
            }
        }
    }
    return ring;
}

}  // namespace

std::optional<std::array<PicturePoint, 4>> finderOutline(const BinaryPixels& bits,
                                                         PicturePoint centre, double reach,
                                                         std::size_t mostPixels) {
    // The ring is one piece: the first ray that meets it finds all of it, or nothing does.
    std::optional<std::vector<std::array<int, 2>>> ring;
    for (int k = 0; k < kStartRays; ++k) {
        const double angle = 2 * std::numbers::pi * k / kStartRays;
        if (const auto start = ringPixel(bits, centre, std::cos(angle), std::sin(angle), reach)) {
            ring = ringPixels(bits, centre, reach, *start, mostPixels);
            break;
        }
    }
    // A ring round the centre, not a speck beside it.
    if (!ring || ring->size() < 16) {
        return std::nullopt;
    }
    // Pixel centres.
    std::vector<PicturePoint> p;
    p.reserve(ring->size());
    PicturePoint middle;
    for (const auto& [x, y] : *ring) {
        p.push_back({x + 0.5, y + 0.5});
        middle.x += x + 0.5;
        middle.y += y + 0.5;
    }
    middle.x /= static_cast<double>(p.size());
    middle.y /= static_cast<double>(p.size());
    auto squared = [](PicturePoint a, PicturePoint b) {
        return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    };
    const int n = static_cast<int>(p.size());
    int a = 0;
    for (int k = 1; k < n; ++k) {
        if (squared(p[k], middle) > squared(p[a], middle)) {
            a = k;
        }
    }
    int c = a;
    for (int k = 0; k < n; ++k) {
        if (squared(p[k], p[a]) > squared(p[c], p[a])) {
            c = k;
        }
    }
    const double ux = p[c].x - p[a].x;
    const double uy = p[c].y - p[a].y;
    int b = -1;
    int d = -1;
    double most = 0;
    double least = 0;
    for (int k = 0; k < n; ++k) {
        const double side = ux * (p[k].y - p[a].y) - uy * (p[k].x - p[a].x);
        if (side > most) {
            most = side;
            b = k;
        }
        if (side < least) {
            least = side;
            d = k;
        }
    }
    // A corner must stand clear of the diagonal: a finder sheared five times as long as it is
    // wide still stands a tenth of it away. The middle of the ring lies inside it.
    const double diagonal = ux * ux + uy * uy;
    if (b < 0 || d < 0 || most < 0.06 * diagonal || -least < 0.06 * diagonal ||
        squared(middle, centre) > diagonal / 16) {
        return std::nullopt;
    }
    // Clockwise on screen (y down) from a: a, then the corner on the side where the turn
    // from a towards c is clockwise.
    std::array<PicturePoint, 4> corners{p[a], p[b], p[c], p[d]};
    const double turn =
        (p[b].x - p[a].x) * (p[c].y - p[a].y) - (p[b].y - p[a].y) * (p[c].x - p[a].x);
    if (turn < 0) {
        std::swap(corners[1], corners[3]);
    }
    return corners;
}

}  // namespace glyphor
