/*
 * Builds the rating-sheet window, whose controls depend on the window kind: the university kind
 * gets a subdivision picker, the department and faculty kinds get a department list, and every
 * kind except the person kind gets a person list. Showing the window loads the departments once.
 * Choosing a department, year or subdivision refills the person list, and any change of person or
 * year redraws the header label. The print and export buttons check the choices for the kind, then
 * load the sheet for the chosen person and year and send the report to the chosen output.
 */
#include "frmratingsheet.h"
#include "access/modalrunner.h"
#include "activities/recordviews/gridmodel.h"
#include "access/person.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/statementcatalogue.h"
#include "dictionaries/subdivisioninfo.h"
#include "dictionaries/subdivisiontree.h"
#include "reportoutput.h"
#include "ui/messagedialog.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Departments where the given person holds a post, one row per post, so a department comes back
// once for each post held there; LoadDepartments skips repeated ID_SP values.
const QString &sqlUserDepartments = KELVARO_SQL(
    "Views.RatingSheet.UserDepartments",
    "SELECT DOSU_1.ID_SP, DOSU_1.__SP FROM POSADA INNER JOIN DOSU_1 ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP"
    " WHERE POSADA.Person_ID = :Temp1 ORDER BY POSADA.Posada_ID");
// Departments whose DOSU_2 parent is :Temp1; LoadDepartments passes the parent of the user's own
// subdivision, which gives the departments that share that parent.
const QString &sqlFacultyDepartments = KELVARO_SQL(
    "Views.RatingSheet.FacultyDepartments",
    "SELECT     DOSU_1.ID_SP, DOSU_1.__SP, DOSU_2.ID_SPP, DOSU_1.Code__SP FROM DOSU_1 INNER JOIN DOSU_2 ON"
    " DOSU_1.ID_SP = DOSU_2.ID_SP WHERE DOSU_2.ID_SPP = :Temp1 ORDER BY DOSU_1.__SP");
// The rector's choice: every department someone holds a current post in.
const QString &sqlUniversityDepartments = KELVARO_SQL(
    "Views.RatingSheet.UniversityDepartments",
    "SELECT DISTINCT DOSU_1.ID_SP, DOSU_1.__SP FROM DOSU_1 INNER JOIN POSADA ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP"
    " WHERE POSADA.Actuality = 0 ORDER BY DOSU_1.__SP");
// Persons of a department with a rating row of the year and a current post there.
const QString &sqlRatedPersons = KELVARO_SQL(
    "Views.RatingSheet.RatedPersons",
    " SELECT DISTINCT PERSON.Person_ID, (PERSON.Surname+' '+PERSON.Name+' '+PERSON.Patronymic) COLLATE Ukrainian_CI_AS as FIO FROM PERSON"
    " INNER JOIN REJTING_NPP ON PERSON.Person_ID = REJTING_NPP.Id_Person INNER JOIN POSADA ON PERSON.Person_ID ="
    " POSADA.Person_ID WHERE REJTING_NPP.Teach_years = :Temp1 and POSADA.DOSU_1_ID_SP = :Temp2 and"
    " POSADA.Actuality = 0 order by FIO");
// Persons with a current authorization and a post in :ID_SP; a person with several posts there
// appears more than once, so ChooseSubdivision keeps only the first row per Person_ID.
const QString &sqlLoginPersons = KELVARO_SQL(
    "Views.RatingSheet.LoginPersons",
    " SELECT PERSON.Surname +  '  '  + PERSON.Name +'  '  +  PERSON.Patronymic as FIO, PERSON.Person_ID, DOSU_1.ID_SP,"
    " DOSU_1.__SP FROM AUTORIZACIA RIGHT OUTER JOIN PERSON ON AUTORIZACIA.Person_ID = PERSON.Person_ID LEFT OUTER JOIN"
    "  DOSU_1 RIGHT OUTER JOIN  POSADA ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP ON PERSON.Person_ID = POSADA.Person_ID"
    " WHERE  DOSU_1.ID_SP =:ID_SP  AND (AUTORIZACIA.Actuality = 0) ORDER BY PERSON.Surname");

} // namespace

