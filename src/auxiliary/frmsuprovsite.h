#pragma once
// Site support: persons with a current post and their site-support rows of every year; sets or
// removes the points and recomputes the person's rating after setting them.
#include "frmpersonsearch.h"
#include <functional>

class QAction;
class QPushButton;
class TfrmSupportSitePoints;

class TfrmSuprovSite : public TfrmPersonSearch {
    Q_OBJECT
public:
    explicit TfrmSuprovSite(QWidget *parent = nullptr);

    TQueryGrid *grdPoints = nullptr;
    QAction *acSetKoef = nullptr;
    QAction *actRemove = nullptr;
    QAction *acClose = nullptr;
    QPushButton *btnSetKoef = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnClose = nullptr;

    QString GetCaption() const override { return QStringLiteral("Супроводження сайту"); }

    using TEditorRunner = std::function<int(TfrmSupportSitePoints *)>;
    static void SetEditorRunner(TEditorRunner runner);

    void SetKoef();
    void Remove();

protected:
    void OpenPersons(TQuery &query, const QString &surnamePart) override;
    void PersonsChanged() override;

private:
    void ReloadPoints();
    void UpdateRemove();
    int FPointsPerson = -1;
};
