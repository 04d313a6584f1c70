/*
 * Shows a modal message box that draws its text as plain text and returns the pressed button.
 */
#include "note/plainmessage.h"

QMessageBox::StandardButton plainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
    const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
}
