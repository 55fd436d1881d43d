#pragma once
// The data of the statistical reports: each function runs the report's statements for its inputs and
// returns the data sets under the names the templates bind (frxDBDataset_Zvit<N>[_<k>]) with the
// text objects MyMemo / MyMemo1. The windows and "kelvaro-admin report" both build from here.
#include "reports/reportdata.h"
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// A pick-list entry: an identifier and the name the list shows.
struct TNamedId {
    int ID = -1;
    QString Name;
};

// ---- Registered users (TFormZvit1)
TReportData RegisteredUsersData(const QString &year);

// ---- Department ratings by direction of work (TFormZvit3)
// In the order of the templates: teaching-methodological, scientific-innovative, organisational-educational.
enum class TWorkKind { wkNM, wkNI, wkOV };
enum class TRange { rgAll, rgMax, rgMin };
// 0 ("Zvit3", frxDBDataset_Zvit3) to 8 ("Zvit3_8", frxDBDataset_Zvit3_8).
int DepartmentRatingVariant(TWorkKind kind, TRange range);
QString DepartmentRatingTemplate(int variant); // "Zvit3.fr3", "Zvit3_1.fr3", ...
// count: how many departments the limited ranges list (ignored for rgAll).
TReportData DepartmentRatingData(const QString &year, TWorkKind kind, TRange range, int count);

// ---- Participation for a period (TFormZvit5): both days count in full.
TReportData ParticipationData(const QDate &from, const QDate &to);

// ---- Heads of departments (TFormZvit6)
TReportData HeadsData(const QString &year);

// ---- Rating histograms (TFormZvit9, TFormZvit10, TFormZvit11, TFormZvit11_1)
struct THistogramBin {
    int N = 0;  // lower bound, inclusive
    int Nk = 0; // upper bound, exclusive
    bool operator==(const THistogramBin &) const = default;
};
// A step or count as typed: a whole number of at least 1, otherwise nothing.
std::optional<int> ParseWholeNumber(const QString &text);
// From 0 while the lower bound is at most highest + step, bins of the step; none without a highest.
QList<THistogramBin> HistogramBins(std::optional<double> highest, int step);
// The highest overall rating of the year over current posts (no rated person: nothing).
std::optional<double> HighestRating(const QString &year);
// "[0; 10)".
QString BinLabel(const THistogramBin &bin);

enum class THistogramScope { hsUniversity, hsFaculty, hsPost, hsSeniorLecturer };

// What tells one histogram window from another.
struct THistogramSpec {
    QString WindowName;      // "TFormZvit10"
    QString Caption;         // the menu entry, also the report's caption
    QString Number;          // "10": data sources frxDBDataset_Zvit<Number>[_k]
    QString TemplateName;    // "Zvit10.fr3"
    QString RtfTemplateName; // the Word export's own template, empty when the same
    THistogramScope Scope = THistogramScope::hsUniversity;
    QString ChoiceLabel;     // "Факультет" / "Посада"; empty without a pick list
    QString ChoiceMessage;   // the message when nothing is picked
    QString FixedChoice;     // the fixed text of a window without a pick list ("старший викладач")
};
const QList<THistogramSpec> &HistogramSpecs();
const THistogramSpec *FindHistogramSpec(const QString &windowName);
// The pick list of a scope (faculties or post subtypes); empty for the others.
QList<TNamedId> HistogramChoices(THistogramScope scope);

// Counts per bin of the persons whose R, R_n_m, R_n_i and R_o_v lie in it (bins without persons are
// left out); the bins are the caller's, so nothing is shared with other users. choiceId restricts to
// the faculty or post subtype; choiceText goes to MyMemo1.
TReportData HistogramData(const THistogramSpec &spec, const QString &year, const QList<THistogramBin> &bins,
                          std::optional<double> highest, int choiceId, const QString &choiceText);

// ---- Age groups (TFormZvit12)
// [20,30) to [90,100).
QList<THistogramBin> AgeBins();
// Averages of R, R_n_m, R_n_i, R_o_v per age bin, the age being thisYear minus the birth year.
TReportData AgeAveragesData(const QString &year, const QList<THistogramBin> &bins, int thisYear);
