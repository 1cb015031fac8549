/*
 * Shows the installed Markdown guide in a dialog around a text browser. The constructor leaves the
 * browser empty; the caller passes the result of guidePath to load, even an empty one. A missing
 * guide becomes a message in the same browser, so the dialog can be shown either way.
 */
#include "gui/app/frmGuide.h"
#include "base/MessageText.h"
#include "gui/app/WindowPlace.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace gui {

namespace {
// Relative, as it is appended both to ../share/ and to each system data folder.
const QString kGuide = QStringLiteral("kivo/guide/guide.md");
} // namespace

frmGuide::frmGuide(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGuide"));
    setWindowTitle(tr("KIVO Guide"));
    txtGuide = new QTextBrowser(this);
    txtGuide->setObjectName(QStringLiteral("txtGuide"));
    txtGuide->setAccessibleName(tr("KIVO Guide"));
    // Links out of the guide (a web address) go to the desktop's browser.
    txtGuide->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(txtGuide, 1);
    lay->addWidget(buttons);
    resize(820, 640);
    // Comes after setObjectName, which gives the settings key, and after resize, whose 820 x 640
    // applies only when no saved geometry can be restored.
    windowplace::keep(this);
}

QString frmGuide::guidePath()
{
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/") + kGuide);
    // The canonical path has no ".." left: /opt/bin/../share/kivo/guide/guide.md becomes
    // /opt/share/kivo/guide/guide.md.
    if (QFileInfo(beside).isFile())
        return QFileInfo(beside).canonicalFilePath();
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, kGuide);
}

bool frmGuide::load(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        txtGuide->setPlainText(
            path.isEmpty()
                ? tr("The guide is not installed with this program.")
                : tr("The guide %1 cannot be found.").arg(base::msgtext::shownPath(path)));
        return false;
    }
    // The pictures are found beside the guide, as its links name them.
    txtGuide->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
    return true;
}

} // namespace gui
