/*
 * Builds the rating-list window: one tab per list page (general, post, age), and inside each page
 * a tab per scope (university, faculty, department), where the heads kind has no department scope.
 * Each scope tab is a TListPanel that holds its own inputs, query, row source, grid model and sort
 * proxy, while the year boxes, the post box and the age box are shared by every panel of their
 * page. RunList checks the inputs, builds a TListRequest and swaps a freshly opened query into the
 * panel's model, and Report prints whatever that last run produced. On first show, ApplyRoles uses
 * the current person's roles to decide which tabs, choose buttons and name drop-downs are visible
 * and to pre-fill subdivisions. closeEvent resets the selections and detaches the models.
 */
#include "frmratinglist.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "activities/recordviews/gridmodel.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/statementcatalogue.h"
#include "dictionaries/subdivisioninfo.h"
#include "dictionaries/subdivisiontree.h"
#include "gridsettings.h"
#include "ratinglistreport.h"
#include "reportoutput.h"
#include "ui/busyscope.h"
#include "ui/gridexport.h"
#include "ui/messagedialog.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Rows of DOSU_1 joined to DOSU_2 whose DOSU_2.ID_SPP matches :Temp1; FillNames reads only the
// __SP column of the result. ApplyRoles fills the department drop-downs with it, binding the
// faculty panel's id.
const QString &sqlDepartmentsOfFaculty = KELVARO_SQL(
    "Views.RatingList.DepartmentsOfFaculty",
    " SELECT DOSU_1.__SP FROM  DOSU_1 INNER JOIN DOSU_2 ON DOSU_1.ID_SP = DOSU_2.ID_SP WHERE DOSU_2.ID_SPP Like :Temp1");
// Same join, with the extra condition DOSU_2.ID_INST = 0. ApplyRoles binds FInstituteId to :Temp1
// for the staff kind.
const QString &sqlFacultiesOfInstitute = KELVARO_SQL(
    "Views.RatingList.FacultiesOfInstitute",
    " SELECT DOSU_1.__SP FROM  DOSU_1 INNER JOIN DOSU_2 ON DOSU_1.ID_SP = DOSU_2.ID_SP WHERE DOSU_2.ID_SPP Like :Temp1 and"
    " DOSU_2.ID_INST = 0");
// Matches on DOSU_2.ID_INST rather than ID_SPP. It fills the department drop-downs of staff
// institute-level users.
const QString &sqlSubdivisionsOfInstitute = KELVARO_SQL(
    "Views.RatingList.SubdivisionsOfInstitute",
    " SELECT DOSU_1.__SP FROM  DOSU_1 INNER JOIN DOSU_2 ON DOSU_1.ID_SP = DOSU_2.ID_SP WHERE DOSU_2.ID_INST Like :Temp1");

// Same conditions as sqlFacultiesOfInstitute, but ID_SPP is compared with = instead of Like.
// ApplyRoles uses it for the heads kind.
const QString &sqlHeadFacultiesOfInstitute = KELVARO_SQL(
    "Views.HeadList.FacultiesOfInstitute",
    " SELECT DOSU_1.__SP FROM  DOSU_1 INNER JOIN DOSU_2 ON DOSU_1.ID_SP = DOSU_2.ID_SP WHERE DOSU_2.ID_SPP = :Temp1 and"
    " DOSU_2.ID_INST = 0");

// Thrown by the loadParent and useOwnInstitute steps of ApplyRoles when the person's subdivision
// or its parent cannot be loaded. showEvent displays it without the "Помилка: " prefix.
const QString kLoadError = QStringLiteral("Помилка завантаження підрозділу.");

// The constructor adds pcMain tabs in this order, and ApplyRoles addresses those tabs by
// int(page), so this order and the enum values must agree.
const QList<TListPage> kPages = {TListPage::lpGeneral, TListPage::lpPost, TListPage::lpAge};
// Scope tabs are added in this order, and TabIndex equals int(scope). Only the last entry
// (department) is ever skipped, so the first two tabs keep indices 0 and 1 in both kinds.
const QList<TListScope> kScopes = {TListScope::lsUniversity, TListScope::lsFaculty, TListScope::lsDepartment};

// The object name of a page's year box; every page other than general and post gets "ComboBox3".
const char *YearBoxName(TListPage page)
{
    return page == TListPage::lpGeneral ? "ComboBox1" : page == TListPage::lpPost ? "ComboBox2" : "ComboBox3";
}

