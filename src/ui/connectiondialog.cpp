/*
 * A dialog that edits, tests and stores the database connection settings: engine kind, a list of
 * servers, database name, login, password and automatic connection. The constructor builds the
 * widgets and loads the settings, and Init sets the mode (connect or change) and fills the server
 * box with real or masked names. The connect action either just saves the choice (change mode) or
 * tries the typed and listed servers in turn, then runs the post-connect hooks. FServers and
 * FActiveServerIndex are shared by every step, and the destructor writes the settings back in
 * connect mode.
 */
#include "connectiondialog.h"
#include "db/connector.h"
#include "db/errors.h"
#include "messagedialog.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Settings section that holds every connection key read and written here.
const QString C = QStringLiteral("Connection");
const QString kNotConnected =
    QStringLiteral("Не вдалося підєднаися до сервера. \r\nПеревірте підключення до локальної мережі або інтернету і спробуйте ще раз");
// A function-local static shared by all dialogs. When it is set, Browse calls it instead of the
// system file dialog.
TfrmConnection::TFileChooser &Chooser()
{
    static TfrmConnection::TFileChooser chooser;
    return chooser;
}
} // namespace

void TfrmConnection::SetFileChooser(TFileChooser chooser) { Chooser() = std::move(chooser); }

// KindName and KindFromName round-trip the stored kind. The comparison ignores case, so
// "postgresql" reads as sePostgres, and any unknown text reads as SQLite.
QString TfrmConnection::KindName(TSqlEngine kind)
{
    switch (kind) {
    case TSqlEngine::seSqlServer: return QStringLiteral("SqlServer");
    case TSqlEngine::sePostgres: return QStringLiteral("PostgreSQL");
    case TSqlEngine::seSQLite: break;
    }
    return QStringLiteral("SQLite");
}

