/*
 * Edits one person's three unloading coefficients. The boxes are shown from Knm, Kni and Kov. On
 * save, each box is parsed, the triple is written for the current training period, and the fields
 * are updated so the base window sees no further change.
 */
#include "frmkunloading.h"
#include "corrections.h"
#include "db/serverinfo.h"
#include "ui/formats.h"
#include "ui/messagedialog.h"
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmKUnloading::TfrmKUnloading(QWidget *parent)
    : TfrmCorrectionEdit({{{"edtNM", QStringLiteral("Навчально-методична робота")},
                           {"edtNI", QStringLiteral("Науково-інноваційна робота")},
                           {"edtOV", QStringLiteral("Організаційно-виховна робота")}}},
                         parent)
{
    setObjectName(QStringLiteral("frmKUnloading"));
    edtNM = Box(0);
    edtNI = Box(1);
    edtOV = Box(2);
    lblFio = new QLabel(this);
    lblFio->setObjectName(QStringLiteral("lblFio"));
    QFont f = lblFio->font();
    f.setBold(true);
    lblFio->setFont(f);
    MainLayout()->insertWidget(0, lblFio);
    resize(460, 200);
}

QString TfrmKUnloading::StoredText(int box) const
{
    // A null value shows as an empty box and a non-numeric value as its own text. Numbers go
    // through FormatFloat, so an unchanged box matches what was loaded.
    const QVariant &v = box == 0 ? Knm : box == 1 ? Kni : Kov;
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? KelvaroFormats::FormatFloat(d) : v.toString();
}

bool TfrmKUnloading::WriteBoxes()
{
    TTriple values;
    for (int i = 0; i < 3; ++i) {
        const auto value = TCorrectionStore::CoefficientFromText(Box(i)->text());
        // The first box that fails to parse stops the save with focus on it; nothing is written
        // until all three parse.
        if (!value) {
            ShowWarning(QStringLiteral("Коефіцієнт має бути числом (наприклад, 0,5)"), this);
            Box(i)->setFocus();
            return false;
        }
        values[i] = *value;
    }
    TCorrectionStore::SaveCoefficients(PersonId.toInt(), GetPeriodGenerator().GetTrainingPeriod(), values);
    Knm = values[0];
    Kni = values[1];
    Kov = values[2];
    return true;
}
