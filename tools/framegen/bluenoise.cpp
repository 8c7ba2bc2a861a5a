#include "bluenoise.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int n = blueNoiseSize;
constexpr int cells = n * n;

// Energy of a set of points seen from every cell: a Gaussian of each point's
// toroidal distance, in integers so that sums are exact and ties resolve the
// same way everywhere.
class Energy
{
public:
    Energy()
        : kernel(cells)
        , energy(cells, 0)
    {
        constexpr double sigma = 1.5;
        for (int dy = 0; dy < n; ++dy) {
            for (int dx = 0; dx < n; ++dx) {
                const int wx = std::min(dx, n - dx);
                const int wy = std::min(dy, n - dy);
                const double g = std::exp(-(wx * wx + wy * wy) / (2 * sigma * sigma));
                kernel[dy * n + dx] = std::llround(g * (1 << 20));
            }
        }
    }

    void add(int cell, int sign)
    {
        const int cx = cell % n;
        const int cy = cell / n;
        for (int y = 0; y < n; ++y) {
            const int ky = ((y - cy + n) % n) * n;
            for (int x = 0; x < n; ++x)
                energy[y * n + x] += sign * kernel[ky + (x - cx + n) % n];
        }
    }

    // The set cell with the most energy (tightest cluster) or the free cell
    // with the least (largest void); the first in scan order on ties.
    int extreme(const std::vector<bool> &set, bool inSet) const
    {
        int best = -1;
        for (int i = 0; i < cells; ++i) {
            if (set[i] != inSet)
                continue;
            if (best < 0 || (inSet ? energy[i] > energy[best] : energy[i] < energy[best]))
                best = i;
        }
        return best;
    }

private:
    std::vector<std::int64_t> kernel;
    std::vector<std::int64_t> energy;
};

BlueNoiseMask makeMask()
{
    // A random start with a tenth of the cells set, relaxed until the
    // tightest cluster is the void it would move to.
    std::vector<bool> start(cells, false);
    Energy startEnergy;
    std::mt19937 random(1u);
    int placed = 0;
    while (placed < cells / 10) {
        const int cell = int(random() % cells);
        if (!start[cell]) {
            start[cell] = true;
            startEnergy.add(cell, 1);
            ++placed;
        }
    }
    while (true) {
        const int cluster = startEnergy.extreme(start, true);
        start[cluster] = false;
        startEnergy.add(cluster, -1);
        const int gap = startEnergy.extreme(start, false);
        start[gap] = true;
        startEnergy.add(gap, 1);
        if (gap == cluster)
            break;
    }

    BlueNoiseMask mask {};
    // Ranks below the start: take away the tightest clusters.
    {
        std::vector<bool> set = start;
        Energy energy = startEnergy;
        for (int rank = placed - 1; rank >= 0; --rank) {
            const int cluster = energy.extreme(set, true);
            set[cluster] = false;
            energy.add(cluster, -1);
            mask[cluster] = std::uint16_t(rank);
        }
    }
    // Ranks above it: fill the largest voids.
    std::vector<bool> set = start;
    Energy energy = startEnergy;
    for (int rank = placed; rank < cells; ++rank) {
        const int gap = energy.extreme(set, false);
        set[gap] = true;
        energy.add(gap, 1);
        mask[gap] = std::uint16_t(rank);
    }
    return mask;
}

} // namespace

const BlueNoiseMask &blueNoiseMask()
{
    static const BlueNoiseMask mask = makeMask();
    return mask;
}
