/*
 * Builds and drives the window where the signed-in person keeps, for their current post, the ORCID
 * and Google Scholar identifiers, each with a reason for its absence, and citation figures per
 * scientometric database. Identifiers live in a record reached through FRouter; figures live in
 * the Citations model, whose name cell carries the database id, citation id and system flag as
 * item data. ResetContent reloads both from the database. Every save button goes through
 * SaveClick, which checks the chosen part, writes the identifier record and then every citation
 * row, and reloads. Removing a stored database retires it in the database at once.
 */
#include "frmnaukometria.h"
#include "access/person.h"
#include "db/errors.h"
#include "server/orcid.h"
#include "db/serverinfo.h"
#include "db/settings.h"
#include "ui/busyscope.h"
#include "ui/messagedialog.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Column order matches both the header labels and the order of items appended in LoadCitations and
// AddDatabase.
enum TColumn { colName, colDocs, colCitation, colHIndex };
// Roles start above Qt::UserRole so they never collide with the display or edit roles the view
// uses; all three are stored on the name cell only.
enum TRole { roDbId = Qt::UserRole + 1, roCitationId, roIsSystem };

// Figures are whole numbers of at most the width their column holds.
class TFigureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Figure cells get a digits-only editor whose length cap differs by column: 9 characters for
    // documents, 5 for citations, 2 for h-index, so e.g. an h-index of 123 cannot be typed. The
    // pattern \d* also accepts an empty string, so a figure can be cleared. The name column gets a
    // plain editor capped at 512 characters.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && index.column() != colName) {
            const int width = index.column() == colCitation ? 5 : index.column() == colHIndex ? 2 : 9;
            edit->setMaxLength(width);
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
        } else if (edit) {
            edit->setMaxLength(512);
        }
        return w;
    }
};

// Reads a value from the Scientometrics section of the registry settings, empty when unset; Link
// turns an empty value into a hint text instead of a link.
QString Setting(const char *key)
{
    return OpenRegistrySettings()->ReadString(QStringLiteral("Scientometrics"), QString::fromLatin1(key), QString());
}

// With a URL the label is a clickable link opened in the system browser, both parts HTML-escaped
// so the setting cannot inject markup; without one it shows the caption followed by a note that
// the administrator sets the address.
QLabel *Link(const QString &url, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(parent);
    if (url.isEmpty()) {
        l->setText(QStringLiteral("%1: адресу задає адміністратор у налаштуваннях").arg(text));
    } else {
        l->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
        l->setOpenExternalLinks(true);
    }
    l->setWordWrap(true);
    return l;
}

