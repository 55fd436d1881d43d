#pragma once
// "Перерахунок рейтингу": recalculates the ratings of all active users or of all heads of
// department for one teaching year, with progress and a stop button. A run cannot be started twice
// at once, and closing the window during a run stops it first.
#include "ratingrun.h"
#include "ui/frmbase.h"

class QComboBox;
class QLabel;
class QPushButton;
class TRatingPanel;

class TfrmCalculate : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmCalculate(QWidget *parent = nullptr, TRatingPanel *panel = nullptr);

    bool Running() const { return FRunning; }
    QComboBox *cbTeachYear = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnStop = nullptr;
    QLabel *lblTeachYear = nullptr;
    QLabel *lblStar = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblInfoProcess = nullptr;

    // The engine used for runs (the one-pass method unless a test chooses otherwise).
    void SetMethod(TRunMethod method) { FMethod = method; }
    // Called after each person's progress line is set (tests drive stop and year changes from here).
    std::function<void(int index, int personId)> OnPerson;

public slots:
    void btnOKClick();
    void Button1Click();
    void btnStopClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Run(TRunKind kind);
    void SetRunning(bool running);

    TRatingPanel *FPanel = nullptr;
    TRunMethod FMethod = TRunMethod::rmFast;
    bool FStop = false;
    bool FRunning = false;
    bool FCloseRequested = false;
};
