/*
 * Shows the current person's records of one work category, with three added number columns, and
 * lets a record be corrected by hand, deleted, or traced through its change history. Edit turns on
 * an edit mode kept in FEditing. While it is on, the grid swallows mouse clicks and most keys so
 * the cursor stays on the row, and UpdateActions offers Save and Cancel instead of Edit and
 * Refresh. Save parses the three boxes, then writes an audited update and a provenance entry in
 * one immediate transaction and reloads. Delete writes an audited delete plus a Forget statement
 * in another transaction. The three subclasses supply only the category's table name and view
 * query.
 */
#include "frmbaseviewedit.h"
#include "access/person.h"
#include "access/frmaudithistory.h"
#include "audit/auditedwrite.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/provenancesink.h"
#include "db/query.h"
#include "db/transaction.h"
#include <QJsonObject>
#include "ui/messagedialog.h"
#include "db/serverinfo.h"
#include "recordviews.h"
#include "ui/formats.h"
#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so the source exists at first use whatever the order of static
// initialisation. An empty function means no replacement is installed.
TfrmBaseViewEdit::TNowSource &NowSource()
{
    static TfrmBaseViewEdit::TNowSource source;
    return source;
}

// The time stamped on a corrected record: the installed source if there is one, otherwise the
// server's date and time joined into one value.
QDateTime Now()
{
    if (NowSource())
        return NowSource()();
    return QDateTime(GetServerInfo().GetServerDate(), GetServerInfo().GetServerTime());
}

// A fixed 28×16 framed swatch painted through the Window palette role. autoFillBackground is
// needed, or the palette colour is never drawn.
QLabel *ColourSample(const QColor &color, QWidget *parent)
{
    auto *sample = new QLabel(parent);
    sample->setFixedSize(28, 16);
    sample->setAutoFillBackground(true);
    QPalette p = sample->palette();
    p.setColor(QPalette::Window, color);
    sample->setPalette(p);
    sample->setFrameShape(QFrame::Box);
    return sample;
}

// A typed number as it is stored: empty text is Null, anything else must be a number in the
// program's format. false (with the message) for text that is no number.
bool ParseNumberBox(const QLineEdit *box, const QString &caption, QVariant &value, QString &message)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        // Null but typed as double, so the parameter binds as a numeric NULL. For example, a box
        // holding only blanks trims to empty and ends here.
        value = QVariant(QMetaType::fromType<double>());
        return true;
    }
    bool ok = false;
    // The program's own parser, which matches the decimal comma the warning asks for. On failure
    // the value is left as it was and the caller gets the message.
    const double number = KelvaroFormats::ParseFloat(text, &ok);
    if (!ok) {
        message = QStringLiteral("Значення поля \"%1\" (\"%2\") не є числом. Введіть число з десятковою комою, "
                                 "наприклад 12,5.")
                      .arg(caption, text);
        return false;
    }
    value = number;
    return true;
}

// The inverse of ParseNumberBox, for display. Null shows as an empty box, numbers go through the
// program's formatter, and a value that is no number is shown as its plain text.
QString NumberText(const QVariant &value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? KelvaroFormats::FormatFloat(number) : value.toString();
}

const TRecordTable &CheckedTable(const QString &name)
{
    // Throws instead of returning null, so callers can hold the result as a reference.
    const TRecordTable *t = FindRecordTable(name);
    if (!t)
        throw EKelvaroError(QStringLiteral("Невідома таблиця обліку робіт \"%1\".(TableName)").arg(name));
    return *t;
}

void PrepareCategoryQuery(TQuery &query, TCategory category)
{
    // The category's view query with the current person and the current training period bound as
    // its parameters.
    query.SetSQL(RecordTable(category).SQL.View);
    query.Param(QStringLiteral("PersonID"), CurrentPerson().FPersonID);
    query.Param(QStringLiteral("TeachYears"), GetPeriodGenerator().GetTrainingPeriod());
}

} // namespace

void TfrmBaseViewEdit::SetNowSource(TNowSource source)
{
    // Replaces the source shared by every window of this class. Passing an empty function brings
    // back the server time.
    NowSource() = std::move(source);
}

