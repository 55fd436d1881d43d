/*
 * Keeps at most one splash window at a time behind a guarded pointer. ShowSplashInfo creates it on
 * first use, sets the busy cursor and shows the status text, and CloseSplash destroys it and
 * restores the cursor, so the two stay paired. While it exists, a timer adds progress dots to the
 * status text. It is not shown while a modal window waits for input.
 */
#include "splash.h"
#include "ui/frmbase.h"
#include "ui/modalyield.h"
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
// The QPointer becomes null when the splash is deleted, so Splash() and the checks below see null
// after CloseSplash.
QPointer<TfrmLogo> &SplashRef()
{
    static QPointer<TfrmLogo> splash;
    return splash;
}
constexpr int SplashWidth = 585;
constexpr int SplashHeight = 509;
} // namespace

TfrmLogo::TfrmLogo(QWidget *parent)
    // Not on top of everything: the connection dialog and the message boxes of the start-up must
    // stay in front, and the splash steps aside while one of them waits for input.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      lblVersion(new QLabel(this)), lblProgress(new QLabel(this)), FTimer(new QTimer(this)),
      FYield(new TModalYield(this))
{
    setObjectName(QStringLiteral("frmLogo"));
    setWindowTitle(QStringLiteral("Information"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(SplashWidth, SplashHeight);

    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, SplashWidth, SplashHeight), 20, 20);
    // The mask clips the 20-pixel rounded corners, so they are neither painted nor clickable.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));

    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setText(QStringLiteral("Версія - ") + GetFileVersion(QCoreApplication::applicationFilePath()));
    lblVersion->setStyleSheet(QStringLiteral("color: #dfe6ee;"));
    lblVersion->setGeometry(32, 300, SplashWidth - 64, 24);

    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    lblProgress->setFont(f);
    lblProgress->setStyleSheet(QStringLiteral("color: white; background: #1f2a38; padding: 2px 6px;"));
    lblProgress->setGeometry(32, SplashHeight - 64, SplashWidth - 64, 24);
    lblProgress->setText(QStringLiteral("Завантаження:"));

    FTimer->setInterval(TickMs);
    connect(FTimer, &QTimer::timeout, this, &TfrmLogo::Tick);
    FTimer->start();

    // With no primary screen the splash keeps its default position.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TfrmLogo::SetInfo(const QString &text)
{
    // Resetting FDots makes the next Tick start from the bare text, not from dots left by the
    // previous status.
    FInfo = text.left(MaxInfoLength);
    FDots = 0;
    lblProgress->setText(FInfo);
}

bool TfrmLogo::Yielding() const { return FYield->Yielding(); }

QString TfrmLogo::ProgressText() const { return lblProgress->text(); }
QString TfrmLogo::VersionText() const { return lblVersion->text(); }

void TfrmLogo::Tick()
{
    // The text runs through four states, one per 300 ms tick: "Завантаження:", then one, two and
    // three dots, then back to the bare text.
    if (FDots >= 3) {
        FDots = 0;
        lblProgress->setText(FInfo);
    } else {
        ++FDots;
        lblProgress->setText(lblProgress->text() + QLatin1Char('.'));
    }
}

void TfrmLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(68, 102, 163));
    g.setColorAt(1, QColor(31, 42, 56));
    p.fillRect(rect(), g);
    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(56);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 110, width(), 90), Qt::AlignCenter, QStringLiteral("Кельваро"));
    QFont sub(QStringLiteral("Tahoma"));
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor(223, 230, 238));
    p.drawText(QRect(0, 200, width(), 60), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Рейтингове оцінювання науково-педагогічних працівників"));
}

TfrmLogo *Splash()
{
    return SplashRef().data();
}

void ShowSplashInfo(const QString &text)
{
    // The busy cursor is set only when the splash is created, matching the single restore in
    // CloseSplash.
    if (!SplashRef()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SplashRef() = new TfrmLogo();
    }
    SplashRef()->SetInfo(text);
    // While yielding, the text is still updated but the window is not raised over the waiting
    // dialog.
    if (!SplashRef()->Yielding())
        SplashRef()->show();
    // Lets the label repaint before the caller goes on with blocking start-up work.
    QCoreApplication::processEvents();
}

void CloseSplash()
{
    if (SplashRef()) {
        SplashRef()->close();
        // After the delete the guarded pointer is null, so a second CloseSplash does nothing and
        // does not restore the cursor twice.
        delete SplashRef().data();
        QApplication::restoreOverrideCursor();
    }
}
