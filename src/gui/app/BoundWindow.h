#pragma once

#include <QDialog>

class DataControl;

// A window whose fields a data control holds. Leaving it by the close box or by Escape
// stores the shown row's edits first; a value the store refuses keeps the window open,
// so nothing typed is lost.
class BoundWindow : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void setBoundControl(DataControl* control) { m_control = control; }
    // The close box reaches this through QDialog's own close handling, which keeps the
    // window open when it is still visible afterwards.
    void reject() override;

private:
    DataControl* m_control = nullptr;
};
