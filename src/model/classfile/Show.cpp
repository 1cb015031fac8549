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
    // Each line is unscrambled where the reader holds it and handed on from there: no line
    // is copied.
    ClassFileLines::Bytes line;
    for (;;) {
        switch (lines.readLine(&line)) {
        case ClassFileLines::Read::End:
            return true;
        case ClassFileLines::Read::Error:
            *error = lines.deviceFailed() ? in.cannotRead(lines.error()) : lines.error();
            return false;
        case ClassFileLines::Read::Line:
            UnscrambleInPlace(line.data, line.size);
            if (!sink(QByteArrayView(line.data, line.size), lines.lineEnd()))
                return false;
            break;
        }
    }
}

bool showPlainClassFile(ClassFileInput& in, const BytesSink& sink, QString* error)
{
    if (!in.open(error))
        return false;
    constexpr qsizetype kChunk = 64 * 1024;
    QIODevice* device = in.device();
    // The bytes of the line at hand are held until its end is seen, so that a line too long
    // is never handed on, as the reader refuses it before it hands it out.
    QByteArray held;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    int lineEnds = 0;     // lines before the one at hand; CR LF ends one line
    bool afterCr = false; // the last byte was a CR: an LF now belongs to its line end
    for (;;) {
        const qint64 n = device->read(chunk.data(), kChunk);
        if (n < 0) {
            if (!held.isEmpty() && !sink(held))
                return false;
            *error = in.cannotRead(device->errorString());
            return false;
        }
        if (n == 0)
            return held.isEmpty() || sink(held);
        char* const data = chunk.data();
        UnscrambleInPlace(data, n);
        // Where the last line end of the chunk stands: what comes before it goes out now.
        qsizetype lastEnd = -1;
        qsizetype lineLength = held.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char c = data[i];
            if (static_cast<unsigned char>(c) > '\r' || (c != '\r' && c != '\n')) {
                afterCr = false;
                if (++lineLength <= kMaxLineBytes)
                    continue;
                if (lastEnd >= 0) {
                    if (!held.isEmpty() && !sink(held))
                        return false;
                    if (!sink(QByteArrayView(data, lastEnd + 1)))
                        return false;
                }
                *error = QStringLiteral("Line %1 is longer than %2 bytes, more than a class "
                                        "file holds.")
                             .arg(lineEnds + 1)
                             .arg(kMaxLineBytes);
                return false;
            }
            if (c == '\r' || !afterCr)
                ++lineEnds;
            afterCr = c == '\r';
            lineLength = 0;
            lastEnd = i;
        }
        if (lastEnd < 0) {
            held.append(data, n);
            continue;
        }
        if (!held.isEmpty()) {
            if (!sink(held))
                return false;
            held.resize(0);
        }
        if (!sink(QByteArrayView(data, lastEnd + 1)))
            return false;
        held.append(data + lastEnd + 1, n - lastEnd - 1);
    }
}

} // namespace classfile

} // namespace model