TSqlEngine TfrmConnection::KindFromName(const QString &name)
{
    if (name.compare(QLatin1String("SqlServer"), Qt::CaseInsensitive) == 0)
        return TSqlEngine::seSqlServer;
    if (name.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return TSqlEngine::sePostgres;
    return TSqlEngine::seSQLite;
}

// The window flags give a title bar without the system buttons, so closing goes through Escape or
// the Close button.
TfrmConnection::TfrmConnection(QWidget *parent, TSettingsPtr settings)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FSettings(std::move(settings))
{
    setObjectName(QStringLiteral("frmConnection"));
    setWindowTitle(QStringLiteral("Підключення до сервера"));
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    f.setPixelSize(13);
    setFont(f);
    // Masked fields show "*", as the users know them.
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    auto *caption = new QLabel(QStringLiteral("Підключення до сервера"), this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    QFont cf = f;
    cf.setPixelSize(17);
    caption->setFont(cf);
    caption->setStyleSheet(QStringLiteral("color: #1f4e9c;"));
    auto *title = new QHBoxLayout;
    title->addWidget(icon);
    title->addWidget(caption, 1);

    // Each item's data holds int(TSqlEngine), which Kind() reads back and LoadSettings looks up
    // with findData.
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->addItem(QStringLiteral("Вбудована база даних"), int(TSqlEngine::seSQLite));
    cbKind->addItem(QStringLiteral("SQL Server (ODBC)"), int(TSqlEngine::seSqlServer));
    cbKind->addItem(QStringLiteral("PostgreSQL"), int(TSqlEngine::sePostgres));
    cbKind->setAccessibleName(QStringLiteral("Вид підключення"));
    cbServers = new QComboBox(this);
    cbServers->setObjectName(QStringLiteral("cbServers"));
    cbServers->setEditable(true);
    // The combo box never adds typed names itself; aConnectExecute and TakeServerChoice append
    // them to FServers.
    cbServers->setInsertPolicy(QComboBox::NoInsert);
    // The combo box's own editor takes neither the dialog's font nor its style sheet.
    cbServers->lineEdit()->setFont(f);
    cbServers->lineEdit()->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    edtDB = new QLineEdit(this);
    edtDB->setObjectName(QStringLiteral("edtDB"));
    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    chkAutoConnect = new QCheckBox(QStringLiteral("Автопідключення"), this);
    chkAutoConnect->setObjectName(QStringLiteral("chkAutoConnect"));

    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("…"));
    btnBrowse->setToolTip(QStringLiteral("Вибрати файл бази даних"));
    btnBrowse->setAccessibleName(QStringLiteral("Вибрати файл бази даних"));
    connect(btnBrowse, &QToolButton::clicked, this, [this] { Browse(); });

    // Kept as a member because UpdateKind retitles it for file or server.
    FServerLabel = new QLabel(QStringLiteral("Назва сервера"), this);
    // Each label names its input for screen readers.
    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    FServerLabel->setBuddy(cbServers);
    auto *serverRow = new QHBoxLayout;
    serverRow->setSpacing(4);
    serverRow->addWidget(cbServers, 1);
    serverRow->addWidget(btnBrowse);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(label(QStringLiteral("Вид підключення"), cbKind), 0, 0);
    grid->addWidget(cbKind, 0, 1);
    grid->addWidget(FServerLabel, 1, 0);
    grid->addLayout(serverRow, 1, 1);
    grid->addWidget(label(QStringLiteral("Назва бази даних"), edtDB), 2, 0);
    grid->addWidget(edtDB, 2, 1);
    grid->addWidget(label(QStringLiteral("Користувач"), edtUser), 3, 0);
    grid->addWidget(edtUser, 3, 1);
    grid->addWidget(label(QStringLiteral("Пароль"), edtPass), 4, 0);
    grid->addWidget(edtPass, 4, 1);
    grid->addWidget(chkAutoConnect, 5, 1);
    grid->setColumnStretch(1, 1);

    aConnect = new QAction(QStringLiteral("Підєднатися"), this);
    aConnect->setObjectName(QStringLiteral("aConnect"));
    aClose = new QAction(QStringLiteral("Вихід"), this);
    aClose->setObjectName(QStringLiteral("aClose"));
    // Escape triggers aClose, and reject is routed through it too, so every way out ends in
    // done(mrCancel).
    aClose->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(aClose);
    btnConnect = new QPushButton(aConnect->text(), this);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    btnConnect->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnConnect->setDefault(true); // Enter
    btnClose = new QPushButton(aClose->text(), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QPushButton *b : {btnConnect, btnClose}) {
        b->setMinimumHeight(44);
        b->setIconSize(QSize(24, 24));
        // With auto-default off, focus on Close does not make Enter press it; Enter stays on
        // btnConnect.
        b->setAutoDefault(false);
    }
    btnConnect->setDefault(true);
    connect(btnConnect, &QPushButton::clicked, aConnect, &QAction::trigger);
    connect(btnClose, &QPushButton::clicked, aClose, &QAction::trigger);
    // A user-started connection passes byProgram false.
    connect(aConnect, &QAction::triggered, this, [this] {
        // Errors of a user-started connection are reported here and the dialog stays open.
        try {
            aConnectExecute(false);
        } catch (const std::exception &e) {
            Connector().ReportError(e);
        }
    });
    connect(aClose, &QAction::triggered, this, [this] { done(mrCancel); });
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { UpdateKind(); });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnClose);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 16);
    root->setSpacing(12);
    root->addLayout(title);
    root->addLayout(grid);
    root->addLayout(buttons);

    // Runs before Init, while FInitialised is false, so UpdateKind does not mask or fill the
    // server box yet.
    LoadSettings();
    // mrRetry is the result until a done call replaces it.
    setResult(mrRetry);
    setFixedSize(460, 330);
}

TfrmConnection::~TfrmConnection()
{
    // Settings are saved only after Init in connect mode. A failure is reported rather than
    // thrown, because an exception escaping a destructor would end the program.
    if (FInitialised && FConnectorType == ctConnect) {
        try {
            SaveSettings();
        } catch (const std::exception &e) {
            Connector().ReportError(e);
        }
    }
}

void TfrmConnection::LoadSettings()
{
    // A key that cannot be read shows a warning and yields empty text, so the remaining keys still
    // load.
    const auto secure = [this](const QString &key) {
        try {
            return ReadSecureString(*FSettings, C, key);
        } catch (const EKelvaroError &e) {
            ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
            return QString();
        }
    };
    const TSqlEngine kind = KindFromName(FSettings->ReadString(C, QStringLiteral("Kind"), KindName(TSqlEngine::seSQLite)));
    FServers = SplitServerList(secure(QStringLiteral("Servers")));
    FActiveServerIndex = FSettings->ReadInteger(C, QStringLiteral("ActiveServerIndex"), 0);
    // An empty list for the embedded kind gets the default database file as its only entry.
    if (FServers.isEmpty() && kind == TSqlEngine::seSQLite) {
        FServers << TConnector::DefaultEmbeddedPath();
        FActiveServerIndex = 0;
    }
    edtDB->setText(secure(QStringLiteral("DBname")));
    edtUser->setText(secure(QStringLiteral("Login")));
    edtPass->setText(secure(QStringLiteral("Pass")));
    chkAutoConnect->setChecked(FSettings->ReadBool(C, QStringLiteral("AutoConnect"), false));
    // Setting the index that is already current emits no change signal (SQLite is item 0), so
    // UpdateKind is called explicitly.
    cbKind->setCurrentIndex(cbKind->findData(int(kind)));
    UpdateKind();
}

