// The rating lists and views on the generated university of the rating benchmark: for each of the
// nine staff lists, the six head lists, the four rating sheets and the department members' list, the
// bare statement (prepared, bound, every row read) against the full path to a filled grid model (or,
// for a sheet, its data sets) and against a rendered PDF, side by side as ratios, with the statements
// each path sends counted by TQuery.
#include "activities/recordviews/gridmodel.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/sqldialect.h"
#include "db/statementcatalogue.h"
#include "rating/rating_helper.h"
#include "rating/ratingrun.h"
#include "reports/reportexport.h"
#include "manualrating/manualrating.h"
#include "views/ratinglist.h"
#include "views/ratinglistreport.h"
#include "views/ratingsheet.h"
#include "serverbench.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace {
QTextStream out(stdout);

// The generated university has no faculties, post codes, rates or birth dates; the lists join all of
// them, so they are added: ten faculties (the last four in an institute), one post type and scope,
// the head post coded 134, one rate, birth dates spread over fifty years.
void AddListData(QSqlDatabase &db, int departments)
{
    auto exec = [&](const QString &sql) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw EKelvaroError(q.lastError().text() + QStringLiteral(": ") + sql);
    };
    exec(QStringLiteral("INSERT OR REPLACE INTO DPPU_1 (Id_DPPU_1, T_PPU, __STPP, CodeT_PPU) VALUES (901, 'Штатний', 'штатний ', 'B1')"));
    exec(QStringLiteral("INSERT OR REPLACE INTO DPPU_3 (Id_DPPU_3, __SDPU, __SSDP, Code__SDPU) VALUES (901, '', '', 'C1')"));
    exec(QStringLiteral("UPDATE DPPU_2 SET CodePTPPU = CASE Id_DPPU_2 WHEN 5 THEN '134' ELSE 'P' || Id_DPPU_2 END,"
                        " __SPPP = COALESCE(__SPPP, PTPPU)"));
    exec(QStringLiteral("INSERT OR REPLACE INTO STAVKA (Stavka_ID, Stavka_name) VALUES (901, 1)"));
    exec(QStringLiteral("UPDATE POSADA SET Id_DPPU_1 = 901, Id_DPPU_3 = 901, Id_Stavka = 901"));
    exec(QStringLiteral("UPDATE PERSON SET Birth_date = date('1950-01-01', '+' || ((Person_ID * 7919) % 18250) || ' days')"));
    exec(QStringLiteral("INSERT OR REPLACE INTO DOSU_1 (ID_SP, __SP, __SPA) VALUES (5, 'Інститут', 'І')"));
    for (int f = 0; f < 10; ++f)
        exec(QStringLiteral("INSERT OR REPLACE INTO DOSU_1 (ID_SP, __SP, __SPA) VALUES (%1, 'Факультет %2', 'Ф%2')").arg(10 + f).arg(f + 1));
    for (int d = 0; d < departments; ++d)
        exec(QStringLiteral("INSERT OR REPLACE INTO DOSU_2 (ID, ID_SP, ID_SPP, ID_INST) VALUES (%1, %1, %2, %3)")
                 .arg(100 + d)
                 .arg(10 + d % 10)
                 .arg(d % 10 >= 6 ? 5 : 0));
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Prepares, binds and runs one statement as the driver sees it, reading every value of every row.
int Bare(const QString &canonical, const std::function<QVariant(const QString &)> &value)
{
    QSqlDatabase db = Connector().Database();
    const TSqlEngine engine = Connector().Engine();
    const QString text = TSqlDialect::Translate(canonical, engine)->Statements.last();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(text))
        throw EKelvaroError(q.lastError().text());
    for (const QString &name : TSqlDialect::ParameterNames(text))
        q.bindValue(QLatin1Char(':') + name, SqlBindValue(value(name), engine));
    if (!q.exec())
        throw EKelvaroError(q.lastError().text());
    int rows = 0;
    volatile int sink = 0;
    const int columns = q.record().count();
    while (q.next()) {
        ++rows;
        for (int i = 0; i < columns; ++i)
            sink = sink + q.value(i).isValid();
    }
    return rows;
}

