#pragma once
// What the rating histograms draw, without a window: the bars of a teaching year (persons of the
// university, of a faculty or of a department; average ratings of faculties or of the departments
// of one faculty), their titles, paging by 30 bars, and the chart as SVG text.
#include <QList>
#include <QString>
#include <optional>

enum class THistogramKind { hkUniversity, hkFaculty, hkDepartment, hkFacultyAverages, hkDepartmentAverages };

struct THistogramBar {
    QString Label;
    double Value = 0;
    bool operator==(const THistogramBar &o) const { return Label == o.Label && Value == o.Value; }
};

// The bars in the order the server gives them. subdivisionId is the faculty or department of the
// kinds that need one (ignored by the others).
QList<THistogramBar> LoadHistogram(THistogramKind kind, const QString &year, int subdivisionId = -1);
// Whether the kind needs a subdivision besides the year.
bool NeedsSubdivision(THistogramKind kind);

struct TSubdivisionName {
    int Id = -1;
    QString Name;
    QString Abbreviation;
};
// A subdivision by its id; none when there is no such row.
std::optional<TSubdivisionName> ReadSubdivision(int id);
// The parent (faculty or institute) of a subdivision; none when it has no parent row.
std::optional<TSubdivisionName> ParentSubdivision(int id);
// The current departments directly below a faculty or institute, by name.
QList<TSubdivisionName> DepartmentsOf(int facultyId);

// The chart title: fixed for the university, with the subdivision's abbreviation for a faculty or
// department; the average histograms have none.
QString HistogramTitle(THistogramKind kind, const QString &abbreviation = {});

class THistogramPager {
public:
    static constexpr int PageSize = 30;
    void SetBars(QList<THistogramBar> bars);
    const QList<THistogramBar> &Bars() const { return FBars; }
    int PageCount() const;
    int Page() const { return FPage; } // from 0
    // Move one page; false (and no move) at either end.
    bool Next();
    bool Prev();
    // The bars of the current page, numbered by their place in the whole list ("31. ...").
    QList<THistogramBar> PageBars() const;
    // "1 сторінка  ", as the page label reads.
    QString PageLabel() const;

private:
    QList<THistogramBar> FBars;
    int FPage = 0;
};

// The horizontal bar chart of the bars (first at the top) as a standalone SVG document.
QString HistogramSvg(const QString &title, const QList<THistogramBar> &bars);
