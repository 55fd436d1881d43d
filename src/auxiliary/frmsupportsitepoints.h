/*
 * Declares the site-support points editor. Its stored points are plain doubles starting at zero,
 * so every box is shown through FormatFloat with no null case.
 */
#pragma once
// The site-support points of one person for the current teaching year.
#include "frmcorrectionedit.h"
#include <QVariant>

class TfrmSupportSitePoints : public TfrmCorrectionEdit {
    Q_OBJECT
public:
    explicit TfrmSupportSitePoints(QWidget *parent = nullptr);

    QLineEdit *edtSI = nullptr;
    QLineEdit *edtSC = nullptr;
    QLineEdit *edtSP = nullptr;
    QLineEdit *fc_edtTeachYear = nullptr;

    // Must be set before the content is reset, since ResetContent loads the points by this id.
    QVariant PersonId;
    // Hold the last loaded or saved points, which StoredText turns into the text the boxes are
    // compared against.
    double SIPoint = 0, SCPoint = 0, SPPoint = 0;

    QString GetCaption() const override { return QStringLiteral("Встановлення додаткових балів"); }

protected:
    void ResetContent() override;
    QString StoredText(int box) const override;
    bool WriteBoxes() override;
};