// The grid the windows show: the columns, the row source over the query, the sorting proxy, and the
// text of the cells a window of 1366x768 paints (the first rows), or of every cell.
int FillGrid(TQuery &q, const QList<TListColumn> &columns, bool everyCell = false)
{
    TGridModel model;
    for (const TListColumn &c : columns) {
        TGridColumn gc;
        gc.Caption = c.Caption;
        gc.Field = c.Field;
        gc.Kind = c.Number ? TColumnKind::ckNumber : TColumnKind::ckText;
        model.AddColumn(gc);
    }
    TQueryRowSource source(&q);
    model.SetSource(&source);
    QSortFilterProxyModel proxy;
    proxy.setSortRole(Qt::EditRole);
    proxy.setSourceModel(&model);
    volatile int sink = 0;
    const int rows = everyCell ? proxy.rowCount() : std::min(proxy.rowCount(), 40);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < proxy.columnCount(); ++c)
            sink = sink + proxy.index(r, c).data().toString().size();
    return proxy.rowCount();
}

struct TItem {
    QString Name;
    std::function<int()> Bare;            // rows
    std::function<int(bool)> Grid;        // rows; true: every cell read
    std::function<void(const QString &)> Pdf;
};

struct TResult {
    QString Name;
    int Rows = 0;
    double Bare = 0, Grid = 0, AllCells = 0, Pdf = 0;
    double BareWall = 0, GridWall = 0;
    quint64 Statements = 0;
};

// CPU time of the process in ms: on a machine shared with other work the wall clock also counts waiting.
double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double Ms(const std::function<void()> &f)
{
    const double start = CpuMs();
    f();
    return CpuMs() - start;
}

// CPU and wall-clock ms of one call: on the server the statement's own work is done by another
// process, which only the wall clock sees.
std::pair<double, double> CpuAndWall(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    const double cpu = Ms(f);
    return {cpu, t.nsecsElapsed() / 1e6};
}

// Each item: its bare statement, the grid path and every cell, medians of repeat runs after one warm-up
// run, and the PDF once when pdfFile is given.
std::vector<TResult> Measure(const std::vector<TItem> &items, int repeat, const QString &pdfFile)
{
    std::vector<TResult> results;
    for (const TItem &item : items) {
        TResult r;
        r.Name = item.Name;
        item.Bare(); // warm the page cache and the statement cache alike
        item.Grid(false);
        std::vector<double> bare, grid, all, bareWall, gridWall;
        for (int i = 0; i < repeat; ++i) {
            const auto [bc, bw] = CpuAndWall([&] { r.Rows = item.Bare(); });
            bare.push_back(bc);
            bareWall.push_back(bw);
            const quint64 before = TQuery::ExecutedStatements();
            const auto [gc, gw] = CpuAndWall([&] { item.Grid(false); });
            grid.push_back(gc);
            gridWall.push_back(gw);
            r.Statements = TQuery::ExecutedStatements() - before;
            all.push_back(Ms([&] { item.Grid(true); }));
        }
        r.Bare = Median(bare);
        r.Grid = Median(grid);
        r.AllCells = Median(all);
        r.BareWall = Median(bareWall);
        r.GridWall = Median(gridWall);
        if (!pdfFile.isEmpty())
            r.Pdf = Ms([&] { item.Pdf(pdfFile); });
        results.push_back(r);
    }
    return results;
}

bool IsList(const TResult &r)
{
    return r.Name.startsWith(QLatin1String("staff")) || r.Name.startsWith(QLatin1String("heads"))
           || r.Name.startsWith(QLatin1String("members"));
}