TFormRatingSheet::TFormRatingSheet(TSheetWindow window, QWidget *parent) : TfrmBase(parent), FWindow(window)
{
    // The object name is the window name without its first character.
    setObjectName(SheetWindowName(window).mid(1));
    setWindowTitle(SheetCaption(window));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    root->addLayout(form);
    // Each labelled control takes its label without the colon as its accessible name, e.g.
    // "Кафедра:" becomes "Кафедра".
    auto label = [&](const QString &text, QWidget *w) {
        w->setAccessibleName(QString(text).remove(u':'));
        form->addRow(text, w);
    };
    if (window == TSheetWindow::swUniversity) {
        auto *row = new QHBoxLayout;
        edtSubdivision = new QLineEdit(this);
        edtSubdivision->setObjectName(QStringLiteral("edtSubdivision"));
        edtSubdivision->setReadOnly(true);
        edtSubdivision->setAccessibleName(QStringLiteral("Підрозділ"));
        btnSubdivision = new QPushButton(QStringLiteral("…"), this);
        btnSubdivision->setObjectName(QStringLiteral("btnSubdivision"));
        btnSubdivision->setAccessibleName(QStringLiteral("Обрати підрозділ"));
        connect(btnSubdivision, &QPushButton::clicked, this, [this] { ChooseSubdivision(); });
        row->addWidget(edtSubdivision, 1);
        row->addWidget(btnSubdivision);
        form->addRow(QStringLiteral("Підрозділ:"), row);
    }
    if (window == TSheetWindow::swCafedra || window == TSheetWindow::swFacultet) {
        cbDepartment = new QComboBox(this);
        cbDepartment->setObjectName(QStringLiteral("cbDepartment"));
        label(QStringLiteral("Кафедра:"), cbDepartment);
        connect(cbDepartment, &QComboBox::activated, this, [this] { LoadPersons(); });
    }
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbTeachYear"));
    QStringList years;
    GetPeriodGenerator().GetPeriodList(years);
    cbYear->addItems(years);
    // Preselects the current training period when it is in the generated list; otherwise the first
    // year stays current.
    cbYear->setCurrentText(GetPeriodGenerator().GetTrainingPeriod());
    label(QStringLiteral("Навчальний рік:"), cbYear);
    // The person kind has no person list, so a year change only redraws its header; the other
    // kinds reload the persons rated in that year.
    connect(cbYear, &QComboBox::activated, this, [this] {
        if (FWindow == TSheetWindow::swPerson)
            ShowHeader();
        else
            LoadPersons();
    });
    if (window != TSheetWindow::swPerson) {
        cbPerson = new QComboBox(this);
        cbPerson->setObjectName(QStringLiteral("cbPerson"));
        cbPerson->setMinimumWidth(360);
        label(QStringLiteral("Викладач:"), cbPerson);
        connect(cbPerson, &QComboBox::activated, this, [this] { ShowHeader(); });
    }
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setWordWrap(true);
    lblHeader->setMinimumHeight(60);
    root->addWidget(lblHeader);
    auto *buttons = new QHBoxLayout;
    // Gives each button an object name and uses its caption as the accessible name.
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(caption);
        buttons->addWidget(b);
        return b;
    };
    btnPrint = button("btnPrint", QStringLiteral("Друкувати"));
    btnDoc = button("btnDoc", QStringLiteral("Експорт в DOC"));
    btnPdf = button("btnPdf", QStringLiteral("Експорт в PDF"));
    buttons->addStretch();
    btnClose = button("btnClose", QStringLiteral("Закрити"));
    root->addLayout(buttons);
    connect(btnPrint, &QPushButton::clicked, this, [this] { Output(int(TReportOutput::roPreview)); });
    connect(btnDoc, &QPushButton::clicked, this, [this] { Output(int(TReportOutput::roRtf)); });
    connect(btnPdf, &QPushButton::clicked, this, [this] { Output(int(TReportOutput::roPdf)); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 300);
}

// Returns the logged-in person for the person kind; for the others, the id stored on the chosen
// entry, or -1 when nothing is chosen.
int TFormRatingSheet::PersonID() const
{
    if (FWindow == TSheetWindow::swPerson)
        return CurrentPerson().FPersonID;
    return cbPerson->currentIndex() < 0 ? -1 : cbPerson->currentData().toInt();
}

