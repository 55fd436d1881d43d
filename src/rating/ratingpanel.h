#pragma once
// The rating panel of the main window (Panel2: six read-only values, the group "Коефіцієнти:",
// the refresh button) and the pie of the three categories (Chart1 with Series1). The main window
// embeds one; the engine and the refresh write into it; it follows the notices of the forms and
// the deletions (TRatingNotice).
#include "ratingengine.h"
#include <QPointer>
#include <QWidget>

class QChart;
class QChartView;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPieSeries;
class QPushButton;

class TRatingPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRatingPanel(QWidget *parent = nullptr);
    ~TRatingPanel() override;

    // The panel of the main window, if one exists (the last one created).
    static TRatingPanel *Current();

    // The two parts, for a main window that places them apart; both start hidden.
    QWidget *Panel2() const;
    QWidget *Chart1() const;

    // Clears the four category fields, shows the panel and, unless the role set is exactly
    // {rlAdmin}, {rlAdminNMV} or {rlSuperUser4}, recomputes the current person's rating.
    void PanelView();
    // Reads the person's stored rating of the year back and shows it, when it is the logged-in
    // person's rating of the current year (after the tree had it recomputed).
    void ShowStoredRating(int personId, const QString &year);
    // After a deletion cleared values of the logged-in person: empties the fields, shows the panel
    // and what is stored now (the deletion recomputed it where the role has a rating), and the pie.
    void ShowAfterClearing(int personId, const QString &year);
    // After a deletion removed the logged-in person's rating rows: empty fields, no pie.
    void ShowDeleted(int personId);
    // Redraws the pie from the three category fields.
    void GraphActive();
    // The department and head fields with their labels (heads of department only).
    void SetHeadFieldsVisible(bool visible);
    // The refresh button (hidden for some roles).
    void SetRefreshButtonVisible(bool visible);

    // The six values through RoundTo2, and the three slices.
    void ShowRatingValues(long double nm, long double ni, long double ov, long double sum, long double kaf,
                          long double zavKaf);
    // A slice with the value, or 0.00001 when it is exactly 0, so each category keeps a slice.
    void AddCategorySlice(const QString &label, const QColor &colour, long double value);
    void ClearSeries();
    void SetChartVisible(bool visible);

    // Fields by their names: fc_edtRnm, fc_edtRni, fc_edtRov, fc_edtRnpp, fc_edtRkaf, fc_edtRzk.
    QLineEdit *Field(const QString &name) const;
    void SetField(const QString &name, const QString &text);
    QString FieldText(const QString &name) const;
    void ClearAllFields();

    QPieSeries *Series1() const { return FSeries; }
    QPushButton *RefreshButton() const { return FRefresh; }
    QPushButton *ExplainButton() const { return FExplain; }

    static const QString &ChartTitle();

private slots:
    void RefreshClicked();

private:
    QFrame *FPanel = nullptr;
    QGroupBox *FGroup = nullptr;
    QChartView *FChartView = nullptr;
    QChart *FChart = nullptr;
    QPieSeries *FSeries = nullptr;
    QPushButton *FRefresh = nullptr;
    QPushButton *FExplain = nullptr;
    QList<QWidget *> FHeadWidgets;
};

// The rating refresh: SP_CalcRating, GetRating, then the panel (the main window's when none is
// given); nothing when the person is -1 or the year is empty.
void RecalcAndShowRating(int personId, const QString &year, TRatingPanel *panel = nullptr);
// The same for the current person and the current teaching year.
void RefreshCurrentRating(TRatingPanel *panel = nullptr);

// The sink that writes what the engine computes into a panel, and asks through the shared dialogs.
class TPanelRatingSink : public IRatingSink {
public:
    explicit TPanelRatingSink(TRatingPanel *panel, QWidget *dialogParent = nullptr);
    void ShowCategories(long double nm, long double ni, long double ov, long double r) override;
    void ShowDepartment(long double rkaf) override;
    void ShowHead(long double rzk) override;
    void Message(TMsgDlgType kind, const QString &text) override;

private:
    QPointer<TRatingPanel> FPanel;
    QPointer<QWidget> FParent;
};

// Passes messages on at once but keeps only the latest values, and hands them to the target when
// Apply is called: a run of many persons draws the panel once, in the state the last steps left.
class TDeferredRatingSink : public IRatingSink {
public:
    explicit TDeferredRatingSink(IRatingSink &target) : FTarget(target) {}
    void ShowCategories(long double nm, long double ni, long double ov, long double r) override;
    void ShowDepartment(long double rkaf) override;
    void ShowHead(long double rzk) override;
    void Message(TMsgDlgType kind, const QString &text) override { FTarget.Message(kind, text); }
    void Apply();

private:
    IRatingSink &FTarget;
    bool FHasCategories = false, FHasDepartment = false, FHasHead = false;
    long double FNm = 0, FNi = 0, FOv = 0, FR = 0, FKaf = 0, FZk = 0;
};

// Colours and labels of the three slices, in the order they are added.
struct TCategorySlice {
    QString Label;
    QColor Colour;
};
const QList<TCategorySlice> &CategorySlices();
