#pragma once

#include <QDialog>

#include <functional>

class IniImage;
class QCheckBox;
class QPushButton;

// The window that greets a user who started the program while it was already running and
// points to the short guide.
class TdoppelterStartInfoFenster final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1000;

    // image: merki.ini in memory, which keeps the check box's choice; programFolder ends
    // with "/"; neueNotizErstellen runs after the window has closed on "eine neue Notiz".
    TdoppelterStartInfoFenster(IniImage &image, QString programFolder,
        std::function<void()> neueNotizErstellen, QWidget *parent = nullptr);

    // Every way of closing ends here: the check box's state goes into the image.
    void done(int result) override;

    QPushButton *BtKurzanleitung() const { return m_kurzanleitung; }
    QPushButton *BtNeueNotiz() const { return m_neueNotiz; }
    QPushButton *BtSchliessen() const { return m_schliessen; }
    QCheckBox *CbNichtMehrZeigen() const { return m_nichtMehrZeigen; }

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void KurzanleitungAnzeigen();
    void NeueNotizClick();

    IniImage &m_image;
    QString m_programFolder;
    std::function<void()> m_neueNotizErstellen;
    QPushButton *m_kurzanleitung;
    QPushButton *m_neueNotiz;
    QPushButton *m_schliessen;
    QCheckBox *m_nichtMehrZeigen;
};