void TFormRatingSheet::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // FLoaded limits the database load to the first show; later shows keep the lists the user
    // already filled.
    if (FLoaded)
        return;
    FLoaded = true;
    try {
        LoadDepartments();
        if (FWindow == TSheetWindow::swPerson)
            ShowHeader();
    } catch (const EKelvaroError &e) {
        ShowError(e.Message(), this);
    }
}

void TFormRatingSheet::LoadDepartments()
{
    // Only the department and faculty kinds create the combo, so the person and university kinds
    // load nothing here.
    if (!cbDepartment)
        return;
    cbDepartment->clear();
    const TPerson &person = CurrentPerson();
    // The department kind lists the user's own departments by post.
    if (FWindow == TSheetWindow::swCafedra) {
        TQuery q(sqlUserDepartments);
        q.Param(QStringLiteral("Temp1"), person.FPersonID);
        q.Open();
        for (; !q.Eof(); q.Next())
            if (cbDepartment->findData(q.FieldByName(QStringLiteral("ID_SP"))) < 0)
                cbDepartment->addItem(q.FieldByName(QStringLiteral("__SP")).toString(), q.FieldByName(QStringLiteral("ID_SP")));
    } else if (!(person.LoginAccessType & (rlDean | rlRespFaculty | rlRespInstitute)) && (person.LoginAccessType & rlRector)) {
        // The rector has no faculty of their own: the whole university's departments.
        TQuery q(sqlUniversityDepartments);
        q.Open();
        for (; !q.Eof(); q.Next())
            cbDepartment->addItem(q.FieldByName(QStringLiteral("__SP")).toString(), q.FieldByName(QStringLiteral("ID_SP")));
    } else {
        // For the faculty kind (and any user with a faculty or institute role) the user's own
        // subdivision must resolve; if it does not, the exception ends the load in showEvent.
        TSubdivisionInfo info;
        auto own = info.GetSubdivInfoByPersonID(person.FPersonID);
        if (!own)
            throw EKelvaroError(QStringLiteral("Помилка завантаження підрозділу."));
        // Without a dean or faculty/institute role the list stays empty, so no persons can be
        // loaded.
        if (!(person.LoginAccessType & (rlDean | rlRespFaculty | rlRespInstitute)))
            return;
        TQuery q(sqlFacultyDepartments);
        q.Param(QStringLiteral("Temp1"), own->ParentID());
        q.Open();
        for (; !q.Eof(); q.Next())
            cbDepartment->addItem(q.FieldByName(QStringLiteral("__SP")).toString(), q.FieldByName(QStringLiteral("ID_SP")));
    }
    // No department is preselected, so the person list stays empty until the user picks one.
    cbDepartment->setCurrentIndex(-1);
}

