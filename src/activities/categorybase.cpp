/*
 * Builds the common window of the category forms and their save path. The window has a caption, a
 * framed column whose inputs scroll above a fixed footer, and a column of buttons. Field values
 * live in the record supplied by the category's router. SetField fires onValueChange, which the
 * custom bases answer by recomputing Result and showing it in their result panel. SaveData checks
 * completeness, runs onBeforeSave and Calculate, then inserts the row and its provenance under one
 * transaction before clearing the form. FitWindowTo sizes the window to its content within a
 * screen area and keeps it there.
 */
#include "categorybase.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/provenancesink.h"
#include "db/transaction.h"
#include "ui/messagedialog.h"
#include "db/serverinfo.h"
#include "dictionaries/subdivisioninfo.h"
#include "ui/formats.h"
#include "ui/formula.h"
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCategoryBase::TfrmCategoryBase(TCategory category, QWidget *parent) : TfrmBase(parent), FCategory(category)
{
    setObjectName(QStringLiteral("frmCategoryBase"));
    auto *main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetDefaultConstraint);
    FlblFrmCaption = new QLabel(this);
    FlblFrmCaption->setObjectName(QStringLiteral("lblFrmCaption"));
    FlblFrmCaption->setWordWrap(true);
    QFont f = FlblFrmCaption->font();
    f.setBold(true);
    // The caption is bold and two points larger than the label's default font.
    f.setPointSize(f.pointSize() + 2);
    FlblFrmCaption->setFont(f);
    FlblFrmCaption->setAlignment(Qt::AlignCenter);
    main->addWidget(FlblFrmCaption);

    auto *row = new QHBoxLayout;
    FFrame = new QFrame(this);
    FFrame->setObjectName(QStringLiteral("shpFrame"));
    FFrame->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(FFrame);
    // Only the inputs scroll: the points row below them and the buttons beside stay in view
    // when the screen is lower than the form.
    FBodyScroll = new TBodyScrollArea(FFrame);
    auto *content = new QWidget(FBodyScroll);
    content->setObjectName(QStringLiteral("scrollBodyContent"));
    FBody = new QVBoxLayout(content);
    FBody->setContentsMargins(0, 0, 0, 0);
    FBodyScroll->setWidget(content);
    FFooter = new QVBoxLayout;
    frameLayout->addWidget(FBodyScroll, 1);
    frameLayout->addLayout(FFooter);
    row->addWidget(FFrame, 1);

    FButtons = new QVBoxLayout;
    FbtnSave = new QPushButton(this);
    FbtnSave->setObjectName(QStringLiteral("mc_btnSave"));
    FbtnClose = new QPushButton(this);
    FbtnClose->setObjectName(QStringLiteral("btnClose"));
    FacSave = new QAction(QStringLiteral("Зберегти"), this);
    FacSave->setObjectName(QStringLiteral("acSave"));
    FacClose = new QAction(QStringLiteral("Закрити"), this);
    FacClose->setObjectName(QStringLiteral("acClose"));
    FbtnSave->setText(FacSave->text());
    FbtnClose->setText(FacClose->text());
    // Enter saves through the default button (a memo keeps its own Enter); Esc closes the dialog.
    FbtnSave->setDefault(true);
    // Close must not become the default button when it takes focus, or Enter would close the form
    // instead of saving.
    FbtnClose->setAutoDefault(false);
    // Buttons only trigger the actions, so a button click and an action trigger run the same
    // handler.
    connect(FbtnSave, &QPushButton::clicked, FacSave, &QAction::trigger);
    connect(FbtnClose, &QPushButton::clicked, FacClose, &QAction::trigger);
    // SaveData's result is ignored here, because it has already shown its own message.
    connect(FacSave, &QAction::triggered, this, [this] { SaveData(); });
    connect(FacClose, &QAction::triggered, this, &QDialog::reject);
    FButtons->addWidget(FbtnSave);
    FButtons->addWidget(FbtnClose);
    FButtons->addStretch(1);
    row->addLayout(FButtons);
    main->addLayout(row);

    // The hooks forward to the virtual handlers by default. Outside code may replace a hook, which
    // then bypasses the subclass override.
    onBeforeSave = [this](QObject *s) { onBeforeSaveData(s); };
    onAfterSave = [this](QObject *s) { onAfterSaveData(s); };
    onValueChange = [this](QObject *s) { onValueChangeData(s); };
}