// autoDefault is switched off so that focusing one of these buttons does not make it the Enter
// target; only btnSaveAll is set as the default button.
QPushButton *Button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmNaukometria::TfrmNaukometria(QWidget *parent) : TfrmBase(parent), FRouter(std::make_unique<TScientometricDataRouter>())
{
    setObjectName(QStringLiteral("frmNaukometria"));
    // A new record always carries the post and today's date.
    FRouter->ScientometricData()->OnReset = [](TScientometricData &r) {
        r.SetPosadaID(CurrentPerson().FPosadaId);
        r.SetChangeDate(GetServerInfo().GetServerDate());
    };
    auto *main = new QVBoxLayout(this);
    // Builds one identifier group: a line edit with an example and a registration link, a reason
    // memo, and a save button, written back to the members passed by reference. Label object names
    // are derived from the edit and memo names, e.g. mc_edtORCID gives mc_lblORCID and
    // mc_memReasonORCID gives mc_lblReasonORCID.
    auto identifiers = [&](const QString &title, const QString &edtCaption, const char *edtName, const char *memName,
                           const QString &example, const QString &url, const QString &linkText, QLineEdit *&edit,
                           QPlainTextEdit *&memo, QPushButton *&save, const QString &saveText, const char *saveName) {
        auto *g = new QGroupBox(title, this);
        auto *grid = new QGridLayout(g);
        auto *lbl = new QLabel(edtCaption, g);
        lbl->setObjectName(QString::fromLatin1(edtName).replace(QStringLiteral("edt"), QStringLiteral("lbl")));
        edit = new QLineEdit(g);
        edit->setObjectName(QString::fromLatin1(edtName));
        edit->setAccessibleName(edtCaption);
        edit->setMaxLength(2000);
        lbl->setBuddy(edit);
        auto *sample = new QLabel(QStringLiteral("Приклад: ") + example, g);
        sample->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *reasonLbl = new QLabel(QStringLiteral("Причини відсутності"), g);
        reasonLbl->setObjectName(QString::fromLatin1(memName).replace(QStringLiteral("mem"), QStringLiteral("lbl")));
        memo = new QPlainTextEdit(g);
        memo->setObjectName(QString::fromLatin1(memName));
        memo->setAccessibleName(title + QStringLiteral(": причини відсутності"));
        memo->setTabChangesFocus(true);
        // Tab moves focus out of the memo rather than inserting a tab character, keeping keyboard
        // order through the group.
        memo->setFixedHeight(52);
        reasonLbl->setBuddy(memo);
        save = Button(saveText, saveName, g);
        grid->addWidget(lbl, 0, 0);
        grid->addWidget(edit, 0, 1);
        grid->addWidget(sample, 1, 1);
        grid->addWidget(Link(url, linkText, g), 2, 1);
        grid->addWidget(reasonLbl, 3, 0);
        grid->addWidget(memo, 3, 1);
        grid->addWidget(save, 4, 1, Qt::AlignRight);
        main->addWidget(g);
    };
    identifiers(QStringLiteral("ORCID"), QStringLiteral("Ідентифікатор ORCID"), "mc_edtORCID", "mc_memReasonORCID",
                QStringLiteral("https://orcid.org/0000-0002-1825-0097"), Setting("OrcidRegistrationUrl"),
                QStringLiteral("Як отримати ідентифікатор ORCID"), mc_edtORCID, mc_memReasonORCID, btnSaveORCID,
                QStringLiteral("Зберегти ORCID"), "btnSaveORCID");
    identifiers(QStringLiteral("Google Scholar"), QStringLiteral("Особистий профіль в Google Scholar"),
                "mc_edtGoogleScholar", "mc_memReasonGoogleScholar",
                QStringLiteral("https://scholar.google.com/citations?user=XXXXXXXXXXXX"), Setting("ScholarRegistrationUrl"),
                QStringLiteral("Як створити профіль у Google Scholar"), mc_edtGoogleScholar, mc_memReasonGoogleScholar,
                btnSaveGS, QStringLiteral("Зберегти GS"), "btnSaveGS");

    auto *cit = new QGroupBox(QStringLiteral("Цитування"), this);
    auto *citLayout = new QVBoxLayout(cit);
    // Starts with no rows and four columns; rows come only from LoadCitations and AddDatabase.
    Citations = new QStandardItemModel(0, 4, this);
    Citations->setHorizontalHeaderLabels({QStringLiteral("База даних"), QStringLiteral("Усього документів (Documents)"),
                                          QStringLiteral("Цитованість (Citations)"), QStringLiteral("h-index")});
    grdCitation = new QTableView(cit);
    grdCitation->setObjectName(QStringLiteral("grdCitation"));
    grdCitation->setAccessibleName(QStringLiteral("Цитування"));
    grdCitation->setModel(Citations);
    grdCitation->setItemDelegate(new TFigureDelegate(grdCitation));
    grdCitation->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCitation->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCitation->verticalHeader()->hide();
    // The name column takes any spare width; the figure columns get fixed widths of 240, 180 and
    // 70.
    grdCitation->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    for (int c : {colDocs, colCitation, colHIndex})
        grdCitation->setColumnWidth(c, c == colHIndex ? 70 : c == colDocs ? 240 : 180);
    citLayout->addWidget(grdCitation);
    auto *citButtons = new QHBoxLayout;
    btnAddDB = Button(QStringLiteral("Додати базу"), "btnAddDB", cit);
    btnRemoveDB = Button(QStringLiteral("Видалити базу"), "btnRemoveDB", cit);
    citButtons->addStretch();
    citButtons->addWidget(btnAddDB);
    citButtons->addWidget(btnRemoveDB);
    citLayout->addLayout(citButtons);
    // Stretch factor 1 lets the citation grid take the extra height, while the identifier groups
    // stay at their natural size.
    main->addWidget(cit, 1);

    auto *buttons = new QHBoxLayout;
    btnSaveAll = Button(QStringLiteral("Зберегти Все"), "btnSaveAll", this);
    btnSaveAll->setDefault(true);
    btnClose = Button(QStringLiteral("Закрити"), "btnClose", this);
    buttons->addStretch();
    buttons->addWidget(btnSaveAll);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);

    // The three save buttons share SaveClick and differ only in which part CheckPart validates;
    // Save itself always writes everything.
    connect(btnSaveORCID, &QPushButton::clicked, this, [this] { SaveClick(spORCID); });
    connect(btnSaveGS, &QPushButton::clicked, this, [this] { SaveClick(spGoogleScholar); });
    connect(btnSaveAll, &QPushButton::clicked, this, [this] { SaveClick(spAll); });
    connect(btnAddDB, &QPushButton::clicked, this, &TfrmNaukometria::AddDatabase);
    connect(btnRemoveDB, &QPushButton::clicked, this, &TfrmNaukometria::RemoveDatabase);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 700);
}

