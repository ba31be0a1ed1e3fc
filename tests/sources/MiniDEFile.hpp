// Minimal reader of a big-endian JPL DE binary file (header and Chebyshev
// records), written from JPL's published file layout and kept apart from the
// program's own reader so that tests compare the series with an independent
// evaluation of the JPL coefficients.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/Extended.hpp"
#include "frames/Frames.hpp"

namespace mv::test {

class TMiniDEFile {
public:
    // JPL body indices of the coefficient pointers: Mercury 0 .. Pluto 8,
    // Moon (geocentric) 9, Sun 10.
    static constexpr int Moon = 9;
    static constexpr int Sun = 10;

    explicit TMiniDEFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (data_.size() < 2900) return;
        ss_[0] = Double(2652);
        ss_[1] = Double(2660);
        ss_[2] = Double(2668);
        au_ = Double(2680);
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 3; ++j) ipt_[i][j] = Int(2696 + 4 * (3 * i + j));
        denum_ = Int(2840);
        // Record length: the largest coefficient index over all bodies, in doubles.
        int last = 0;
        for (int i = 0; i < 12; ++i) last = std::max(last, ipt_[i][0] + 3 * ipt_[i][1] * ipt_[i][2] - 1);
        last = std::max(last, Int(2844) + 3 * Int(2848) * Int(2852) - 1);
        recordBytes_ = static_cast<std::size_t>(last) * 8;
    }
    bool Ok() const { return recordBytes_ > 0 && data_.size() > 2 * recordBytes_; }
    double First() const { return ss_[0]; }
    double Last() const { return ss_[1]; }
    int DENumber() const { return denum_; }
    double AU() const { return au_; }
    int Pointer(int body, int k) const { return ipt_[body][k]; }
    std::size_t RecordBytes() const { return recordBytes_; }

    // Position (km) and velocity (km/day) of JPL body 0..10 at JD t (TDB):
    // barycentric, the Moon geocentric. T_k and T'_k by their recurrences.
    void State(int body, double t, TVector& pos, TVector& vel) const
    {
        const auto rec = static_cast<std::size_t>((t - ss_[0]) / ss_[2]);
        const std::size_t base = (2 + rec) * recordBytes_;
        const double t0 = Double(base);
        const double t1 = Double(base + 8);
        const int start = ipt_[body][0], ncf = ipt_[body][1], nsub = ipt_[body][2];
        const double span = (t1 - t0) / nsub;
        const int sub = std::min(nsub - 1, static_cast<int>((t - t0) / span));
        const Extended x = 2.0L * (t - (t0 + sub * span)) / span - 1.0L;
        for (int c = 0; c < 3; ++c) {
            const std::size_t off = base + static_cast<std::size_t>(start - 1 + (sub * 3 + c) * ncf) * 8;
            Extended p0 = 1, p1 = x, d0 = 0, d1 = 1;
            Extended p = Double(off) + Double(off + 8) * x, dp = Double(off + 8);
            for (int k = 2; k < ncf; ++k) {
                const Extended p2 = 2 * x * p1 - p0, d2 = 2 * p1 + 2 * x * d1 - d0;
                const double a = Double(off + static_cast<std::size_t>(k) * 8);
                p += a * p2;
                dp += a * d2;
                p0 = p1, p1 = p2, d0 = d1, d1 = d2;
            }
            pos[static_cast<std::size_t>(c)] = p;
            vel[static_cast<std::size_t>(c)] = dp * 2.0L / span;
        }
    }
    TVector Position(int body, double t) const
    {
        TVector pos{}, vel{};
        State(body, t, pos, vel);
        return pos;
    }

private:
    std::uint64_t Raw(std::size_t at, int n) const
    {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | data_[at + static_cast<std::size_t>(i)];
        return v;
    }
    double Double(std::size_t at) const
    {
        const std::uint64_t u = Raw(at, 8);
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    int Int(std::size_t at) const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Raw(at, 4))); }

    std::vector<unsigned char> data_;
    double ss_[3]{};
    double au_ = 0;
    int ipt_[12][3]{};
    int denum_ = 0;
    std::size_t recordBytes_ = 0;
};

}  // namespace mv::test
