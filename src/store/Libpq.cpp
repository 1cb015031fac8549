/*
 * Loads the PostgreSQL client library at run time and hands out its functions through one
 * process-wide table of pointers. load() tries once under a mutex, fills the table name by name
 * and keeps the outcome, success or error text, for later callers. api() only returns the table
 * and takes no lock, so a caller needs a load() that returned true before it.
 */
#include "store/Libpq.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>

namespace store {

namespace libpq {
namespace {

// Written only inside load(), under its mutex; once g_loaded is true the table no longer changes,
// which lets api() hand out a plain reference.
Api g_api;
bool g_loaded = false;
// Non-empty once an attempt has failed. load() reads it as "already tried", so a failure lasts for
// the rest of the run.
QString g_error;

// F is deduced from the Api field, so the cast takes the signature declared in libpq-fe.h. A
// missing symbol leaves null in the field and returns false.
template <typename F> bool resolve(QLibrary& lib, const char* name, F* target)
{
    *target = reinterpret_cast<F>(lib.resolve(name));
    return *target != nullptr;
}

} // namespace

bool load(QString* error)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // Neither loaded nor failed yet: only the first call gets in here, and later ones go straight
    // to the stored outcome.
    if (!g_loaded && g_error.isEmpty()) {
        // The soname of libpq 10 and later; it stays loaded for the rest of the run.
        QLibrary lib(QStringLiteral("pq"), 5);
        bool ok = lib.load();
        if (ok) {
            // These functions are required. The first one missing turns ok false and the && skips
            // the remaining lookups, leaving the table partly filled and g_loaded false.
            ok = ok && resolve(lib, "PQbackendPID", &g_api.PQbackendPID);
            ok = ok && resolve(lib, "PQclear", &g_api.PQclear);
            ok = ok && resolve(lib, "PQcmdTuples", &g_api.PQcmdTuples);
            ok = ok && resolve(lib, "PQconnectdb", &g_api.PQconnectdb);
            ok = ok && resolve(lib, "PQconninfoFree", &g_api.PQconninfoFree);
            ok = ok && resolve(lib, "PQconninfoParse", &g_api.PQconninfoParse);
            ok = ok && resolve(lib, "PQconsumeInput", &g_api.PQconsumeInput);
            ok = ok && resolve(lib, "PQdescribePrepared", &g_api.PQdescribePrepared);
            ok = ok && resolve(lib, "PQerrorMessage", &g_api.PQerrorMessage);
            ok = ok && resolve(lib, "PQescapeLiteral", &g_api.PQescapeLiteral);
            ok = ok && resolve(lib, "PQexec", &g_api.PQexec);
            ok = ok && resolve(lib, "PQexecParams", &g_api.PQexecParams);
            ok = ok && resolve(lib, "PQfinish", &g_api.PQfinish);
            ok = ok && resolve(lib, "PQfname", &g_api.PQfname);
            ok = ok && resolve(lib, "PQfreemem", &g_api.PQfreemem);
            ok = ok && resolve(lib, "PQftype", &g_api.PQftype);
            ok = ok && resolve(lib, "PQgetCopyData", &g_api.PQgetCopyData);
            ok = ok && resolve(lib, "PQgetisnull", &g_api.PQgetisnull);
            ok = ok && resolve(lib, "PQgetlength", &g_api.PQgetlength);
            ok = ok && resolve(lib, "PQgetResult", &g_api.PQgetResult);
            ok = ok && resolve(lib, "PQgetvalue", &g_api.PQgetvalue);
            ok = ok && resolve(lib, "PQisBusy", &g_api.PQisBusy);
            ok = ok && resolve(lib, "PQnfields", &g_api.PQnfields);
            ok = ok && resolve(lib, "PQnotifies", &g_api.PQnotifies);
            ok = ok && resolve(lib, "PQntuples", &g_api.PQntuples);
            ok = ok && resolve(lib, "PQprepare", &g_api.PQprepare);
            ok = ok && resolve(lib, "PQputCopyData", &g_api.PQputCopyData);
            ok = ok && resolve(lib, "PQputCopyEnd", &g_api.PQputCopyEnd);
            ok = ok && resolve(lib, "PQresultErrorField", &g_api.PQresultErrorField);
            ok = ok && resolve(lib, "PQresultErrorMessage", &g_api.PQresultErrorMessage);
            ok = ok && resolve(lib, "PQresultStatus", &g_api.PQresultStatus);
            ok = ok && resolve(lib, "PQsendQuery", &g_api.PQsendQuery);
            ok = ok && resolve(lib, "PQsendQueryParams", &g_api.PQsendQueryParams);
            ok = ok && resolve(lib, "PQsetClientEncoding", &g_api.PQsetClientEncoding);
            ok = ok && resolve(lib, "PQsetNoticeProcessor", &g_api.PQsetNoticeProcessor);
            ok = ok && resolve(lib, "PQsetSingleRowMode", &g_api.PQsetSingleRowMode);
            ok = ok && resolve(lib, "PQsocket", &g_api.PQsocket);
            ok = ok && resolve(lib, "PQstatus", &g_api.PQstatus);
            ok = ok && resolve(lib, "PQtransactionStatus", &g_api.PQtransactionStatus);
            ok = ok && resolve(lib, "PQunescapeBytea", &g_api.PQunescapeBytea);
            // Pipeline mode is optional, so ok is left alone. The three functions count as one: if
            // PQenterPipelineMode is found but PQpipelineSync is not, the first is set back to
            // null, and testing that one pointer answers for all three.
            if (!resolve(lib, "PQenterPipelineMode", &g_api.PQenterPipelineMode) ||
                !resolve(lib, "PQexitPipelineMode", &g_api.PQexitPipelineMode) ||
                !resolve(lib, "PQpipelineSync", &g_api.PQpipelineSync))
                g_api.PQenterPipelineMode = nullptr;
        }
        if (ok)
            g_loaded = true;
        else
            g_error =
                QCoreApplication::translate(
                    "store::Libpq", "PostgreSQL's client library (libpq.so.5) cannot be loaded: %1")
                    .arg(lib.errorString());
    }
    // error may be null, and it is left untouched on success.
    if (!g_loaded && error)
        *error = g_error;
    return g_loaded;
}

const Api& api()
{
    // Checked only in builds with assertions enabled; elsewhere a call before load() would get
    // null pointers.
    Q_ASSERT(g_loaded);
    return g_api;
}

} // namespace libpq

} // namespace store
