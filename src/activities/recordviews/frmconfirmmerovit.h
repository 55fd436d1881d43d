#pragma once
// Which of the current person's records the university's "Меровіт" system shows, per category
// and teaching year. The rows are kept in memory; only the changed ones are written back.
#include "frmbaseview.h"

class QComboBox;
class QGroupBox;
class QPlainTextEdit;

enum TWorkKind { wkNM, wkNI, wkOV };

// "Навчально-методична", ...; "-Не визначений-" for any other value.
QString WorkKindName(TWorkKind kind);
// "NAVMET", ...; empty for any other value.
QString WorkKindTable(TWorkKind kind);
// The statement listing the category's rows; empty for any other value.
QString WorkKindSQL(TWorkKind kind);

class TfrmConfirmMerovit : public TfrmBaseView {
    Q_OBJECT
    Q_PROPERTY(bool IsChanged READ IsChanged WRITE SetIsChanged)
public:
    explicit TfrmConfirmMerovit(QWidget *parent = nullptr);

    // Base creation, then the two combos filled and the list loaded.
    void InitView() override;

    bool IsChanged() const { return FIsChanged; }
    void SetIsChanged(bool value);
    TWorkKind WorkKind() const { return FWorkKind; }

    // Loads the list of the chosen year and category. Unless fromCancel, unsaved changes are first
    // offered for saving. Throws the query's error after the window is restored.
    void LoadList(bool fromCancel = false);
    // Refresh loads the list again.
    void Refresh() override;
    void SaveChanges();
    void CancelChanges();

    TMemTable mdData;
    QComboBox *mc_cboxTeachYears;
    QComboBox *mc_cbWorkKind;
    QGroupBox *gbWorkKind;
    QPlainTextEdit *mmoWorkKind;
    QPlainTextEdit *fc_mmoInfo;
    QLabel *lblLink;
    QAction *acSave;
    QAction *acCancel;
    QToolButton *btnSave;
    QToolButton *btnCancel;

    // The address of the "Меровіт" system the link opens.
    static QString MerovitAddress();

protected:
    void ResetContent() override;
    void CurrentRowChanged() override;
    void done(int result) override;

private:
    bool BothChosen() const;

    bool FIsChanged = false;
    TWorkKind FWorkKind = wkNM;
    bool FLoading = false;
};
