/*
 * Tests the title dialog by driving its public controls directly. Each test builds a
 * StoredProperties look, opens a dialog on it and reads dialog.look() for what the dialog hands
 * back. The data-driven test checks how the stored transparency and gradient style map to a combo
 * index and back. The second test changes text, colours and the combo box on one dialog and checks
 * the live preview and the resulting look.
 */
#include "note/gradientpanel.h"
#include "note/ttiteloptionen.h"
#include "settings/colorbutton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// Tests the title dialog: what it shows of a note's title look, its preview and what OK gives.
class TTitelOptionenTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheNotesLook_data();
    void opensWithTheNotesLook();
    void choicesAndPreview();
};

void TTitelOptionenTest::opensWithTheNotesLook_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<GradientStyle>("style");
    QTest::addColumn<int>("item");
    QTest::addColumn<GradientStyle>("afterOk");
    // With a transparent title, Vertical, Horizontal and CornerBottomRight open as combo items 1
    // to 3 and come back from look() unchanged.
    QTest::newRow("vertical") << true << GradientStyle::Vertical << 1 << GradientStyle::Vertical;
    QTest::newRow("horizontal") << true << GradientStyle::Horizontal << 2 << GradientStyle::Horizontal;
    QTest::newRow("corner") << true << GradientStyle::CornerBottomRight << 3 << GradientStyle::CornerBottomRight;
    // Any other style on a transparent title also opens as item 3, so look() turns DiagonalRising
    // into CornerBottomRight.
    QTest::newRow("another style opens as Gemischt")
        << true << GradientStyle::DiagonalRising << 3 << GradientStyle::CornerBottomRight;
    // An opaque title opens as item 0 whatever its style, and look() keeps that style untouched.
    QTest::newRow("opaque title") << false << GradientStyle::Ellipse << 0 << GradientStyle::Ellipse;
}

void TTitelOptionenTest::opensWithTheNotesLook()
{
    QFETCH(bool, transparent);
    QFETCH(GradientStyle, style);
    QFETCH(int, item);
    QFETCH(GradientStyle, afterOk);
    StoredProperties look;
    look.title = QStringLiteral("Einkauf");
    look.titleTransparent = transparent;
    look.style = style;
    TTitelOptionen dialog(look);
    dialog.show();
    QCOMPARE(dialog.ComboBox1->currentIndex(), item);
    // The third colour button is only visible for a transparent title.
    QCOMPARE(dialog.JvColorButton3->isVisible(), transparent);
    QCOMPARE(dialog.EdTitel->selectedText(), QStringLiteral("Einkauf"));
    const StoredProperties result = dialog.look();
    QCOMPARE(result.style, afterOk);
    QCOMPARE(result.titleTransparent, transparent);
}

void TTitelOptionenTest::choicesAndPreview()
{
    StoredProperties look;
    look.title = QStringLiteral("alt");
    look.style = GradientStyle::Horizontal;
    look.titleTransparent = true;
    TTitelOptionen dialog(look);
    dialog.show();
    dialog.EdTitel->setText(QStringLiteral("neu"));
    QCOMPARE(dialog.lbTitelVorschau->text(), QStringLiteral("neu"));
    dialog.JvColorButton2->setColor(0x0000FF);
    // The signal is emitted by hand, so the preview update is driven by colorChanged reaching the
    // dialog, whatever setColor itself emits.
    Q_EMIT dialog.JvColorButton2->colorChanged(0x0000FF);
    // The button value 0x0000FF is expected to appear as red in the preview gradient.
    QCOMPARE(dialog.GrTitelVorschau->startColor(), QColor(Qt::red));
    dialog.JvColorButton1->setColor(0xFF0000);
    dialog.JvColorButton3->setColor(0x00FF00);

    // "keiner": opaque in the first background colour, the style stays for later.
    dialog.ComboBox1->setCurrentIndex(0);
    QVERIFY(!dialog.JvColorButton3->isVisible());
    QVERIFY(!dialog.LbHintergrundFarbe2->isVisible());
    QVERIFY(dialog.lbTitelVorschau->autoFillBackground());
    StoredProperties result = dialog.look();
    QCOMPARE(result.title, QStringLiteral("neu"));
    QVERIFY(!result.titleTransparent);
    QCOMPARE(result.style, GradientStyle::Horizontal);
    // With item 0, both the title colour and the gradient start come from the second button, the
    // end colour from the third and the font colour from the first.
    QCOMPARE(result.titleColor, ColorRef(0x0000FF));
    QCOMPARE(result.startColor, ColorRef(0x0000FF));
    QCOMPARE(result.endColor, ColorRef(0x00FF00));
    QCOMPARE(result.titleFont.color, ColorRef(0xFF0000));

    // Item 1 makes the title transparent again, and both the preview and the result switch to
    // Vertical.
    dialog.ComboBox1->setCurrentIndex(1);
    QVERIFY(dialog.JvColorButton3->isVisible());
    QVERIFY(!dialog.lbTitelVorschau->autoFillBackground());
    QCOMPARE(dialog.GrTitelVorschau->style(), GradientStyle::Vertical);
    result = dialog.look();
    QVERIFY(result.titleTransparent);
    QCOMPARE(result.style, GradientStyle::Vertical);
}

QTEST_MAIN(TTitelOptionenTest)
#include "ttiteloptionentest.moc"