TfrmCategoryBase::~TfrmCategoryBase() = default;

TBodyScrollArea::TBodyScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("scrollBody"));
    setFrameShape(QFrame::NoFrame);
    // The content is stretched to the viewport width. With the horizontal bar switched off,
    // minimumSizeHint must supply enough width.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize TBodyScrollArea::sizeHint() const
{
    // The whole content, not the scroll area's usual bounded guess: the window is as tall as its
    // inputs need wherever the screen allows it.
    const QMargins m = contentsMargins();
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return content + QSize(m.left() + m.right(), m.top() + m.bottom());
}

bool TBodyScrollArea::viewportEvent(QEvent *event)
{
    // The content asks for another size: the window's layout must ask this area again.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::viewportEvent(event);
}

QSize TBodyScrollArea::minimumSizeHint() const
{
    // As wide as the inputs and a scroll bar, so that nothing is cut at the side; a few rows high.
    const QMargins m = contentsMargins();
    const int width = (widget() ? widget()->minimumSizeHint().width() : 0) + verticalScrollBar()->sizeHint().width();
    // For example, a content minimum width of 300 plus a 16-pixel scroll bar gives 316 plus
    // margins. A full height hint of 600 with 16-pixel font lines gives min(600, 64) = 64.
    const int height = qMin(sizeHint().height(), 4 * fontMetrics().height());
    return QSize(width + m.left() + m.right(), height);
}

