/*
 * Builds the two custom inputs. TDatePicker pairs a check box with a calendar date edit: the edit
 * is enabled only while the box is ticked, and ticking, unticking or changing the date each emit
 * Changed. TRadioGroup keeps its radio buttons in an exclusive button group whose ids equal their
 * positions, so the checked id is also the item index, and -1 means no selection.
 */
#include "controls.h"
#include "formats.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

TDatePicker::TDatePicker(QWidget *parent) : QWidget(parent), FCheck(new QCheckBox(this)), FEdit(new QDateEdit(this))
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(FCheck);
    l->addWidget(FEdit, 1);
    FCheck->setObjectName(QStringLiteral("chk"));
    FEdit->setObjectName(QStringLiteral("edt"));
    FEdit->setCalendarPopup(true);
    FEdit->setDisplayFormat(KelvaroFormats::DateFormat);
    // Starts disabled to match the unticked box; only the toggled handler below enables it.
    FEdit->setEnabled(false);
    setFocusProxy(FEdit);
    connect(FCheck, &QCheckBox::toggled, this, [this](bool on) {
        FEdit->setEnabled(on);
        emit Changed();
    });
    connect(FEdit, &QDateEdit::dateChanged, this, [this] { emit Changed(); });
}

bool TDatePicker::Checked() const { return FCheck->isChecked(); }
void TDatePicker::SetChecked(bool checked) { FCheck->setChecked(checked); }
QDate TDatePicker::Date() const { return FEdit->date(); }
void TDatePicker::SetDate(const QDate &date) { FEdit->setDate(date); }
void TDatePicker::SetDisplayFormat(const QString &format) { FEdit->setDisplayFormat(format); }
QString TDatePicker::DisplayFormat() const { return FEdit->displayFormat(); }

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this)), FLayout(new QVBoxLayout(this))
{
    FGroup->setExclusive(true);
    // A change of selection toggles two buttons, and only the one turning on reports, so each
    // change emits once with the new index.
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            emit ItemIndexChanged(ItemIndex());
    });
}

void TRadioGroup::SetItems(const QStringList &items)
{
    const auto old = FGroup->buttons();
    for (QAbstractButton *b : old) {
        FGroup->removeButton(b);
        // Old buttons are deleted, so pointers taken from Button() are invalid after SetItems; the
        // new buttons start unchecked, which leaves ItemIndex at -1.
        delete b;
    }
    int i = 0;
    for (const QString &text : items) {
        auto *b = new QRadioButton(text, this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        FGroup->addButton(b, i++);
        FLayout->addWidget(b);
    }
}

QStringList TRadioGroup::Items() const
{
    QStringList r;
    for (int i = 0; i < Count(); ++i)
        r << Button(i)->text();
    return r;
}

int TRadioGroup::Count() const { return FGroup->buttons().size(); }

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    // Any index outside 0..Count()-1, -1 included, clears the selection. ItemIndexChanged(-1) is
    // emitted even when nothing was selected, because buttons turning off never emit through the
    // idToggled handler.
    if (index >= 0 && index < Count()) {
        Button(index)->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last button by itself.
    FGroup->setExclusive(false);
    for (QAbstractButton *b : FGroup->buttons())
        b->setChecked(false);
    FGroup->setExclusive(true);
    emit ItemIndexChanged(-1);
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton *>(FGroup->button(index));
}
