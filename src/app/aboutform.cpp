/*
 * Shows a modal, read-only About dialog: labelled read-only line edits for the subsystem name,
 * version, developer and support, a multi-line description and a Close button. The version text
 * comes from the running executable's file version, and the caption gets the parent window's title
 * as a prefix.
 */
#include "mainwindow.h"
#include "ui/frmbase.h"
#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// TFormAbout: the subsystem's name, version, contacts and what the program does.
void ShowAbout(QWidget *parent)
{
    // The dialog lives on the stack, and every widget and layout below ends up owned by it, so all
    // of them are destroyed when the function returns after exec().
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("FormAbout"));
    dlg.setWindowTitle(QStringLiteral("Про програму"));
    auto *form = new QFormLayout;
    auto addLine = [&](const QString &label, const QString &text, const char *name) {
        auto *e = new QLineEdit(text, &dlg);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        // With the cursor at the start, a text longer than the field shows its beginning rather
        // than its end.
        e->setCursorPosition(0);
        form->addRow(label, e);
    };
    addLine(QStringLiteral("Підсистема:"), QStringLiteral("АІС \"Кельваро\" — рейтингове оцінювання НПП"), "edtName");
    addLine(QStringLiteral("Версія:"),
            QStringLiteral("Версія - ") + GetFileVersion(QCoreApplication::applicationFilePath()), "edtVersion");
    addLine(QStringLiteral("Розробник:"), QStringLiteral("Група розробки АІС \"Кельваро\""), "edtDeveloper");
    addLine(QStringLiteral("Підтримка:"), QStringLiteral("Служба підтримки: адміністратор АІС вашого підрозділу"),
            "edtSupport");
    auto *desc = new QPlainTextEdit(&dlg);
    desc->setObjectName(QStringLiteral("memDescription"));
    desc->setReadOnly(true);
    desc->setPlainText(QStringLiteral(
        "Підсистема веде облік навчально-методичної, науково-інноваційної та організаційно-виховної роботи "
        "науково-педагогічних працівників за навчальні роки, обчислює рейтинги працівників, кафедр і "
        "завідувачів кафедр, формує рейтинг-листи, гістограми та статистичні звіти, а також дає "
        "адміністраторам засоби ведення довідників, прав доступу, системного повідомлення і дат \"Ч\"."));
    form->addRow(QStringLiteral("Опис:"), desc);
    auto *close = new QPushButton(QStringLiteral("&Закрити"), &dlg);
    // Close accepts the dialog, which ends exec().
    QObject::connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    auto *l = new QVBoxLayout(&dlg);
    l->addLayout(form);
    l->addWidget(close, 0, Qt::AlignRight);
    dlg.resize(560, 320);
    // Without a parent the caption gets an empty prefix.
    PrefixCaption(&dlg, parent ? parent->windowTitle() : QString());
    // Blocks until the dialog is closed.
    dlg.exec();
}
