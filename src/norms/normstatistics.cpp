/*
 * Computes sample figures in long double, then repeatedly drops values at least 2.9 deviations
 * from the mean. The norm is the mean of what remains, rounded to two decimals.
 */
#include "normstatistics.h"
#include <cmath>

namespace NormStatistics {

TSampleStats Describe(const std::vector<double> &values)
{
    TSampleStats s;
    s.Count = static_cast<int>(values.size());
    if (s.Count == 0)
        return s;
    long double sum = 0;
    for (double v : values)
        sum += v;
    const long double mean = sum / s.Count;
    long double squares = 0;
    long double maxDiff = 0;
    for (double v : values) {
        const long double d = v - mean;
        squares += d * d;
        maxDiff = std::max(maxDiff, std::fabs(d));
    }
    // A single value divides by 1, giving variance 0.
    const long double variance = squares / (s.Count == 1 ? 1 : s.Count - 1);
    s.Mean = static_cast<double>(mean);
    s.Variance = static_cast<double>(variance);
    s.Deviation = static_cast<double>(std::sqrt(variance));
    s.Bound = RejectionFactor * s.Deviation;
    s.MaxDiff = static_cast<double>(maxDiff);
    return s;
}

TRejectionResult RejectOutliers(std::vector<double> values)
{
    TRejectionResult r;
    for (;;) {
        const TSampleStats s = Describe(values);
        r.Passes << s;
        if (values.empty())
            break;
        std::vector<double> kept;
        kept.reserve(values.size());
        for (double v : values)
            if (std::fabs(v - s.Mean) < s.Bound)
                kept.push_back(v);
        // Take ten ones and 100: the mean is 10, the deviation about 29.85 and the bound about
        // 86.6, so 100 goes. The next pass has deviation 0 and would keep nothing, so it stops
        // with the ten ones and norm 1.
        if (kept.size() == values.size() || kept.empty())
            break;
        values = std::move(kept);
    }
    r.Kept = std::move(values);
    if (!r.Kept.empty()) {
        r.HasNorm = true;
        r.Norm = RoundTo(r.Passes.last().Mean, 2);
    }
    return r;
}

double RoundTo(double value, int decimals)
{
    const long double scale = std::pow(10.0L, decimals);
    // The small nudge keeps values that are a hair below .5 after binary conversion (2.675) rounding
    // up as their decimal form does.
    const long double scaled = static_cast<long double>(value) * scale;
    // For 2.675 at two decimals, 267.4999… plus the nudge floors to 268, giving 2.68.
    const long double rounded = scaled >= 0 ? std::floor(scaled + 0.5L + 1e-9L) : std::ceil(scaled - 0.5L - 1e-9L);
    const double out = static_cast<double>(rounded / scale);
    // Turns a negative zero, as from -0.001 at two decimals, into 0.
    return out == 0.0 ? 0.0 : out;
}

} // namespace NormStatistics
