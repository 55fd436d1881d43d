/*
 * Shows and hides one frameless, always-on-top busy window with a spinner and a wait cursor.
 * ShowInfo and HideInfo queue calls from other threads to the application's thread. They then work
 * under one recursive lock on a shared guarded window pointer and a flag for the cursor. ShowInfo
 * creates and centres the window on first use and replaces its text on each call, while HideInfo
 * deletes it and restores the cursor. Both report through TInfoNotifier.
 */
#include "infowindow.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include "ui/modalyield.h"

namespace {
// Recursive: painting the window may process events that call ShowInfo again on the same thread.
QRecursiveMutex &InfoLock()
{
    static QRecursiveMutex lock;
    return lock;
}
QPointer<TfrmInfo> &Window()
{
    static QPointer<TfrmInfo> w;
    return w;
}
// Qt stacks override cursors, so this flag makes repeated ShowInfo calls push the wait cursor once
// and lets HideInfo pop only what was pushed.
bool &CursorSet()
{
    static bool set = false;
    return set;
}
bool OnUiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

const char *const kSpin[] = {"--", "\\", "|", "/"};
} // namespace

TfrmInfo::TfrmInfo(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FLabel(new QLabel(this)), FTimer(new QTimer(this)), FYield(new TModalYield(this))
{
    setObjectName(QStringLiteral("frmInfo"));
    setFixedSize(327, 53);
    // Always on top, but never over a window that waits for an answer.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#frmInfo { background: #fdfdf3; border: 1px solid #7a8aa6; }"));
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    FLabel->setFont(f);
    // A long text with its counter and spinner takes a second line rather than being cut off.
    FLabel->setWordWrap(true);
    FLabel->setObjectName(QStringLiteral("lblInfo"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(icon);
    row->addWidget(FLabel, 1);
    FTimer->setInterval(300);
    connect(FTimer, &QTimer::timeout, this, &TfrmInfo::Tick);
}

// FStep -1 shows the bare text first; the tick 300 ms later makes it 0 and appends "... --", and
// restarting the timer restarts that interval.
void TfrmInfo::SetText(const QString &text)
{
    FText = text;
    FStep = -1;
    FLabel->setText(FText);
    FTimer->start();
}

bool TfrmInfo::Yielding() const { return FYield->Yielding(); }

QString TfrmInfo::Text() const { return FLabel->text(); }

void TfrmInfo::Tick()
{
    ++FStep;
    FLabel->setText(FText + QStringLiteral("... ") + QLatin1String(kSpin[FStep % 4]));
}

TfrmInfo *InfoWindow() { return Window().data(); }

TInfoNotifier &InfoNotifier()
{
    static TInfoNotifier n;
    return n;
}

void ShowInfo(const QString &text)
{
    // Other threads queue the same call on the application's thread with a copy of the text and
    // return at once.
    if (!OnUiThread()) {
        QMetaObject::invokeMethod(qApp, [text] { ShowInfo(text); }, Qt::QueuedConnection);
        return;
    }
    QMutexLocker guard(&InfoLock());
    if (!CursorSet()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        CursorSet() = true;
    }
    // The window is centred on the active window, else the primary screen's free area, else
    // 800x600: that fallback centre (399,299) minus (163,26) puts the top left at (236,273).
    if (!Window()) {
        Window() = new TfrmInfo();
        QWidget *main = QApplication::activeWindow();
        const QRect area = main ? main->frameGeometry()
                                : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                    : QRect(0, 0, 800, 600));
        Window()->move(area.center() - QPoint(327 / 2, 53 / 2));
    }
    Window()->SetText(text);
    // While a modal window waits for input the window stays hidden; its TModalYield brings it back
    // afterwards.
    if (!Window()->Yielding())
        Window()->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        Window()->raise();
    // Paints at once rather than on a later event pass, so the text shows even if the caller then
    // blocks the thread with long work.
    Window()->repaint();
    emit InfoNotifier().Shown(text);
}

void HideInfo()
{
    if (!OnUiThread()) {
        QMetaObject::invokeMethod(qApp, [] { HideInfo(); }, Qt::QueuedConnection);
        return;
    }
    QMutexLocker guard(&InfoLock());
    // Deleting a null pointer does nothing, so HideInfo with no window only restores a set cursor
    // and emits Hidden.
    delete Window().data();
    Window() = nullptr;
    if (CursorSet()) {
        QApplication::restoreOverrideCursor();
        CursorSet() = false;
    }
    emit InfoNotifier().Hidden();
}