TfrmBaseViewEdit::TfrmBaseViewEdit(QWidget *parent) : TfrmBaseView(parent)
{
    setObjectName(QStringLiteral("frmBaseViewEdit"));

    // The three number columns are appended inside one model reset. ApplyColumns then brings the
    // grid's columns in line with the model.
    FModel->BeginReset();
    FModel->AddColumn({QStringLiteral("Бали"), QStringLiteral("Time"), TColumnKind::ckNumber, true, {}, {}, 80});
    FModel->AddColumn({QStringLiteral("Кількість"), QStringLiteral("Quantity"), TColumnKind::ckNumber, true, {}, {}, 80});
    FModel->AddColumn({QStringLiteral("Значення"), QStringLiteral("Result"), TColumnKind::ckNumber, true, {}, {}, 80});
    FModel->EndReset();
    ApplyColumns();

    // Editing group.
    gbEdit = new QGroupBox(QStringLiteral("Поля для редагування"), this);
    gbEdit->setObjectName(QStringLiteral("gbEdit"));
    auto *grid = new QGridLayout(gbEdit);
    auto *lblEditWork = new QLabel(QStringLiteral("Вид роботи:"), gbEdit);
    lblEditWork->setObjectName(QStringLiteral("lblEditWork"));
    mmoEditWork = new QPlainTextEdit(gbEdit);
    mmoEditWork->setObjectName(QStringLiteral("mmoEditWork"));
    mmoEditWork->setFixedHeight(64);
    lblEditWork->setBuddy(mmoEditWork);
    grid->addWidget(lblEditWork, 0, 0, Qt::AlignTop);
    grid->addWidget(mmoEditWork, 0, 1, 1, 5);
    // Places a caption in row 1 at the given column and its box in the next column. The label's
    // name swaps the three-letter prefix, so "edtResult" gives "lblResult".
    auto addBox = [&](const QString &caption, const QString &name, int column) {
        auto *label = new QLabel(caption, gbEdit);
        auto *box = new QLineEdit(gbEdit);
        box->setObjectName(name);
        label->setObjectName(QStringLiteral("lbl") + name.mid(3));
        label->setBuddy(box);
        grid->addWidget(label, 1, column);
        grid->addWidget(box, 1, column + 1);
        return box;
    };
    edtQuantityEdit = addBox(QStringLiteral("Кількість"), QStringLiteral("edtQuantityEdit"), 0);
    edtQuantityPercentEdit = addBox(QStringLiteral("Частка авторського внеску"), QStringLiteral("edtQuantityPercentEdit"), 2);
    edtResult = addBox(QStringLiteral("Підраховане значення"), QStringLiteral("edtResult"), 4);
    // Only the box columns 1, 3 and 5 stretch; the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    // The percent box gets no key filter here, so it takes any typed text until Save parses it.
    InstallNumberKeyFilter(edtQuantityEdit);
    InstallNumberKeyFilter(edtResult);

    // Notice and colour legend.
    auto *side = new QVBoxLayout;
    auto *lblAttention = new QLabel(QStringLiteral("Зверніть увагу:"), this);
    lblAttention->setObjectName(QStringLiteral("lblAttention"));
    QFont bold = lblAttention->font();
    bold.setBold(true);
    lblAttention->setFont(bold);
    lblAttention->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblNotice = new QLabel(QStringLiteral("при редагуванні значень робіт, автоматичних обрахунків немає!"), this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    side->addWidget(lblAttention);
    side->addWidget(lblNotice);
    // One legend row: a colour swatch, then its caption taking the remaining width.
    auto legend = [&](const QColor &color, const QString &text) {
        auto *row = new QHBoxLayout;
        row->addWidget(ColourSample(color, this));
        row->addWidget(new QLabel(text, this), 1);
        side->addLayout(row);
    };
    legend(CellColor(1, 1, false), QStringLiteral("- минулі записи"));
    legend(CellColor(0, 1, false), QStringLiteral("- поточні записи"));
    side->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(gbEdit, 1);
    auto *sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(230);
    bottom->addWidget(sideBox);
    // Inserted just before the main layout's last item, so the edit area sits above whatever the
    // base placed last.
    FMainLayout->insertLayout(FMainLayout->count() - 1, bottom);

    // Actions, buttons and the grid's menu.
    auto action = [this](const QString &text, const QString &name, void (TfrmBaseViewEdit::*work)()) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, work] { Guarded([this, work] { (this->*work)(); }); });
        addAction(a);
        return a;
    };
    acEdit = action(QStringLiteral("&Редагувати"), QStringLiteral("acEdit"), &TfrmBaseViewEdit::Edit);
    acSave = action(QStringLiteral("&Зберегти"), QStringLiteral("acSave"), &TfrmBaseViewEdit::Save);
    acDelete = action(QStringLiteral("&Видалити"), QStringLiteral("acDelete"), &TfrmBaseViewEdit::Delete);
    acCancel = action(QStringLiteral("&Відміна"), QStringLiteral("acCancel"), &TfrmBaseViewEdit::Cancel);
    acHistory = action(QStringLiteral("Історія з&мін"), QStringLiteral("acHistory"), &TfrmBaseViewEdit::History);
    btnEdit = MakeButton(acEdit, this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnSave = MakeButton(acSave, this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnDelete = MakeButton(acDelete, this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnHistory = MakeButton(acHistory, this);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    // Every insert uses the same index and pushes the earlier ones right. Inserting History,
    // Delete, Save, Edit in that order yields Edit, Save, Delete, History, Refresh.
    const int at = FButtonLayout->indexOf(btnRefresh);
    FButtonLayout->insertWidget(at, btnHistory);
    FButtonLayout->insertWidget(at, btnDelete);
    FButtonLayout->insertWidget(at, btnSave);
    FButtonLayout->insertWidget(at, btnEdit);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    pmGrid->addActions({acEdit, acCancel, acSave, acDelete, acHistory});
    pmGrid->addSeparator();
    pmGrid->addAction(acRefresh);
    pmGrid->addSeparator();
    pmGrid->addAction(acClose);
    // The position arrives in viewport coordinates, so it is mapped through the viewport to place
    // the popup.
    connect(grdNIView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmGrid->popup(grdNIView->viewport()->mapToGlobal(pos)); });

    // While a row is being edited the cursor stays on it: moving away would neither save nor
    // drop the typed values without asking.
    grdNIView->setTabKeyNavigation(false);
    // Both the view and its viewport are filtered: clicks arrive at the viewport, and keys at the
    // view.
    grdNIView->installEventFilter(this);
    grdNIView->viewport()->installEventFilter(this);

    // Starts in browse mode, which also fills the boxes and sets which actions are enabled.
    SetEditMode(false);
}

QString TfrmBaseViewEdit::TableName() const
{
    // Reached whenever the base version is called. The message names the runtime class, so it
    // shows which subclass lacks an override.
    throw EKelvaroError(QStringLiteral("Метод потрібно реалізувати в дочірньому класі ")
                        + QString::fromLatin1(metaObject()->className()) + QStringLiteral(".TableName"));
}

bool TfrmBaseViewEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the event. While editing, every mouse press, release and double
    // click on the grid is dropped, and so is every key except Tab, Backtab and Escape, so focus
    // can still leave the grid. Other events, and all events outside edit mode, go to the base
    // filter.
    if (FEditing && (watched == grdNIView || watched == grdNIView->viewport())) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            return key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape;
        }
        default:
            break;
        }
    }
    return TfrmBaseView::eventFilter(watched, event);
}

