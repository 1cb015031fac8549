#include "model/classfile/ClassDiff.h"

#include "base/MessageText.h"
#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileInput.h"
#include "model/classfile/Export.h"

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

protected:
    QString deviceFailure(const QString& why) const override
    {
        // The text fails only where the export does, with the export's message.
        return m_text->failure().isEmpty() ? RecordSource::deviceFailure(why) : m_text->failure();
    }

private:
    std::unique_ptr<ExportedText> m_text;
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

    const Values* a = nullptr;
    const Values* b = nullptr;
    int position = 0;
    for (;;) {
        const Step sa = before->next(&a, error);
        if (sa == Step::Error)
            return false;
        const Step sb = after->next(&b, &why);
        if (sb == Step::Error)
            return sa == Step::End ? (*error = why, false) : failAfter(why);
        ++position;
        if (sa == Step::Class && sb == Step::Class) {
            const ClassDifference d = fieldsThatDiffer(position, *a, *b);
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
        for (; s == Step::Class; s = longer.next(&v, longerError), ++position)
            found({kind, position, nameOf(*v), {}});
        if (s == Step::End)
            return true;
        return sa == Step::Class ? false : (*error = why, false);
    }
}

} // namespace classfile

} // namespace model
