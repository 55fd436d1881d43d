/*
 * Explains a person's rating for one year, both in a window and as a registered report.
 * TExplain::Person supplies a TExplanation. The window lays it out as a tree of rating, formulas,
 * three work categories, records and their explaining lines, while ExplainData flattens the same
 * object into three report data sets. RecordLines feeds both, so the window and the printout read
 * alike. Static registration adds the report, loaded by "person" and year parameters, and the
 * action that opens the window for the current user.
 */
#include "frmexplain.h"
#include "reportoutput.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "reports/reportdefinition.h"
#include "ui/messagedialog.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kPerson = QStringLiteral("person");

QString Points(std::optional<double> v) { return TExplain::NumberText(v); }

// Radio and date inputs are matched by kind before any generic "value". A radio index is
// zero-based in the data and shown one-based, so index 2 reads "(варіант 3)"; a missing index
// reads as -1 and so as not chosen.
QString InputText(const QJsonObject &in)
{
    const QString kind = in.value(QStringLiteral("kind")).toString();
    if (kind == u"radio") {
        const int i = in.value(QStringLiteral("index")).toInt(-1);
        return i < 0 ? QStringLiteral("(не обрано)")
                     : QStringLiteral("%1 (варіант %2)").arg(in.value(QStringLiteral("text")).toString()).arg(i + 1);
    }
    if (kind == u"date")
        return in.value(QStringLiteral("checked")).toBool() ? in.value(QStringLiteral("date")).toString()
                                                            : QStringLiteral("(не вказано)");
    if (in.contains(QStringLiteral("value")))
        return QString::number(in.value(QStringLiteral("value")).toDouble());
    return in.value(QStringLiteral("text")).toString();
}

QString VersionText(const TExplainedRecord &r)
{
    // An empty TeachYearFrom is shown as the word "початку" rather than left blank.
    return QStringLiteral("версія %1 від %2, діє з %3 (%4)")
        .arg(r.Version.Number)
        .arg(r.Version.Made.toString(QStringLiteral("dd.MM.yyyy")),
             r.Version.TeachYearFrom.isEmpty() ? QStringLiteral("початку") : r.Version.TeachYearFrom, r.Version.Login);
}

// The lines a record is explained by, for the window and the printed form alike.
QStringList RecordLines(const TExplainedRecord &r)
{
    QStringList lines;
    // The first three cases are exclusive and checked in this order: an untraced record, one whose
    // recomputation failed, and one entered by hand each give a single line.
    if (!r.Traced)
        return {QStringLiteral("Походження не записано (запис створено без форми або до обліку походження)")};
    if (!r.Problem.isEmpty())
        return {QStringLiteral("Неможливо відтворити: ") + r.Problem};
    if (r.Manual)
        return {QStringLiteral("Бали введено вручну: %1 (%2, %3)")
                    .arg(Points(r.Recomputed), r.Login, r.Made.toString(QStringLiteral("dd.MM.yyyy HH:mm")))};
    // Inputs come out in the JSON object's key order, one line per field.
    for (auto it = r.Inputs.begin(); it != r.Inputs.end(); ++it)
        lines << QStringLiteral("Поле %1: %2").arg(it.key(), InputText(it.value().toObject()));
    for (const TExplainedNorm &n : r.Norms)
        lines << QStringLiteral("Норматив %1 = %2 (вид %3, Time_%4; %5)")
                     .arg(n.Name, Points(n.Value))
                     .arg(n.Kind)
                     .arg(n.Column)
                     .arg(VersionText(r));
    // Without a stored expression the norm line shows only the number, as the form had it; the
    // result line is left out when there is no result expression.
    if (!r.NormExpr.isEmpty())
        lines << QStringLiteral("Норматив = %1 = %2 = %3").arg(r.NormExpr, r.NormWithNumbers, Points(r.Time));
    else
        lines << QStringLiteral("Норматив = %1 (як у формі)").arg(Points(r.Time));
    if (!r.ResultExpr.isEmpty())
        lines << QStringLiteral("Бали = %1 = %2 = %3").arg(r.ResultExpr, r.ResultWithNumbers, Points(r.Recomputed));
    lines << QStringLiteral("Збережено: %1, %2, форма %3, версія програми %4")
                 .arg(r.Login, r.Made.toString(QStringLiteral("dd.MM.yyyy HH:mm")), r.Form, r.ProgramVersion);
    return lines;
}

