#include "model/classfile/ClassDiff.h"

#include "base/MessageText.h"
#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileInput.h"
#include "model/classfile/Export.h"
#include "model/classfile/Import.h"

#include <QBuffer>

namespace model {

namespace classfile {

namespace {

using store::classrecord::Value;
using store::classrecord::Values;

QString textOf(const Value& v)
{
    if (v.isNumber())
        return QString::number(v.number());
    return v.text();
}

QString nameOf(const Values& v)
{
    return v.named(u"class_name").text();
}

} // namespace

QList<ClassDifference> compareClasses(const QList<Values>& before, const QList<Values>& after)
{
    QList<ClassDifference> out;
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    const qsizetype common = qMin(before.size(), after.size());
    for (qsizetype k = 0; k < common; ++k) {
        ClassDifference d;
        d.position = int(k + 1);
        d.className = nameOf(before[k]);
        for (int c = 0; c < fields.size(); ++c) {
            // Only what a class file carries: the configuration and the class number are
            // the file's place, not its content.
            if (fields[c].file.line == store::classrecord::Line::None)
                continue;
            const Value& a = before[k][c];
            const Value& b = after[k][c];
            if (!(a == b))
                d.fields.append({fields[c].caption, fields[c].name, textOf(a), textOf(b)});
        }
        if (!d.fields.isEmpty())
            out.append(d);
    }
    for (qsizetype k = common; k < before.size(); ++k)
        out.append({ClassDifference::Kind::OnlyBefore, int(k + 1), nameOf(before[k]), {}});
    for (qsizetype k = common; k < after.size(); ++k)
        out.append({ClassDifference::Kind::OnlyAfter, int(k + 1), nameOf(after[k]), {}});
    return out;
}

bool classesOfFile(ClassFileInput& in, QList<Values>* classes, QString* error)
{
    classes->clear();
    QList<ClassRecord> records;
    if (!readClassFile(in, &records, error))
        return false;
    for (const ClassRecord& r : records)
        classes->append(r.values);
    return true;
}

bool classesOfConfiguration(store::Connection& dat, store::Connection& ref,
                            const QString& configName, QList<Values>* classes, QString* error)
{
    classes->clear();
    // The plain export, kept in memory, is what the reader takes back.
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    ExportRequest request;
    request.configName = configName;
    request.modId = QStringLiteral("0"); // the header is not compared
    request.protectOutput = false;
    request.path = QStringLiteral("of '%1'").arg(base::msgtext::shown(configName));
    request.device = &buffer;
    int written = 0;
    if (!exportConfiguration(dat, ref, request, nullptr, &written, error))
        return false;
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    ClassFileInput exported(&buffer, request.path);
    return classesOfFile(exported, classes, error);
}

} // namespace classfile

} // namespace model
