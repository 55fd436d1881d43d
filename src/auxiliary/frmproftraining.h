#pragma once
// The dictionary of professional training: which specialties and training directions a department
// teaches. Entries are added here, never changed or removed.
#include "proftraining.h"
#include "ui/frmbase.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class TQueryGrid;

class TForm29 : public TfrmBase {
    Q_OBJECT
public:
    explicit TForm29(QWidget *parent = nullptr);

    QComboBox *cbDepartment = nullptr;
    QRadioButton *rbSpecialist = nullptr;
    QRadioButton *rbBachelor = nullptr;
    QComboBox *cbSpecialty = nullptr;
    QComboBox *cbDirection = nullptr;
    TQueryGrid *grdSpecialties = nullptr;
    TQueryGrid *grdDirections = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

    QString GetCaption() const override { return QStringLiteral("Довідник \"Фахова підготовка\""); }

    void Save();
    void ShowDepartment();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Load();
    void LevelChosen();
    bool FLoaded = false;
};
