#pragma once
// The login window: remembered logins, password, links to registration and password reset.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;
class TLinkLabel;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    QComboBox *cbbLogin = nullptr;
    QLineEdit *edtPass = nullptr;
    QPushButton *btnEnter = nullptr;
    QPushButton *btnClose = nullptr;
    TLinkLabel *lblRegistration = nullptr;
    TLinkLabel *lblForgotPass = nullptr;
    QLabel *lblNote = nullptr;

    // The support address shown in the note (settings "Login"/"SupportAddress" may override it).
    static QString SupportAddress();

public slots:
    void acLoginExecute();
    void RegistrationClick();
    void ForgotPassClick();

protected:
    void showEvent(QShowEvent *event) override;
};
