/*
 * Builds the error dialog from a bug report. It has a header with the report's exception message,
 * an unticked screenshot checkbox, Close and Details buttons, and hidden tabs holding the header
 * fields, the call stack and the screenshot. The Details button reveals the tabs once. The
 * checkbox shows the screenshot tab, and its state is what IncludeScreenshot returns after the
 * dialog closes.
 */
#include "frmerror.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmError::TfrmError(const TBugReport &report, const QString &stackText, const QByteArray &screenshot, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(QStringLiteral("Помилка"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *header = new QLabel(QStringLiteral("ПОМИЛКА!!!"), this);
    QFont f = header->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    header->setFont(f);
    texts->addWidget(header);
    // The message comes from the report's "exception message" header field, not from a separate
    // argument.
    lblError = new QLabel(QStringLiteral("В програмі виникла помилка: %1.\r\nЗвіт про неї буде автоматично відправлено. "
                                         "Найближчим часом вона буде опрацьована та по можливості виправлена.")
                              .arg(report.Field(QStringLiteral("exception message"))),
                          this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    // Selectable, so the user can copy the message.
    lblError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(lblError);
    top->addLayout(texts, 1);
    main->addLayout(top);

    // Off by default: the picture may show other people's data, so only the user may choose to send it.
    chkScreenShot = new QCheckBox(QStringLiteral("Прикріпити знімок екрану"), this);
    chkScreenShot->setObjectName(QStringLiteral("chkScreenShot"));
    chkScreenShot->setChecked(false);
    // With no picture grabbed the box cannot be ticked, so IncludeScreenshot stays false.
    chkScreenShot->setEnabled(!screenshot.isEmpty());
    main->addWidget(chkScreenShot);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnDetails = new QPushButton(QStringLiteral("Детально..."), this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    // Not auto-default, so Enter presses Close, the default button, rather than opening the
    // details.
    btnDetails->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    buttons->addWidget(btnDetails);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);

    pgcDetails = new QTabWidget(this);
    pgcDetails->setObjectName(QStringLiteral("pgcDetails"));
    auto *general = new QTreeWidget(pgcDetails);
    general->setAccessibleName(QStringLiteral("Відомості про помилку"));
    general->setHeaderLabels({QStringLiteral("Опис"), QStringLiteral("Значення")});
    general->setRootIsDecorated(false);
    // One row per header field, in the report's order.
    for (const auto &field : report.Header)
        general->addTopLevelItem(new QTreeWidgetItem({field.first, field.second}));
    general->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pgcDetails->addTab(general, QStringLiteral("General"));
    auto *stacks = new QPlainTextEdit(stackText, pgcDetails);
    stacks->setAccessibleName(QStringLiteral("Стек викликів"));
    stacks->setReadOnly(true);
    // No wrapping keeps each stack frame on one line.
    stacks->setLineWrapMode(QPlainTextEdit::NoWrap);
    pgcDetails->addTab(stacks, QStringLiteral("Call Stacks"));
    auto *picture = new QLabel(pgcDetails);
    QPixmap pixmap;
    pixmap.loadFromData(screenshot, "PNG");
    // Only ever scaled down: a 1920-pixel-wide shot is shown 900 wide with its height kept in
    // proportion, while a 600-wide one stays 600.
    picture->setPixmap(pixmap.scaledToWidth(std::min(pixmap.width(), 900), Qt::SmoothTransformation));
    auto *scroll = new QScrollArea(pgcDetails);
    scroll->setWidget(picture);
    FScreenPage = pgcDetails->addTab(scroll, QStringLiteral("Знімок екрану"));
    // Hidden until the checkbox is ticked. The toggled handler shows and hides the tab by the
    // index kept in FScreenPage.
    pgcDetails->setTabVisible(FScreenPage, false);
    pgcDetails->hide();
    main->addWidget(pgcDetails, 1);

    // Close accepts the dialog, so exec() returns and Report reads the checkbox afterwards.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnDetails, &QPushButton::clicked, this, &TfrmError::ShowDetails);
    connect(chkScreenShot, &QCheckBox::toggled, this, [this](bool on) { pgcDetails->setTabVisible(FScreenPage, on); });
    setMinimumWidth(509);
    resize(509, sizeHint().height());
}

bool TfrmError::IncludeScreenshot() const
{
    return chkScreenShot->isChecked();
}

void TfrmError::ShowDetails()
{
    // Reveals the tabs once; the button is disabled so it cannot be pressed again.
    pgcDetails->show();
    btnDetails->setEnabled(false);
    btnClose->setFocus();
    // Widens the window to at least 760 pixels, keeping any wider width, and sets the height to
    // 560.
    resize(std::max(width(), 760), 560);
}
