#include "accessiblenames.h"
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextEdit>

namespace {

bool IsInputType(const QWidget *w)
{
    // A scroll bar belongs to the area it scrolls, which the screen reader names.
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const QAbstractSlider *>(w);
}

// "&Рік:" -> "Рік".
QString LabelName(const QLabel *label)
{
    QString text = label->text();
    if (Qt::mightBeRichText(text))
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text = text.simplified();
    // The mandatory mark and the colon are no part of the name.
    while (text.endsWith(u':') || text.endsWith(u' ') || text.endsWith(u'*'))
        text.chop(1);
    return text;
}

// The label of the widget's row in a form layout of one of its ancestors' layouts.
QLabel *FormLabel(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    if (!parent)
        return nullptr;
    // A form layout nested in the parent's layout is a child object of that layout, not of the widget.
    QList<QFormLayout *> all;
    if (QLayout *top = parent->layout()) {
        if (auto *own = qobject_cast<QFormLayout *>(top))
            all << own;
        all << top->findChildren<QFormLayout *>();
    }
    for (QFormLayout *form : all) {
        if (QWidget *label = form->labelForField(w))
            return qobject_cast<QLabel *>(label);
    }
    return nullptr;
}

// Shown, or on a page of a stack or tab widget that is not the current one (a screen reader reaches
// it by turning the page); a widget hidden on purpose (by role, by state) is not.
bool Reachable(const QWidget *w, const QWidget *window)
{
    for (const QWidget *a = w; a && a != window; a = a->parentWidget()) {
        if (a->isHidden() && !qobject_cast<const QStackedWidget *>(a->parentWidget()))
            return false;
    }
    return true;
}

class TAccessibleNames : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isWindow())
                NameInputs(w);
        }
        return false;
    }
};

} // namespace

bool IsNamedInputKind(const QWidget *widget)
{
    if (!widget || !IsInputType(widget))
        return false;
    // The parts of a composite control are named by the control.
    for (const QWidget *p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (IsInputType(p) || qobject_cast<const QCalendarWidget *>(p))
            return false;
    return true;
}

QList<QWidget *> NameInputs(QWidget *window)
{
    if (!window)
        return {};
    QHash<const QWidget *, QLabel *> buddies;
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy())
            buddies.insert(label->buddy(), label);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!IsNamedInputKind(w) || !w->accessibleName().isEmpty())
            continue;
        QLabel *label = buddies.value(w);
        if (!label) {
            label = FormLabel(w);
            if (label && !label->buddy())
                label->setBuddy(w);
        }
        const QString name = label ? LabelName(label) : QString();
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
    return UnnamedInputs(window);
}

QList<QWidget *> UnnamedInputs(QWidget *window)
{
    QList<QWidget *> unnamed;
    if (!window)
        return unnamed;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (IsNamedInputKind(w) && Reachable(w, window) && w->accessibleName().trimmed().isEmpty())
            unnamed << w;
    return unnamed;
}

void InstallAccessibleNames()
{
    static TAccessibleNames *names = nullptr;
    if (names || !QCoreApplication::instance())
        return;
    names = new TAccessibleNames(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(names);
}
