#pragma once

#include <QMainWindow>
#include <QStringList>

#include <optional>

class QAction;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class QTimer;

namespace gui {

class DataControl;
class Module1;
class UndoHistory;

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
    // Reads the list again, the selected configuration staying selected while it is there.
    void reloadList();

    void mnuRefresh_Click();

    void classlist_Click();
    void btNew_Click();
    void btDelete_Click();
    void btEdit_Click();
    void btOverview_Click();
    void btCopy_Click();
    void btRename_Click();
    void btImport_Click();
    void mnuSetModID_Click();
    void mnuExit_Click();
    void mnuUpdateWeapons_Click();
    void mnuUpdateGrenades_Click();
    void mnuEditSpecial_Click();
    void mnuEditItems_Click();
    void mnuGuide_Click();
    void mnuAbout_Click();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The import of a class file: the one dropped on the window, or the one the file dialog
    // picks when none is given.
    void importClassFile(const QString& dropped);
    // Every command runs inside one: a change another author made meanwhile is listed once
    // the command is over, never under a command that works on the selection.
    class Command;
    template <typename Handler> auto asCommand(Handler handler);
    // A notice of the server that the configurations changed.
    void configurationsChanged();
    void refreshFromServer();

    bool requireSelection();
    // Whether the selected configuration is still stored under its name. When another
    // program deleted it (or renamed it), the list drops it and nothing stays selected.
    bool selectionStillStored();
    // Opens the class editor on the selected configuration, on the given class when named.
    void openClassEditor(std::optional<int> classNum);
    void showError(const QString& text);
    // The command's change, just stored, as the newest step of the Edit menu's Undo.
    void recordChange(const QString& text);

    Module1& m;
    UndoHistory* m_history = nullptr;
    QLabel* Label1 = nullptr;
    QListView* classlist = nullptr;
    QStringListModel* ConfigNames = nullptr; // the names classlist shows, in its order
    QPushButton* btNew = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btEdit = nullptr;
    QPushButton* btOverview = nullptr;
    QPushButton* btCopy = nullptr;
    QPushButton* btRename = nullptr;
    QPushButton* btImport = nullptr;
    QLabel* lblStore = nullptr; // in the status bar: the data directory or the server
    DataControl* dbConfig = nullptr;
    DataControl* dbConfig2 = nullptr;
    DataControl* dbConfig3 = nullptr;
    QTimer* m_changeTimer = nullptr; // gathers a burst of the server's notices into one read
    int m_commands = 0;              // commands running now (nested through their dialogs)
    bool m_changePending = false;    // a notice came during a command
};

} // namespace gui
