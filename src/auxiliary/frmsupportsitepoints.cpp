/*
 * Edits one person's three site-support point values for the current training period. ResetContent
 * loads the stored points before the base reset fills the boxes from StoredText, so the boxes and
 * the change check start from the loaded values. WriteBoxes converts the three texts, saves them
 * and copies them back into the fields.
 */
#include "frmsupportsitepoints.h"
#include "corrections.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "ui/formats.h"
#include "ui/messagedialog.h"
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmSupportSitePoints::TfrmSupportSitePoints(QWidget *parent)
    : TfrmCorrectionEdit({{{"edtSI", QStringLiteral("Сайт інституу/факультету")},
                           {"edtSC", QStringLiteral("Сайт Кафедри")},
                           {"edtSP", QStringLiteral("Сайт тематичного проекту")}}},
                         parent)
{
    setObjectName(QStringLiteral("frmSupportSitePoints"));
    edtSI = Box(0);
    edtSC = Box(1);
    edtSP = Box(2);
    auto *heading = new QLabel(QStringLiteral("Встановлення додаткових балів для супроводження сайту"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    MainLayout()->insertWidget(0, heading);

    auto *year = new QFormLayout;
    fc_edtTeachYear = new QLineEdit(this);
    fc_edtTeachYear->setObjectName(QStringLiteral("fc_edtTeachYear"));
    fc_edtTeachYear->setAccessibleName(QStringLiteral("Начальний рік"));
    fc_edtTeachYear->setReadOnly(true);
    year->addRow(QStringLiteral("Начальний рік"), fc_edtTeachYear);
    MainLayout()->insertLayout(2, year);
    resize(460, 230);
}

void TfrmSupportSitePoints::ResetContent()
{
    try {
        const TSitePoints loaded = TCorrectionStore::LoadSitePoints(PersonId.toInt(), GetPeriodGenerator().GetTrainingPeriod());
        // With two or more stored rows, the earlier points stay and a warning asks for one row to
        // be removed; fewer rows take loaded.Points as given.
        if (loaded.Rows >= 2) {
            ShowWarning(QStringLiteral("За даними параметрами знайдено два записи, що є невірно. Один із записів "
                                       "потрібно видалити."),
                        this);
        } else {
            SIPoint = loaded.Points[0];
            SCPoint = loaded.Points[1];
            SPPoint = loaded.Points[2];
        }
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // Called after loading and also after an error, so the boxes show SIPoint, SCPoint and SPPoint
    // as they now stand.
    TfrmCorrectionEdit::ResetContent();
    // The year box is read-only and not one of the three boxes, so it plays no part in the change
    // check.
    fc_edtTeachYear->setText(GetPeriodGenerator().GetTrainingPeriod());
}

QString TfrmSupportSitePoints::StoredText(int box) const
{
    return KelvaroFormats::FormatFloat(box == 0 ? SIPoint : box == 1 ? SCPoint : SPPoint);
}

bool TfrmSupportSitePoints::WriteBoxes()
{
    // This conversion has no failure path, unlike the coefficient editor, so WriteBoxes always
    // returns true.
    const std::array<double, 3> points{TCorrectionStore::PointsFromText(edtSI->text()),
                                       TCorrectionStore::PointsFromText(edtSC->text()),
                                       TCorrectionStore::PointsFromText(edtSP->text())};
    TCorrectionStore::SaveSitePoints(PersonId.toInt(), GetPeriodGenerator().GetTrainingPeriod(), points);
    SIPoint = points[0];
    SCPoint = points[1];
    SPPoint = points[2];
    return true;
}
