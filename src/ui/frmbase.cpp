/*
 * Shared behaviour of the program's data-entry windows. TFormBase is attached to a form widget.
 * FormCreate runs once and builds the formula object and the date defaults; FormShow reapplies the
 * MC_ (mandatory) and FC_ (computed) styling and clears the entries. CheckMC and its variants then
 * find a mandatory control that is still empty and record its caption. TfrmBase calls both from a
 * dialog's showEvent, and the free functions centre dialogs and report the program version.
 */
#include "frmbase.h"
#include "controls.h"
#include "formats.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "kelvaro_version.h"
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QTextLayout>
#include <QtMath>
#include <QGuiApplication>
#include <QScreen>

namespace {

// A function-local static that every window shares. It starts out asking GetServerInfo, and
// SetServerDateSource replaces it or, when given an empty function, restores that default.
TFormBase::TDateSource &DateSource()
{
    static TFormBase::TDateSource source = [] { return GetServerInfo().GetServerDate(); };
    return source;
}

// Compares only the first three characters, ignoring case, so "mc_edtName" counts as mandatory;
// callers pass three-character prefixes.
bool HasPrefix(const QString &name, const QString &prefix)
{
    return name.left(3).compare(prefix, Qt::CaseInsensitive) == 0;
}

// Line edits that belong to a spin box or combo box are parts of that control, not inputs.
bool IsInnerPart(const QWidget *w)
{
    // Because TDatePicker is listed, ResetContent also skips the picker's own check box, and
    // SetStyle alone decides whether a date counts as entered.
    const QObject *p = w->parent();
    return qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
        || qobject_cast<const TDatePicker *>(p);
}

QFont StyleFont(const QWidget *w, bool bold)
{
    QFont f = w->font();
    f.setFamily(QStringLiteral("Tahoma"));
    f.setPointSize(10);
    f.setBold(bold);
    return f;
}

// Base tints the input area; a combo box also takes the colour for its Button role.
void SetBackground(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    if (qobject_cast<QComboBox *>(w))
        p.setColor(QPalette::Button, color);
    w->setPalette(p);
}

// The red star after a mandatory label. It sits in the label's parent and follows the label when
// a layout moves or resizes it.
class TMandatoryStar : public QLabel {
public:
    // Being a sibling of the label rather than its child lets the star lie past the label's right
    // edge. It starts out visible only when the label is.
    TMandatoryStar(QLabel *target) : QLabel(QStringLiteral("*"), target->parentWidget()), FTarget(target)
    {
        setObjectName(QStringLiteral("star_") + target->objectName());
        QPalette p = palette();
        p.setColor(QPalette::WindowText, Qt::red);
        setPalette(p);
        setFont(StyleFont(target, false));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        adjustSize();
        target->installEventFilter(this);
        Follow();
        setVisible(target->isVisibleTo(parentWidget()));
    }

protected:
    // Always returns false, so the label still handles every event it receives.
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (obj == FTarget) {
            switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::FontChange: Follow(); break;
            case QEvent::Show: Follow(); show(); break;
            case QEvent::Hide: hide(); break;
            default: break;
            }
        }
        return false;
    }

private:
    void Follow()
    {
        // Example: a left-aligned label at x=10 with no margin or indent and 60-pixel text puts
        // the star at x=10+0+60+2=72. A negative indent counts as 0.
        const QRect cr = FTarget->contentsRect();
        int textWidth = FTarget->fontMetrics().horizontalAdvance(FTarget->text());
        int top = 0;
        // A wrapped caption ends on its last line, not where the text would end on one line
        // (which lies over the input beside it).
        if (FTarget->wordWrap() && cr.width() > 0 && textWidth > cr.width())
            LastLine(cr, textWidth, top);
        int textLeft = cr.left() + FTarget->margin() + qMax(0, FTarget->indent());
        const Qt::Alignment a = FTarget->alignment();
        if (a & Qt::AlignRight)
            textLeft = cr.right() - textWidth;
        else if (a & Qt::AlignHCenter)
            textLeft = cr.left() + (cr.width() - textWidth) / 2;
        move(FTarget->x() + textLeft + textWidth + 2, FTarget->y() + top);
        raise();
    }
    // The width of the wrapped caption's last line and that line's top within the label.
    void LastLine(const QRect &cr, int &width, int &top) const
    {
        // Lays the text out line by line at the label's inner width. last keeps the final line,
        // and height keeps the total height for vertical alignment.
        QTextLayout layout(FTarget->text(), FTarget->font());
        QTextOption option(FTarget->alignment());
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        const qreal lineWidth = cr.width() - 2 * FTarget->margin() - qMax(0, FTarget->indent());
        qreal height = 0;
        QTextLine last;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, height));
            height += line.height();
            last = line;
        }
        layout.endLayout();
        // Empty text produces no line, so width and top keep the values the caller passed.
        if (!last.isValid())
            return;
        width = qCeil(last.naturalTextWidth());
        int offset = cr.top() + FTarget->margin();
        const Qt::Alignment a = FTarget->alignment();
        if (a & Qt::AlignBottom)
            offset = cr.bottom() + 1 - FTarget->margin() - qCeil(height);
        else if (a & Qt::AlignVCenter)
            offset = cr.top() + (cr.height() - qCeil(height)) / 2;
        top = offset + qFloor(last.y());
    }
    QLabel *FTarget;
};

} // namespace

