/*
 * Checks a form's mandatory controls in table order and reports the first empty one, found by
 * object name; CheckMandatoryFields turns that message into a warning box.
 */
#include "mandatory.h"
#include "db/errors.h"
#include "messagedialog.h"
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

QString MandatoryFieldsMessage(const QWidget *form, const TMandatoryFields &fields)
{
    for (const TMandatoryField &f : fields) {
        if (!f.Attr.isMandatory())
            continue;
        // A control name missing from the form throws rather than passing. Controls other than
        // edit and combo boxes always count as filled.
        QWidget *w = form->findChild<QWidget *>(f.ControlName);
        if (!w)
            throw EKelvaroError(QStringLiteral("Елемент форми \"%1\" не знайдено").arg(f.ControlName));
        bool filled = true;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            filled = !e->text().isEmpty();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            filled = c->currentIndex() >= 0;
        if (!filled)
            return QStringLiteral("Заповніть обов’язкове поле: %1").arg(f.Attr.Description());
    }
    return {};
}

bool CheckMandatoryFields(QWidget *form, const TMandatoryFields &fields)
{
    const QString msg = MandatoryFieldsMessage(form, fields);
    if (msg.isEmpty())
        return true;
    ShowWarning(msg, form);
    return false;
}
