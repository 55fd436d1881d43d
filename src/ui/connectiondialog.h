#pragma once
// "Підключення до сервера": picks or types a server, tests it, falls back to the other known servers
// and keeps the connection settings. In ctConnect mode the stored names are masked on screen.
#include "db/settings.h"
#include "db/sqlengine.h"
#include <QDialog>
#include <QStringList>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

enum TConnectorType { ctConnect, ctChange };

class TfrmConnection : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConnection(QWidget *parent = nullptr, TSettingsPtr settings = OpenRegistrySettings());
    // In ctConnect mode the settings are saved here, whatever the outcome.
    ~TfrmConnection() override;

    void Init(TConnectorType aConnectorType);
    bool isAutoconnect() const;

    // The "Підєднатися" action. byProgram: started by the automatic connection rather than the user.
    // Throws EKelvaroError when no server connects (the dialog stays open).
    void aConnectExecute(bool byProgram);
    void SaveSettings();

    const QStringList &Servers() const { return FServers; }
    int ActiveServerIndex() const { return FActiveServerIndex; }
    TSqlEngine Kind() const;

    // Stored names of the connection kinds ("Connection"/"Kind").
    static QString KindName(TSqlEngine kind);
    static TSqlEngine KindFromName(const QString &name);

    QComboBox *cbKind;
    QComboBox *cbServers;
    QLineEdit *edtDB;
    QLineEdit *edtUser;
    QLineEdit *edtPass;
    QCheckBox *chkAutoConnect;
    QAction *aConnect;
    QAction *aClose;
    QPushButton *btnConnect;
    QPushButton *btnClose;
    // Chooses the embedded database file (shown for the embedded kind only).
    QToolButton *btnBrowse;

    // Test seam: what the file chooser returns instead of the file dialog (empty: cancelled).
    using TFileChooser = std::function<QString(QWidget *parent, const QString &current)>;
    static void SetFileChooser(TFileChooser chooser);

protected:
    void reject() override;

private:
    void LoadSettings();
    void ApplyMasking();
    void UpdateKind();
    void FillServerBox();
    bool Masked() const;
    void Browse();
    // ctChange: a typed name joins the list and, like a selected entry, becomes the active one.
    void TakeServerChoice();
    int SelectedServer() const;
    bool TryConnect(const QString &server);
    void AfterConnect();

    TSettingsPtr FSettings;
    QStringList FServers;
    int FActiveServerIndex = 0;
    TConnectorType FConnectorType = ctConnect;
    bool FInitialised = false;
    QLabel *FServerLabel;
};
