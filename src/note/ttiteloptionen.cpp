/*
 * Edits how a note's title looks: its text, text color, background color, a second gradient color
 * and the kind of color transition. Each control is filled from the StoredProperties passed in,
 * and every edit calls updatePreview. updatePreview rebuilds a StoredProperties through look() and
 * paints it onto a label laid over a GradientPanel. look() returns the edited result and starts
 * from a copy of the original, so any fields the dialog does not show carry over unchanged.
 */
#include "note/ttiteloptionen.h"

#include "note/gradientpanel.h"
#include "settings/colorbutton.h"
#include "store/valueforms.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets the Qt object name and hands back the same pointer, so a widget can be created, named and
// stored in one expression.
template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The transition list: item → gradient style; "keiner" (0) keeps the style.
const GradientStyle Styles[]
    = { GradientStyle::Vertical, GradientStyle::Horizontal, GradientStyle::CornerBottomRight };

// Maps a style to its combo item, which is its position in Styles plus one because item 0 is
// "keiner"; for example Horizontal sits at index 1 and opens as item 2.
int itemOf(GradientStyle style)
{
    for (int i = 0; i < 3; ++i) {
        if (Styles[i] == style)
            return i + 1;
    }
    return 3; // any other style opens as "Gemischt"
}

} // namespace

TTitelOptionen::TTitelOptionen(const StoredProperties &look, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_look(look)
{
    setObjectName(QStringLiteral("TitelOptionen"));
    setWindowTitle(QStringLiteral("Notiz-Titel ändern"));

    EdTitel = named(new QLineEdit(look.title, this), "EdTitel");
    JvColorButton1 = named(new ColorButton(this), "JvColorButton1");
    JvColorButton1->setColor(look.titleFont.color);
    JvColorButton2 = named(new ColorButton(this), "JvColorButton2");
    JvColorButton2->setColor(look.startColor);
    LbHintergrundFarbe2
        = named(new QLabel(QStringLiteral("2.Hintergrundfarbe:"), this), "LbHintergrundFarbe2");
    JvColorButton3 = named(new ColorButton(this), "JvColorButton3");
    JvColorButton3->setColor(look.endColor);
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox1->addItems({ QStringLiteral("keiner"), QStringLiteral("Vertikal"), QStringLiteral("Horizontal"),
        QStringLiteral("Gemischt") });
    // Only a transparent title has a transition to show, so an opaque one opens on "keiner"
    // whatever its stored style is.
    ComboBox1->setCurrentIndex(look.titleTransparent ? itemOf(look.style) : 0);

    GrTitelVorschau = named(new GradientPanel(this), "GrTitelVorschau");
    GrTitelVorschau->setFixedSize(256, 13);
    GrTitelVorschau->setDirection(look.direction);
    lbTitelVorschau = named(new QLabel(GrTitelVorschau), "lbTitelVorschau");
    lbTitelVorschau->setTextFormat(Qt::PlainText);
    // The label covers the whole 256×13 panel, so the gradient shows only where the label leaves
    // its background unfilled.
    lbTitelVorschau->setGeometry(0, 0, 256, 13);
    lbTitelVorschau->setAlignment(Qt::AlignCenter);
    QFont font(look.titleFont.name);
    font.setPixelSize(11);
    font.setBold(true);
    lbTitelVorschau->setFont(font);

    auto *ok = named(new QPushButton(QStringLiteral("&OK"), this), "BtOK");
    ok->setDefault(true);
    auto *cancel = named(new QPushButton(QStringLiteral("&abbrechen"), this), "BtAbbrechen");
    auto *help = named(new QPushButton(QStringLiteral("Hilfe..."), this), "BtHilfe");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button and the F1 action emit the same help request; ActionsContextMenu also lists the
    // action in the right-click menu.
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(HelpContext); });
    auto *helpItem = named(new QAction(QStringLiteral("Hilfe"), this), "MnHilfe");
    helpItem->setShortcut(QKeySequence(Qt::Key_F1));
    connect(helpItem, &QAction::triggered, this, [this] { Q_EMIT helpRequested(HelpContext); });
    addAction(helpItem);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *grid = new QGridLayout;
    grid->addWidget(named(new QLabel(QStringLiteral("&Titel:"), this), "LbTitel"), 0, 0);
    // The label just placed at row 0, column 0 is fetched back to make the line edit its buddy, so
    // its &T mnemonic focuses the title field.
    qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget())->setBuddy(EdTitel);
    grid->addWidget(EdTitel, 0, 1, 1, 3);
    grid->addWidget(named(new QLabel(QStringLiteral("Textfarbe:"), this), "LbTextFarbe"), 1, 0);
    grid->addWidget(JvColorButton1, 1, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("Farbübergang:"), this), "LbFarbuebergang"), 1, 2);
    grid->addWidget(ComboBox1, 1, 3);
    grid->addWidget(named(new QLabel(QStringLiteral("Hintergrundfarbe:"), this), "LbHIntergrundFarbe"), 2, 0);
    grid->addWidget(JvColorButton2, 2, 1);
    grid->addWidget(LbHintergrundFarbe2, 2, 2);
    grid->addWidget(JvColorButton3, 2, 3);
    grid->addWidget(named(new QLabel(QStringLiteral("Vorschau:"), this), "LbVorschau"), 3, 0);
    grid->addWidget(GrTitelVorschau, 3, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // SetFixedSize locks the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(EdTitel, &QLineEdit::textChanged, this, &TTitelOptionen::updatePreview);
    connect(JvColorButton1, &ColorButton::colorChanged, this, &TTitelOptionen::updatePreview);
    connect(JvColorButton2, &ColorButton::colorChanged, this, &TTitelOptionen::updatePreview);
    connect(JvColorButton3, &ColorButton::colorChanged, this, &TTitelOptionen::updatePreview);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TTitelOptionen::ComboBox1Change);
    // The index was set before this connect, so no change signal fired; this explicit call sets
    // the second color's visibility and draws the first preview.
    ComboBox1Change();
    EdTitel->selectAll();
    EdTitel->setFocus();
}

