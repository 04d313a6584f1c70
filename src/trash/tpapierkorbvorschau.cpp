/*
 * Modal preview of one trash entry: the RTF body is read into a read-only text edit on the note's
 * background colour. The dialog's exit code tells the caller whether the user also chose final
 * deletion.
 */
#include "trash/tpapierkorbvorschau.h"

#include "rtf/rtf.h"
#include "store/valueforms.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TPapierkorbVorschau::TPapierkorbVorschau(const TrashPreview &preview, QWidget *parent)
    : QDialog(parent)
    , m_text(new QTextEdit(this))
    , m_close(new QPushButton(QStringLiteral("&Schließen"), this))
    , m_delete(new QPushButton(QStringLiteral("Schließen und Notiz endgültig &löschen"), this))
{
    setObjectName(QStringLiteral("TPapierkorbVorschau"));
    setWindowTitle(QStringLiteral("Vorschau - ") + preview.title);
    m_text->setObjectName(QStringLiteral("JvRichEdit1"));
    m_close->setObjectName(QStringLiteral("Button1"));
    m_delete->setObjectName(QStringLiteral("Button2"));

    m_text->setReadOnly(true);
    m_text->setUndoRedoEnabled(false);
    Rtf::read(preview.body, m_text->document());
    QPalette palette = m_text->palette();
    // An invalid colour, such as the one clDefault gives, leaves the style's base colour in place.
    const QColor background = colorRefToQColor(preview.background);
    if (background.isValid())
        palette.setColor(QPalette::Base, background);
    m_text->setPalette(palette);

    // Enter closes without deleting; the delete button does not become the default even when it
    // has focus.
    m_close->setDefault(true);
    m_delete->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // Ends exec() with DeleteResult (2), the value the caller checks for.
    connect(m_delete, &QPushButton::clicked, this, [this] { done(DeleteResult); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_delete);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(420, 360);
    m_close->setFocus();
}