QString CategoryName(const QString &table)
{
    if (table == u"NAVMET")
        return QStringLiteral("Навчально-методична робота (R_n_m)");
    if (table == u"ORGVYX")
        return QStringLiteral("Організаційно-виховна робота (R_o_v)");
    // Any table other than the two named ones, NAUINOV included, gets the research category name.
    return QStringLiteral("Науково-інноваційна робота (R_n_i)");
}

TReportData ExplainData(const TExplanation &x)
{
    TReportData data;
    TReportDataSet head;
    head.Name = QStringLiteral("frPerson");
    head.Fields = {QStringLiteral("FIO"), QStringLiteral("Year"), QStringLiteral("R"), QStringLiteral("Stored")};
    head.Captions = {QStringLiteral("Викладач"), QStringLiteral("Навчальний рік"), QStringLiteral("Рейтинг"),
                     QStringLiteral("Збережений рейтинг")};
    // The head and formula sets stay without rows when Person is not positive; the records set is
    // filled from Records in any case, each explanation joined into one cell with "; ".
    if (x.Person > 0)
        head.Rows << QVector<QVariant>{x.FIO, x.Year, Points(x.Total()), Points(x.R)};
    TReportDataSet formulas;
    formulas.Name = QStringLiteral("frFormulas");
    formulas.Fields = {QStringLiteral("Formula")};
    formulas.Captions = {QStringLiteral("Формула")};
    if (x.Person > 0)
        for (const QString &f : x.RatingFormulas())
            formulas.Rows << QVector<QVariant>{f};
    TReportDataSet records;
    records.Name = QStringLiteral("frRecords");
    records.Fields = {QStringLiteral("Category"), QStringLiteral("Record"), QStringLiteral("Title"), QStringLiteral("Points"),
                      QStringLiteral("Explanation")};
    records.Captions = {QStringLiteral("Категорія"), QStringLiteral("Запис"), QStringLiteral("Робота"), QStringLiteral("Бали"),
                        QStringLiteral("Пояснення")};
    for (const TExplainedRecord &r : x.Records)
        records.Rows << QVector<QVariant>{r.Category, r.Key, r.Title, Points(r.Points), RecordLines(r).join(QStringLiteral("; "))};
    data.DataSets << head << formulas << records;
    return data;
}

TExplanation LoadFor(const TReportParams &p)
{
    // A blank person parameter yields an empty explanation without any lookup; " 42 " loads person
    // 42, while "abc", "0" or "-5" throw first.
    const QString text = p.value(kPerson).trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    const int person = text.toInt(&ok);
    if (!ok || person <= 0)
        throw EKelvaroError(QStringLiteral("Параметр person: очікується ідентифікатор працівника (число)"));
    // An unknown id is reported by number before any explanation is built.
    if (!TExplain::PersonExists(person))
        throw EKelvaroError(QStringLiteral("Особу з кодом %1 не знайдено").arg(person));
    return TExplain::Person(person, p.value(YearKey).trimmed());
}

TReportDefinitionPtr Definition()
{
    // Built once and shared by the registry, Print and ExportPdf; the loader runs LoadFor and
    // ExplainData on each report request.
    static const TReportDefinitionPtr def = std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TfrmExplain"), QStringLiteral("Чому стільки балів?"), QStringLiteral("Template"),
        QStringLiteral("TfrmExplain\\Explain.fr3"),
        QList<TReportParam>{YearParam(), {kPerson, QStringLiteral("ідентифікатор працівника (Person_ID)"), true}},
        [](const TReportParams &p) { return ExplainData(LoadFor(p)); });
    return def;
}

const bool registered = [] {
    TReportRegistry::Register(Definition());
    // Everyone with a rating of their own: the window explains the current user's rating.
    TActionHandlers::Register(QStringLiteral("acExplainPoints"), [](QWidget *w) {
        // A user without a person id of their own gets a warning and no window.
        if (CurrentPerson().FPersonID <= 0) {
            ShowWarning(QStringLiteral("Немає особи, чий рейтинг можна пояснити"), w);
            return;
        }
        // The form is owned here and deleted when RunModal returns.
        std::unique_ptr<TfrmExplain> form(
            CreateForm<TfrmExplain>(CurrentPerson().FPersonID, GetPeriodGenerator().GetTrainingPeriod(), w));
        RunModal(form.get());
    });
    return true;
}();

} // namespace

