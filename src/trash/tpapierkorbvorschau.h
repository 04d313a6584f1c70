#pragma once

#include "trash/trashstore.h"

#include <QDialog>

class QPushButton;
class QTextEdit;

// The preview of one trash entry: its text, read-only, on the note's colour.
class TPapierkorbVorschau final : public QDialog
{
    Q_OBJECT

public:
    // The result of "Schließen und Notiz endgültig &löschen"; "&Schließen" gives Accepted.
    static constexpr int DeleteResult = 2;

    explicit TPapierkorbVorschau(const TrashPreview &preview, QWidget *parent = nullptr);

    QTextEdit *JvRichEdit1() const { return m_text; }
    QPushButton *Button1() const { return m_close; }
    QPushButton *Button2() const { return m_delete; }

private:
    QTextEdit *m_text;
    QPushButton *m_close;
    QPushButton *m_delete;
};