// The embedded engine's table (CPU ms, as the figures were always taken). Returns whether every grid
// is within 1.2x of its bare statement, every list took one statement and every PDF is within 40x of it.
bool PrintEmbedded(const std::vector<TResult> &results)
{
    out << "CPU ms. grid: the query opened into the grid model and the first screen of cells read;\n"
           "every cell: all cells of the model read (more than a window asks for). Sheets: their nine data sets.\n";
    out << QStringLiteral("%1%2%3%4%5%6%7%8%9\n")
               .arg(QStringLiteral("list or view"), -44)
               .arg(QStringLiteral("rows"), 6)
               .arg(QStringLiteral("bare ms"), 10)
               .arg(QStringLiteral("grid ms"), 10)
               .arg(QStringLiteral("grid/bare"), 11)
               .arg(QStringLiteral("every cell"), 12)
               .arg(QStringLiteral("PDF ms"), 10)
               .arg(QStringLiteral("PDF/bare"), 10)
               .arg(QStringLiteral("statements"), 12);
    bool ok = true;
    for (const TResult &r : results) {
        const double ratio = r.Grid / r.Bare;
        // A list's PDF (its rows laid out and painted page by page) stays within 40x of its statement.
        const bool over = ratio > 1.2 || (IsList(r) && r.Statements != 1) || (r.Pdf > 0 && r.Pdf / r.Bare > 40);
        ok = ok && !over;
        out << QStringLiteral("%1%2%3%4%5%6%7%8%9%10\n")
                   .arg(r.Name, -44)
                   .arg(r.Rows, 6)
                   .arg(r.Bare, 10, 'f', 2)
                   .arg(r.Grid, 10, 'f', 2)
                   .arg(QString::number(ratio, 'f', 2) + u'x', 11)
                   .arg(QString::number(r.AllCells / r.Bare, 'f', 2) + u'x', 12)
                   .arg(r.Pdf, 10, 'f', 1)
                   .arg(QString::number(r.Pdf / r.Bare, 'f', 1) + u'x', 10)
                   .arg(r.Statements, 12)
                   .arg(over ? QStringLiteral("  OVER") : QString());
    }
    out << (ok ? "every grid within 1.2x of its bare statement; every list one statement; every PDF within 40x\n"
               : "some grid is over 1.2x of its bare statement, a list took more than one statement or a PDF over 40x\n");
    out.flush();
    return ok;
}

