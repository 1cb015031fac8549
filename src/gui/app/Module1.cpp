#include "gui/app/Module1.h"

#include "gui/app/Dialogs.h"
#include "store/Journal.h"

#include <QTimer>

namespace gui {

Module1::Module1(const QString& dataDir)
    : model::Stores(dataDir), m_notes(std::make_unique<QObject>())
{
    // The note comes from within the commit: a message box there would run the windows'
    // events in the middle of a store's transaction bookkeeping.
    store::journal::setCutOffReporter([this](const QString& note) {
        QTimer::singleShot(0, m_notes.get(), [this, note] {
            if (ui)
                ui->message(note);
        });
    });
}

Module1::~Module1()
{
    store::journal::setCutOffReporter({});
}

} // namespace gui
