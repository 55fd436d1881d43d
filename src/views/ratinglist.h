#pragma once
// The ranked lists of staff (TFormRejtingList) and of heads of departments (TFormR_ZK): one statement
// per list, assembled from fixed fragments with every value bound, the age bands and post kinds the
// lists select by, and the data the grid and the report templates receive.
#include "reports/reportdefinition.h"
#include <QList>
#include <QString>
#include <QStringList>

class TQuery;

enum class TListKind { lkStaff, lkHeads };
enum class TListPage { lpGeneral, lpPost, lpAge };
enum class TListScope { lsUniversity, lsFaculty, lsDepartment };
enum class TListOrder { loNone, loSurname, loRating };

// An age band of the "По віку" page.
class TAge {
public:
    TAge(int low, int high) : FLowAge(low), FHighAge(high) {}
    int LowAge() const { return FLowAge; }
    int HighAge() const { return FHighAge; }
    QString ToString() const;

private:
    int FLowAge;
    int FHighAge;
};

// The seven bands "20...29 років" to "80...89 років".
const QList<TAge> &AgeBands();
// The band of entry index; throws EKelvaroError "Индекс выходит за диапазон значений" outside the list.
const TAge &AgeBand(int index);

// A post kind of the "По посадах" page: the entry's text and the three names its codes are read by.
struct TPostKind {
    QString Caption;
    QString T_PPU;
    QString PTPPU;
    QString SDPU;
};
// Fifteen entries for the staff list, the three head entries for the head list.
const QList<TPostKind> &PostKinds(TListKind kind);

struct TPostCodes {
    QString CodeT_PPU, CodePTPPU, Code__SDPU;
    QString KOD() const { return CodeT_PPU + u' ' + CodePTPPU + u' ' + Code__SDPU; }
    bool Found = false;
};
// Reads the codes of a post kind (the code query of the page); Found is false when no row matches.
TPostCodes LookupPostCodes(const TPostKind &kind);

// Identifier of a subdivision by its exact name (the first row), empty when there is none.
QString LookupSubdivisionId(const QString &name);

struct TListRequest {
    TListKind Kind = TListKind::lkStaff;
    TListPage Page = TListPage::lpGeneral;
    TListScope Scope = TListScope::lsUniversity;
    TListOrder Order = TListOrder::loNone;
    QString Year;
    // Faculty or department id; for the university scope the institute id, empty for the whole university.
    QString SubdivisionID;
    TPostCodes Post;
    int LowAge = 0;
    int HighAge = 0;
};

QString RankExpression(TListKind kind, TListPage page, TListScope scope, TListOrder order);
// The statement of a list; withInstitute only matters for the university scope.
QString ListStatement(TListKind kind, TListPage page, TListScope scope, TListOrder order, bool withInstitute);
// Sets the statement and binds the request's values; the caller opens the query.
void PrepareListQuery(TQuery &query, const TListRequest &request);

// What a list window and a headless run show: the grid's columns with their captions.
struct TListColumn {
    QString Field;
    QString Caption;
    bool Number;
};
const QList<TListColumn> &ListColumns();

// The component names of a list: run button, query, grid, template, id field.
struct TListNames {
    const char *Run, *Query, *Grid, *Id, *Print, *Doc, *Pdf;
    QString Template; // below the template folder
};
TListNames ListNames(TListKind kind, TListPage page, TListScope scope);
QString ListTemplateFolder(TListKind kind); // "Reports-FR\\Rejting_list" or "..._ZK"

// The data a report of a list receives: first the grid (its captions and rows, what CSV carries),
// then the list's query as it is under "fr" + the query's name, for the templates.
TReportData ListReportData(const TListRequest &request, const TQuery &openQuery);

// Reads a page/scope/order text of the headless parameters; false for an unknown text.
bool ParseListPage(const QString &text, TListPage *page);
bool ParseListScope(const QString &text, TListScope *scope);
bool ParseListOrder(const QString &text, TListOrder *order);
QString ListPageCaption(TListPage page);
QString ListScopeCaption(TListScope scope);
