#pragma once
// The unloading coefficients of one person's rating row of the current teaching year.
#include "frmcorrectionedit.h"
#include <QVariant>

class TfrmKUnloading : public TfrmCorrectionEdit {
    Q_OBJECT
public:
    explicit TfrmKUnloading(QWidget *parent = nullptr);

    QLabel *lblFio = nullptr;
    QLineEdit *edtNM = nullptr;
    QLineEdit *edtNI = nullptr;
    QLineEdit *edtOV = nullptr;

    // Filled by the caller before showing; Knm..Kov then hold what was last saved.
    QVariant PersonId;
    QVariant Knm, Kni, Kov;

    QString GetCaption() const override { return QStringLiteral("Встановлення коефіцієнтів розвантаження"); }

protected:
    QString StoredText(int box) const override;
    bool WriteBoxes() override;
};