void TFormRatingSheet::ChooseSubdivision()
{
    TfrmSubdivision tree(this);
    // The old choice is cleared before the dialog opens, so cancelling leaves no subdivision and
    // an empty person list.
    FSubdivisionID = -1;
    edtSubdivision->clear();
    cbPerson->clear();
    if (RunModal(&tree) == QDialog::Accepted) {
        TSubdivisionInfo info;
        if (auto s = info.GetSubdivInfoByID(tree.SubdivisionID())) {
            FSubdivisionID = s->Id();
            // The field shows the name followed by the code in brackets, e.g. "Name (Code)".
            edtSubdivision->setText(s->Name() + QStringLiteral(" (") + s->Code() + u')');
        }
    }
    // With no subdivision chosen, the persons are not queried.
    if (FSubdivisionID < 0)
        return;
    try {
        TQuery q(sqlLoginPersons);
        q.Param(QStringLiteral("ID_SP"), FSubdivisionID);
        q.Open();
        for (; !q.Eof(); q.Next())
            if (cbPerson->findData(q.FieldByName(QStringLiteral("Person_ID"))) < 0)
                cbPerson->addItem(q.FieldByName(QStringLiteral("FIO")).toString(), q.FieldByName(QStringLiteral("Person_ID")));
        // An empty result only informs the user; ShowHeader below then leaves the header blank.
        if (cbPerson->count() == 0)
            ShowInformation(QStringLiteral("Немає даних для вибору"), this);
        // Adding to an empty combo makes its first entry current, so the header shows the first
        // listed person.
        ShowHeader();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TFormRatingSheet::LoadPersons()
{
    // The university kind takes the subdivision from the picker and the other kinds from the
    // department combo; -1 means none is chosen.
    const int subdivision = FWindow == TSheetWindow::swUniversity ? FSubdivisionID
                                                                   : (cbDepartment->currentIndex() < 0 ? -1 : cbDepartment->currentData().toInt());
    // Without a subdivision or year the method returns before clearing, so the old person list
    // stays.
    if (subdivision < 0 || cbYear->currentIndex() < 0)
        return;
    cbPerson->clear();
    try {
        TQuery q(sqlRatedPersons);
        q.Param(QStringLiteral("Temp1"), cbYear->currentText());
        q.Param(QStringLiteral("Temp2"), subdivision);
        q.Open();
        // Namesakes stay apart: the entry carries the person's identifier.
        for (; !q.Eof(); q.Next())
            cbPerson->addItem(q.FieldByName(QStringLiteral("FIO")).toString(), q.FieldByName(QStringLiteral("Person_ID")));
        // As in ChooseSubdivision, the first person added becomes current and gets a header.
        ShowHeader();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TFormRatingSheet::ShowHeader()
{
    // Cleared first, so an unchosen person, a missing row or a failed query leaves the label
    // empty.
    lblHeader->clear();
    const int person = PersonID();
    if (person < 0 || cbYear->currentIndex() < 0)
        return;
    try {
        // The header statement is looked up in the catalogue by key rather than defined in this
        // file.
        TQuery q(TStatementCatalogue::Find(QStringLiteral("Views.RatingSheet.Header")));
        q.Param(QStringLiteral("Temp0"), cbYear->currentText());
        q.Param(QStringLiteral("Temp1"), person);
        q.Open();
        // No row for this year and person leaves the label blank.
        if (q.Eof())
            return;
        // Three lines: full name; department and post; rate share and age.
        lblHeader->setText(QStringLiteral("%1\n%2, %3\nЧастка ставки: %4; вік: %5")
                               .arg(q.FieldByName(QStringLiteral("FIO")).toString(), q.FieldByName(QStringLiteral("__SP")).toString(),
                                    q.FieldByName(QStringLiteral("POSADA")).toString(),
                                    DisplayText(q.FieldByName(QStringLiteral("Stavka_name")), TColumnKind::ckText),
                                    q.FieldByName(QStringLiteral("DATA")).toString()));
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TFormRatingSheet::Output(int output)
{
    const bool noYear = cbYear->currentIndex() < 0;
    // Each kind needs a year; every kind except the person kind, which uses the logged-in person,
    // also needs a chosen person, and the university kind also needs a subdivision.
    switch (FWindow) {
    case TSheetWindow::swPerson:
        if (noYear)
            return ShowInformation(QStringLiteral("Оберіть будь-ласка навчальний рік"), this);
        break;
    case TSheetWindow::swCafedra:
        if (noYear || PersonID() < 0)
            return ShowInformation(QStringLiteral("Оберіть будь-ласка викладача"), this);
        break;
    case TSheetWindow::swFacultet:
        if (noYear || PersonID() < 0)
            return ShowInformation(QStringLiteral("Оберіть будь-ласка кафедру або викладача"), this);
        break;
    case TSheetWindow::swUniversity:
        if (noYear || PersonID() < 0 || FSubdivisionID < 0)
            return ShowInformation(QStringLiteral("Оберіть будь-ласка навчальний рік, кафедру або викладача "), this);
        break;
    }
    try {
        const TReportDefinitionPtr def = SheetDefinition(FWindow);
        // For the person kind a missing template gives only a warning and output is still
        // attempted; a missing template raised by the output is caught below.
        if (FWindow == TSheetWindow::swPerson && FindTemplate(*def).isEmpty())
            ShowWarning(QStringLiteral("Файл звіту [%1] відсутній").arg(def->TemplatePath()), this);
        // The sheet rows are loaded for the same kind, person and year that the checks above
        // validated.
        OutputReport(this, *def, LoadRatingSheet(FWindow, PersonID(), cbYear->currentText()), TReportOutput(output));
    } catch (const ETemplateMissing &e) {
        ShowError(e.Message(), this);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}