// Indexed by int(page), so page must be 0–2. Any scope other than lsFaculty gets the department
// name; only non-university panels call this.
const char *NameBoxName(TListPage page, TListScope scope)
{
    static const char *faculty[] = {"ComboBox9", "ComboBox10", "ComboBox11"};
    static const char *department[] = {"ComboBox6", "ComboBox7", "ComboBox8"};
    return scope == TListScope::lsFaculty ? faculty[int(page)] : department[int(page)];
}

// Same indexing rule as NameBoxName: index 0–2 by page, and the department table for every scope
// except faculty.
const char *ChooseButtonName(TListPage page, TListScope scope)
{
    static const char *faculty[] = {"BitBtn1", "BitBtn7", "BitBtn13"};
    static const char *department[] = {"BitBtn2", "BitBtn9", "BitBtn15"};
    return scope == TListScope::lsFaculty ? faculty[int(page)] : department[int(page)];
}

// Valid only because scope tabs are added in kScopes order and only the trailing department tab is
// ever left out.
int TabIndex(TListScope scope) { return int(scope); }

} // namespace

// Creates cbPost, edtKOD and cbAge only on their own page, so they stay null if that page were
// missing from kPages; closeEvent checks the first two for null.
TFormRatingLists::TFormRatingLists(TListKind kind, QWidget *parent) : TfrmBase(parent), FKind(kind)
{
    const bool staff = kind == TListKind::lkStaff;
    setObjectName(staff ? QStringLiteral("FormRejtingList") : QStringLiteral("FormR_ZK"));
    setWindowTitle(staff ? QStringLiteral("Рейтинг-лист НППів кафедри") : QStringLiteral("Рейтинг-лист зав. каф."));
    auto *root = new QVBoxLayout(this);
    lblHeader = new QLabel(staff ? QStringLiteral("Рейтинг-лист викладачів") : QStringLiteral("Рейтинг-лист зав. каф."), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont f = lblHeader->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    lblHeader->setFont(f);
    lblHeader->setAlignment(Qt::AlignCenter);
    root->addWidget(lblHeader);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setAccessibleName(QStringLiteral("Вибірка"));
    root->addWidget(pcMain);

    QStringList years;
    // The period list is read once and copied into each page's year box, so all pages offer the
    // same years.
    GetPeriodGenerator().GetPeriodList(years);
    for (TListPage page : kPages) {
        auto *tab = new QWidget(pcMain);
        auto *v = new QVBoxLayout(tab);
        auto *top = new QHBoxLayout;
        auto *lblYear = new QLabel(QStringLiteral("Навчальний рік:"), tab);
        auto *year = new QComboBox(tab);
        year->setObjectName(QString::fromLatin1(YearBoxName(page)));
        year->addItems(years);
        year->setCurrentIndex(-1); // nothing preselected
        year->setAccessibleName(QStringLiteral("Навчальний рік (%1)").arg(ListPageCaption(page)));
        lblYear->setBuddy(year);
        FYear.insert(page, year);
        top->addWidget(lblYear);
        top->addWidget(year);
        if (page == TListPage::lpPost) {
            auto *lbl = new QLabel(QStringLiteral("Посада:"), tab);
            cbPost = new QComboBox(tab);
            cbPost->setObjectName(QStringLiteral("ComboBox5"));
            cbPost->setAccessibleName(QStringLiteral("Посада"));
            // Post items follow PostKinds(kind) order, so PostChosen can map the combo index back
            // with PostKinds(FKind).at(i).
            for (const TPostKind &p : PostKinds(kind))
                cbPost->addItem(p.Caption);
            cbPost->setCurrentIndex(-1);
            lbl->setBuddy(cbPost);
            edtKOD = new QLineEdit(tab);
            edtKOD->setObjectName(QStringLiteral("DBEdit5"));
            edtKOD->setAccessibleName(QStringLiteral("Код посади"));
            edtKOD->setReadOnly(true);
            edtKOD->setMaximumWidth(140);
            // QComboBox::activated fires only when the user picks an item, so the reset to -1 in
            // closeEvent does not call PostChosen.
            connect(cbPost, &QComboBox::activated, this, [this] { PostChosen(); });
            top->addWidget(lbl);
            top->addWidget(cbPost, 1);
            top->addWidget(edtKOD);
        } else if (page == TListPage::lpAge) {
            auto *lbl = new QLabel(QStringLiteral("Вік:"), tab);
            cbAge = new QComboBox(tab);
            cbAge->setObjectName(QStringLiteral("ComboBox4"));
            cbAge->setAccessibleName(QStringLiteral("Вік"));
            for (const TAge &a : AgeBands())
                cbAge->addItem(a.ToString());
            // The first age band is preselected, unlike the year and post boxes, which start
            // empty.
            cbAge->setCurrentIndex(0);
            lbl->setBuddy(cbAge);
            top->addWidget(lbl);
            top->addWidget(cbAge);
        }
        top->addStretch();
        v->addLayout(top);
        auto *scopes = new QTabWidget(tab);
        scopes->setObjectName(QStringLiteral("pcScope%1").arg(int(page) + 1));
        scopes->setAccessibleName(QStringLiteral("Рівень (%1)").arg(ListPageCaption(page)));
        FScopeTabs.insert(page, scopes);
        for (TListScope scope : kScopes) {
            // The heads kind gets no department tab. Panel() then returns null for that scope, and
            // ApplyRoles loops over only the first two scopes.
            if (kind == TListKind::lkHeads && scope == TListScope::lsDepartment)
                continue;
            scopes->addTab(BuildPanel(page, scope), ListScopeCaption(scope));
        }
        v->addWidget(scopes, 1);
        pcMain->addTab(tab, ListPageCaption(page));
    }
    resize(1200, 680);
}

TFormRatingLists::~TFormRatingLists()
{
    // Panels are plain heap objects owned through FPanels. Their widgets are owned by Qt parents,
    // and their query and source are held by unique_ptr members.
    qDeleteAll(FPanels);
}

QWidget *TFormRatingLists::BuildPanel(TListPage page, TListScope scope)
{
    // Registered in FPanels before its widgets exist, so Panel(), SetSubdivision and FillNames can
    // find it as soon as the constructor finishes.
    auto *p = new TListPanel;
    p->Page = page;
    p->Scope = scope;
    FPanels << p;
    const TListNames names = ListNames(FKind, page, scope);
    const QString where = QStringLiteral(" (%1, %2)").arg(ListPageCaption(page), ListScopeCaption(scope));
    // Created without a parent; the caller's addTab reparents it into the scope tab widget.
    auto *w = new QWidget;
    p->Tab = w;
    auto *v = new QVBoxLayout(w);
    auto *row = new QHBoxLayout;
    const bool university = scope == TListScope::lsUniversity;
    p->lblSubdivision = new QLabel(university ? QStringLiteral("Інститут") : scope == TListScope::lsFaculty ? QStringLiteral("Факультет:")
                                                                                                             : QStringLiteral("Кафедра:"),
                                   w);
    p->edtName = new QLineEdit(w);
    p->edtName->setReadOnly(true);
    p->edtName->setObjectName(QStringLiteral("edtName%1").arg(QString::fromLatin1(names.Id)));
    // The label text with its colon removed, plus the page and scope, so screen readers can tell
    // apart the panels that share the same label.
    p->edtName->setAccessibleName(p->lblSubdivision->text().remove(u':') + where);
    p->lblSubdivision->setBuddy(p->edtName);
    // This hidden field holds the subdivision id that RunList sends. It is written by
    // ChooseSubdivision, NameChosen and SetSubdivision, always together with edtName.
    p->edtId = new QLineEdit(w);
    p->edtId->setObjectName(QString::fromLatin1(names.Id));
    p->edtId->setAccessibleName(QStringLiteral("Ідентифікатор підрозділу") + where);
    p->edtId->setVisible(false);
    row->addWidget(p->lblSubdivision);
    row->addWidget(p->edtName, 1);
    // University panels keep btnChoose and cbName null. ApplyRoles handles university panels
    // before it touches either, and FillNames checks cbName for null.
    if (!university) {
        p->btnChoose = new QPushButton(QStringLiteral("…"), w);
        p->btnChoose->setObjectName(QString::fromLatin1(ChooseButtonName(page, scope)));
        p->btnChoose->setAccessibleName(QStringLiteral("Обрати підрозділ") + where);
        p->btnChoose->setMaximumWidth(40);
        connect(p->btnChoose, &QPushButton::clicked, this, [this, p] { ChooseSubdivision(p); });
        p->cbName = new QComboBox(w);
        p->cbName->setObjectName(QString::fromLatin1(NameBoxName(page, scope)));
        p->cbName->setAccessibleName(p->edtName->accessibleName());
        p->cbName->setMinimumWidth(320);
        p->cbName->setVisible(false);
        connect(p->cbName, &QComboBox::activated, this, [this, p] { NameChosen(p); });
        row->addWidget(p->btnChoose);
        row->addWidget(p->cbName, 1);
    } else {
        // Shown only for institute-level users.
        p->lblSubdivision->setVisible(false);
        p->edtName->setVisible(false);
    }
    // Neither radio button starts checked. RunList then sends loNone, so the order depends on the
    // request builder.
    auto *order = new QGroupBox(QStringLiteral("Впорядкувати по:"), w);
    auto *oh = new QHBoxLayout(order);
    p->rbSurname = new QRadioButton(QStringLiteral("Прізвищу"), order);
    p->rbSurname->setAccessibleName(QStringLiteral("Прізвищу") + where);
    p->rbRating = new QRadioButton(QStringLiteral("Загальному рейтингу"), order);
    p->rbRating->setAccessibleName(QStringLiteral("Загальному рейтингу") + where);
    oh->addWidget(p->rbSurname);
    oh->addWidget(p->rbRating);
    row->addWidget(order);
    p->btnRun = new QPushButton(QStringLiteral("Виконати"), w);
    p->btnRun->setObjectName(QString::fromLatin1(names.Run));
    p->btnRun->setAccessibleName(QStringLiteral("Виконати") + where);
    connect(p->btnRun, &QPushButton::clicked, this, [this, p] { RunList(p); });
    row->addWidget(p->btnRun);
    v->addLayout(row);

    p->Grid = new QTableView(w);
    p->Grid->setObjectName(QString::fromLatin1(names.Grid));
    p->Grid->setAccessibleName(QStringLiteral("Рейтинг-лист") + where);
    p->Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    p->Grid->setSortingEnabled(true);
    // Index -1 clears the sort indicator, so a fresh grid shows rows in query order until the user
    // clicks a header.
    p->Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    p->Model = new TGridModel(p->Grid);
    for (const TListColumn &c : ListColumns()) {
        TGridColumn gc;
        gc.Caption = c.Caption;
        gc.Field = c.Field;
        gc.Kind = c.Number ? TColumnKind::ckNumber : TColumnKind::ckText;
        p->Model->AddColumn(gc);
    }
    // Gives every panel a query from the start, so Report can call Active() on p->Query before the
    // first run.
    p->Query = std::make_unique<TQuery>();
    p->Source = std::make_unique<TQueryRowSource>(p->Query.get());
    p->Model->SetSource(p->Source.get());
    p->Proxy = new QSortFilterProxyModel(p->Grid);
    // The proxy compares EditRole values, locale-aware for strings, rather than the displayed
    // text.
    p->Proxy->setSortRole(Qt::EditRole);
    p->Proxy->setSortLocaleAware(true);
    p->Proxy->setSourceModel(p->Model);
    p->Grid->setModel(p->Proxy);
    // Default widths for the first nine columns, set before RememberColumnWidths is called for
    // this form's name.
    const int widths[] = {40, 260, 80, 260, 50, 80, 80, 80, 90};
    for (int c = 0; c < 9; ++c)
        p->Grid->setColumnWidth(c, widths[c]);
    RememberColumnWidths(p->Grid, objectName());
    v->addWidget(p->Grid, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, w);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(caption + where);
        buttons->addWidget(b);
        return b;
    };
    p->btnPrint = button(names.Print, FKind == TListKind::lkStaff ? QStringLiteral("Друкувати звіт") : QStringLiteral("Звіт"));
    p->btnDoc = button(names.Doc, QStringLiteral("Звіт в DOC"));
    p->btnPdf = button(names.Pdf, QStringLiteral("Звіт в PDF"));
    p->btnExport = button("btnExportGrid", QStringLiteral("Експорт таблиці (CSV, XLSX)"));
    // Renamed right after creation, because the button helper gave every panel the same name; the
    // grid name makes it unique per panel.
    p->btnExport->setObjectName(QStringLiteral("btnExport") + QString::fromLatin1(names.Grid));
    buttons->addStretch();
    // The output kind is passed as an int and converted back to TReportOutput in Report.
    connect(p->btnPrint, &QPushButton::clicked, this, [this, p] { Report(p, int(TReportOutput::roPreview)); });
    connect(p->btnDoc, &QPushButton::clicked, this, [this, p] { Report(p, int(TReportOutput::roRtf)); });
    connect(p->btnPdf, &QPushButton::clicked, this, [this, p] { Report(p, int(TReportOutput::roPdf)); });
    connect(p->btnExport, &QPushButton::clicked, this, [this, p] {
        try {
            // Exported under the panel's query name from ListNames, whatever page or scope is
            // current in the window.
            ExportGrid(p->Grid, QString::fromLatin1(ListNames(FKind, p->Page, p->Scope).Query), this);
        } catch (const EKelvaroError &e) {
            ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        }
    });
    v->addLayout(buttons);
    return w;
}

