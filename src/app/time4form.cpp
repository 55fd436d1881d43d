/*
 * Builds the modal dialog that shows and changes one of three cut-off dates. The mode chosen by
 * TTypeTime4 picks the TBaseTime4 store that reads and writes the date, the caption and label
 * suffix, and the action whose right is required. A check box says whether any date is set:
 * ShowDate keeps the box, the picker and its enabled state in step, and PickedDate turns them back
 * into a valid date, or an invalid one for no cut-off. Save and Execute both require the mode's
 * action.
 */
#include "time4form.h"
#include "mainactions.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "ui/formats.h"
#include "ui/frmbase.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTime4::TfrmTime4(QWidget *AOwner, TTypeTime4 aTypeTime4)
    : QDialog(AOwner), FTypeTime4(aTypeTime4), dtTime4(new QDateEdit(this)), lblTime4(new QLabel(this)),
      chkTime4(new QCheckBox(QStringLiteral("Дату \"Ч\" встановлено"), this))
{
    setObjectName(QStringLiteral("frmTime4"));
    QString caption = QStringLiteral("Встановлення часу \"Ч\"");
    QString label = QStringLiteral("Введіть дату \"Ч\"");
    // Each mode creates its own store; ttTime4 keeps the caption and label without a suffix.
    switch (aTypeTime4) {
    case ttTime4: FTime4 = std::make_unique<TTime4>(this); break;
    case ttPollTime4P:
        FTime4 = std::make_unique<TPollTime4>(this);
        caption += QStringLiteral(" опитування");
        label += QStringLiteral(" опитування");
        break;
    case ttTime4Reg:
        FTime4 = std::make_unique<TRegTime4>(this);
        caption += QStringLiteral(" реєстрації");
        label += QStringLiteral(" реєстрації");
        break;
    }
    setWindowTitle(caption);
    auto *title = new QLabel(caption, this);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    lblTime4->setObjectName(QStringLiteral("lblTime4"));
    lblTime4->setText(label);
    dtTime4->setObjectName(QStringLiteral("dtTime4"));
    dtTime4->setCalendarPopup(true);
    dtTime4->setDisplayFormat(KelvaroFormats::DateFormat);
    dtTime4->setAccessibleName(label);
    // No date is shown as the picker's lowest value with this text in place of a date.
    dtTime4->setMinimumDate(NoDate());
    dtTime4->setSpecialValueText(QStringLiteral("не встановлено"));
    chkTime4->setObjectName(QStringLiteral("chkTime4"));
    chkTime4->setAccessibleName(chkTime4->text());
    auto *btnSave = new QPushButton(QStringLiteral("З&берегти"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto *btnClose = new QPushButton(QStringLiteral("&Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *row = new QHBoxLayout;
    row->addWidget(lblTime4);
    row->addWidget(dtTime4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *l = new QVBoxLayout(this);
    l->addWidget(title);
    l->addWidget(chkTime4);
    l->addLayout(row);
    l->addStretch();
    l->addLayout(buttons);
    setMinimumWidth(360);

    // No cut-off set: the window starts empty, so saving without a choice sets nothing. Unticking
    // the box clears the cut-off (stored as Null).
    ShowDate(FTime4->GetDate4());
    // Ticking the box proposes the server's current date, not the local clock; unticking shows the
    // "not set" text and disables the picker.
    connect(chkTime4, &QCheckBox::toggled, this, [this](bool on) {
        ShowDate(on ? TFormBase::ServerDate() : QDate());
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmTime4::LabelText() const { return lblTime4->text(); }

QDate TfrmTime4::NoDate() { return QDate(1900, 1, 1); }

void TfrmTime4::ShowDate(const QDate &date)
{
    // Without the blocker, setChecked would fire toggled, re-enter ShowDate through the lambda
    // above and replace the given date with the server date.
    const QSignalBlocker block(chkTime4);
    chkTime4->setChecked(date.isValid());
    dtTime4->setEnabled(date.isValid());
    dtTime4->setDate(date.isValid() ? date : NoDate());
}

QDate TfrmTime4::PickedDate() const
{
    // Both conditions are needed: a ticked box whose picker still sits at its lowest value still
    // means no cut-off and yields an invalid date. A ticked box with any later day yields that
    // day; an unticked box always yields an invalid date.
    return chkTime4->isChecked() && dtTime4->date() != NoDate() ? dtTime4->date() : QDate();
}

QString TfrmTime4::ActionName(TTypeTime4 type)
{
    switch (type) {
    case ttTime4: return QStringLiteral("acTimeCH");
    case ttPollTime4P: return QStringLiteral("acTimeCHQuestion");
    case ttTime4Reg: return QStringLiteral("acTimeCHReg");
    }
    return {};
}

bool TfrmTime4::Save()
{
    if (!RequireAction(ActionName(FTypeTime4), this))
        return false;
    // The invalid date from PickedDate is what the store receives in order to clear the cut-off.
    return FTime4->SetDate4(PickedDate());
}

void TfrmTime4::Execute(QWidget *parent, TTypeTime4 type)
{
    if (!RequireAction(ActionName(type), parent))
        return;
    // The try covers construction as well as exec, because the constructor reads the stored date;
    // when that read throws, no window is shown and only the warning appears.
    try {
        TfrmTime4 frm(parent, type);
        frm.exec();
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка:") + e.Message(), parent);
    }
}
