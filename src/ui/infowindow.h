#pragma once
// The small always-on-top busy window of long database work ("Перепідключення до сервера", ...).
// ShowInfo / HideInfo may be called from anywhere; the window itself lives on the user-interface
// thread and one global lock guards it.
#include <QObject>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;
class TModalYield;

class TfrmInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget *parent = nullptr);
    void SetText(const QString &text);
    QString Text() const;          // as shown, spinner included
    QString BaseText() const { return FText; }
    // True while a window opened after it waits for input; it is shown again when that one is gone.
    bool Yielding() const;

private:
    void Tick();

    QLabel *FLabel;
    QTimer *FTimer;
    TModalYield *FYield;
    QString FText;
    int FStep = -1;
};

void ShowInfo(const QString &text);
void HideInfo();
// The window while it is shown, otherwise nullptr.
TfrmInfo *InfoWindow();

// Tells interested parts (a splash screen, tests) what the busy window shows.
class TInfoNotifier : public QObject {
    Q_OBJECT
signals:
    void Shown(const QString &text);
    void Hidden();
};
TInfoNotifier &InfoNotifier();
