#include "lang/qttranslation.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

// Qt's own dialogs and standard buttons speak German once the translation is installed.
class QtTranslationTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(installQtGermanTranslation(*qApp)); }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("&Abbrechen");
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << QStringLiteral("&Ja");
        QTest::newRow("no") << int(QDialogButtonBox::No) << QStringLiteral("&Nein");
    }

    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto which = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox box(which);
        QCOMPARE(box.button(which)->text().remove(QLatin1Char('&')), text.remove(QLatin1Char('&')));
    }

    void colourDialogIsGerman()
    {
        QColorDialog dialog;
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        QStringList texts;
        for (const QPushButton *button : dialog.findChildren<QPushButton *>())
            texts << button->text().remove(QLatin1Char('&'));
        QVERIFY2(texts.contains(QStringLiteral("Abbrechen")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(!texts.contains(QStringLiteral("Cancel")), qPrintable(texts.join(QLatin1Char('|'))));
    }

    // Day and month names are German in a session of another language (the tests run in the
    // C locale), as in the alarm label "Mo., 14.03.2011 08:30" and the overview's dates.
    void datesAreGermanInAnyLocale()
    {
        useGermanFormats();
        const QLocale locale;
        QCOMPARE(locale.language(), QLocale::German);
        QCOMPARE(locale.toString(QDate(2011, 3, 14), QStringLiteral("ddd dd. MMMM yyyy")),
            QStringLiteral("Mo. 14. März 2011"));
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(QtTranslationTest)
#include "qttranslationtest.moc"
