#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

// The window that greets a user who started the program while it was already running and
// points to the short guide.
class TdoppelterStartInfoFenster final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1000;

    // programFolder ends with "/"; neueNotizErstellen runs after the window has closed on
    // "eine neue Notiz".
    TdoppelterStartInfoFenster(
        QString programFolder, std::function<void()> neueNotizErstellen, QWidget *parent = nullptr);

    // Opens the quick guide "Kurzanleitung.pdf" that comes with the program, or says that it
    // is missing.
    static void openGuide(const QString &programFolder, QWidget *parent);

    // The user's choice, for the caller to keep: do not show this window again.
    bool nichtMehrZeigen() const;

    QPushButton *BtKurzanleitung() const { return m_kurzanleitung; }
    QPushButton *BtNeueNotiz() const { return m_neueNotiz; }
    QPushButton *BtSchliessen() const { return m_schliessen; }
    QCheckBox *CbNichtMehrZeigen() const { return m_nichtMehrZeigen; }

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showGuide();
    void newNoteClicked();

    QString m_programFolder;
    std::function<void()> m_neueNotizErstellen;
    QPushButton *m_kurzanleitung;
    QPushButton *m_neueNotiz;
    QPushButton *m_schliessen;
    QCheckBox *m_nichtMehrZeigen;
};
