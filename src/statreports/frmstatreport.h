#pragma once
// The statistical report windows of the menu "Статистичні звіти". They share one layout: the caption
// "Звіт", a title, the teaching year ("За" … "навчальний рік", nothing chosen at first), the window's
// own inputs, and "Друкувати", "Експорт в DOC", "Експорт в PDF", "Закрити" (Esc closes). Every output
// button checks the inputs in the window's order (the first missing one gives its message and
// nothing else happens), then fills the report's template and previews or exports it.
#include "reports/reportdefinition.h"
#include "statreportdata.h"
#include "ui/frmbase.h"
#include "views/reportoutput.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class TFormStatReport : public TfrmBase {
    Q_OBJECT
public:
    QComboBox *cbTeachYear = nullptr; // null for a window without a year
    QLabel *lblTitle = nullptr;
    QPushButton *btnPrint = nullptr, *btnExportDoc = nullptr, *btnExportPdf = nullptr, *btnClose = nullptr;

    // The three output buttons; false when an input was missing or building failed (shown to the user).
    bool Output(TReportOutput output);
    QString ReportName() const { return FReportName; }

protected:
    TFormStatReport(const QString &reportName, const QString &title, bool withYear, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    // The inputs in the window's order: the first missing one shows its message and gives false.
    virtual bool CheckInputs();
    // The report's parameters as the window's inputs give them.
    virtual TReportParams Params() const;
    // The report's data; by default the registered definition loads it from Params().
    virtual TReportData LoadData(const TReportDefinition &definition, const TReportParams &params) const;
    QString Year() const;

    // Adds a row of inputs below the year.
    QVBoxLayout *Inputs() const { return FInputs; }
    static QLabel *Label(const QString &text, const QString &name, QWidget *parent);
    static QPushButton *Button(const QString &text, const QString &name, QWidget *parent);
    static QLineEdit *NumberEdit(const QString &name, const QString &accessible, QWidget *parent);

private:
    QString FReportName;
    QVBoxLayout *FInputs;
    bool FTabOrderSet = false;
};

// "Кількісна відомість зареєстрованих користувачів".
class TFormZvit1 : public TFormStatReport {
    Q_OBJECT
public:
    explicit TFormZvit1(QWidget *parent = nullptr);
    QComboBox *cbPeriod;
};

// "Рейтинговий список кафедр за напрямами роботи": a direction of work, a range and, for the two
// limited ranges, how many departments.
class TFormZvit3 : public TFormStatReport {
    Q_OBJECT
public:
    explicit TFormZvit3(QWidget *parent = nullptr);
    QRadioButton *rbKind[3];  // н-м, н-і, о-в
    QRadioButton *rbRange[3]; // всі, максимальних, мінімальних
    QLineEdit *edtMaxCount, *edtMinCount;
    // The range last chosen in any of these windows since the program started (-1: none yet).
    static int LastRange();
    static void ForgetLastRange();

protected:
    bool CheckInputs() override;
    TReportParams Params() const override;
    void ResetContent() override;

private:
    QButtonGroup *FKinds, *FRanges;
};

// "Статистика участі НПП в АІС "Кельваро" за період": the dates "З" and "По", both days included.
class TFormZvit5 : public TFormStatReport {
    Q_OBJECT
public:
    explicit TFormZvit5(QWidget *parent = nullptr);
    QDateEdit *dtFrom, *dtTo;

protected:
    bool CheckInputs() override { return true; }
    TReportParams Params() const override;
};

// "Рейтинговий список завідувачів кафедр".
class TFormZvit6 : public TFormStatReport {
    Q_OBJECT
public:
    explicit TFormZvit6(QWidget *parent = nullptr);
};

// The rating histograms; the windows differ only by their THistogramSpec.
class TFormZvitHistogram : public TFormStatReport {
    Q_OBJECT
public:
    QLineEdit *edtStep;
    QPushButton *btnSet, *btnClear;
    QComboBox *cbChoice = nullptr; // faculty or post; null for the other windows
    QLabel *lblBins;
    // "Задати": checks the year and the step, then shows the bins the report will count in.
    bool SetBins();
    // "Очистити": the bins and the step are emptied.
    void ClearBins();
    const QList<THistogramBin> &Bins() const { return FBins; }

protected:
    TFormZvitHistogram(const QString &windowName, QWidget *parent);
    bool CheckInputs() override;
    TReportParams Params() const override;

private:
    void ShowBins();
    const THistogramSpec &FSpec;
    QList<THistogramBin> FBins;
};

class TFormZvit9 : public TFormZvitHistogram {
    Q_OBJECT
public:
    explicit TFormZvit9(QWidget *parent = nullptr) : TFormZvitHistogram(QStringLiteral("TFormZvit9"), parent) {}
};
class TFormZvit10 : public TFormZvitHistogram {
    Q_OBJECT
public:
    explicit TFormZvit10(QWidget *parent = nullptr) : TFormZvitHistogram(QStringLiteral("TFormZvit10"), parent) {}
};
class TFormZvit11 : public TFormZvitHistogram {
    Q_OBJECT
public:
    explicit TFormZvit11(QWidget *parent = nullptr) : TFormZvitHistogram(QStringLiteral("TFormZvit11"), parent) {}
};
class TFormZvit11_1 : public TFormZvitHistogram {
    Q_OBJECT
public:
    explicit TFormZvit11_1(QWidget *parent = nullptr) : TFormZvitHistogram(QStringLiteral("TFormZvit11_1"), parent) {}
};

// "Діаграма за віком": "Задати" sets the fixed age bins, "Очистити" empties them; the report averages
// the ratings per bin.
class TFormZvit12 : public TFormStatReport {
    Q_OBJECT
public:
    explicit TFormZvit12(QWidget *parent = nullptr);
    QPushButton *btnSet, *btnClear;
    QLabel *lblBins;
    const QList<THistogramBin> &Bins() const { return FBins; }

protected:
    TReportData LoadData(const TReportDefinition &definition, const TReportParams &params) const override;

private:
    void ShowBins();
    QList<THistogramBin> FBins;
};