TFormBase::TFormBase(QWidget *form) : FForm(form) {}

void TFormBase::SetServerDateSource(TDateSource source)
{
    DateSource() = source ? std::move(source) : TDateSource([] { return GetServerInfo().GetServerDate(); });
}

QDate TFormBase::ServerDate()
{
    return DateSource()();
}

const QColor &TFormBase::MandatoryColor()
{
    static const QColor c(255, 255, 225); // the system's tooltip background
    return c;
}

const QColor &TFormBase::ComputedColor()
{
    static const QColor c(246, 245, 237);
    return c;
}

// showEvent calls this on every show, but the body runs once per window. The formula object is
// built from GetFormulaText before the styling and the caption are applied.
void TFormBase::FormCreate()
{
    if (FCreated)
        return;
    FCreated = true;
    FFormula = TFormula::Create(GetFormulaText());
    SetStyle();
    ApplyCaption();
}

// Runs on each show, so colours and stars are reapplied and entries cleared every time the window
// opens.
void TFormBase::FormShow()
{
    SetMandatoryExt();
    ResetContent();
}

void TFormBase::ApplyCaption()
{
    const QString caption = GetCaption();
    if (!caption.isEmpty())
        FForm->setWindowTitle(caption);
}

// The date source is asked only when the window has a picker. Each picker ends up showing the
// server date but unticked, so the date still counts as not entered.
void TFormBase::SetStyle()
{
    const auto pickers = FForm->findChildren<TDatePicker *>();
    if (pickers.isEmpty())
        return;
    const QDate today = ServerDate();
    for (TDatePicker *p : pickers) {
        p->SetChecked(false);
        p->SetDisplayFormat(KelvaroFormats::DateFormat);
        p->SetDate(today);
        p->SetChecked(false);
    }
}

// Walks every descendant widget. MC_ controls get MandatoryColor and FC_ controls get
// ComputedColor; FC_ text and spin inputs also become read-only.
void TFormBase::SetMandatoryExt()
{
    const auto widgets = FForm->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QString name = w->objectName();
        const bool mandatory = HasPrefix(name, QStringLiteral("MC_"));
        const bool computed = HasPrefix(name, QStringLiteral("FC_"));
        if (!mandatory && !computed)
            continue;
        const QColor &color = mandatory ? MandatoryColor() : ComputedColor();
        if (auto *dt = qobject_cast<QDateTimeEdit *>(w); dt || qobject_cast<TDatePicker *>(w)) {
            w->setFont(StyleFont(w, false));
            // For a picker the inner date edit is tinted, not the container.
            SetBackground(dt ? w : static_cast<TDatePicker *>(w)->DateEdit(), color);
        } else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)
                   || qobject_cast<QAbstractSpinBox *>(w)) {
            w->setFont(StyleFont(w, false));
            SetBackground(w, color);
            if (computed) {
                if (auto *e = qobject_cast<QLineEdit *>(w))
                    e->setReadOnly(true);
                else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                    m->setReadOnly(true);
                else if (auto *t = qobject_cast<QTextEdit *>(w))
                    t->setReadOnly(true);
                else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
                    s->setReadOnly(true);
            }
        } else if (auto *cb = qobject_cast<QComboBox *>(w)) {
            cb->setFont(StyleFont(w, false));
            // Made non-editable, so only the list's items can be chosen.
            cb->setEditable(false);
            SetBackground(cb, color);
        } else if (auto *lbl = qobject_cast<QLabel *>(w)) {
            lbl->setFont(StyleFont(w, false));
            // The star is looked up by name first, so repeated shows do not stack stars. Labels
            // with either prefix get one.
            if (lbl->parentWidget()
                && !lbl->parentWidget()->findChild<QLabel *>(QStringLiteral("star_") + name, Qt::FindDirectChildrenOnly))
                new TMandatoryStar(lbl);
        } else if (auto *rg = qobject_cast<TRadioGroup *>(w)) {
            rg->setFont(StyleFont(w, true));
            for (int i = 0; i < rg->Count(); ++i)
                rg->Button(i)->setFont(StyleFont(w, false));
            if (!rg->findChild<QLabel *>(QStringLiteral("star_") + name, Qt::FindDirectChildrenOnly)) {
                auto *star = new QLabel(QStringLiteral("*"), rg);
                star->setObjectName(QStringLiteral("star_") + name);
                QPalette p = star->palette();
                p.setColor(QPalette::WindowText, Qt::red);
                star->setPalette(p);
                star->setFont(StyleFont(w, false));
                star->adjustSize();
                const int captionWidth = QFontMetrics(rg->font()).horizontalAdvance(rg->title());
                // The star goes on the caption line past the title. A 60-pixel title puts it at
                // x=90 and a 100-pixel title at x=145: from 86 pixels on, the gap is 45 instead of
                // 30.
                star->move(captionWidth + (captionWidth < 86 ? 30 : 45), 0);
                star->show();
            }
        } else if (qobject_cast<QPushButton *>(w)) {
            w->setFont(StyleFont(w, true));
        }
    }
}

