#pragma once
// The OpenDocument text writer of report documents: the page set-up of the report (size,
// orientation, margins), the page header and footer with page-number fields, paragraphs with bold,
// italic, underline and size, tables with their column widths as lengths and header rows that
// repeat on every page, and the document's images (charts) embedded as pictures.
#include "rtfwriter.h"
#include <QByteArray>

class QTextDocument;

// The whole .odt file; empty when the package could not be built.
QByteArray WriteOdt(const QTextDocument &document, const TRtfPage &page);