// Linear search over FPanels. It returns nullptr for a pair that was never built, such as the
// department scope of the heads kind.
TListPanel *TFormRatingLists::Panel(TListPage page, TListScope scope)
{
    for (TListPanel *p : FPanels)
        if (p->Page == page && p->Scope == scope)
            return p;
    return nullptr;
}

// FPost is one value shared by every panel; RunList copies it into each request, whatever the
// page.
void TFormRatingLists::PostChosen()
{
    const int i = cbPost->currentIndex();
    if (i < 0)
        return;
    try {
        FPost = LookupPostCodes(PostKinds(FKind).at(i));
        // The code field shows something only when the lookup found codes; otherwise it is
        // cleared.
        edtKOD->setText(FPost.Found ? FPost.KOD() : QString());
    } catch (const EKelvaroError &e) {
        // Resets FPost on failure, so a later run does not reuse codes from an earlier post.
        FPost = {};
        edtKOD->clear();
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

// A cancelled dialog, or an id whose subdivision cannot be loaded, leaves id and name empty, so
// both fields are cleared rather than kept.
void TFormRatingLists::ChooseSubdivision(TListPanel *panel)
{
    TfrmSubdivision tree(this);
    QString id, name;
    if (RunModal(&tree) == QDialog::Accepted) {
        TSubdivisionInfo info;
        if (auto s = info.GetSubdivInfoByID(tree.SubdivisionID())) {
            id = QString::number(s->Id());
            name = s->Name();
        }
    }
    panel->edtId->setText(id);
    panel->edtName->setText(name);
}

// The id is looked up from the chosen name's text. If the lookup throws, both fields keep their
// previous values.
void TFormRatingLists::NameChosen(TListPanel *panel)
{
    try {
        panel->edtId->setText(LookupSubdivisionId(panel->cbName->currentText()));
        panel->edtName->setText(panel->cbName->currentText());
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

// Returns false without touching the grid when a check fails or the query throws. The year and
// subdivision checks apply only to the staff kind on the pages listed; the age band is checked for
// both kinds.
bool TFormRatingLists::RunList(TListPanel *p)
{
    const bool staff = FKind == TListKind::lkStaff;
    const QString year = FYear.value(p->Page)->currentText();
    const QString id = p->edtId->text().trimmed();
    auto stop = [this](const QString &text) {
        ShowInformation(text, this);
        return false;
    };
    if (staff && p->Page == TListPage::lpGeneral) {
        if (p->Scope == TListScope::lsUniversity && year.isEmpty())
            return stop(QStringLiteral("Оберіть будь-ласка навчальний рік"));
        if (p->Scope == TListScope::lsFaculty && (year.isEmpty() || id.isEmpty()))
            return stop(QStringLiteral("Оберіть будь-ласка навчальний рік або факультет"));
        if (p->Scope == TListScope::lsDepartment && (year.isEmpty() || id.isEmpty()))
            return stop(QStringLiteral("Оберіть будь-ласка навчальний рік або кафедру"));
    }
    if (staff && p->Page == TListPage::lpPost && p->Scope == TListScope::lsFaculty && id.isEmpty())
        return stop(QStringLiteral("Виберіть факультет або інститут"));
    if (p->Page == TListPage::lpAge) {
        if (staff && p->Scope == TListScope::lsFaculty && id.isEmpty())
            return stop(QStringLiteral("Оберіть будь-ласка факультет"));
        // Guards the AgeBand lookup below against an empty box or an index outside the band list.
        if (cbAge->currentIndex() < 0 || cbAge->currentIndex() >= AgeBands().size())
            return stop(QStringLiteral("Вибірка вік викладачів"));
    }
    TListRequest r;
    r.Kind = FKind;
    r.Page = p->Page;
    r.Scope = p->Scope;
    r.Order = p->rbSurname->isChecked() ? TListOrder::loSurname : p->rbRating->isChecked() ? TListOrder::loRating : TListOrder::loNone;
    r.Year = year;
    // University scope sends FInstituteId, which stays empty unless useOwnInstitute set it for an
    // institute-level user.
    r.SubdivisionID = p->Scope == TListScope::lsUniversity ? FInstituteId : id;
    r.Post = FPost;
    if (p->Page == TListPage::lpAge) {
        r.LowAge = AgeBand(cbAge->currentIndex()).LowAge();
        r.HighAge = AgeBand(cbAge->currentIndex()).HighAge();
    }
    // Into a fresh query: a failed run leaves the grid with its previous rows.
    auto q = std::make_unique<TQuery>();
    try {
        // The busy indicator lives only for the preparation and opening of the query and ends
        // before the grid is reset.
        TBusyScope busy(QStringLiteral("Формування рейтинг-листа..."));
        PrepareListQuery(*q, r);
        q->Open();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    // The query and source are swapped between BeginReset and EndReset, so attached views see one
    // reset and never read during the swap.
    p->Model->BeginReset();
    p->Query = std::move(q);
    p->Source = std::make_unique<TQueryRowSource>(p->Query.get());
    p->Model->SetSource(p->Source.get());
    p->Model->EndReset();
    // Any user sort is cleared, so the new rows appear in the order the query returned them.
    p->Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    p->Proxy->sort(-1);
    // Kept so Report builds its data from the request that produced the rows shown, not from the
    // inputs as they are now.
    p->LastRun = r;
    return true;
}

void TFormRatingLists::Report(TListPanel *p, int output)
{
    // A panel that has never run successfully still holds its initial, unopened query, so no
    // report is made.
    if (!p->Query->Active()) {
        ShowInformation(QStringLiteral("Немає даних для виведення на звіт, натисніть кнопку \"Виконати\""), this);
        return;
    }
    // This checks the year box as it is now, not the year in LastRun. For example, after
    // closeEvent clears the boxes, the panel's last query stays open, so this check is what stops
    // the report.
    if (FYear.value(p->Page)->currentText().isEmpty()) {
        ShowInformation(p->Page == TListPage::lpAge && p->Scope == TListScope::lsFaculty ? QStringLiteral("Не введенні всі данні")
                                                                                          : QStringLiteral("Оберіть будь-ласка навчальний рік"),
                        this);
        return;
    }
    try {
        OutputReport(this, *ListDefinition(FKind, p->Page, p->Scope), ListReportData(p->LastRun, *p->Query), TReportOutput(output));
    } catch (const ETemplateMissing &e) {
        ShowError(e.Message(), this);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // Runs after any report attempt that got past the two checks, including failed ones.
    p->Grid->scrollToTop();
}

// Sets the id and name on every page's panel of that scope, not just on the visible one.
void TFormRatingLists::SetSubdivision(TListScope scope, const QString &id, const QString &name)
{
    for (TListPanel *p : FPanels)
        if (p->Scope == scope) {
            p->edtId->setText(id);
            p->edtName->setText(name);
        }
}

// Query errors propagate to the caller. Each panel of the scope that has a drop-down is refilled
// with the same names, with nothing selected.
void TFormRatingLists::FillNames(TListScope scope, const QString &sql, const QString &value)
{
    TQuery q(sql);
    q.Param(QStringLiteral("Temp1"), value);
    q.Open();
    QStringList names;
    for (q.First(); !q.Eof(); q.Next())
        names << q.FieldByName(QStringLiteral("__SP")).toString();
    for (TListPanel *p : FPanels)
        if (p->Scope == scope && p->cbName) {
            p->cbName->clear();
            p->cbName->addItems(names);
            p->cbName->setCurrentIndex(-1);
        }
}

// Roles are applied in a fixed order, and later blocks overwrite the flags of earlier ones. For
// example, a staff user with both rlDean and rlRector ends with faculty buttons visible and the
// university scope active. A throw from loadParent or useOwnInstitute leaves the fields cleared
// and no widget changes applied.
void TFormRatingLists::ApplyRoles(TRoleSet roles, bool loggedIn, int personId, int departmentId, const QString &departmentName)
{
    const bool staff = FKind == TListKind::lkStaff;
    // Which controls each step leaves visible; applied to the widgets at the end.
    QMap<TListPage, bool> pageShown;
    QMap<TListPage, QMap<TListScope, bool>> scopeShown;
    QMap<TListPage, TListScope> active;
    // Start values before any role block runs: choose buttons and name fields shown, name
    // drop-downs and the institute field hidden.
    bool facultyButtons = true, departmentButtons = true, facultyNames = false, departmentNames = false;
    bool facultyFields = true, departmentFields = true, institute = false;
    auto showPages = [&](const QList<TListScope> &scopes) {
        for (TListPage page : kPages) {
            pageShown[page] = true;
            for (TListScope s : scopes)
                scopeShown[page][s] = true;
        }
    };
    auto activate = [&](TListScope scope) {
        for (TListPage page : kPages)
            active[page] = scope;
    };
    // Loops over this list instead of kScopes, so the heads kind never addresses its missing
    // department tab.
    const QList<TListScope> all = staff ? kScopes : QList<TListScope>{TListScope::lsUniversity, TListScope::lsFaculty};
    // 1. Everything hidden and cleared.
    FInstituteId.clear();
    for (TListPanel *p : FPanels) {
        p->edtId->clear();
        p->edtName->clear();
    }
    // Loads the person's own subdivision into the caller's pointer and returns its parent. A
    // missing subdivision or a missing parent throws kLoadError.
    auto loadParent = [&](std::unique_ptr<TSubdivision> *own) {
        TSubdivisionInfo info;
        *own = info.GetSubdivInfoByPersonID(personId);
        if (!*own)
            throw EKelvaroError(kLoadError);
        auto parent = info.GetSubdivInfoByID((*own)->ParentID());
        if (!parent)
            throw EKelvaroError(kLoadError);
        return parent;
    };
    // An institute-level user's list is scoped to the subdivision of their own post.
    auto useOwnInstitute = [&](std::unique_ptr<TSubdivision> &own) {
        TSubdivisionInfo info;
        own = info.GetSubdivInfoByPersonID(personId);
        if (!own)
            throw EKelvaroError(kLoadError);
        FInstituteId = QString::number(own->Id());
        SetSubdivision(TListScope::lsUniversity, FInstituteId, own->Name());
        institute = true;
    };
    // Without a login only the university scope is activated. pageShown stays empty, and scope
    // tabs are forced visible further down.
    if (!loggedIn) {
        activate(TListScope::lsUniversity);
    } else if (staff) {
        std::unique_ptr<TSubdivision> own;
        if (roles & (rlDean | rlRespFaculty)) {
            auto parent = loadParent(&own);
            SetSubdivision(TListScope::lsFaculty, QString::number(parent->Id()), parent->Name());
            facultyButtons = false;
            departmentButtons = true;
            showPages({TListScope::lsFaculty, TListScope::lsDepartment});
            activate(TListScope::lsFaculty);
            departmentFields = false;
            departmentNames = true;
        }
        if (roles & (rlRector | rlRespInstitute | rlAdminNMV)) {
            facultyButtons = true;
            showPages(all);
            activate(TListScope::lsUniversity);
        }
        if (roles & (rlHeadDepartment | rlRespDepartment)) {
            departmentButtons = false;
            showPages({TListScope::lsDepartment});
            // The department scope becomes active only when no earlier block has activated a
            // scope, so dean or rector choices win.
            if (!active.contains(TListPage::lpGeneral))
                activate(TListScope::lsDepartment);
            // A negative departmentId gives an empty id, which RunList's department check for
            // staff will then reject.
            SetSubdivision(TListScope::lsDepartment, departmentId < 0 ? QString() : QString::number(departmentId), departmentName);
        }
        if (roles & rlRespInstitute) {
            // Rectors with rlRespInstitute also matched the block above; this block then hides
            // every choose button and shows name drop-downs instead.
            useOwnInstitute(own);
            facultyButtons = departmentButtons = false;
            facultyFields = departmentFields = false;
            facultyNames = departmentNames = true;
            showPages(all);
        }
        if (roles & rlAdmin)
            showPages(all);
    } else {
        std::unique_ptr<TSubdivision> own;
        // In the heads kind, every non-admin gets their faculty (the parent of their own
        // subdivision) pre-filled and all pages shown.
        if (!(roles & (rlAdmin | rlAdminNMV))) {
            auto parent = loadParent(&own);
            SetSubdivision(TListScope::lsFaculty, QString::number(parent->Id()), parent->Name());
            showPages(all);
        }
        if (roles & (rlDean | rlRespFaculty)) {
            facultyButtons = false;
            // Heads-kind deans lose the university scope tab. The fallback further down then picks
            // their active faculty tab.
            for (TListPage page : kPages)
                scopeShown[page][TListScope::lsUniversity] = false;
            activate(TListScope::lsFaculty);
        }
        if (roles & rlRespInstitute) {
            showPages(all);
            useOwnInstitute(own);
            facultyButtons = false;
            facultyFields = false;
            facultyNames = true;
        }
        if (roles & (rlAdmin | rlAdminNMV))
            showPages(all);
    }
    // Apply to the widgets.
    for (TListPage page : kPages) {
        pcMain->setTabVisible(int(page), pageShown.value(page));
        QTabWidget *scopes = FScopeTabs.value(page);
        for (TListScope s : all)
            scopes->setTabVisible(TabIndex(s), !loggedIn || scopeShown.value(page).value(s));
        // If the chosen scope's tab is hidden, the first visible scope in kScopes order is used;
        // if none are visible, the chosen one is kept.
        TListScope a = active.value(page, TListScope::lsUniversity);
        if (!scopeShown.value(page).value(a))
            for (TListScope s : all)
                if (scopeShown.value(page).value(s)) {
                    a = s;
                    break;
                }
        scopes->setCurrentIndex(TabIndex(a));
    }
    // Selects the first visible page tab, so the window never opens on a hidden tab.
    for (int i = 0; i < pcMain->count(); ++i)
        if (pcMain->isTabVisible(i)) {
            pcMain->setCurrentIndex(i);
            break;
        }
    for (TListPanel *p : FPanels) {
        if (p->Scope == TListScope::lsUniversity) {
            // The university panel's subdivision row appears only after useOwnInstitute filled it.
            p->lblSubdivision->setVisible(institute);
            p->edtName->setVisible(institute);
            continue;
        }
        const bool faculty = p->Scope == TListScope::lsFaculty;
        p->btnChoose->setVisible(faculty ? facultyButtons : departmentButtons);
        // Name drop-downs appear only for logged-in users whose role block asked for them.
        p->cbName->setVisible(loggedIn && (faculty ? facultyNames : departmentNames));
        p->edtName->setVisible(!loggedIn || (faculty ? facultyFields : departmentFields));
    }
    // 8. The name drop-downs.
    const bool depNames = departmentNames && loggedIn, facNames = facultyNames && loggedIn;
    // Only departments get drop-downs, for example for a staff dean. They are filled from the
    // faculty id that SetSubdivision put into the faculty panels.
    if (depNames && !facNames) {
        const TListPanel *fac = Panel(TListPage::lpGeneral, TListScope::lsFaculty);
        FillNames(TListScope::lsDepartment, sqlDepartmentsOfFaculty, fac->edtId->text());
    }
    if (facNames)
        FillNames(TListScope::lsFaculty, staff ? sqlFacultiesOfInstitute : sqlHeadFacultiesOfInstitute,
                  FInstituteId);
    // Staff institute-level users get every subdivision of the institute in their department
    // drop-downs; the heads kind has no department panels.
    if (depNames && facNames && staff)
        FillNames(TListScope::lsDepartment, sqlSubdivisionsOfInstitute, FInstituteId);
}

// FRolesApplied is set before ApplyRoles, so a failure is shown once and is not retried on later
// shows.
void TFormRatingLists::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (FRolesApplied)
        return;
    FRolesApplied = true;
    const TPerson &person = CurrentPerson();
    try {
        // Uses the current person's login roles, cafedra id and name, and whether a session is
        // active.
        ApplyRoles(person.LoginAccessType, GetSession().ActiveSeanse(), person.FPersonID, person.FCafedraID, person.FCafedra);
    } catch (const EKelvaroError &e) {
        ShowError(e.Message(), this);
    }
}

// The selections and name drop-downs are reset, and each model drops its source, while p->Query,
// LastRun, edtId and edtName are kept; roles are not reapplied on the next show.
void TFormRatingLists::closeEvent(QCloseEvent *event)
{
    for (QComboBox *year : FYear)
        year->setCurrentIndex(-1);
    if (cbPost)
        cbPost->setCurrentIndex(-1);
    if (edtKOD)
        edtKOD->clear();
    for (TListPanel *p : FPanels) {
        if (p->cbName)
            p->cbName->clear();
        p->Model->BeginReset();
        p->Model->SetSource(nullptr);
        p->Model->EndReset();
    }
    TfrmBase::closeEvent(event);
}