// Clears line, plain-text and rich-text edits, unticks check boxes and empties radio groups. Combo
// boxes, spin boxes and date pickers keep their values.
void TFormBase::ResetContent()
{
    const auto widgets = FForm->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (IsInnerPart(w))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->clear();
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            t->clear();
        else if (auto *rg = qobject_cast<TRadioGroup *>(w))
            rg->SetItemIndex(-1);
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(false);
    }
}

// True means the control counts as empty: an unticked check box or date picker, blank or
// whitespace-only text, or no selection in a radio group or combo box. Any other kind, a spin box
// for example, throws with its class name, and so does a null control.
bool TFormBase::CheckMC(QWidget *control) const
{
    if (!control)
        throw EKelvaroError(QStringLiteral("Тип не визначений ClassName:nil"));
    if (auto *c = qobject_cast<QCheckBox *>(control))
        return !c->isChecked();
    if (auto *e = qobject_cast<QLineEdit *>(control))
        return e->text().trimmed().isEmpty();
    if (auto *m = qobject_cast<QPlainTextEdit *>(control))
        return m->toPlainText().trimmed().isEmpty();
    if (auto *t = qobject_cast<QTextEdit *>(control))
        return t->toPlainText().trimmed().isEmpty();
    if (auto *d = qobject_cast<TDatePicker *>(control))
        return !d->Checked();
    if (auto *rg = qobject_cast<TRadioGroup *>(control))
        return rg->ItemIndex() < 0;
    if (auto *cb = qobject_cast<QComboBox *>(control))
        return cb->currentIndex() < 0;
    throw EKelvaroError(QStringLiteral("Тип не визначений ClassName:")
                        + QString::fromLatin1(control->metaObject()->className()));
}

bool TFormBase::ChecksMC(const QList<QWidget *> &controls) const
{
    for (QWidget *c : controls)
        if (CheckMC(c))
            return true;
    return false;
}

// Besides the check, records a caption for the caller's message: the matching label's text, else
// the radio group's title, else the check box's text, else nothing.
bool TFormBase::CheckAndNotify(QWidget *control)
{
    if (!CheckMC(control))
        return false;
    if (const QLabel *lbl = FindLabel(control))
        FEmptyFieldsName = lbl->text();
    else if (auto *rg = qobject_cast<TRadioGroup *>(control))
        FEmptyFieldsName = rg->title();
    else if (auto *c = qobject_cast<QCheckBox *>(control))
        FEmptyFieldsName = c->text();
    else
        FEmptyFieldsName.clear();
    return true;
}

// Stops at the first empty control, so FEmptyFieldsName names the first one in list order.
bool TFormBase::ChecksAndNotify(const QList<QWidget *> &controls)
{
    for (QWidget *c : controls)
        if (CheckAndNotify(c))
            return true;
    return false;
}

// Example: "MC_edtSurname" gives "MC_lblSurname" and "cbKind" gives "lblKind". The prefix keeps
// its typed case, and a rest that starts with a capital letter or has none gives an empty name.
QString TFormBase::LabelNameFor(const QString &controlName)
{
    QString prefix;
    QString rest = controlName;
    if (HasPrefix(controlName, QStringLiteral("MC_")) || HasPrefix(controlName, QStringLiteral("FC_"))) {
        prefix = controlName.left(3);
        rest = controlName.mid(3);
    }
    // Drop the kind part of the name (edt, mem, cb, dt, se, rg, ...): the lower-case letters before
    // the first capital.
    int i = 0;
    while (i < rest.size() && rest.at(i).isLower())
        ++i;
    if (i == 0 || i == rest.size())
        return {};
    return prefix + QStringLiteral("lbl") + rest.mid(i);
}