// The server beside the embedded engine, in wall-clock ms on both (the server's work is another
// process's CPU). A grid over 1.2x of its bare statement is marked; on the wall clock of a shared
// machine that is a hint, not a verdict. Returns whether every list took one statement on the server
// and both engines returned the same rows.
bool PrintSideBySide(const std::vector<TResult> &embedded, const std::vector<TResult> &server)
{
    out << "Wall-clock ms, embedded engine and server side by side (grid: as above; bare: the statement alone):\n";
    out << QStringLiteral("%1%2%3%4%5%6%7%8%9%10\n")
               .arg(QStringLiteral("list or view"), -44)
               .arg(QStringLiteral("rows"), 6)
               .arg(QStringLiteral("emb bare"), 10)
               .arg(QStringLiteral("emb grid"), 10)
               .arg(QStringLiteral("grid/bare"), 10)
               .arg(QStringLiteral("srv bare"), 10)
               .arg(QStringLiteral("srv grid"), 10)
               .arg(QStringLiteral("grid/bare"), 10)
               .arg(QStringLiteral("srv/emb bare"), 14)
               .arg(QStringLiteral("srv/emb grid"), 14);
    bool ok = true;
    for (size_t i = 0; i < embedded.size() && i < server.size(); ++i) {
        const TResult &e = embedded[i], &s = server[i];
        const bool over = s.GridWall / s.BareWall > 1.2 || (IsList(s) && s.Statements != 1);
        const bool rowsDiffer = e.Rows != s.Rows;
        ok = ok && !(IsList(s) && s.Statements != 1) && !rowsDiffer;
        out << QStringLiteral("%1%2%3%4%5%6%7%8%9%10%11\n")
                   .arg(e.Name, -44)
                   .arg(e.Rows, 6)
                   .arg(e.BareWall, 10, 'f', 2)
                   .arg(e.GridWall, 10, 'f', 2)
                   .arg(QString::number(e.GridWall / e.BareWall, 'f', 2) + u'x', 10)
                   .arg(s.BareWall, 10, 'f', 2)
                   .arg(s.GridWall, 10, 'f', 2)
                   .arg(QString::number(s.GridWall / s.BareWall, 'f', 2) + u'x', 10)
                   .arg(QString::number(s.BareWall / e.BareWall, 'f', 2) + u'x', 14)
                   .arg(QString::number(s.GridWall / e.GridWall, 'f', 2) + u'x', 14)
                   .arg(rowsDiffer ? QStringLiteral("  ROWS %1 ON THE SERVER").arg(s.Rows)
                                   : over ? QStringLiteral("  OVER") : QString());
    }
    out << (ok ? "on the server every list one statement; the same rows on both engines\n"
               : "on the server a list took more than one statement, or the engines returned different rows\n");
    out.flush();
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBenchArguments args(QStringLiteral(
        "Times the rating lists, sheets and manual-rating lists of a generated university (query, grid, PDF) "
        "on the embedded file and on a private server cluster."));
    args.AddNumber(QStringLiteral("staff"), QStringLiteral("members of the staff"), 3000);
    args.AddNumber(QStringLiteral("departments"), QStringLiteral("departments"), 100);
    args.AddNumber(QStringLiteral("records"), QStringLiteral("activity records per person and year"), 40);
    args.AddNumber(QStringLiteral("repeat"), QStringLiteral("runs of each list (the median is shown)"), 7);
    args.Process(app);
    TUniversitySpec spec;
    spec.Staff = args.Number(QStringLiteral("staff"));
    spec.Departments = args.Number(QStringLiteral("departments"));
    spec.RecordsPerYear = args.Number(QStringLiteral("records"));
    spec.Years = {QStringLiteral("2017-2018"), QStringLiteral("2018-2019")};
    const QString year = spec.Years.last();
    const int repeat = args.Number(QStringLiteral("repeat"));
    SetTemplateSearchDirs({QStringLiteral(KELVARO_SOURCE_DIR "/data")});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lists.db"));
    int duplicates = 0;
    try {
        {
            QSqlDatabase db = CreateRatingDatabase(path, QStringLiteral("gen"));
            GenerateUniversity(db, spec);
            duplicates = DropDuplicateRatingRows(db);
            AddListData(db, spec.Departments);
            TSilentRatingSink sink;
            RunRating(TRunMethod::rmFast, LoadRunList(TRunKind::rkAllUsers, db), [&](int, int) { return year; }, sink, db);
        }
        TConnector::CloseNamed(QStringLiteral("gen"));
        Connector().OpenEmbedded(path);
        out << "University: " << spec.Staff << " staff, " << spec.Departments << " departments, " << spec.RecordsPerYear
            << " records per person and year; year " << year << "; its " << duplicates
            << " duplicate rating rows dropped (the server's unique keys would refuse them); median of " << repeat
            << " runs, PDF once\n";

        std::vector<TItem> items;
        auto addList = [&](TListKind kind, TListPage page, TListScope scope) {
            TListRequest r;
            r.Kind = kind;
            r.Page = page;
            r.Scope = scope;
            r.Order = TListOrder::loRating;
            r.Year = year;
            r.SubdivisionID = scope == TListScope::lsFaculty ? QStringLiteral("10")
                              : scope == TListScope::lsDepartment ? QStringLiteral("100") : QString();
            r.Post.CodeT_PPU = QStringLiteral("B1");
            r.Post.CodePTPPU = kind == TListKind::lkHeads ? QStringLiteral("134") : QStringLiteral("P1");
            r.Post.Code__SDPU = QStringLiteral("C1");
            r.Post.Found = true;
            r.LowAge = 40;
            r.HighAge = 49;
            TItem item;
            item.Name = (kind == TListKind::lkStaff ? QStringLiteral("staff ") : QStringLiteral("heads ")) + ListPageCaption(page)
                        + QStringLiteral(" / ") + ListScopeCaption(scope);
            item.Bare = [r] {
                TQuery q;
                PrepareListQuery(q, r);
                return Bare(q.SQL(), [&q](const QString &n) { return q.BoundValue(n); });
            };
            item.Grid = [r](bool everyCell) {
                TQuery q;
                PrepareListQuery(q, r);
                q.Open();
                return FillGrid(q, ListColumns(), everyCell);
            };
            item.Pdf = [r](const QString &file) {
                TQuery q;
                PrepareListQuery(q, r);
                q.Open();
                const TReportDefinitionPtr def = ListDefinition(r.Kind, r.Page, r.Scope);
                const TReportData data = ListReportData(r, q);
                ExportReport(*PrepareReport(*def, LoadReportTemplate(*def), data), data, TExportFormat::efPdf, file);
            };
            items.push_back(item);
        };
        for (TListPage page : {TListPage::lpGeneral, TListPage::lpPost, TListPage::lpAge})
            for (TListScope scope : {TListScope::lsUniversity, TListScope::lsFaculty, TListScope::lsDepartment})
                addList(TListKind::lkStaff, page, scope);
        for (TListPage page : {TListPage::lpGeneral, TListPage::lpPost, TListPage::lpAge})
            for (TListScope scope : {TListScope::lsUniversity, TListScope::lsFaculty})
                addList(TListKind::lkHeads, page, scope);

        // A head's rating sheet: nine statements, one per data set of the templates.
        const int person = 1;
        const QStringList sheetStatements = {"Header", "NAVMET", "NAUINOV", "ORGVYX", "NavMetR", "NauiNovR", "OrgVyxR", "R", "Rkaf"};
        for (TSheetWindow w : {TSheetWindow::swPerson, TSheetWindow::swCafedra, TSheetWindow::swFacultet, TSheetWindow::swUniversity}) {
            TItem item;
            item.Name = QStringLiteral("sheet ") + SheetWindowName(w);
            item.Bare = [&, sheetStatements] {
                int rows = 0;
                for (const QString &s : sheetStatements)
                    rows += Bare(TStatementCatalogue::Find(QStringLiteral("Views.RatingSheet.") + s), [&](const QString &n) {
                        return n.compare(QLatin1String("Temp1"), Qt::CaseInsensitive) == 0 ? QVariant(person) : QVariant(year);
                    });
                return rows;
            };
            item.Grid = [&, w](bool) {
                int rows = 0;
                for (const TReportDataSet &s : LoadRatingSheet(w, person, year).DataSets)
                    rows += s.Rows.size();
                return rows;
            };
            item.Pdf = [&, w](const QString &file) {
                const TReportDefinitionPtr def = SheetDefinition(w);
                TReportData data = LoadRatingSheet(w, person, year);
                ExportReport(*PrepareReport(*def, LoadReportTemplate(*def), data), data, TExportFormat::efPdf, file);
            };
            items.push_back(item);
        }
        {
            const int department = 100;
            TItem item;
            item.Name = QStringLiteral("members TFormRejting_SA");
            item.Bare = [&] {
                TQuery q;
                PrepareMembersQuery(q, department, year);
                return Bare(q.SQL(), [&q](const QString &n) { return q.BoundValue(n); });
            };
            item.Grid = [&](bool everyCell) {
                TQuery q;
                PrepareMembersQuery(q, department, year);
                q.Open();
                return FillGrid(q, MembersColumns(), everyCell);
            };
            item.Pdf = [&](const QString &file) {
                const TReportDefinitionPtr def = TReportRegistry::Find(QStringLiteral("TFormRejting_SA"));
                TReportData data = def->LoadData({{YearKey, year}, {QStringLiteral("person"), QString::number(person)}});
                ExportReport(*PrepareReport(*def, LoadReportTemplate(*def), data), data, TExportFormat::efPdf, file);
            };
            items.push_back(item);
        }

        const std::vector<TResult> embedded = Measure(items, repeat, dir.filePath(QStringLiteral("out.pdf")));
        bool ok = PrintEmbedded(embedded);
        Connector().Close();

        // The same lists on a server database holding the same university (the PDF is left out: its
        // time is the report engine's page layout, the same on both engines).
        QString why;
        if (std::optional<TBenchServer> server = TBenchServer::Start(dir.path(), &why); !server) {
            out << "PostgreSQL: skipped, no server available (" << why << ")\n";
        } else {
            QElapsedTimer copyTime;
            copyTime.start();
            const QString name = QStringLiteral("bench_lists");
            const int copied = server->CopyUniversity(path, name);
            out << "PostgreSQL: the university copied to the server (" << copied << " rows) in "
                << QString::number(copyTime.elapsed() / 1000.0, 'f', 1) << " s and vacuumed; median of " << repeat << " runs\n";
            out.flush();
            server->OpenShared(name);
            const std::vector<TResult> onServer = Measure(items, repeat, QString());
            ok = PrintSideBySide(embedded, onServer) && ok;
        }
        Connector().Close();
        return ok ? 0 : 1;
    } catch (const EKelvaroError &e) {
        out << "Помилка: " << e.Message() << "\n";
        return 1;
    }
}
