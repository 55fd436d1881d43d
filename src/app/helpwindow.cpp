/*
 * Shows the shipped help pages in one non-modal window. A function-local QPointer tracks the open
 * window and becomes null once the window, deleted on close, is destroyed. Open therefore creates
 * a window only when none exists, and otherwise brings the existing one forward.
 */
#include "helpwindow.h"
#include "db/datapaths.h"
#include "ui/messagedialog.h"
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Null until the first Open and again after the window is deleted.
QPointer<TfrmHelp> &OpenWindow()
{
    static QPointer<TfrmHelp> window;
    return window;
}
} // namespace

TfrmHelp::TfrmHelp(const QString &file, QWidget *parent) : QDialog(parent), FBrowser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Довідка"));
    // Deleting on close is what resets the tracking pointer, so the next Open builds a fresh
    // window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    FBrowser->setObjectName(QStringLiteral("txtHelp"));
    FBrowser->setAccessibleName(QStringLiteral("Текст довідки"));
    // Links inside the help stay inside; nothing is handed to other programs.
    FBrowser->setOpenExternalLinks(false);
    FBrowser->setSource(QUrl::fromLocalFile(file));
    auto *close = new QPushButton(QStringLiteral("Закрити"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *root = new QVBoxLayout(this);
    root->addWidget(FBrowser, 1);
    root->addWidget(close, 0, Qt::AlignRight);
    resize(900, 640);
}

QString TfrmHelp::HelpFile() { return FindShippedFile(QStringLiteral("Dovidka/index.html")); }

TfrmHelp *TfrmHelp::Current() { return OpenWindow().data(); }

bool TfrmHelp::Open(QWidget *parent)
{
    if (!OpenWindow()) {
        const QString file = HelpFile();
        if (file.isEmpty()) {
            ShowWarning(QStringLiteral("Файл довідки Dovidka/index.html не знайдено у теці програми"), parent);
            return false;
        }
        // The parent is used only when the window is created; later calls with another parent
        // reuse the same window.
        OpenWindow() = new TfrmHelp(file, parent);
    }
    OpenWindow()->show();
    OpenWindow()->raise();
    OpenWindow()->activateWindow();
    return true;
}
