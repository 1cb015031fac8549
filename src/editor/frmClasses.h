#pragma once

#include <QDialog>

class Module1;

// The class editor: the classes of the configuration in CurrentConfig, one at a time.
class frmClasses : public QDialog
{
    Q_OBJECT
public:
    frmClasses(Module1& m, QWidget* parent = nullptr);
    ~frmClasses() override;

    // The load sequence; false (with a message shown) when the window cannot open.
    bool Form_Load();

private:
    Module1& m;
};
