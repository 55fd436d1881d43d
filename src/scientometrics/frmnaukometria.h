/*
 * Declares the scientometric data window: widgets as public members, the save and database
 * actions, and the private steps from loading to saving. FRouter holds the identifier record
 * across loads and saves, and FLoadedORCID keeps the stored identifier so an unchanged value skips
 * validation.
 */
#pragma once
// The signed-in person's researcher identifiers and citation figures for their current post.
#include "citations.h"
#include "scientometricdata.h"
#include "ui/frmbase.h"
#include <memory>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TfrmNaukometria : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmNaukometria(QWidget *parent = nullptr);
    ~TfrmNaukometria() override;

    QLineEdit *mc_edtORCID = nullptr;
    QPlainTextEdit *mc_memReasonORCID = nullptr;
    QLineEdit *mc_edtGoogleScholar = nullptr;
    QPlainTextEdit *mc_memReasonGoogleScholar = nullptr;
    QTableView *grdCitation = nullptr;
    QStandardItemModel *Citations = nullptr;
    QPushButton *btnSaveORCID = nullptr, *btnSaveGS = nullptr, *btnAddDB = nullptr, *btnRemoveDB = nullptr;
    QPushButton *btnSaveAll = nullptr, *btnClose = nullptr;

    // spAll equals spORCID | spGoogleScholar, so CheckPart's two bit tests both hold for it.
    enum TPart { spORCID = 1, spGoogleScholar = 2, spAll = 3 };
    // Checks the part, saves identifiers and figures, and reloads the window either way.
    void SaveClick(TPart part);
    void AddDatabase();
    void RemoveDatabase();

    QString GetCaption() const override { return QStringLiteral("Наукометричні дані"); }
    void ResetContent() override;

private:
    bool CheckPart(TPart part);
    void Save();
    void LoadCitations();
    QList<TCitationRow> CitationRows() const;
    void ShowRecord();

    // Owns the identifier record for the window's lifetime; the record's reset callback is set up
    // in the constructor.
    std::unique_ptr<TScientometricDataRouter> FRouter;
    QString FLoadedORCID;
};
