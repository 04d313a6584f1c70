#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The program's shared yes/no question, created once and reused, so that a "nicht mehr
// fragen" tick given in one question still holds at the next.
class TRueckfrageDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit TRueckfrageDialog(QWidget *parent = nullptr);

    // Caption and message of the next question; an empty caption gives "Frage".
    void prepare(const QString &text, const QString &caption = {});
    enum class Antwort {
        Ja, // "&Ja" or Enter
        Nein, // "&nein" or Esc
        Keine, // closed without an answer (close box, end of the program)
    };

    // Shows the prepared question modally and returns the answer.
    Antwort ask();

    bool nichtMehrFragen() const;

    QLabel *LbMeldungsText() const { return m_text; }
    QPushButton *BtJa() const { return m_ja; }
    QPushButton *BtNein() const { return m_nein; }
    QCheckBox *CbNichtMehrFragen() const { return m_nichtMehrFragen; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_text;
    QPushButton *m_ja;
    QPushButton *m_nein;
    QCheckBox *m_nichtMehrFragen;
};