void TfrmBaseViewEdit::SetEditMode(bool editing)
{
    FEditing = editing;
    // Leaving edit mode reloads the boxes from the current row, which discards whatever was typed.
    if (!editing)
        FillControls();
    UpdateActions();
}

void TfrmBaseViewEdit::UpdateActions()
{
    // The grid counts as empty when the open query has no rows or no row is current. Then Edit,
    // Save, Cancel, Delete and History are all disabled, and Refresh is enabled only outside edit
    // mode.
    const bool empty = (qryInfo.Active() && qryInfo.IsEmpty()) || CurrentRow() < 0;
    acEdit->setEnabled(!empty && !FEditing);
    acSave->setEnabled(!empty && FEditing);
    acCancel->setEnabled(!empty && FEditing);
    acDelete->setEnabled(!empty);
    acHistory->setEnabled(!empty);
    // A refresh would drop the typed values; it waits until they are saved or cancelled.
    acRefresh->setEnabled(!FEditing);
    const bool controls = !empty && FEditing;
    for (QWidget *w : {static_cast<QWidget *>(mmoEditWork), static_cast<QWidget *>(edtQuantityEdit),
                       static_cast<QWidget *>(edtQuantityPercentEdit), static_cast<QWidget *>(edtResult)})
        w->setEnabled(controls);
    // The button carries one action at a time (a second one would turn it into a menu button).
    btnEdit->removeAction(FEditing ? acEdit : acCancel);
    btnEdit->setDefaultAction(FEditing ? acCancel : acEdit);
}

