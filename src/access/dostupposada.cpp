/*
 * Builds a three-level chooser for a person's leading position and saves the chosen identifiers
 * through TAccessRights. The lists cascade: choosing a group refills the positions and empties the
 * third level, and choosing a position refills the third level. Each choice resets the identifiers
 * below it to 0. A level is shown only when its query returned rows. SaveClick writes only
 * FPositionID and FThirdID, and a 0 in either is stored as null.
 */
#include "dostupposada.h"
#include "person.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/statementcatalogue.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString &sqlGroups = KELVARO_SQL("DostupPosada.Groups",
    "SELECT DPPU4_1.T_PPU, DPPU4_1.id_DPPU4_1 FROM DPPU4_1 ORDER BY DPPU4_1.id_DPPU4_1");
const QString &sqlPositions = KELVARO_SQL("DostupPosada.Positions",
    "SELECT PTPPU, id_DPPU4_2 FROM DPPU4_2 WHERE DPPU4_2.id_DPPU4_1 = :GroupID ORDER BY id_DPPU4_2");
const QString &sqlThird = KELVARO_SQL("DostupPosada.Third",
    "SELECT __SDPU, id_DPPU4_3 FROM DPPU4_3 WHERE DPPU4_3.id_DPPU4_2 = :PositionID ORDER BY id_DPPU4_3");
} // namespace

namespace {
// A level's drop-down and its label show and hide together.
void ShowLevel(QWidget *dialog, QComboBox *box, bool visible)
{
    // The constructor names its form layout flLevels. When that layout is found, the whole row,
    // label included, is hidden; otherwise only the box is.
    if (auto *rows = dialog->findChild<QFormLayout *>(QStringLiteral("flLevels")))
        rows->setRowVisible(box, visible);
    else
        box->setVisible(visible);
}
} // namespace

TDostup_posada::TDostup_posada(int aPersonID, QWidget *parent)
    : TPersonDialog(aPersonID, QStringLiteral("Dostup_posada"), QStringLiteral("Надання доступу за посадою"), parent),
      FPersonID(aPersonID)
{
    cbGroup = new QComboBox(this);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbPosition = new QComboBox(this);
    cbPosition->setObjectName(QStringLiteral("cbPosition"));
    cbThird = new QComboBox(this);
    cbThird->setObjectName(QStringLiteral("cbThird"));
    for (QComboBox *b : {cbGroup, cbPosition, cbThird})
        b->setMinimumWidth(360);
    // Each drop-down has a visible label that is also its name for a screen reader; a row hides
    // with its drop-down.
    auto *rows = new QFormLayout;
    rows->setObjectName(QStringLiteral("flLevels"));
    const QPair<QComboBox *, QString> levels[] = {{cbGroup, QStringLiteral("Група керівних посад:")},
                                                  {cbPosition, QStringLiteral("Керівна посада:")},
                                                  {cbThird, QStringLiteral("Уточнення посади:")}};
    for (const auto &[box, caption] : levels) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(box);
        // chopped(1) drops the trailing colon, so "Керівна посада:" becomes the accessible name
        // "Керівна посада".
        box->setAccessibleName(caption.chopped(1));
        rows->addRow(label, box);
    }
    Body()->addLayout(rows);
    Body()->addStretch();

    // The group query takes no parameter, so the empty parameter name makes Fill skip binding.
    Fill(cbGroup, sqlGroups, QString(), 0);
    cbGroup->setCurrentIndex(-1);
    // The lower levels stay hidden until a group is chosen and its positions are found.
    ShowLevel(this, cbPosition, false);
    ShowLevel(this, cbThird, false);

    // QComboBox::activated fires only on a user's choice, so the setCurrentIndex(-1) calls inside
    // Fill do not re-enter these slots.
    connect(cbGroup, &QComboBox::activated, this, &TDostup_posada::GroupChosen);
    connect(cbPosition, &QComboBox::activated, this, &TDostup_posada::PositionChosen);
    connect(cbThird, &QComboBox::activated, this, &TDostup_posada::ThirdChosen);
    connect(btnSave, &QPushButton::clicked, this, &TDostup_posada::SaveClick);
}

int TDostup_posada::Fill(QComboBox *box, const QString &sql, const QString &param, int value)
{
    // The old items are removed first, so a refill never mixes the rows of two parent choices.
    box->clear();
    FQuery.SetSQL(sql);
    if (!param.isEmpty())
        FQuery.Param(param, value);
    FQuery.Open();
    for (; !FQuery.Eof(); FQuery.Next())
        box->addItem(FQuery.Field(0).toString(), FQuery.Field(1).toInt());
    FQuery.Close();
    // With nothing preselected, the identifier for this level stays 0 until the user actually
    // picks an item.
    box->setCurrentIndex(-1);
    return box->count();
}

void TDostup_posada::GroupChosen(int index)
{
    // An index below 0 maps to 0, the value that means "nothing chosen".
    FGroupID = index < 0 ? 0 : cbGroup->itemData(index).toInt();
    FPositionID = 0;
    FThirdID = 0;
    // Example: a group with no positions leaves the position row hidden and FPositionID at 0, so
    // saving stores null for both levels.
    ShowLevel(this, cbPosition, Fill(cbPosition, sqlPositions, QStringLiteral("GroupID"), FGroupID) > 0);
    // The third level's items belonged to the previous position, so they are cleared and hidden
    // until a new position is chosen.
    cbThird->clear();
    ShowLevel(this, cbThird, false);
}

void TDostup_posada::PositionChosen(int index)
{
    FPositionID = index < 0 ? 0 : cbPosition->itemData(index).toInt();
    FThirdID = 0;
    ShowLevel(this, cbThird, Fill(cbThird, sqlThird, QStringLiteral("PositionID"), FPositionID) > 0);
}

void TDostup_posada::ThirdChosen(int index)
{
    FThirdID = index < 0 ? 0 : cbThird->itemData(index).toInt();
}

void TDostup_posada::SaveClick()
{
    // The right is checked again just before the write.
    if (!RequireRoles(rlAdmin, this))
        return;
    try {
        // On success no message appears. Only EKelvaroError is caught here; any other exception
        // leaves the slot.
        FRights.SetExtendedAccess(FPersonID, FPositionID, FThirdID);
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
    }
}