QLabel *TFormBase::FindLabel(const QWidget *control) const
{
    const QString name = LabelNameFor(control->objectName());
    if (name.isEmpty())
        return nullptr;
    return FForm->findChild<QLabel *>(name);
}

// Accepts backspace (code 8), the digits and the decimal comma. Anything else, minus and point
// included, becomes the null character and the result is false.
bool TFormBase::CorrectNumberKey(QChar &key)
{
    const char16_t c = key.unicode();
    const bool ok = c == 8 || (c >= u'0' && c <= u'9') || key == KelvaroFormats::DecimalSeparator;
    if (!ok)
        key = QChar(0);
    return ok;
}

namespace {
class TNumberKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Ctrl and Alt combinations pass, so shortcuts still reach the edit.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        // Editing and navigation keys carry no text and pass.
        if (k->text().isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // Text of several characters is blocked as a whole if any one character fails; returning
        // true drops the key press.
        for (QChar c : k->text()) {
            if (!TFormBase::CorrectNumberKey(c))
                return true;
        }
        return false;
    }
};
} // namespace

void TFormBase::InstallNumberKeyFilter(QWidget *edit)
{
    // The filter is a child of the edit and is deleted with it.
    edit->installEventFilter(new TNumberKeyFilter(edit));
}

TfrmBase::TfrmBase(QWidget *parent) : QDialog(parent), TFormBase(this) {}

void TfrmBase::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, for example when a minimized window is
    // restored. Only shows the program requests rerun the setup, so a restore does not clear the
    // entries.
    if (!event->spontaneous()) {
        FormCreate();
        FormShow();
    }
    QDialog::showEvent(event);
}

// Centres the window over its visible, non-maximized parent, or else over the screen's free area,
// after shrinking it to fit. Example: an 800-pixel frame centred at x=1800 in a 1920-wide area
// would start at 1400 and is pulled back to 1919-800+1=1120.
void PlaceWindow(QWidget *window)
{
    if (!window)
        return;
    QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = parent && parent->isVisible() ? parent->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const bool useParent = parent && parent->isVisible()
                           && !(parent->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect around = useParent ? parent->frameGeometry() : area;
    // Before its first showing a window has no frame yet; its size is what counts.
    QRect frame = window->frameGeometry();
    const QSize extra = frame.size() - window->size();
    QSize size = window->size().boundedTo(area.size() - extra);
    if (size != window->size())
        window->resize(size);
    frame.setSize(size + extra);
    frame.moveCenter(around.center());
    // qMax keeps the upper bound from dropping below the lower one when the frame is wider than
    // the area, and the frame then aligns to the left edge.
    frame.moveLeft(qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() - frame.height() + 1)));
    window->move(frame.topLeft());
}

namespace {
class TWindowPlacement : public QObject {
public:
    using QObject::QObject;

protected:
    // Each dialog is placed once, marked by the kelvaroPlaced property, and not at all when the
    // program has already moved it. The event itself is never consumed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isWindow() || w->windowType() != Qt::Dialog || w->property("kelvaroPlaced").toBool())
            return false;
        w->setProperty("kelvaroPlaced", true);
        if (!w->testAttribute(Qt::WA_Moved))
            PlaceWindow(w);
        return false;
    }
};
} // namespace

void InstallWindowPlacement()
{
    // One filter per process, on the application object, so every widget's show passes through it.
    // Before the application exists nothing is installed, and a later call can still install it.
    static TWindowPlacement *placement = nullptr;
    if (placement || !QCoreApplication::instance())
        return;
    placement = new TWindowPlacement(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(placement);
}

void PrefixCaption(QWidget *form, const QString &text)
{
    // Example: text "Edit" and title "Pupils" give "Edit. Pupils".
    form->setWindowTitle(text + QStringLiteral(". ") + form->windowTitle());
}

QString ProgramVersion()
{
    return QStringLiteral(KELVARO_VERSION);
}

QString GetFileVersion(const QString &file)
{
    // Only the running executable yields a version; missing files and any other file give an empty
    // string. Comparing canonical paths lets links and relative names match.
    const QFileInfo fi(file);
    if (!fi.exists())
        return {};
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (!self.isEmpty() && fi.canonicalFilePath() == self)
        return ProgramVersion();
    return {};
}
