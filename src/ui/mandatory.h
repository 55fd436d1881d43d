#pragma once
// Mandatory controls of a form, described by a static table per form class (in declaration order,
// which is the order of the check) instead of run-time attributes.
#include <QList>
#include <QString>

class QWidget;

class TMandatoryAttr {
public:
    TMandatoryAttr(bool AisMandatory, bool AIsFixed, QString ADescription)
        : FisMandatory(AisMandatory), FIsFixed(AIsFixed), FDescription(std::move(ADescription)) {}
    bool isMandatory() const { return FisMandatory; }
    bool IsFixed() const { return FIsFixed; }
    const QString &Description() const { return FDescription; }

private:
    bool FisMandatory;
    bool FIsFixed;
    QString FDescription;
};

struct TMandatoryField {
    QString ControlName; // the control's objectName
    TMandatoryAttr Attr;
};
using TMandatoryFields = QList<TMandatoryField>;

// Empty when every mandatory control is filled, else "Заповніть обов’язкове поле: %s" with the first
// missing field's description. An edit box passes when its text is not empty, a combo box when an
// item is selected.
QString MandatoryFieldsMessage(const QWidget *form, const TMandatoryFields &fields);
// True when all are filled; otherwise shows the message as a warning and returns false.
bool CheckMandatoryFields(QWidget *form, const TMandatoryFields &fields);
