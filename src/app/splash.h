#pragma once
// The splash window shown while the program starts: version, status text and a few dots that
// show it is still working.
#include <QWidget>

class QLabel;
class QTimer;
class TModalYield;

class TfrmLogo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLogo(QWidget *parent = nullptr);

    // The status text, cut to its first 33 characters; replaces the progress label at once.
    void SetInfo(const QString &text);
    QString Info() const { return FInfo; }
    QString ProgressText() const;
    QString VersionText() const;

    // True while a modal window waits for input: the splash stays out of its way until it is gone.
    bool Yielding() const;

    static constexpr int MaxInfoLength = 33;
    static constexpr int TickMs = 300;

public slots:
    // One step of the progress dots: a dot more, or back to the bare status after the third.
    void Tick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString FInfo;
    int FDots = 0;
    QLabel *lblVersion;
    QLabel *lblProgress;
    QTimer *FTimer;
    TModalYield *FYield;
};

// Sets the busy cursor, creates the splash once, shows the status text and lets it paint.
void ShowSplashInfo(const QString &text);
// Closes and destroys the splash and restores the cursor.
void CloseSplash();
// The splash while it exists (tests).
TfrmLogo *Splash();