TfrmNaukometria::~TfrmNaukometria() = default;

void TfrmNaukometria::ResetContent()
{
    // LoadCitations runs before the record is reset and reloaded; an error from either is shown as
    // a message instead of leaving the window.
    TfrmBase::ResetContent();
    try {
        LoadCitations();
        TBusyScope busy(QStringLiteral("Завантаження даних"));
        FRouter->ScientometricData()->Reset();
        FRouter->Load(CurrentPerson().FPosadaId);
        ShowRecord();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

// FLoadedORCID is cleared before the early return, so a post without a stored record has every
// typed ORCID validated. When no record exists the edits keep whatever they held.
void TfrmNaukometria::ShowRecord()
{
    const TScientometricData &r = *FRouter->ScientometricData();
    FLoadedORCID.clear();
    if (r.ID().isNull())
        return;
    mc_edtORCID->setText(r.ORCID().toString());
    mc_edtGoogleScholar->setText(r.ProfileGoogleScholar().toString());
    mc_memReasonORCID->setPlainText(r.ReasonORCID().toString());
    mc_memReasonGoogleScholar->setPlainText(r.ReasonProfileGoogleScholar().toString());
    // Kept so that CheckPart skips validation when the ORCID is the one already stored.
    FLoadedORCID = r.ORCID().toString();
}

void TfrmNaukometria::LoadCitations()
{
    TBusyScope busy(QStringLiteral("Завантаження Цитування"));
    const QList<TCitationRow> rows = TCitationStore::Load(CurrentPerson().FPosadaId);
    // The grid is rebuilt from scratch, so unsaved edits and rows added but not saved are
    // discarded.
    Citations->removeRows(0, Citations->rowCount());
    for (const TCitationRow &r : rows) {
        QList<QStandardItem *> items{new QStandardItem(r.DBName), new QStandardItem(r.DocCount),
                                     new QStandardItem(r.Citation), new QStandardItem(r.hIndex)};
        items[colName]->setData(r.DbId, roDbId);
        items[colName]->setData(r.CitationId, roCitationId);
        items[colName]->setData(r.IsSystem, roIsSystem);
        // Only the name of a system database is locked; its figures remain editable.
        if (r.System())
            items[colName]->setFlags(items[colName]->flags() & ~Qt::ItemIsEditable);
        Citations->appendRow(items);
    }
}

// Reads the grid back into rows in display order, taking ids and the system flag from the name
// cell's roles; this is what Save hands to TCitationStore::Save.
QList<TCitationRow> TfrmNaukometria::CitationRows() const
{
    QList<TCitationRow> rows;
    for (int i = 0; i < Citations->rowCount(); ++i) {
        TCitationRow r;
        const QStandardItem *name = Citations->item(i, colName);
        r.DbId = name->data(roDbId);
        r.CitationId = name->data(roCitationId);
        r.IsSystem = name->data(roIsSystem).toString();
        r.DBName = name->text();
        r.DocCount = Citations->item(i, colDocs)->text();
        r.Citation = Citations->item(i, colCitation)->text();
        r.hIndex = Citations->item(i, colHIndex)->text();
        rows << r;
    }
    return rows;
}

bool TfrmNaukometria::CheckPart(TPart part)
{
    // Shows the specific message, then a second warning listing EmptyFieldsName or, when that list
    // is empty, a general one, moves focus to the field and returns false so it can be returned
    // directly.
    auto refuse = [this](const QString &text, QWidget *focus) {
        ShowWarning(text, this);
        const QString names = EmptyFieldsName();
        ShowWarning(names.isEmpty() ? QStringLiteral("Збереження є неможливим, існують пусті обов’язкові поля")
                                    : QStringLiteral("Збереження є неможливим, існують пусті обов’язкові поля: \n\n") + names,
                    this);
        focus->setFocus();
        return false;
    };
    if (part & spORCID) {
        const QString orcid = mc_edtORCID->text().trimmed();
        // A blank identifier is refused when CheckAndNotify on the reason memo returns true.
        if (orcid.isEmpty() && CheckAndNotify(mc_memReasonORCID))
            return refuse(QStringLiteral("Введіть ідентифікатор ORCID, або причину відсутності"), mc_edtORCID);
        // Only what is typed now is checked: an identifier stored earlier is kept as it is.
        if (!orcid.isEmpty() && orcid != FLoadedORCID.trimmed() && !IsValidOrcid(orcid)) {
            ShowWarning(QStringLiteral("Ідентифікатор ORCID \"%1\" неправильний: очікується 16 цифр у вигляді "
                                       "0000-0002-1825-0097 (остання може бути X) з правильною контрольною цифрою")
                            .arg(orcid),
                        this);
            mc_edtORCID->setFocus();
            return false;
        }
    }
    // Google Scholar has only the blank-with-reason check; the profile text is not validated.
    if ((part & spGoogleScholar) && mc_edtGoogleScholar->text().trimmed().isEmpty()
        && CheckAndNotify(mc_memReasonGoogleScholar))
        return refuse(QStringLiteral("Введіть \"Особистий профіль в Google Scholar\", або причину відсутності"),
                      mc_edtGoogleScholar);
    return true;
}

void TfrmNaukometria::SaveClick(TPart part)
{
    // The button that was pressed is disabled during the check and save so a second click cannot
    // start another save.
    QPushButton *button = part == spORCID ? btnSaveORCID : part == spGoogleScholar ? btnSaveGS : btnSaveAll;
    button->setEnabled(false);
    try {
        if (CheckPart(part))
            Save();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // The button is re-enabled and ResetContent runs whether the check failed, the save succeeded
    // or an error was shown, so the window ends up showing what is stored.
    button->setEnabled(true);
    ResetContent();
}

void TfrmNaukometria::Save()
{
    const int posada = CurrentPerson().FPosadaId;
    // Throws before anything is written when the person has no current post; SaveClick shows the
    // message.
    if (posada < 0)
        throw EKelvaroError(QStringLiteral("У вас немає поточної посади: наукометричні дані зберігаються для посади"));
    TScientometricData &r = *FRouter->ScientometricData();
    r.SetPosadaID(posada);
    r.SetORCID(mc_edtORCID->text());
    r.SetProfileGoogleScholar(mc_edtGoogleScholar->text());
    r.SetReasonORCID(mc_memReasonORCID->toPlainText());
    r.SetReasonProfileGoogleScholar(mc_memReasonGoogleScholar->toPlainText());
    // The identifier report shows when the identifiers last changed.
    r.SetChangeDate(GetServerInfo().GetServerDate());
    // An existing record is updated; a new one is saved, then reloaded and shown so its ID is set
    // and the next save takes the update path. If either call returns false the citations are not
    // written and no success message appears.
    if (!r.ID().isNull()) {
        if (!FRouter->Update())
            return;
    } else {
        if (!FRouter->Save())
            return;
        FRouter->Load(posada);
        ShowRecord();
    }
    // Citation rows are stamped with the server date and time together, whereas the identifier
    // record gets the server date only.
    TCitationStore::Save(posada, CitationRows(), QDateTime(GetServerInfo().GetServerDate(), GetServerInfo().GetServerTime()));
    ShowInformation(QStringLiteral("Дані були успішно збережені"), this);
}

void TfrmNaukometria::AddDatabase()
{
    // The new row has no database or citation id, so Save treats it as a new database and, when
    // figures are entered, inserts them; roIsSystem "0" keeps it removable.
    QList<QStandardItem *> items{new QStandardItem, new QStandardItem, new QStandardItem, new QStandardItem};
    items[colName]->setData(QStringLiteral("0"), roIsSystem);
    Citations->appendRow(items);
    const QModelIndex name = Citations->index(Citations->rowCount() - 1, colName);
    grdCitation->setFocus();
    // Focus and current index are set before edit so the editor opens on the new name cell.
    grdCitation->setCurrentIndex(name);
    grdCitation->edit(name);
}

void TfrmNaukometria::RemoveDatabase()
{
    const QModelIndex current = grdCitation->currentIndex();
    if (!current.isValid())
        return;
    const QStandardItem *name = Citations->item(current.row(), colName);
    // System databases cannot be removed from here.
    if (name->data(roIsSystem).toString() == QLatin1String("1")) {
        ShowWarning(QStringLiteral("Видалення системного запису неможливе"), this);
        return;
    }
    if (ShowMessageDialog(QStringLiteral("Ви дійсно бажаєте видалити запис?"), mtConfirmation,
                          {QStringLiteral("OK"), QStringLiteral("No")}, this)
        != mrOk)
        return;
    const QVariant dbId = name->data(roDbId);
    // A row never saved has no database id and is only dropped from the grid.
    if (dbId.isNull() || dbId.toString().isEmpty()) {
        Citations->removeRow(current.row());
        return;
    }
    try {
        // A stored database is retired for everybody at once, without waiting for a save; the
        // reload then rebuilds the grid from the database, replacing figures typed but not yet
        // saved in other rows.
        TCitationStore::RetireDatabase(dbId.toInt());
        LoadCitations();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}
