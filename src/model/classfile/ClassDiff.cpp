#include "model/classfile/ClassDiff.h"

#include "base/MessageText.h"
#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileInput.h"
#include "model/classfile/Export.h"
#include "store/Backend.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Statement.h"

#include <limits>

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

namespace {

constexpr int kMaxClasses = std::numeric_limits<qint16>::max(); // class_num is 16-bit

// The records of a class file's text, as the import reads them: the same reader, the same
// limit of classes, the same messages.
class RecordSource : public ClassSource
{
public:
    RecordSource(QIODevice* device, const QString& name) : m_reader(device), m_name(name) {}

    Step next(const Values** out, QString* error) override
    {
        if (!m_error.isEmpty()) {
            *error = m_error;
            return Step::Error;
        }
        QString why;
        switch (m_reader.next(&m_record, &why)) {
        case ClassFileReader::Step::End:
            return Step::End;
        case ClassFileReader::Step::Error:
            return fail(deviceFailure(why), error);
        case ClassFileReader::Step::Record:
            break;
        }
        if (m_count == kMaxClasses)
            return fail(QStringLiteral("Line %1: the class file %2 holds more than %3 classes, "
                                       "more than a configuration can number.")
                            .arg(m_record.line)
                            .arg(m_name)
                            .arg(kMaxClasses),
                        error);
        ++m_count;
        *out = &m_record.values;
        return Step::Class;
    }

    int position() const override { return m_count; }

protected:
    // The message when the reader says the device failed; the reader names the line for
    // what is wrong in the text.
    virtual QString deviceFailure(const QString& why) const
    {
        return m_reader.deviceFailed()
                   ? QStringLiteral("The class file %1 cannot be read: %2").arg(m_name, why)
                   : why;
    }

private:
    Step fail(const QString& message, QString* error)
    {
        m_error = message;
        *error = message;
        return Step::Error;
    }

    ClassFileReader m_reader;
    QString m_name;
    ClassRecord m_record; // filled in place, record after record
    int m_count = 0;
    QString m_error;
};

class FileSource : public RecordSource
{
public:
    explicit FileSource(std::unique_ptr<ClassFileInput> in)
        : RecordSource(in->device(), in->name()), m_in(std::move(in))
    {
    }

private:
    std::unique_ptr<ClassFileInput> m_in;
};

class ConfigurationSource : public RecordSource
{
public:
    explicit ConfigurationSource(std::unique_ptr<ExportedText> text, const QString& name)
        : RecordSource(text.get(), name), m_text(std::move(text))
    {
    }

    ExportedText& text() const { return *m_text; }

    // Before the first step: only the classes of these numbers are read, firstNumber the
    // number of the configuration's first class.
    void readOnly(const QList<int>& classNumbers, int firstNumber)
    {
        m_positions.clear();
        for (int n : classNumbers)
            m_positions.append(n - firstNumber + 1);
        m_text->readOnly(classNumbers);
    }

