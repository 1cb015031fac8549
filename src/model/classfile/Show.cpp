#include "model/classfile/Show.h"

#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileInput.h"
#include "model/classfile/Scramble.h"

namespace model {

namespace classfile {

bool showClassFile(ClassFileInput& in, const LineSink& sink, QString* error)
{
    if (!in.open(error))
        return false;
    ClassFileLines lines(in.device());
    QByteArray line;
    for (;;) {
        switch (lines.readLine(&line)) {
        case ClassFileLines::Read::End:
            return true;
        case ClassFileLines::Read::Error:
            *error = lines.deviceFailed() ? in.cannotRead(lines.error()) : lines.error();
            return false;
        case ClassFileLines::Read::Line:
            if (!sink(UnscrambleLine(line), lines.lineEnd()))
                return false;
            break;
        }
    }
}

} // namespace classfile

} // namespace model