void TfrmBaseViewEdit::FillControls()
{
    // Edit_Work is shown as plain text; the other three values go through NumberText.
    mmoEditWork->setPlainText(CurrentValue(QStringLiteral("Edit_Work")).toString());
    edtQuantityEdit->setText(NumberText(CurrentValue(QStringLiteral("Quantity_edit"))));
    edtQuantityPercentEdit->setText(NumberText(CurrentValue(QStringLiteral("Quantity_Percent_edit"))));
    edtResult->setText(NumberText(CurrentValue(QStringLiteral("Result"))));
}

void TfrmBaseViewEdit::CurrentRowChanged()
{
    // While editing, the typed values are kept and only the actions' states follow the new row.
    if (!FEditing)
        FillControls();
    UpdateActions();
}

void TfrmBaseViewEdit::Edit()
{
    // Ignored when already editing or when no row is current, so a second trigger cannot reset the
    // state or move focus.
    if (FEditing || CurrentRow() < 0)
        return;
    SetEditMode(true);
    mmoEditWork->setFocus();
}

void TfrmBaseViewEdit::Cancel()
{
    if (!FEditing)
        return;
    // Answering no keeps edit mode and the typed values.
    if (!AskYesNo(QStringLiteral("Ви дійсно бажаєте відмінити зміни?"), this))
        return;
    SetEditMode(false);
}

void TfrmBaseViewEdit::Save()
{
    if (!FEditing || CurrentRow() < 0)
        return;
    // The table is resolved before any parsing, so an unknown table fails at once.
    const TRecordTable &table = CheckedTable(TableName());
    QVariant quantity, percent, result;
    QString message;
    const struct {
        QLineEdit *Box;
        QString Caption;
        QVariant *Value;
    } boxes[] = {{edtQuantityEdit, QStringLiteral("Кількість"), &quantity},
                 {edtQuantityPercentEdit, QStringLiteral("Частка авторського внеску"), &percent},
                 {edtResult, QStringLiteral("Підраховане значення"), &result}};
    // Boxes are checked in screen order. The first bad one gets the warning and focus, and nothing
    // is asked or written.
    for (const auto &b : boxes) {
        if (!ParseNumberBox(b.Box, b.Caption, *b.Value, message)) {
            ShowWarning(message, this);
            b.Box->setFocus();
            return;
        }
    }
    if (!AskYesNo(QStringLiteral("Ви дійсно бажаєте змінити дані?"), this))
        return;
    bool keyOk = false;
    // The key comes from the table's view key column. A row without a numeric key throws instead
    // of being skipped.
    const qlonglong key = CurrentValue(table.ViewKey).toLongLong(&keyOk);
    if (!keyOk)
        throw EKelvaroError(QStringLiteral("Запис не має ключа.(Save)"));
    const QString editWork = mmoEditWork->toPlainText();
    TQuery update;
    update.SetSQL(table.SQL.Edit);
    // Blank or whitespace-only work text is bound as a string-typed Null. Other text is stored
    // exactly as typed, without trimming.
    update.Param(QStringLiteral("Edit_Work"),
                 editWork.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(editWork));
    update.Param(QStringLiteral("Quantity_edit"), quantity);
    update.Param(QStringLiteral("Quantity_Percent_edit"), percent);
    update.Param(QStringLiteral("Result"), result);
    update.Param(QStringLiteral("Data"), Now());
    update.Param(QStringLiteral("ID"), key);
    update.Param(QStringLiteral("Person_ID"), CurrentPerson().FPersonID);
    // A refusal (the cut-off, a database error) leaves the window in edit mode with what was typed.
    // The points entered by hand replace the computed ones: their provenance says so, in the same
    // transaction as the audited change.
    TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
    // Rows is the number of rows the update changed; 0 means nothing matched the bound parameters.
    const int changed = AuditedWrite(update, table.Table, TAuditOp::Update, key).Rows;
    if (changed > 0) {
        TProvenanceEntry e;
        e.Category = table.Table;
        e.RecordKey = key;
        e.PersonId = CurrentPerson().FPersonID;
        // The teaching year and kind are the record's own; the writer reads them.
        auto json = [](const QVariant &v) { return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toDouble()); };
        // Unlike the update parameter, the work text is recorded here as typed, even when it is
        // blank.
        e.Inputs = QJsonObject{
            {QStringLiteral("manual"), QJsonObject{{QStringLiteral("Edit_Work"), editWork},
                                                   {QStringLiteral("Quantity_edit"), json(quantity)},
                                                   {QStringLiteral("Quantity_Percent_edit"), json(percent)}}},
            {QStringLiteral("fields"), QJsonObject{{QStringLiteral("Result"), json(result)}}},
            {QStringLiteral("vars"), QJsonObject()}};
        e.Result = result;
        TProvenanceSink::Write(e);
    }
    // Committed even when nothing changed. In that case no provenance entry was written, and the
    // user gets the warning instead.
    tx.Commit();
    if (changed == 0)
        ShowWarning(QStringLiteral("Запис не знайдено серед ваших записів (його могли видалити). Зміни не збережено."),
                    this);
    else
        ShowInformation(QStringLiteral("Дані були успішно змінені"), this);
    // Cleared before Refresh, so any CurrentRowChanged raised by the reload refills the boxes from
    // the fresh data instead of keeping the typed ones.
    FEditing = false;
    Refresh();
    SetEditMode(false);
}

