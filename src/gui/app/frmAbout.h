#pragma once

#include <QDialog>

namespace gui {

// Which tool this is, and its maker. Everything it shows is fixed.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

private:
    void cmdOK_Click();
};

} // namespace gui
