/*
 * Gives a QLabel link behaviour: a pointing-hand cursor, a colour that swaps between blue and
 * black as the mouse enters and leaves, and a clicked signal. Each colour change also resets the
 * font to 10 points, so the label's size stays the same either way.
 */
#include "linklabel.h"
#include <QMouseEvent>

void HighlightLabel(QLabel *label, bool hot)
{
    QFont f = label->font();
    f.setPointSize(10);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, hot ? QColor(Qt::blue) : QColor(Qt::black));
    label->setPalette(p);
}

TLinkLabel::TLinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    HighlightLabel(this, false);
}

void TLinkLabel::enterEvent(QEnterEvent *event)
{
    HighlightLabel(this, true);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent *event)
{
    HighlightLabel(this, false);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that was dragged off the label and released outside its rect emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
