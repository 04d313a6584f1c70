#pragma once

#include <QMessageBox>

// A modal message box whose text is shown as plain text: it may quote a title, a path or a
// reason that came from a file or a user, and "<b>" there must stay "<b>".
QMessageBox::StandardButton plainMessage(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
    const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok);
