/*
 * Lists the current person's records of one work kind for a chosen teaching year, and lets each
 * record's visibility tick be switched and saved. LoadList copies the query rows into the
 * in-memory table mdData and keeps each row's loaded tick in OldIsMerovit. Ticking a box sets
 * FIsChanged, which enables Save and Cancel. SaveChanges writes an audited update for each row
 * whose tick differs from its loaded value, all in one transaction. Reloading and closing first
 * offer to save pending ticks; Cancel reloads without that offer.
 */
#include "frmconfirmmerovit.h"
#include "audit/auditedwrite.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/serverinfo.h"
#include "db/settings.h"
#include "db/transaction.h"
#include "ui/busyscope.h"
#include "recordviews.h"
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace {

// Runs at static initialisation and ties the action name to a handler that builds the window and
// shows it modally. The unique_ptr deletes the window when RunModal returns or throws.
const bool registered = TActionHandlers::Register(QStringLiteral("actMerovit"), [](QWidget *mainWindow) {
    std::unique_ptr<TfrmConfirmMerovit> form(CreateView<TfrmConfirmMerovit>(mainWindow));
    RunModal(form.get());
});

const TRecordTable *KindTable(TWorkKind kind)
{
    // Maps each of the three work kinds to its record table. Any other value yields null, which
    // the callers turn into an empty name or empty SQL.
    switch (kind) {
    case wkNM:
        return &RecordTable(TCategory::NavMet);
    case wkNI:
        return &RecordTable(TCategory::NauiNov);
    case wkOV:
        return &RecordTable(TCategory::OrgVyx);
    }
    return nullptr;
}

// Runs the steps in one transaction of the shared connection; rolls back and rethrows on failure.
void InTransaction(const std::function<void()> &steps)
{
    // Commit is reached only if the steps return normally. An exception skips it and propagates to
    // the caller.
    TTransaction scope(Connector().Database());
    steps();
    scope.Commit();
}

// A label whose run of blanks holds a combo box. The combo follows the label's font (the window
// base styles mandatory labels after construction).
class TComboInLabel : public QWidget {
public:
    // The label and the combo are sibling children placed by hand, not by a layout, so the combo
    // can sit over the label's run of blanks.
    TComboInLabel(const QString &text, const QString &before, QWidget *parent)
        : QWidget(parent), FLabel(new QLabel(text, this)), FCombo(new QComboBox(this)), FBefore(before)
    {
        FLabel->installEventFilter(this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Arrange();
    }
    QLabel *Label() const { return FLabel; }
    QComboBox *Combo() const { return FCombo; }
    QSize sizeHint() const override
    {
        // Room after the text for the mandatory mark.
        return {FLabel->sizeHint().width() + 16, qMax(FCombo->sizeHint().height(), FLabel->sizeHint().height())};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A font change alters the text widths, so the size hint and the combo's place are both
        // recomputed.
        if (watched == FLabel && event->type() == QEvent::FontChange) {
            updateGeometry();
            Arrange();
        }
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        Arrange();
    }

private:
    void Arrange()
    {
        // Counts the blanks that follow FBefore in the label text and fits the combo into them.
        // Example: with FBefore "За " (3 characters), the scan starts at index 3 and stops at the
        // first non-blank. left is the pixel width of the prefix and gap is that of the blank run.
        // The combo starts 2 px after the prefix and is 6 px narrower than the gap, but never
        // narrower than 60 px.
        const QFontMetrics fm(FLabel->font());
        const QString text = FLabel->text();
        int blanks = FBefore.size();
        while (blanks < text.size() && text.at(blanks) == QLatin1Char(' '))
            ++blanks;
        const int left = fm.horizontalAdvance(FBefore);
        const int gap = fm.horizontalAdvance(text.mid(FBefore.size(), blanks - FBefore.size()));
        const QSize label = FLabel->sizeHint();
        // Both children are centred vertically within the larger of the current height and the
        // hint.
        const int h = qMax(height(), sizeHint().height());
        FLabel->setGeometry(0, (h - label.height()) / 2, label.width(), label.height());
        FCombo->setGeometry(left + 2, (h - FCombo->sizeHint().height()) / 2, qMax(gap - 6, 60),
                            FCombo->sizeHint().height());
        // Raised so the combo is drawn over the label, whose text lies beneath it.
        FCombo->raise();
    }

    QLabel *FLabel;
    QComboBox *FCombo;
    QString FBefore;
};

} // namespace

QString WorkKindName(TWorkKind kind)
{
    // Display names for the kind filter; any unlisted value gets the undefined text.
    switch (kind) {
    case wkNM:
        return QStringLiteral("Навчально-методична");
    case wkNI:
        return QStringLiteral("Науково-інноваційна");
    case wkOV:
        return QStringLiteral("Організаційно-виховна");
    }
    return QStringLiteral("-Не визначений-");
}

QString WorkKindTable(TWorkKind kind)
{
    const TRecordTable *t = KindTable(kind);
    return t ? t->Table : QString();
}

QString WorkKindSQL(TWorkKind kind)
{
    // The kind's visibility query. It is empty for an unknown kind, which makes LoadList stop.
    const TRecordTable *t = KindTable(kind);
    return t ? t->SQL.Visibility : QString();
}

QString TfrmConfirmMerovit::MerovitAddress()
{
    // Each university runs the system at its own address; the workstation settings carry it.
    return OpenRegistrySettings()->ReadString(QStringLiteral("Features"), QStringLiteral("MerovitAddress"),
                                              QStringLiteral("https://merovit.university.local/"));
}

TfrmConfirmMerovit::TfrmConfirmMerovit(QWidget *parent) : TfrmBaseView(parent)
{
    setObjectName(QStringLiteral("frmConfirmMerovit"));
    setWindowTitle(QStringLiteral("Видимість опису інформаційного ресурсу в сисемі \"Меровіт\""));
    resize(960, 620);

    // OldIsMerovit holds each tick as it was loaded and is not a grid column. SaveChanges compares
    // against it to find the rows to write.
    mdData.SetFields({QStringLiteral("ID"), QStringLiteral("rank"), QStringLiteral("WorkKind"),
                      QStringLiteral("IsMerovit"), QStringLiteral("OldIsMerovit"), QStringLiteral("Color")});
    FModel->BeginReset();
    FModel->SetSource(&mdData);
    FModel->ClearColumns();
    FModel->AddColumn({QStringLiteral("№"), QStringLiteral("rank"), TColumnKind::ckText, true, {}, {}, 50});
    FModel->AddColumn(
        {QStringLiteral("Опис інформаційного ресурсу"), QStringLiteral("WorkKind"), TColumnKind::ckText, true, {}, {}, 0});
    FModel->AddColumn({QStringLiteral("Видимість"), QStringLiteral("IsMerovit"), TColumnKind::ckCheck, true, 0, 1, 90});
    FModel->AddColumn({QStringLiteral("Color"), QStringLiteral("Color"), TColumnKind::ckText, false, {}, {}, 40});
    FModel->EndReset();
    ApplyColumns();
    // Any tick toggled in the grid marks the window changed, even if it is later toggled back.
    connect(FModel, &TGridModel::CheckChanged, this, [this] { SetIsChanged(true); });

    // Filter above the grid.
    auto *gbFilter = new QGroupBox(QStringLiteral("Фільтр"), this);
    gbFilter->setObjectName(QStringLiteral("gbFilter"));
    auto *filter = new QHBoxLayout(gbFilter);
    // The year's label reads around its combo box: "За <year> навчальний рік".
    auto *yearBox = new TComboInLabel(QStringLiteral("За                                          навчальний рік"),
                                      QStringLiteral("За "), gbFilter);
    auto *mc_lblTeachYears = yearBox->Label();
    mc_lblTeachYears->setObjectName(QStringLiteral("mc_lblTeachYears"));
    mc_cboxTeachYears = yearBox->Combo();
    mc_cboxTeachYears->setObjectName(QStringLiteral("mc_cboxTeachYears"));
    mc_lblTeachYears->setBuddy(mc_cboxTeachYears);
    filter->addWidget(yearBox);
    filter->addSpacing(24);
    auto *mc_lblWorkKind = new QLabel(QStringLiteral("Вид роботи"), gbFilter);
    mc_lblWorkKind->setObjectName(QStringLiteral("mc_lblWorkKind"));
    mc_cbWorkKind = new QComboBox(gbFilter);
    mc_cbWorkKind->setObjectName(QStringLiteral("mc_cbWorkKind"));
    mc_cbWorkKind->setMinimumWidth(220);
    mc_lblWorkKind->setBuddy(mc_cbWorkKind);
    filter->addWidget(mc_lblWorkKind);
    filter->addSpacing(10); // room for the mandatory mark
    filter->addWidget(mc_cbWorkKind);
    filter->addStretch(1);
    // The filter box goes directly above the grid.
    FMainLayout->insertWidget(FMainLayout->indexOf(grdNIView), gbFilter);

    // The current row's text, the notice about the system and its link.
    auto *bottom = new QHBoxLayout;
    gbWorkKind = new QGroupBox(QStringLiteral("Вид роботи"), this);
    gbWorkKind->setObjectName(QStringLiteral("gbWorkKind"));
    auto *kindLayout = new QVBoxLayout(gbWorkKind);
    mmoWorkKind = new QPlainTextEdit(gbWorkKind);
    mmoWorkKind->setObjectName(QStringLiteral("mmoWorkKind"));
    mmoWorkKind->setReadOnly(true);
    mmoWorkKind->setAccessibleName(QStringLiteral("Вид роботи"));
    kindLayout->addWidget(mmoWorkKind);
    bottom->addWidget(gbWorkKind, 3);
    auto *infoLayout = new QVBoxLayout;
    fc_mmoInfo = new QPlainTextEdit(this);
    fc_mmoInfo->setObjectName(QStringLiteral("fc_mmoInfo"));
    fc_mmoInfo->setReadOnly(true);
    fc_mmoInfo->setAccessibleName(QStringLiteral("Опис інформаційного ресурсу"));
    infoLayout->addWidget(fc_mmoInfo, 1);
    lblLink = new QLabel(this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    const QUrl address(MerovitAddress());
    // Only a web address is opened from the label.
    if (address.isValid() && (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"))) {
        lblLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QString::fromUtf8(address.toEncoded()).toHtmlEscaped(),
                                  address.toDisplayString().toHtmlEscaped()));
        lblLink->setTextFormat(Qt::RichText);
        lblLink->setOpenExternalLinks(true);
    } else {
        lblLink->hide();
    }
    infoLayout->addWidget(lblLink);
    bottom->addLayout(infoLayout, 2);
    auto *bottomBox = new QWidget(this);
    bottomBox->setLayout(bottom);
    bottomBox->setFixedHeight(170);
    // Inserted just before the main layout's last item, below the grid.
    FMainLayout->insertWidget(FMainLayout->count() - 1, bottomBox);

    acSave = new QAction(QStringLiteral("&Зберегти"), this);
    acSave->setObjectName(QStringLiteral("acSave"));
    connect(acSave, &QAction::triggered, this, [this] { Guarded([this] { SaveChanges(); }); });
    acCancel = new QAction(QStringLiteral("&Відміна"), this);
    acCancel->setObjectName(QStringLiteral("acCancel"));
    connect(acCancel, &QAction::triggered, this, [this] { Guarded([this] { CancelChanges(); }); });
    addActions({acSave, acCancel});
    btnSave = MakeButton(acSave, this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = MakeButton(acCancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    const int at = FButtonLayout->indexOf(btnRefresh);
    FButtonLayout->insertWidget(at, btnCancel);
    FButtonLayout->insertWidget(at, btnSave);

    // A change in either combo reloads the list, except while InitView is filling them.
    auto reload = [this] {
        if (!FLoading)
            Guarded([this] { LoadList(); });
    };
    connect(mc_cboxTeachYears, &QComboBox::currentIndexChanged, this, reload);
    connect(mc_cbWorkKind, &QComboBox::currentIndexChanged, this, reload);

    SetIsChanged(false);
}

void TfrmConfirmMerovit::InitView()
{
    // Runs once per window. FLoading stops the combos' index signals from reloading during the
    // fill, and a single LoadList follows.
    if (IsViewInitialised())
        return;
    TfrmBaseView::InitView();
    FLoading = true;
    QStringList years;
    GetPeriodGenerator().GetPeriodList(years);
    mc_cboxTeachYears->clear();
    mc_cboxTeachYears->addItems(years);
    // If the current training period is not in the list, findText gives -1, no year is chosen, and
    // LoadList stops at BothChosen.
    mc_cboxTeachYears->setCurrentIndex(mc_cboxTeachYears->findText(GetPeriodGenerator().GetTrainingPeriod()));
    mc_cbWorkKind->clear();
    for (TWorkKind kind : {wkNM, wkNI, wkOV})
        mc_cbWorkKind->addItem(WorkKindName(kind), static_cast<int>(kind));
    mc_cbWorkKind->setCurrentIndex(mc_cbWorkKind->findData(static_cast<int>(wkNM)));
    FLoading = false;
    LoadList();
}

void TfrmConfirmMerovit::ResetContent()
{
    // Fixed descriptive text for the info box, independent of the current row.
    fc_mmoInfo->setPlainText(
        QStringLiteral("Система \"Меровіт\" - об′єднує вчених, викладачів, інженерів та аспірантів університету, які "
                       "займаються інтелектуальною творчою діяльністю, проводять фундаментальні та прикладні наукові "
                       "дослідження, впроваджують отримані результати в виробництво, займаються навчальною, "
                       "методичною і організаційною роботою.")
        + QStringLiteral("\n\n")
        + QStringLiteral("Має за мету поширення знань на державному та світовому рівнях про досягнення співробітників "
                         "університету в науковій і навчальній роботі, обмін досвідом та сприяння спілкуванню"));
}

void TfrmConfirmMerovit::SetIsChanged(bool value)
{
    FIsChanged = value;
    // Save and Cancel are enabled exactly while unsaved ticks exist.
    acSave->setEnabled(value);
    acCancel->setEnabled(value);
}

bool TfrmConfirmMerovit::BothChosen() const
{
    // An index is -1 while its combo has nothing chosen, for example before InitView fills it.
    return mc_cboxTeachYears->currentIndex() >= 0 && mc_cbWorkKind->currentIndex() >= 0;
}

void TfrmConfirmMerovit::CurrentRowChanged()
{
    // Shows the current row's work text in the read-only box below the grid.
    mmoWorkKind->setPlainText(CurrentValue(QStringLiteral("WorkKind")).toString());
}

void TfrmConfirmMerovit::Refresh()
{
    // Refresh goes through LoadList, so it asks about pending ticks first.
    LoadList();
}

void TfrmConfirmMerovit::LoadList(bool fromCancel)
{
    // Nothing is loaded until both a year and a kind are chosen.
    if (!BothChosen())
        return;
    // Answering no drops the pending ticks, because the reload below overwrites mdData. A reload
    // from Cancel skips the question.
    if (!fromCancel && FIsChanged && AskYesNo(QStringLiteral("Ви бажаєте зберегти зміни?"), this))
        SaveChanges();
    // The current rank is kept so the cursor can return to the same record after the reload.
    const QString rank = mdData.Active() ? CurrentValue(QStringLiteral("rank")).toString() : QString();
    FWorkKind = static_cast<TWorkKind>(mc_cbWorkKind->currentData().toInt());
    const QString sql = WorkKindSQL(FWorkKind);
    if (sql.isEmpty())
        return;
    // A busy indicator naming the kind being loaded.
    TBusyScope busy(QStringLiteral("Завантаження %1 робота").arg(WorkKindName(FWorkKind)));
    qryInfo.SetSQL(sql);
    qryInfo.Param(QStringLiteral("PersonID"), CurrentPerson().FPersonID);
    qryInfo.Param(QStringLiteral("TeachYears"), mc_cboxTeachYears->currentText());
    qryInfo.Open();
    // From here on the window is put back in order whatever happens.
    struct TFinish {
        TfrmConfirmMerovit *Form;
        const QString &Rank;
        ~TFinish()
        {
            // If no rank was kept, or it is no longer in the list, the cursor goes to the first
            // row, or to none when the list is empty.
            if (Rank.isEmpty() || !Form->Locate(QStringLiteral("rank"), Rank))
                Form->SetCurrentRow(Form->FModel->rowCount() > 0 ? 0 : -1);
            // The query is closed only after its rows are copied; the grid reads from mdData.
            Form->qryInfo.Close();
            Form->SetIsChanged(false);
            Form->CurrentRowChanged();
            if (Form->grdNIView->isVisible())
                Form->grdNIView->setFocus();
        }
    } finish{this, rank};
    FModel->BeginReset();
    // Declared after finish, so its destructor runs first: the model reset ends and the columns
    // are reapplied before finish locates the row. Both destructors also run when an exception
    // leaves this method.
    struct TEndReset {
        TfrmConfirmMerovit *Form;
        ~TEndReset()
        {
            Form->FModel->EndReset();
            Form->ApplyColumns();
        }
    } endReset{this};
    mdData.Close();
    mdData.Open();
    // Pairs each mdData field with the query column of the same name; fields the query lacks are
    // skipped.
    QList<QPair<int, int>> copied; // mdData column, query column
    for (int i = 0; i < mdData.Fields().size(); ++i) {
        const int column = qryInfo.FieldIndex(mdData.Fields().at(i));
        if (column >= 0)
            copied << qMakePair(i, column);
    }
    // The loaded tick is copied a second time, into OldIsMerovit, as the baseline for SaveChanges.
    // Without an IsMerovit column the baseline stays unset.
    const int isMerovit = qryInfo.FieldIndex(QStringLiteral("IsMerovit"));
    for (int row = 0; row < qryInfo.RecordCount(); ++row) {
        const int r = mdData.Append();
        for (const auto &c : copied)
            mdData.SetValue(r, mdData.Fields().at(c.first), qryInfo.Value(row, c.second));
        if (isMerovit >= 0)
            mdData.SetValue(r, QStringLiteral("OldIsMerovit"), qryInfo.Value(row, isMerovit));
    }
}

void TfrmConfirmMerovit::SaveChanges()
{
    {
        // The braces end the busy scope before the success message appears.
        TBusyScope busy(QStringLiteral("Збереження даних"));
        if (!BothChosen())
            return;
        const TRecordTable *table = KindTable(FWorkKind);
        if (!table)
            return;
        // All updates share one transaction. If any write throws, nothing is committed, and the
        // message and the flag reset below are skipped.
        InTransaction([&] {
            for (int row = 0; row < mdData.RowCount(); ++row) {
                const QVariant value = mdData.Value(row, QStringLiteral("IsMerovit"));
                // Ticks are compared as text, so a row is written only when its tick differs from
                // the loaded one. For example, 1 against 1 is skipped, and 0 against 1 is written.
                if (value.toString() == mdData.Value(row, QStringLiteral("OldIsMerovit")).toString())
                    continue;
                TQuery update;
                update.SetSQL(table->SQL.SetVisibility);
                update.Param(QStringLiteral("ID"), mdData.Value(row, QStringLiteral("ID")).toLongLong());
                update.Param(QStringLiteral("IsMerovit"), value.toInt());
                update.Param(QStringLiteral("Person_ID"), CurrentPerson().FPersonID);
                AuditedWrite(update, table->Table, TAuditOp::Update, mdData.Value(row, QStringLiteral("ID")).toLongLong(),
                             true);
            }
        });
    }
    ShowInformation(QStringLiteral("Дані були успішно змінені"), this);
    SetIsChanged(false);
}

void TfrmConfirmMerovit::CancelChanges()
{
    // On yes the list is reloaded from the database without the save question, dropping every
    // pending tick.
    if (AskYesNo(QStringLiteral("Ви дійсно бажаєте відмінити зміни?"), this))
        LoadList(true);
}

void TfrmConfirmMerovit::done(int result)
{
    // Only the program's own error is caught here; any other exception leaves done unfinished.
    if (FIsChanged && AskYesNo(QStringLiteral("Ви бажаєте зберегти зміни?"), this)) {
        try {
            SaveChanges();
        } catch (const EKelvaroError &e) {
            // The window stays open so that the ticks are not lost.
            ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
            return;
        }
    }
    TfrmBaseView::done(result);
}