    int position() const override
    {
        const int read = RecordSource::position();
        return m_positions.isEmpty() || read == 0 ? read : m_positions[read - 1];
    }

protected:
    QString deviceFailure(const QString& why) const override
    {
        // The text fails only where the export does, with the export's message.
        return m_text->failure().isEmpty() ? RecordSource::deviceFailure(why) : m_text->failure();
    }

private:
    std::unique_ptr<ExportedText> m_text;
    QList<int> m_positions; // of the classes read, when only some are
};

ClassDifference fieldsThatDiffer(int position, const Values& a, const Values& b)
{
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    ClassDifference d;
    d.position = position;
    d.className = nameOf(a);
    for (int c = 0; c < fields.size(); ++c) {
        // Only what a class file carries: the configuration and the class number are the
        // file's place, not its content.
        if (fields[c].file.line == store::classrecord::Line::None)
            continue;
        if (!(a[c] == b[c]))
            d.fields.append({fields[c].caption, fields[c].name, textOf(a[c]), textOf(b[c])});
    }
    return d;
}

// The classes, by number, that two configurations of one store could differ in, found by
// the store itself: the export's text of a class is made of its row and the reference rows
// the store's configurations share, so classes whose rows are equal have equal text, and only
// the others are read through it. False, with nothing changed, where that does not hold or
// cannot be known cheaply; the comparison then reads every class. Also false where a class
// whose rows are equal could be refused by the export, so that the refusal is told as when
// every class is read: a class whose values may not be written as they stand (an empty word,
// a character a class file does not carry, a very long text).
bool readOnlyWhatDiffers(ConfigurationSource& before, ConfigurationSource& after)
{
    store::Connection& dat = before.text().store();
    // The statement is SQLite's (IS NOT, GLOB); a server's configurations are read whole.
    if (&after.text().store() != &dat || dat.backend().file().isEmpty())
        return false;
    if (!before.text().masksAlwaysFit())
        return false;
    const QString& nameA = before.text().storedName();
    const QString& nameB = after.text().storedName();

    // Positions follow class numbers only when both run without a gap from the same first.
    const auto range = [&](const QString& name, qint64* count, qint64* first) {
        const std::unique_ptr<store::Statement> q =
            dat.statement(QStringLiteral("select count(*), min(class_num), max(class_num) from "
                                         "classdef where package_name = ? and ") +
                              store::journal::liveClasses(),
                          store::Statement::Read::Whole);
        if (!q->isValid())
            return false;
        q->bindText(1, name);
        if (q->step() != store::Statement::Step::Row)
            return false;
        *count = q->int64(0);
        *first = q->int64(1);
        const bool dense = *count == 0 || q->int64(2) - *first + 1 == *count;
        q->step();
        return dense && *count <= std::numeric_limits<qint16>::max();
    };
    qint64 countA = 0, firstA = 0, countB = 0, firstB = 0;
    if (!range(nameA, &countA, &firstA) || !range(nameB, &countB, &firstB))
        return false;
    if (countA > 0 && countB > 0 && firstA != firstB)
        return false;
    const qint64 first = countA > 0 ? firstA : firstB;

    QList<int> both;
    if (countA > 0 && countB > 0) {
        using store::schema::Kind;
        const QList<store::classrecord::Field>& fields = store::classrecord::fields();
        const int nameColumn = store::classrecord::indexOf(u"class_name");
        QStringList differ, numbers, doubtful;
        for (int c : ClassFileWriter::columns()) {
            const QString& col = fields[c].name;
            differ << QStringLiteral("a.%1 IS NOT b.%1").arg(col);
            if (fields[c].kind == Kind::Flag)
                continue; // written as a sum of ticked flags, never refused
            if (fields[c].kind != Kind::Text)
                numbers << QStringLiteral("a.") + col; // the store keeps these whole numbers
            else if (c == nameColumn)
                doubtful << QStringLiteral("a.%1 GLOB '*[^ -~]*' OR length(a.%1) > 4096").arg(col);
            else
                doubtful << QStringLiteral("coalesce(a.%1 = '' OR a.%1 GLOB '*[^!-~]*' OR "
                                           "length(a.%1) > 4096, 1)")
                                .arg(col);
        }
        if (!numbers.isEmpty())
            doubtful << QStringLiteral("(%1) IS NULL").arg(numbers.join(QStringLiteral(" + ")));
        const QString doubt =
            doubtful.isEmpty()
                ? QStringLiteral("0")
                : QStringLiteral("coalesce(%1, 0)").arg(doubtful.join(QStringLiteral(" OR ")));
        const std::unique_ptr<store::Statement> q = dat.statement(
            QStringLiteral("select a.class_num, %1 from classdef a join classdef b on "
                           "b.package_name = ? and b.class_num = a.class_num where "
                           "a.package_name = ? and (%2 or %1) order by a.class_num")
                .arg(doubt, differ.join(QStringLiteral(" OR "))),
            store::Statement::Read::Whole);
        if (!q->isValid())
            return false;
        q->bindText(1, nameB);
        q->bindText(2, nameA);
        store::Statement::Step step;
        while ((step = q->step()) == store::Statement::Step::Row) {
            if (q->int64(1) != 0) {
                while (q->step() == store::Statement::Step::Row) {
                }
                return false;
            }
            both.append(int(q->int64(0)));
        }
        if (step != store::Statement::Step::Done)
            return false;
    }
    // The classes past the shorter side's end are on the longer side only.
    QList<int> rest;
    for (qint64 n = first + qMin(countA, countB); n < first + qMax(countA, countB); ++n)
        rest.append(int(n));
    QList<int> onlyA = both, onlyB = both;
    (countA > countB ? onlyA : onlyB).append(rest);
    before.readOnly(onlyA, int(first));
    after.readOnly(onlyB, int(first));
    return true;
}

} // namespace

