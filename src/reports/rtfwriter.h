#pragma once
// A small RTF writer for report documents: paragraphs with bold, italic, underline and size,
// tables (header rows marked to repeat), the page set-up, and the page header and footer as text
// with page-number fields. Word and LibreOffice open what it writes.
#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QVector>

class QTextDocument;
class QTextTable;

struct TRtfPage {
    QPageLayout Layout;
    QString Header; // the template's page tokens become PAGE / NUMPAGES fields
    QString Footer;
    QString Title;
};

QByteArray WriteRtf(const QTextDocument &document, const TRtfPage &page);
// RTF text of a string: control characters escaped, non-ASCII as \uN?.
QByteArray RtfEscape(const QString &text);
// The share of the text width each column of a table takes (summing to 1): the template's
// percentages where it gives them, else in proportion to the longest text of the column.
QVector<double> TableColumnShares(QTextTable *table);

// The image a document shows for an image format (a chart drawn into its resources), and an image
// as PNG bytes (empty when it cannot be encoded).
class QImage;
class QTextImageFormat;
QImage DocumentImage(const QTextDocument &document, const QTextImageFormat &format);
QByteArray PngBytes(const QImage &image);
