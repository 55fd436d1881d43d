#pragma once
// A text link of the login window: hand cursor, blue while the mouse is over it.
#include <QLabel>

// The label's font becomes blue when hot, black otherwise, always 10 points.
void HighlightLabel(QLabel *label, bool hot);

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
