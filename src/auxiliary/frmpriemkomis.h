#pragma once
// Admissions committee: persons with a rating row of the current year and their unloading
// coefficients; opens the coefficient editor and recomputes the person's rating afterwards.
#include "frmpersonsearch.h"
#include <functional>

class QAction;
class QPushButton;
class TfrmKUnloading;

class TfrmPriemKomis : public TfrmPersonSearch {
    Q_OBJECT
public:
    explicit TfrmPriemKomis(QWidget *parent = nullptr);

    QAction *acSetKoef = nullptr;
    QAction *acClose = nullptr;
    QPushButton *btnSetKoef = nullptr;
    QPushButton *btnClose = nullptr;

    QString GetCaption() const override { return QStringLiteral("Приймальна комісія"); }

    // Who runs the editor; tests drive the editor without a modal loop.
    using TEditorRunner = std::function<int(TfrmKUnloading *)>;
    static void SetEditorRunner(TEditorRunner runner);

    void SetKoef();

protected:
    void OpenPersons(TQuery &query, const QString &surnamePart) override;
    void PersonsChanged() override;
};