void TfrmConnection::SaveSettings()
{
    // Servers and credentials go through WriteSecureString; the kind, index and flag are written
    // as plain values.
    WriteSecureString(*FSettings, C, QStringLiteral("Servers"), JoinServerList(FServers));
    FSettings->WriteInteger(C, QStringLiteral("ActiveServerIndex"), FActiveServerIndex);
    WriteSecureString(*FSettings, C, QStringLiteral("DBname"), edtDB->text());
    WriteSecureString(*FSettings, C, QStringLiteral("Login"), edtUser->text());
    WriteSecureString(*FSettings, C, QStringLiteral("Pass"), edtPass->text());
    FSettings->WriteBool(C, QStringLiteral("AutoConnect"), chkAutoConnect->isChecked());
    FSettings->WriteString(C, QStringLiteral("Kind"), KindName(Kind()));
    FSettings->WriteString(FSettings->VersionSection(), StorageVersionKey, FSettings->StorageVersion());
}

// Until Init runs, the server box stays empty: UpdateKind fills it only through ApplyMasking, and
// only once FInitialised is set.
void TfrmConnection::Init(TConnectorType aConnectorType)
{
    FConnectorType = aConnectorType;
    FInitialised = true;
    ApplyMasking();
}

bool TfrmConnection::isAutoconnect() const { return chkAutoConnect->isChecked(); }

TSqlEngine TfrmConnection::Kind() const { return TSqlEngine(cbKind->currentData().toInt()); }

void TfrmConnection::UpdateKind()
{
    // Switching to the embedded kind disables the database, login and password fields, because a
    // file path needs none of them.
    const bool embedded = Kind() == TSqlEngine::seSQLite;
    FServerLabel->setText(embedded ? QStringLiteral("Файл бази даних") : QStringLiteral("Назва сервера"));
    // A combo box is announced by its current text; the fields say what they hold.
    cbServers->setAccessibleName(FServerLabel->text());
    cbServers->lineEdit()->setAccessibleName(FServerLabel->text());
    // PostgreSQL: a host (",port" after it) or the folder of the server's socket on this machine.
    cbServers->setToolTip(Kind() == TSqlEngine::sePostgres
                              ? QStringLiteral("Вузол або вузол,порт; для сервера на цьому комп'ютері — тека сокета "
                                               "(наприклад, /var/run/postgresql)")
                              : QString());
    for (QLineEdit *e : {edtDB, edtUser, edtPass})
        e->setEnabled(!embedded);
    btnBrowse->setVisible(embedded);
    // The masking depends on the kind: a file path is shown as it is.
    if (FInitialised)
        ApplyMasking();
}

// Masking applies only when connecting to a server; change mode and the embedded file show values
// in clear.
bool TfrmConnection::Masked() const { return FConnectorType == ctConnect && Kind() != TSqlEngine::seSQLite; }

// Masked entries show their index followed by twenty stars, for example "0********************",
// so entries stay distinct without revealing names.
void TfrmConnection::FillServerBox()
{
    const bool masked = Masked();
    cbServers->clear();
    for (int i = 0; i < FServers.size(); ++i)
        cbServers->addItem(masked ? QString::number(i) + QString(20, QLatin1Char('*')) : FServers.at(i));
    // An out-of-range stored index leaves no entry selected.
    cbServers->setCurrentIndex(FActiveServerIndex >= 0 && FActiveServerIndex < FServers.size() ? FActiveServerIndex : -1);
}

// The chosen file is put in the edit text only; it reaches FServers when connecting or saving.
void TfrmConnection::Browse()
{
    const QString current = cbServers->currentText().trimmed();
    QString file;
    if (Chooser()) {
        file = Chooser()(this, current);
    } else {
        // With nothing typed, the dialog opens in the default embedded database's folder.
        const QString dir = current.isEmpty() ? QFileInfo(TConnector::DefaultEmbeddedPath()).absolutePath()
                                              : QFileInfo(current).absolutePath();
        file = QFileDialog::getOpenFileName(this, QStringLiteral("Файл бази даних"), dir,
                                            QStringLiteral("База даних (*.db *.sqlite);;Усі файли (*)"));
    }
    if (!file.isEmpty())
        cbServers->setEditText(QDir::toNativeSeparators(file));
}

