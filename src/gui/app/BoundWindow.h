#pragma once

#include <QDialog>

namespace gui {

class DataControl;

// A window whose fields a data control holds. Escape first takes back what is typed and not
// stored: the shown row shows what is stored. With nothing typed, Escape leaves as the close
// box does, storing the shown row's edits first; a value the store refuses keeps the window
// open, so nothing typed is lost.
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
    void keyPressEvent(QKeyEvent* event) override;

private:
    DataControl* m_control = nullptr;
};

} // namespace gui