void TTitelOptionen::ComboBox1Change()
{
    // Items 1 to 3 pick a gradient, which needs the end color; "keiner" hides that row.
    const bool gradient = ComboBox1->currentIndex() > 0;
    LbHintergrundFarbe2->setVisible(gradient);
    JvColorButton3->setVisible(gradient);
    updatePreview();
}

void TTitelOptionen::updatePreview()
{
    const StoredProperties shown = look();
    lbTitelVorschau->setText(shown.title);
    QPalette palette = lbTitelVorschau->palette();
    palette.setColor(QPalette::WindowText, colorRefToQColor(shown.titleFont.color));
    palette.setColor(QPalette::Window, colorRefToQColor(shown.titleColor));
    lbTitelVorschau->setPalette(palette);
    // With "keiner" the label paints its own solid titleColor over the panel; otherwise it stays
    // unfilled so the gradient behind it shows through.
    lbTitelVorschau->setAutoFillBackground(!shown.titleTransparent);
    GrTitelVorschau->setStartColor(colorRefToQColor(shown.startColor));
    GrTitelVorschau->setEndColor(colorRefToQColor(shown.endColor));
    GrTitelVorschau->setStyle(shown.style);
}

StoredProperties TTitelOptionen::look() const
{
    // Starting from the stored copy keeps the fields this dialog does not edit, such as direction
    // and the font name.
    StoredProperties look = m_look;
    look.title = EdTitel->text();
    look.titleFont.color = JvColorButton1->color();
    look.startColor = JvColorButton2->color();
    // The one background button feeds both the gradient start color and the plain title color, so
    // the two always match in the result.
    look.titleColor = JvColorButton2->color();
    look.endColor = JvColorButton3->color();
    const int item = ComboBox1->currentIndex();
    look.titleTransparent = item != 0;
    // Item 0 leaves the stored style untouched; other items index Styles one lower, so item 3
    // gives CornerBottomRight.
    if (item > 0)
        look.style = Styles[item - 1];
    return look;
}