void TfrmConnection::ApplyMasking()
{
    const QLineEdit::EchoMode echo = Masked() ? QLineEdit::Password : QLineEdit::Normal;
    cbServers->lineEdit()->setEchoMode(echo);
    edtDB->setEchoMode(echo);
    edtUser->setEchoMode(echo);
    // The password stays hidden in every mode.
    edtPass->setEchoMode(QLineEdit::Password);
    FillServerBox();
}

// For example, with "srv1" selected and "srv2" typed over it, the texts differ and the result is
// -1.
int TfrmConnection::SelectedServer() const
{
    // A name typed over the selected entry means no entry is selected.
    const int i = cbServers->currentIndex();
    return i >= 0 && cbServers->currentText() == cbServers->itemText(i) ? i : -1;
}

void TfrmConnection::reject() { aClose->trigger(); }

// Fills the shared ConnectionInfo from the dialog and the given server, then returns whether the
// background test succeeded.
bool TfrmConnection::TryConnect(const QString &server)
{
    TConnector &con = Connector();
    con.SplashText(QStringLiteral("Налаштування підключення до сервера"));
    TConnectionInfo &info = con.ConnectionInfo();
    info.FKind = Kind();
    info.FServer = server;
    const bool embedded = info.FKind == TSqlEngine::seSQLite;
    // The embedded kind sends empty database, login and password values whatever the fields hold.
    info.FDb = embedded ? QString() : edtDB->text();
    info.FLogin = embedded ? QString() : edtUser->text();
    info.FPass = embedded ? QString() : edtPass->text();
    // TLS with the certificate and host name checked unless the administrator relaxed it here.
    info.FSslMode = info.FKind == TSqlEngine::sePostgres ? FSettings->ReadString(C, QStringLiteral("PgSslMode"), QString())
                                                         : QString();
    // The stored connection string is cleared before ConnectionString() is read for the test.
    con.SetConnectionStr(QString());
    con.SplashText(QStringLiteral("Підключення до сервера"));
    return con.TestInBackground(con.ConnectionString(), 1, nullptr,
                                [&con](int, int) { con.SplashText(QStringLiteral("Підключення до сервера")); });
}

void TfrmConnection::aConnectExecute(bool byProgram)
{
    TConnector &con = Connector();
    if (FConnectorType == ctConnect)
        con.SplashText(QStringLiteral("Перевірка актуальності полів даних"));
    // The embedded database has no database name, login or password to check.
    // Through a PostgreSQL server's local socket the system vouches for the user: no password needed.
    const int chosen = SelectedServer();
    // A selected entry is taken from FServers, because the combo's own item text may be the masked
    // placeholder; otherwise the typed text is used.
    const QString server = chosen >= 0 && chosen < FServers.size() ? FServers.at(chosen) : cbServers->currentText().trimmed();
    // A server starting with '/' is a local socket folder; only it may go without a password.
    const bool socket = Kind() == TSqlEngine::sePostgres && server.startsWith(QLatin1Char('/'));
    if (Kind() != TSqlEngine::seSQLite
        && (edtDB->text().isEmpty() || edtUser->text().isEmpty() || (edtPass->text().isEmpty() && !socket))) {
        ShowWarning(QStringLiteral("Заповніть всі поля для підключення"), this);
        // In connect mode, missing fields end the dialog with mrRetry; in change mode it stays
        // open.
        if (FConnectorType == ctConnect)
            done(mrRetry);
        return;
    }
    // Change mode tests nothing: it records the server choice, saves and closes with mrOk.
    if (FConnectorType == ctChange) {
        TakeServerChoice();
        SaveSettings();
        ShowInformation(QStringLiteral("Дані успішно збережені"), this);
        done(mrOk);
        return;
    }
    if (isAutoconnect() && byProgram)
        con.SplashText(QStringLiteral("Підключення до сервера"));

    bool connected = false;
    const int selected = SelectedServer();
    // A name typed over the list is tried first. On success it is appended to FServers or matched
    // to its existing entry, and becomes active.
    if (selected < 0) {
        const QString typed = cbServers->currentText().trimmed();
        if (!typed.isEmpty() && TryConnect(typed)) {
            connected = true;
            const qsizetype known = FServers.indexOf(typed);
            if (known < 0) {
                FServers << typed;
                FActiveServerIndex = int(FServers.size() - 1);
            } else {
                // The name was listed already: it is the one now in use, so it is the active one.
                FActiveServerIndex = int(known);
            }
            FillServerBox();
        }
    }
    // Fallback order: the selected entry, else the first one, then every other listed server in
    // order. For example, with {A,B,C} and B active and failing, A is tried, then C; if C
    // connects, the active index becomes 2.
    if (!connected) {
        if (selected >= 0)
            FActiveServerIndex = selected;
        else if (!FServers.isEmpty())
            FActiveServerIndex = 0;
        if (FActiveServerIndex >= 0 && FActiveServerIndex < FServers.size()) {
            const QString active = FServers.at(FActiveServerIndex);
            connected = TryConnect(active);
            for (int i = 0; !connected && i < FServers.size(); ++i) {
                // Entries with the same text as the active one are skipped, as they already
                // failed.
                if (FServers.at(i) == active)
                    continue;
                if (TryConnect(FServers.at(i))) {
                    connected = true;
                    FActiveServerIndex = i;
                }
            }
        }
        // Shows the entry that is now active in the combo.
        cbServers->setCurrentIndex(FActiveServerIndex < FServers.size() ? FActiveServerIndex : -1);
    }
    // The action handler catches this, reports it, and leaves the dialog open.
    if (!connected)
        throw EKelvaroError(kNotConnected);

    AfterConnect();
    done(mrOk);
}

