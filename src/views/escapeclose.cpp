/*
 * Gives a dialog an Esc shortcut that it owns and that rejects the dialog.
 */
#include "escapeclose.h"
#include <QDialog>
#include <QKeySequence>
#include <QShortcut>

void CloseOnEscape(QDialog *window)
{
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    esc->setObjectName(QStringLiteral("scClose"));
    QObject::connect(esc, &QShortcut::activated, window, &QDialog::reject);
}
