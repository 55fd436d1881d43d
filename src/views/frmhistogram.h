#pragma once
// The rating histograms: horizontal bars of a teaching year, 30 to a page, the highest at the top.
// TFormGrafOrnat (the university), TFormGrafAll (a faculty or institute), TFormGrafCaf (a department)
// and TForm_Gisogramu (averages of faculties, or of the departments of one).
#include "histogramdata.h"
#include "ui/frmbase.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The chart with its paging controls, saving and printing; the windows put it below their inputs.
class THistogramView : public QWidget {
    Q_OBJECT
public:
    explicit THistogramView(const QString &windowName, QWidget *parent = nullptr);

    void SetBars(const QString &title, const QString &year, QList<THistogramBar> bars);
    void Clear();
    const THistogramPager &Pager() const { return FPager; }
    QLabel *PageLabel() const { return lblPage; }
    QChartView *ChartView() const { return FView; }
    void NextPage();
    void PrevPage();
    void Print();
    void SaveChart();
    void ExportData();
    // The picture of the current page as the window shows it.
    void SaveChartTo(const QString &path);

private:
    void Draw();

    QString FWindowName;
    QString FTitle, FYear;
    THistogramPager FPager;
    QChartView *FView;
    QLabel *lblPage;
    QPushButton *btnPrev, *btnNext, *btnPrint, *btnSave, *btnExport;
};

class TFrmHistogram : public TfrmBase {
    Q_OBJECT
public:
    THistogramView *View() const { return FView; }
    QComboBox *YearBox() const { return cbYear; }
    QLineEdit *NameEdit() const { return edtName; }
    QPushButton *ChooseButton() const { return btnChoose; }
    QComboBox *DepartmentBox() const { return cbDepartment; }
    // The subdivision the histogram is for (the tree window or a role preset sets it).
    void SetSubdivision(int id, const QString &name);
    int SubdivisionID() const { return FSubdivisionID; }
    // "Гістограма".
    void Build();

protected:
    TFrmHistogram(THistogramKind kind, const QString &windowName, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    // The role presets, run once when the window is first shown.
    virtual void PresetByRole() {}
    void ChooseSubdivision();
    // The parent of the user's subdivision; throws "Помилка завантаження підрозділу." when missing.
    static TSubdivisionName UserFaculty();

    THistogramKind FKind;
    QComboBox *cbYear;
    QLineEdit *edtName = nullptr;
    QPushButton *btnChoose = nullptr;
    QComboBox *cbDepartment = nullptr;
    QPushButton *btnBuild;
    THistogramView *FView;
    int FSubdivisionID = -1;
    bool FPreset = false;
};

class TFormGrafOrnat : public TFrmHistogram {
    Q_OBJECT
public:
    explicit TFormGrafOrnat(QWidget *parent = nullptr);
};

class TFormGrafAll : public TFrmHistogram {
    Q_OBJECT
public:
    explicit TFormGrafAll(QWidget *parent = nullptr);

protected:
    void PresetByRole() override;
};

class TFormGrafCaf : public TFrmHistogram {
    Q_OBJECT
public:
    explicit TFormGrafCaf(QWidget *parent = nullptr);

protected:
    void PresetByRole() override;
};

class TForm_Gisogramu : public TfrmBase {
    Q_OBJECT
public:
    explicit TForm_Gisogramu(QWidget *parent = nullptr);
    QTabWidget *Pages() const { return FPages; }
    QComboBox *YearBox(int page) const { return page == 0 ? cbYear1 : cbYear2; }
    THistogramView *View(int page) const { return page == 0 ? FView1 : FView2; }
    void SetSubdivision(int id, const QString &name);
    // "Гістограма" of a page.
    void Build(int page);

private:
    QTabWidget *FPages;
    QComboBox *cbYear1, *cbYear2;
    QLineEdit *edtName;
    QPushButton *btnChoose;
    THistogramView *FView1, *FView2;
    int FSubdivisionID = -1;
};
