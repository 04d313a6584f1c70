/*
 * Builds a group box with a three-way receive choice, a list of accepted and a list of refused
 * sender addresses, and a button that removes selected addresses. fill copies a Settings into the
 * widgets and apply copies the widgets back. Until apply is called, nothing the user does in the
 * box reaches the settings, including removed addresses.
 */
#include "settings/networksendersbox.h"

#include "store/settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

NetworkSendersBox::NetworkSendersBox(QWidget *parent)
    : QGroupBox(QStringLiteral("Absender von Netzwerknotizen"), parent)
{
    setObjectName(QStringLiteral("GbNetzwerkAbsender"));
    CbNetzwerknotizenEmpfangen = new QComboBox(this);
    CbNetzwerknotizenEmpfangen->setObjectName(QStringLiteral("CbNetzwerknotizenEmpfangen"));
    CbNetzwerknotizenEmpfangen->addItems(
        { QStringLiteral("an"), QStringLiteral("nur von bekannten Absendern"), QStringLiteral("aus") });
    // This calls the member that makes a list widget, not the global ::addressList used in fill.
    LbAngenommeneAbsender = addressList("LbAngenommeneAbsender");
    LbAbgelehnteAbsender = addressList("LbAbgelehnteAbsender");
    BtAbsenderEntfernen = new QPushButton(QStringLiteral("Adresse &entfernen"), this);
    BtAbsenderEntfernen->setObjectName(QStringLiteral("BtAbsenderEntfernen"));
    BtAbsenderEntfernen->setToolTip(
        QStringLiteral("Notizen von dieser Adresse werden wieder mit einer Rückfrage empfangen."));

    auto *choice = new QFormLayout;
    choice->addRow(QStringLiteral("Netzwerknotizen empfangen:"), CbNetzwerknotizenEmpfangen);
    auto *layout = new QGridLayout(this);
    layout->addLayout(choice, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Angenommene Adressen:"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Abgelehnte Adressen:"), this), 1, 1);
    layout->addWidget(LbAngenommeneAbsender, 2, 0);
    layout->addWidget(LbAbgelehnteAbsender, 2, 1);
    auto *hint = new QLabel(
        QStringLiteral("Adressen aus den gespeicherten Empfängeradressen gelten als bekannt."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint, 3, 0, 1, 2);
    layout->addWidget(BtAbsenderEntfernen, 4, 1, Qt::AlignRight);

    // Deleting a QListWidgetItem takes it out of its list, so qDeleteAll removes the selected
    // addresses from both lists at once; the settings change only when apply runs.
    connect(BtAbsenderEntfernen, &QPushButton::clicked, this, [this] {
        for (QListWidget *list : { LbAngenommeneAbsender, LbAbgelehnteAbsender })
            qDeleteAll(list->selectedItems());
    });
}

QListWidget *NetworkSendersBox::addressList(const char *name)
{
    auto *list = new QListWidget(this);
    list->setObjectName(QLatin1String(name));
    // Extended selection lets several addresses be removed with one click.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMaximumHeight(90);
    return list;
}

void NetworkSendersBox::fill(const Settings &settings)
{
    // qBound clamps an out-of-range stored value: 5 selects index 2, "aus", and -1 selects index
    // 0, "an".
    CbNetzwerknotizenEmpfangen->setCurrentIndex(qBound(0, settings.netzwerknotizenEmpfangen, 2));
    LbAngenommeneAbsender->clear();
    LbAngenommeneAbsender->addItems(::addressList(settings.netzwerkAngenommen));
    LbAbgelehnteAbsender->clear();
    LbAbgelehnteAbsender->addItems(::addressList(settings.netzwerkAbgelehnt));
}

void NetworkSendersBox::apply(Settings &settings) const
{
    // The index is stored as it stands, following the item order in the constructor: 0 "an", 1
    // known senders only, 2 "aus".
    settings.netzwerknotizenEmpfangen = CbNetzwerknotizenEmpfangen->currentIndex();
    // Collects the texts of all items in list order and converts them to the stored form through
    // addressListSetting.
    const auto addresses = [](const QListWidget *list) {
        QStringList all;
        for (int i = 0; i < list->count(); ++i)
            all.append(list->item(i)->text());
        return addressListSetting(all);
    };
    settings.netzwerkAngenommen = addresses(LbAngenommeneAbsender);
    settings.netzwerkAbgelehnt = addresses(LbAbgelehnteAbsender);
}
