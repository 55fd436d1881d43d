#pragma once
// "Чому стільки балів?": a person's rating of a year taken apart down to every record: the
// category sums, coefficients and the rating formula with the numbers put in; each record's points,
// the inputs its form held, the norms with their norm set and date, and its formulas with numbers.
#include "normversions.h"
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct TExplainedNorm {
    QString Name;
    int Kind = 0;
    int Column = 1;
    double Value = 0;
};

struct TExplainedRecord {
    QString Category;
    qint64 Key = 0;
    int Kind = 0;
    QString Title;
    std::optional<double> Points;
    bool Traced = false;
    bool Manual = false;
    QString Form;
    QJsonObject Inputs; // input id -> what the form held
    QList<TExplainedNorm> Norms;
    TNormVersionInfo Version;
    QString NormExpr, NormWithNumbers;
    std::optional<double> Time;
    QString ResultExpr, ResultWithNumbers;
    std::optional<double> Recomputed;
    QString Problem; // why the record cannot be replayed, empty when it can
    QString Login, ProgramVersion;
    QDateTime Made;
};

struct TExplanation {
    int Person = 0;
    QString FIO;
    QString Year;
    double SumNM = 0, SumNI = 0, SumOV = 0;
    // The stored rating row (absent until a recalculation made one).
    std::optional<double> R, RNM, RNI, ROV, KNM, KNI, KOV;
    QList<TExplainedRecord> Records;

    double Total() const { return SumNM + SumNI + SumOV; }
    // "R = R_n_m + R_n_i + R_o_v = 1,5 + 2 + 0 = 3,5" and the coefficients.
    QStringList RatingFormulas() const;
    QJsonObject ToJson() const;
    QString ToText() const;
};

class TExplain {
public:
    // Throws EKelvaroError ("Особу ... не знайдено") for an unknown person.
    static TExplanation Person(int personId, const QString &year);
    static bool PersonExists(int personId);
    // The expression with every name it reads replaced by its value.
    static QString WithNumbers(const QString &expr, const std::map<std::string, double> &values);
    // A number as the program shows points ("3,5").
    static QString NumberText(std::optional<double> v);
};
