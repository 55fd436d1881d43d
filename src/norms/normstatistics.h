#pragma once
// The statistics by which staff proposals become a norm: mean, variance, deviation and the
// rejection of outliers beyond 2.9 deviations, repeated until a pass rejects nothing.
#include <QList>
#include <vector>

struct TSampleStats {
    int Count = 0;
    double Mean = 0;
    double Variance = 0;  // 1/(n-1) of the squared differences; 1/n for a single value
    double Deviation = 0; // square root of the variance
    double Bound = 0;     // values at least this far from the mean are rejected
    double MaxDiff = 0;   // the largest distance of a value from the mean
};

struct TRejectionResult {
    std::vector<double> Kept;
    QList<TSampleStats> Passes; // one per pass; the last one rejected nothing
    // The norm: the mean of the kept values; undefined (false) only for an empty sample.
    bool HasNorm = false;
    double Norm = 0;
};

namespace NormStatistics {
constexpr double RejectionFactor = 2.9;

TSampleStats Describe(const std::vector<double> &values);
// Repeats the passes until none rejects. A pass that would reject every remaining value (they are
// all equal, so the deviation is 0) rejects none: their common value is the norm.
TRejectionResult RejectOutliers(std::vector<double> values);
// Round half away from zero to the given number of decimals (2, 0 or -1 for tens).
double RoundTo(double value, int decimals);
} // namespace NormStatistics
