#pragma once
// Esc closes a reader's window, as its "Закрити" button does, whichever control has the focus.
class QDialog;

void CloseOnEscape(QDialog *window);
