#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QParallelAnimationGroup;
class QPushButton;

// "Info über das Programm...": name, version and build, the licence, the help and the quick
// guide, facts about the system, the data folder in use, and the update check. Double-click
// the logo for a little surprise.
class AboutBox final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1009;

    struct Facts
    {
        QString version;
        int build = 0;
        QString dataFolder;
        bool usbMode = false;
    };

    explicit AboutBox(const Facts &facts, QWidget *parent = nullptr);

    // The system information shown in the box, one "name: value" per line.
    static QString systemInformation();
    static QString licenceText();

    QLineEdit *EdDatenordner = nullptr;
    QPushButton *BtDatenordnerOeffnen = nullptr;
    QPushButton *BtUpdate = nullptr;
    QPushButton *BtHilfe = nullptr;
    QPushButton *BtKurzanleitung = nullptr;
    QPushButton *BtSchliessen = nullptr;
    QLabel *LbLogo = nullptr;

    // The notes fluttering across the box, while they fly.
    bool fluttering() const { return !m_flutter.isNull(); }
    void startFlutter();

Q_SIGNALS:
    void updateCheckWanted();
    void helpRequested(int topic);
    void guideWanted();
    void dataFolderWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QParallelAnimationGroup> m_flutter;
};
