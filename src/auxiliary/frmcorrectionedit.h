#pragma once
// The editing window both corrections share: three number boxes, "Зберегти" enabled only while a
// box differs from what was loaded, and the question before closing with unsaved changes.
#include "ui/frmbase.h"
#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class TfrmCorrectionEdit : public TfrmBase {
    Q_OBJECT
public:
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;
    QAction *acSave = nullptr;
    QAction *acClose = nullptr;

    // True when a box's text differs from its stored value as text.
    bool Changed() const;
    // Saves and closes with OK; false (window stays) when the boxes cannot be saved.
    bool Save();

protected:
    struct TBox {
        const char *Name;
        QString Caption;
    };
    TfrmCorrectionEdit(const std::array<TBox, 3> &boxes, QWidget *parent);

    // The stored value of a box as the box shows it.
    virtual QString StoredText(int box) const = 0;
    // Writes the boxes and stores them as the new values; false with the message shown when refused.
    virtual bool WriteBoxes() = 0;

    void ResetContent() override;
    void done(int result) override;

    QLineEdit *Box(int i) const { return FBoxes[i]; }
    QVBoxLayout *MainLayout() const { return FMain; }

private:
    void UpdateSave();

    std::array<QLineEdit *, 3> FBoxes{};
    QVBoxLayout *FMain;
};