std::unique_ptr<ClassSource> classesOfFile(std::unique_ptr<ClassFileInput> in, QString* error)
{
    if (!in->open(error))
        return nullptr;
    return std::make_unique<FileSource>(std::move(in));
}

std::unique_ptr<ClassSource> classesOfConfiguration(store::Connection& dat, store::Connection& ref,
                                                    const QString& configName, QString* error)
{
    const QString name = QStringLiteral("of '%1'").arg(base::msgtext::shown(configName));
    auto text = std::make_unique<ExportedText>(dat, ref);
    if (!text->start(configName, name, error))
        return nullptr;
    return std::make_unique<ConfigurationSource>(std::move(text), name);
}

bool compareClasses(const OpenSource& openBefore, const OpenSource& openAfter,
                    const std::function<void(const ClassDifference&)>& found, QString* error)
{
    using Step = ClassSource::Step;
    const std::unique_ptr<ClassSource> before = openBefore(error);
    if (!before)
        return false;
    // When the second side fails, the first is read to its end: its own failure, if it has
    // one, is the one to tell.
    const auto failAfter = [&](const QString& why) {
        const Values* v = nullptr;
        Step s;
        while ((s = before->next(&v, error)) == Step::Class) {
        }
        if (s == Step::End)
            *error = why;
        return false;
    };
    QString why;
    const std::unique_ptr<ClassSource> after = openAfter(&why);
    if (!after)
        return failAfter(why);

    auto* configA = dynamic_cast<ConfigurationSource*>(before.get());
    auto* configB = dynamic_cast<ConfigurationSource*>(after.get());
    if (configA && configB)
        readOnlyWhatDiffers(*configA, *configB);

    const Values* a = nullptr;
    const Values* b = nullptr;
    for (;;) {
        const Step sa = before->next(&a, error);
        if (sa == Step::Error)
            return false;
        const Step sb = after->next(&b, &why);
        if (sb == Step::Error)
            return sa == Step::End ? (*error = why, false) : failAfter(why);
        if (sa == Step::Class && sb == Step::Class) {
            const ClassDifference d = fieldsThatDiffer(before->position(), *a, *b);
            if (!d.fields.isEmpty())
                found(d);
            continue;
        }
        if (sa == Step::End && sb == Step::End)
            return true;
        // The rest is on one side only.
        ClassSource& longer = sa == Step::Class ? *before : *after;
        const ClassDifference::Kind kind = sa == Step::Class ? ClassDifference::Kind::OnlyBefore
                                                             : ClassDifference::Kind::OnlyAfter;
        QString* longerError = sa == Step::Class ? error : &why;
        const Values* v = sa == Step::Class ? a : b;
        Step s = Step::Class;
        for (; s == Step::Class; s = longer.next(&v, longerError))
            found({kind, longer.position(), nameOf(*v), {}});
        if (s == Step::End)
            return true;
        return sa == Step::Class ? false : (*error = why, false);
    }
}

} // namespace classfile

} // namespace model