QRect TfrmCategoryBase::AvailableArea() const
{
    // Before the window is on a screen, the primary screen is used. With no screen at all, the
    // empty rect tells FitWindowTo to resize without bounds.
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void TfrmCategoryBase::FitWindow(int height) { FitWindowTo(AvailableArea(), height); }

void TfrmCategoryBase::FitWindowTo(const QRect &area, int height)
{
    // The scroll area and the frame around it do not hear of their content's new size by
    // themselves: each is asked again, inside out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *body = FBodyScroll->widget()->layout())
        body->activate();
    FBodyScroll->updateGeometry();
    FFrame->layout()->invalidate();
    FFrame->layout()->activate();
    FFrame->updateGeometry();
    // A second flush delivers the requests raised by the updateGeometry calls just made, before
    // the window's own layout is recomputed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    // The size is never below the minimum. An explicit height replaces the natural one, but is
    // still raised to the minimum height.
    QSize size = sizeHint().expandedTo(minimumSizeHint());
    if (height >= 0)
        size.setHeight(qMax(height, minimumSizeHint().height()));
    // Without an area the size is applied as it is, and no maximum size is set.
    if (area.isEmpty()) {
        resize(size);
        return;
    }
    // Until the window manager has framed the window its title bar is guessed.
    QSize extra = frameGeometry().size() - this->size();
    if (extra.isNull())
        extra.setHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    // The area minus the decoration, but never below the minimum. For a very large minimum, the
    // maximum can therefore exceed the area.
    const QSize most = (area.size() - extra).expandedTo(minimumSizeHint());
    // The maximum stays in force after this call, so later manual resizing is also bounded by the
    // area.
    setMaximumSize(most);
    size = size.boundedTo(most);
    if (isVisible()) {
        // A shown window keeps its place: it grows down to the screen's bottom and its inputs
        // scroll beyond; it moves up only when even its smallest height would fall off.
        const QRect frame = frameGeometry();
        // Room is the client height between the frame's top and the area's bottom. For example,
        // with area bottom 1079, frame top 600 and a 30-pixel title bar, room = 1080 − 600 − 30 =
        // 450.
        const int room = area.bottom() + 1 - frame.top() - extra.height();
        // Needing 700 with room 450 gives 450. If the minimum height is 500, fitted becomes 500,
        // and the window moves up by 50.
        const int fitted = qMax(qMin(size.height(), room), minimumSizeHint().height());
        size.setHeight(fitted);
        // A shown window never gets narrower here, but its width is capped at the maximum.
        size.setWidth(qMin(qMax(size.width(), this->size().width()), most.width()));
        resize(size);
        if (fitted > room)
            move(pos().x(), pos().y() - (fitted - room));
        return;
    }
    // A hidden window is only resized; where it appears is left to whoever shows it.
    resize(size);
}

QVariant TfrmCategoryBase::Field(TRecordField f) const
{
    // Without a record, reads give an invalid QVariant and writes are dropped.
    return FRecord ? FRecord->Get(f) : QVariant();
}

void TfrmCategoryBase::SetField(TRecordField f, const QVariant &value)
{
    if (!FRecord)
        return;
    FRecord->Set(f, value);
    // Result is excluded because Calculate writes it through SetField from inside
    // onValueChangeData. Firing again there would recurse.
    if (f != TRecordField::Result && onValueChange)
        onValueChange(this);
}

void TfrmCategoryBase::ResetRecord()
{
    // Requires SetRecord first; each category constructor calls it just before this.
    FRecord->ClearAll();
    FRecord->Set(TRecordField::TeachYears, GetPeriodGenerator().GetTrainingPeriod());
    FRecord->Set(TRecordField::PersonID, CurrentPerson().FPersonID);
    FRecord->Set(TRecordField::DateSystem, TFormBase::ServerDate());
}

QString TfrmCategoryBase::GetCaption() const
{
    switch (FCategory) {
    case TCategory::NavMet: return QStringLiteral("\"Навчально - методичні роботи\"");
    case TCategory::OrgVyx: return QStringLiteral("\"Організаційно - виховні роботи\"");
    case TCategory::NauiNov: return QStringLiteral("\"Науково - інноваційні роботи\"");
    }
    // Reached only for a value outside the three categories, which gives an empty caption.
    return {};
}

TProvenanceEntry TfrmCategoryBase::ProvenanceEntry(const TKindTrace &trace, qint64 key) const
{
    TProvenanceEntry e;
    e.Category = CategoryTable(FCategory);
    e.RecordKey = key;
    e.PersonId = FRecord->Get(TRecordField::PersonID);
    e.TeachYears = FRecord->Get(TRecordField::TeachYears).toString();
    e.Kind = trace.Kind;
    e.Form = trace.Form;
    e.Inputs = trace.InputsJson();
    e.Norms = trace.NormsJson();
    e.NormExpr = trace.TimeExpr;
    e.ResultExpr = trace.ResultExpression();
    e.Result = FRecord->Get(TRecordField::Result);
    return e;
}

bool TfrmCategoryBase::SaveData()
{
    try {
        // An incomplete form shows a warning listing the empty fields when EmptyFieldsName names
        // any, and returns false with nothing saved.
        if (isAllNotComplete()) {
            if (!EmptyFieldsName().trimmed().isEmpty())
                ShowWarning(QStringLiteral("Збереження є неможливим, існують пусті обов’язкові поля: ") + QStringLiteral("\n\n")
                                + EmptyFieldsName(),
                            this);
            else
                ShowWarning(QStringLiteral("Збереження є неможливим, існують пусті обов’язкові поля"), this);
            return false;
        }
        // onBeforeSave runs before Calculate, so any field it adjusts is part of the saved points.
        if (onBeforeSave)
            onBeforeSave(this);
        // The points are computed again from what is saved: a value change whose computation
        // failed has left the previous points in the record.
        Calculate();
        // The record and why it has its points are stored together or not at all.
        const std::optional<TKindTrace> trace = TraceForSave();
        // Commit is reached only after both the insert and the provenance write succeed. A false
        // RouterSave returns false without any message.
        TTransaction tx(Connector().Database());
        if (!RouterSave())
            return false;
        // The key is read right after the insert, within the same transaction, so the provenance
        // refers to this row.
        if (trace)
            TProvenanceSink::Write(ProvenanceEntry(*trace, RouterObject()->GetLastIdentity()));
        tx.Commit();
    } catch (const EKelvaroError &e) {
        // Nothing was saved; the form keeps what the user typed so the entry can be corrected.
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    // The success message, ResetContent and onAfterSave are outside the try, so an exception
    // raised there is not turned into the error message above.
    ShowInformation(QStringLiteral("Дані були успішно збережені"), this);
    ResetContent();
    if (onAfterSave)
        onAfterSave(this);
    return true;
}

TfrmBaseNavMet::TfrmBaseNavMet(QWidget *parent)
    : TfrmCategoryBase(TCategory::NavMet, parent), FNavmetRouter(std::make_unique<TNavmetRouter>())
{
    // The record comes from the router and must be set before ResetRecord dereferences it.
    SetRecord(FNavmetRouter->SQLStruct());
    ResetRecord();
}

TfrmOVBase::TfrmOVBase(QWidget *parent)
    : TfrmCategoryBase(TCategory::OrgVyx, parent), FOrgVyxRouter(std::make_unique<TOrgVyxRouter>())
{
    SetRecord(FOrgVyxRouter->SQLStruct());
    ResetRecord();
}

TfrmNIBase::TfrmNIBase(QWidget *parent)
    : TfrmCategoryBase(TCategory::NauiNov, parent), FNauiNovRouter(std::make_unique<TNauiNovRouter>())
{
    SetRecord(FNauiNovRouter->SQLStruct());
    ResetRecord();
    FbtnShowFormula = new QPushButton(QStringLiteral("&Формула"), this);
    FbtnShowFormula->setObjectName(QStringLiteral("btnShowFormula"));
    FbtnShowFormula->setAutoDefault(false);
    auto *ac = new QAction(QStringLiteral("&Формула"), this);
    ac->setObjectName(QStringLiteral("acShowFormula"));
    connect(FbtnShowFormula, &QPushButton::clicked, ac, &QAction::trigger);
    connect(ac, &QAction::triggered, this, [this] { ShowFormula(); });
    // Index 2 puts the Formula button after Save and Close and before the stretch.
    ButtonsColumn()->insertWidget(2, FbtnShowFormula);
}

void TfrmNIBase::Calculate()
{
    // Without a formula, Result is left as it was.
    if (!Formula())
        return;
    try {
        InitFormulaVariables();
        // An invalid value stores Null in Result; anything else is converted to a double.
        const QVariant v = Formula()->Execute();
        // Stored as a number: the column is summed by the rating; the box shows the comma text.
        SetField(TRecordField::Result, v.isValid() ? QVariant(v.toDouble()) : QVariant());
    } catch (const EKelvaroError &e) {
        // The formula's text is appended to the message. For example, "X" becomes
        // "X.Calculate(Formula: …)". This lets SaveData's error dialog show which formula failed.
        throw EKelvaroError(e.Message() + QStringLiteral(".Calculate(Formula: ") + Formula()->ToString()
                            + QStringLiteral(")"));
    }
}

void TfrmNIBase::ShowFormula()
{
    auto *f = new TfrmFormula(this);
    // The dialog deletes itself when closed after exec returns, so no owner has to free it.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->lblFormula()->setText(QStringLiteral("Результат = ") + FormulaToHRF());
    f->lblFormula()->adjustSize();
    // The window width is the label's width plus 16, matching TfrmFormula's 8-pixel margins on
    // each side.
    f->resize(f->lblFormula()->width() + 16, f->height());
    f->exec();
}

QString PointsText(const QVariant &value)
{
    if (IsNullValue(value))
        return QStringLiteral("0");
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A string is shown exactly as given, with empty text shown as "0". Other values are formatted
    // as numbers when they convert, and fall back to their own text otherwise.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        return s.isEmpty() ? QStringLiteral("0") : s;
    }
    return ok ? KelvaroFormats::FormatFloat(d) : value.toString();
}

TResultPanel::TResultPanel(TfrmCategoryBase *form)
{
    FGroup = new QGroupBox(QStringLiteral("Підрахунок:"), form);
    FGroup->setObjectName(QStringLiteral("gbResult"));
    auto *l = new QHBoxLayout(FGroup);
    auto *lbl = new QLabel(QStringLiteral("Підраховане значення"), FGroup);
    lbl->setObjectName(QStringLiteral("lblResult"));
    FEdit = new QLineEdit(FGroup);
    FEdit->setObjectName(QStringLiteral("fc_edtResult"));
    lbl->setBuddy(FEdit);
    // The read-only box takes the label's text as its accessible name, because it has no editable
    // label of its own.
    FEdit->setAccessibleName(lbl->text());
    FEdit->setReadOnly(true);
    FEdit->setText(QStringLiteral("0"));
    auto *unit = new QLabel(QStringLiteral("балів"), FGroup);
    unit->setObjectName(QStringLiteral("lblPoints"));
    l->addWidget(lbl);
    l->addWidget(FEdit, 1);
    l->addWidget(unit);
    // The panel goes into the footer, so the points stay visible while the inputs scroll.
    form->Footer()->addWidget(FGroup);
}

void TResultPanel::ShowResult(const QVariant &result)
{
    FEdit->setText(PointsText(result));
}

namespace {
void LookUp(TCategory c, int id, double &t1, double &t2, QString *note)
{
    // The kind is looked up afresh on every call; nothing is cached between calls.
    TDBKindInfo reader(c);
    const TKindInfo i = reader.GetInfoByID(id);
    t1 = i.Time1;
    t2 = i.Time2;
    // The note is filled only when the caller passes somewhere to put it.
    if (note)
        *note = i.Note;
}
} // namespace

TfrmNMCustomBase::TfrmNMCustomBase(QWidget *parent) : TfrmBaseNavMet(parent), FResult(this) {}

void TfrmNMCustomBase::onValueChangeData(QObject *sender)
{
    // Calculate runs first, so the base handler and the display both see the new Result.
    Calculate();
    TfrmBaseNavMet::onValueChangeData(sender);
    FResult.ShowResult(ResultNM());
}

void TfrmNMCustomBase::GetPointNavMetByID(int id, double &time1, double &time2, QString *note)
{
    LookUp(TCategory::NavMet, id, time1, time2, note);
}

TfrmOVCustomBase::TfrmOVCustomBase(QWidget *parent) : TfrmOVBase(parent), FResult(this) {}

void TfrmOVCustomBase::onValueChangeData(QObject *sender)
{
    Calculate();
    TfrmOVBase::onValueChangeData(sender);
    FResult.ShowResult(ResultOV());
}

void TfrmOVCustomBase::GetPointOVByID(int id, double &time1, double &time2, QString *note)
{
    LookUp(TCategory::OrgVyx, id, time1, time2, note);
}

int TfrmOVCustomBase::GetCountCaf(int aCafID)
{
    TSubdivisionInfo info;
    return info.GetSubdivCount(aCafID);
}

TfrmNICustomBase::TfrmNICustomBase(QWidget *parent) : TfrmNIBase(parent), FResult(this) {}

void TfrmNICustomBase::onValueChangeData(QObject *sender)
{
    Calculate();
    TfrmNIBase::onValueChangeData(sender);
    FResult.ShowResult(ResultNI());
}

void TfrmNICustomBase::GetPointNauiNovByID(int id, double &time1, double &time2, QString *note)
{
    LookUp(TCategory::NauiNov, id, time1, time2, note);
}

void TfrmNICustomBase::InitFormulaVariables()
{
    IFormulaRef f = Formula();
    if (!f)
        return;
    // Clear runs before binding, so no variable from an earlier evaluation lingers. The custom
    // hook runs last and can add variables or overwrite the three standard ones.
    f->Clear();
    f->AddOrSet(QStringLiteral("TimeNI"), TimeNI());
    f->AddOrSet(QStringLiteral("QuantityNI"), QuantityNI());
    f->AddOrSet(QStringLiteral("QuantityPercentNI"), QuantityPercentNI());
    if (OnInitCustomFormulaVariables)
        OnInitCustomFormulaVariables(*f);
}

QString TfrmNICustomBase::FormulaToHRF()
{
    QString text = GetFormulaText();
    // Matching ignores case, so "timeni" in the formula text is replaced as well.
    text.replace(QStringLiteral("TimeNI"), QStringLiteral("\"Норматив\""), Qt::CaseInsensitive);
    text.replace(QStringLiteral("QuantityNI"), QStringLiteral("\"Кількість\""), Qt::CaseInsensitive);
    text.replace(QStringLiteral("QuantityPercentNI"), QStringLiteral("\"Частка авторського внеску [%]\""),
                 Qt::CaseInsensitive);
    // The hook receives the text after the three standard substitutions and may change it in
    // place.
    if (OnCustomFormulaToHRF)
        OnCustomFormulaToHRF(text);
    return text;
}

TfrmFormula::TfrmFormula(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmFormula"));
    setWindowTitle(QStringLiteral("Формула"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(8, 8, 8, 8); // the window is the formula's width plus 16 pixels
    FlblFormula = new QLabel(this);
    FlblFormula->setObjectName(QStringLiteral("lblFormula"));
    l->addWidget(FlblFormula);
    auto *btn = new QPushButton(QStringLiteral("Закрити"), this);
    btn->setObjectName(QStringLiteral("btnClose"));
    // Close rejects the dialog, which ends the exec call in ShowFormula.
    connect(btn, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(btn, 0, Qt::AlignRight);
}
