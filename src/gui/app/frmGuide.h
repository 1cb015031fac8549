#pragma once

#include <QDialog>

class QTextBrowser;

namespace gui {

// The user guide inside the program: the guide installed beside it, pictures included.
class frmGuide : public QDialog
{
    Q_OBJECT
public:
    explicit frmGuide(QWidget* parent = nullptr);

    // The guide of this program: share/kivo/guide/guide.md beside its bin folder (the build
    // tree has one as well), else the first one of the system's data folders. Empty when
    // there is none.
    static QString guidePath();
    // Shows the guide at path; false when there is none to show, the window then saying so.
    bool load(const QString& path);

private:
    QTextBrowser* txtGuide = nullptr;
};

} // namespace gui
