#pragma once
// The shape of the dialogs that change one person's rights or account state: the person's full
// name in bold, the dialog's own choices, "Зберегти" and "Закрити". Radio choices put into
// Choices() exclude each other and are cleared when the dialog closes, so it opens with none.
#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

class TPersonDialog : public QDialog {
    Q_OBJECT
public:
    QLabel *lblFIO = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    TPersonDialog(int aPersonID, const QString &objectName, const QString &title, QWidget *parent);
    // Where the dialog's own choices go, between the name and the buttons.
    QVBoxLayout *Body() const { return FBody; }
    QButtonGroup *Choices() const { return FChoices; }
    void done(int r) override;

private:
    QVBoxLayout *FBody = nullptr;
    QButtonGroup *FChoices = nullptr;
};