TfrmExplain::TfrmExplain(int personId, const QString &year, QWidget *parent)
    : TfrmBase(parent), FPerson(personId), FYear(year)
{
    setObjectName(QStringLiteral("frmExplain"));
    setWindowTitle(QStringLiteral("Чому стільки балів?"));
    auto *layout = new QVBoxLayout(this);
    FHeader = new QLabel(this);
    FHeader->setObjectName(QStringLiteral("lblExplainHeader"));
    FHeader->setWordWrap(true);
    layout->addWidget(FHeader);
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("twExplain"));
    FTree->setAccessibleName(QStringLiteral("Пояснення балів"));
    FTree->setColumnCount(2);
    FTree->setHeaderLabels({QStringLiteral("Що"), QStringLiteral("Бали")});
    // Column 0 takes the spare width; the points column is sized to its contents at the end of
    // Fill.
    FTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FTree->header()->setStretchLastSection(false);
    FTree->setWordWrap(true);
    layout->addWidget(FTree, 1);
    auto *buttons = new QHBoxLayout;
    FPrint = new QPushButton(QStringLiteral("Друк"), this);
    FPrint->setObjectName(QStringLiteral("btnPrint"));
    FPdf = new QPushButton(QStringLiteral("Експорт у PDF"), this);
    FPdf->setObjectName(QStringLiteral("btnExportPdf"));
    FClose = new QPushButton(QStringLiteral("Закрити"), this);
    FClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(FPrint);
    buttons->addWidget(FPdf);
    buttons->addStretch(1);
    buttons->addWidget(FClose);
    layout->addLayout(buttons);
    connect(FPrint, &QPushButton::clicked, this, &TfrmExplain::Print);
    connect(FPdf, &QPushButton::clicked, this, &TfrmExplain::ExportPdf);
    connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 640);
    // Loading happens in the constructor. An error is written into the header instead of being
    // thrown, so the window still opens with an empty tree, and Print or ExportPdf then output the
    // empty explanation.
    try {
        FExplanation = TExplain::Person(FPerson, FYear);
        Fill();
    } catch (const EKelvaroError &e) {
        FHeader->setText(QStringLiteral("Помилка: ") + e.Message());
    }
}

void TfrmExplain::Fill()
{
    const TExplanation &x = FExplanation;
    FHeader->setText(QStringLiteral("%1, %2 навчальний рік").arg(x.FIO, x.Year));
    FTree->clear();
    // The top item's text carries the stored rating and its points column the recomputed total,
    // side by side.
    auto *rating = new QTreeWidgetItem(FTree, {QStringLiteral("Рейтинг (збережено: %1)").arg(Points(x.R)), Points(x.Total())});
    for (const QString &f : x.RatingFormulas())
        new QTreeWidgetItem(rating, {f});
    QHash<QString, QTreeWidgetItem *> categories;
    const std::pair<QString, double> sums[] = {
        {QStringLiteral("NAVMET"), x.SumNM}, {QStringLiteral("ORGVYX"), x.SumOV}, {QStringLiteral("NAUINOV"), x.SumNI}};
    // Category items are keyed by table name so that each record below finds its parent through
    // r.Category.
    for (const auto &[table, sum] : sums)
        categories.insert(table, new QTreeWidgetItem(rating, {CategoryName(table), Points(sum)}));
    for (const TExplainedRecord &r : x.Records) {
        auto *item = new QTreeWidgetItem(categories.value(r.Category),
                                         {QStringLiteral("№%1: %2").arg(r.Key).arg(r.Title), Points(r.Points)});
        item->setToolTip(0, r.Title);
        for (const QString &line : RecordLines(r))
            new QTreeWidgetItem(item, {line});
    }
    // Depth 1 opens the rating and category items, so records are listed but their explanation
    // lines stay folded.
    FTree->expandToDepth(1);
    FTree->resizeColumnToContents(1);
}

void TfrmExplain::Print()
{
    try {
        // Prints the explanation loaded at construction without reloading it; ExportPdf differs
        // only in the output kind.
        OutputReport(this, *Definition(), ExplainData(FExplanation), TReportOutput::roPreview);
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmExplain::ExportPdf()
{
    try {
        OutputReport(this, *Definition(), ExplainData(FExplanation), TReportOutput::roPdf);
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}
