#pragma once

#include <QMainWindow>
#include <QStringList>

#include <optional>

class DataControl;
class Module1;
class QAction;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;

// The main window: the class configurations of the store, and the way to everything else.
class frmConfig : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmConfig(Module1& m, QWidget* parent = nullptr);
    ~frmConfig() override;

    // The load sequence: Mod ID, stores, the list. False (with a message shown) when the
    // stores cannot be opened; the program then ends cleanly.
    bool Form_Load();

    void RefreshList();

    void classlist_Click();
    void btNew_Click();
    void btDelete_Click();
    void btEdit_Click();
    void btOverview_Click();
    void btCopy_Click();
    void btImport_Click();
    void mnuSetModID_Click();
    void mnuExit_Click();
    void mnuUpdateWeapons_Click();
    void mnuUpdateGrenades_Click();
    void mnuEditSpecial_Click();
    void mnuEditItems_Click();
    void mnuAbout_Click();

private:
    bool requireSelection();
    // Opens the class editor on the selected configuration, on the given class when named.
    void openClassEditor(std::optional<int> classNum);
    void showError(const QString& text);

    Module1& m;
    QLabel* Label1 = nullptr;
    QListView* classlist = nullptr;
    QStringListModel* ConfigNames = nullptr; // the names classlist shows, in its order
    QPushButton* btNew = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btEdit = nullptr;
    QPushButton* btOverview = nullptr;
    QPushButton* btCopy = nullptr;
    QPushButton* btImport = nullptr;
    DataControl* dbConfig = nullptr;
    DataControl* dbConfig2 = nullptr;
    DataControl* dbConfig3 = nullptr;
};
