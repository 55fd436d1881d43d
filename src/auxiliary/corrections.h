#pragma once
// The two administrative corrections of a person's teaching year: the unloading coefficients kept in
// the person's rating row, and the extra points for supporting web sites. Window-free, so the
// windows stay thin and the rules can be tested without a display.
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

class TQuery;

// The three work directions in the order the windows show them.
using TTriple = std::array<QVariant, 3>;

struct TSitePoints {
    int Rows = 0;                            // rows found for the person and year
    std::array<double, 3> Points{0, 0, 0}; // institute/faculty, department, thematic project
};

class TCorrectionStore {
public:
    // Persons with a rating row of the year whose surname contains the text (any position), once per
    // post, ordered by full name; the columns the coefficient list shows.
    static void SearchRated(TQuery &query, const QString &surnamePart, const QString &year);
    // Persons with a current post whose surname contains the text, ordered by full name.
    static void SearchCurrent(TQuery &query, const QString &surnamePart);
    // Every site-support row of a person, all teaching years.
    static void SiteRows(TQuery &query, int personId);

    // Writes the three coefficients of the person's rating row of the year; a Null value clears one.
    // Returns the number of rating rows changed.
    static int SaveCoefficients(int personId, const QString &year, const TTriple &coefficients);

    static TSitePoints LoadSitePoints(int personId, const QString &year);
    // One row per person and year: updated when it exists, inserted otherwise, in one transaction.
    static void SaveSitePoints(int personId, const QString &year, const std::array<double, 3> &points);
    static void RemoveSiteRow(int id);

    // The coefficient a box holds: Null for a blank box, the number typed with a decimal comma or
    // point; nullopt for text that is no number.
    static std::optional<QVariant> CoefficientFromText(const QString &text);
    // The points a box holds: 0 for a blank box or text that is no number.
    static double PointsFromText(const QString &text);
};