// Records the server choice without connecting: the selected entry, or the typed name (appended
// when new). Empty text leaves the choice as it was.
void TfrmConnection::TakeServerChoice()
{
    const int selected = SelectedServer();
    if (selected >= 0) {
        FActiveServerIndex = selected;
        return;
    }
    const QString typed = cbServers->currentText().trimmed();
    if (typed.isEmpty())
        return;
    qsizetype known = FServers.indexOf(typed);
    if (known < 0) {
        FServers << typed;
        known = FServers.size() - 1;
    }
    FActiveServerIndex = int(known);
    FillServerBox();
}

// Runs the post-connect hooks in a fixed order: usage report, crash reports, first run, then
// update check.
void TfrmConnection::AfterConnect()
{
    TConnector &con = Connector();
    const QString F = QStringLiteral("Features");
    // The digest leaves the password out: an unsalted hash of it would let anyone who reads the
    // settings test guesses offline.
    const QString digest = Sha256Hex(TConnector::WithoutPassword(con.ConnectionString()));
    // The usage event fires only for a connection not yet recorded: the first one, or one whose
    // password-less digest differs from the stored one.
    const bool recorded = !FSettings->ReadBool(F, QStringLiteral("FirstConnection"), true)
                          && FSettings->ReadString(F, QStringLiteral("ConnectionCRC"), QString()) == digest;
    if (!recorded && con.OnUsageEvent) {
        // Only a SHA-256 hash of the server name is passed to the usage event.
        const QString server = Sha256Hex(con.ConnectionInfo().FServer);
        con.RunHook("usage", [&] {
            con.OnUsageEvent(QStringLiteral("Connect by IP:"), server);
            // The flags are written inside the hook, after OnUsageEvent has been called.
            FSettings->WriteBool(F, QStringLiteral("FirstConnection"), false);
            FSettings->WriteString(F, QStringLiteral("ConnectionCRC"), digest);
        });
    }
    con.SplashText(QStringLiteral("Підключення пройшло вдало"));
    con.SplashText(QStringLiteral("Синхронизація даних"));
    if (con.OnSendCrashReports)
        con.RunHook("crash reports", con.OnSendCrashReports);
    // OnFirstRun runs only while the "FirstRun" flag, true by default, is set; the hook clears it
    // after the call.
    if (con.OnFirstRun && FSettings->ReadBool(QStringLiteral("Update"), QStringLiteral("FirstRun"), true))
        con.RunHook("first run", [&] {
            con.OnFirstRun();
            FSettings->WriteBool(QStringLiteral("Update"), QStringLiteral("FirstRun"), false);
        });
    con.SplashText(QStringLiteral("Перевірка наявності оновлення"));
    if (con.OnCheckUpdate)
        con.RunHook("update check", con.OnCheckUpdate);
}