void TfrmBaseViewEdit::Delete()
{
    const TRecordTable &table = CheckedTable(TableName());
    // The key is read as text first: a row with no key quietly does nothing, while text that is no
    // number throws below.
    const QString keyText = CurrentValue(table.ViewKey).toString();
    if (keyText.isEmpty())
        return;
    // The question shows the row's rank value, not its key.
    if (!AskYesNo(QStringLiteral("Ви дійсно бажаєте видалити запис № - %1 ?")
                      .arg(CurrentValue(QStringLiteral("rank")).toString()),
                  this))
        return;
    // Edit mode is dropped first, so the typed values are discarded whether or not the delete
    // succeeds.
    if (FEditing)
        SetEditMode(false);
    bool keyOk = false;
    const qlonglong key = keyText.toLongLong(&keyOk);
    if (!keyOk)
        throw EKelvaroError(QStringLiteral("Запис не має ключа.(Delete)"));
    TQuery del;
    del.SetSQL(table.SQL.Delete);
    del.Param(QStringLiteral("Value"), key);
    del.Param(QStringLiteral("Person_ID"), CurrentPerson().FPersonID);
    // The audited delete and the Forget statement share one transaction. Commit is reached only if
    // both run without throwing.
    TTransaction tx(Connector().Database(), TTransaction::TLock::Immediate);
    AuditedWrite(del, table.Table, TAuditOp::Delete, key);
    TQuery forget(table.SQL.Forget);
    // The same key is bound under both names, Value and Key.
    forget.Param(QStringLiteral("Value"), key).Param(QStringLiteral("Key"), key);
    forget.ExecSQL();
    tx.Commit();
    Refresh();
    SetEditMode(false);
}

void TfrmBaseViewEdit::History()
{
    const TRecordTable &table = CheckedTable(TableName());
    const QVariant key = CurrentValue(table.ViewKey);
    // A row without key text has no history to show.
    if (key.toString().isEmpty())
        return;
    ShowRecordHistory(table.Table, key, this);
}

// ---- the category windows -------------------------------------------------------------------

TfrmNMViewEdit::TfrmNMViewEdit(QWidget *parent) : TfrmBaseViewEdit(parent)
{
    setObjectName(QStringLiteral("frmNMViewEdit"));
    setWindowTitle(QStringLiteral("Перегляд обліку навчально-методичної роботи"));
}

QString TfrmNMViewEdit::TableName() const
{
    // The category windows differ only in the record table they name and the view they load. The
    // table name also tags the audit and provenance entries.
    return RecordTable(TCategory::NavMet).Table;
}

void TfrmNMViewEdit::PrepareQuery()
{
    PrepareCategoryQuery(qryInfo, TCategory::NavMet);
}

TfrmOVViewEdit::TfrmOVViewEdit(QWidget *parent) : TfrmBaseViewEdit(parent)
{
    setObjectName(QStringLiteral("frmOVViewEdit"));
    setWindowTitle(QStringLiteral("Перегляд обліку органічно-виховної роботи"));
}

QString TfrmOVViewEdit::TableName() const
{
    return RecordTable(TCategory::OrgVyx).Table;
}

void TfrmOVViewEdit::PrepareQuery()
{
    PrepareCategoryQuery(qryInfo, TCategory::OrgVyx);
}

TfrmNIViewEdit::TfrmNIViewEdit(QWidget *parent) : TfrmBaseViewEdit(parent)
{
    setObjectName(QStringLiteral("frmNIViewEdit"));
    setWindowTitle(QStringLiteral("Перегляд обліку науково-іноваційної роботи"));
}

QString TfrmNIViewEdit::TableName() const
{
    return RecordTable(TCategory::NauiNov).Table;
}

void TfrmNIViewEdit::PrepareQuery()
{
    PrepareCategoryQuery(qryInfo, TCategory::NauiNov);
}
