#include "gui/app/frmAbout.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares a function of the global namespace, so it is called from there.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace gui {

namespace {
constexpr int kWidth = 380;
} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About MyApp"));

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setFixedSize(32, 32);
    initResources(); // the icon lives in a static library
    QIcon icon(QStringLiteral(":/kivo/icon.png"));
    if (icon.availableSizes().isEmpty())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    picIcon->setPixmap(icon.pixmap(32, 32));

    auto* lblTitle = new QLabel(tr("The Kivorra (KIVO)"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setBold(true);
    f.setPointSize(12);
    lblTitle->setFont(f);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setStyleSheet(QStringLiteral("color: #00008b;"));

    auto* lblDescription =
        new QLabel(tr("The Kivorra is a tool that allows mod authors to create brand new "
                      "Quake2 modifications using the Zarnith game engine."),
                   this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);

    auto* cmdOK = new QPushButton(tr("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter and Escape press OK as well.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    auto* top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addWidget(lblTitle, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(lblDescription);
    lay->addWidget(cmdOK, 0, Qt::AlignHCenter);
    // Fixed, and tall enough for the description in every language.
    setFixedSize(kWidth, qMax(170, lay->totalHeightForWidth(kWidth)));
}

// Escape reaches QDialog::reject, which closes the window like OK.
void frmAbout::cmdOK_Click()
{
    accept();
}

} // namespace gui
