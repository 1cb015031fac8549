#include "model/classfile/Show.h"

#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileInput.h"
#include "model/classfile/Scramble.h"

#include <algorithm>
#include <cstring>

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
    static_assert(kChunk <= kMaxLineBytes);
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
        // A chunk is shorter than the longest line, so only the line that runs into it from
        // the chunks before can grow too long: the chunk's first line end tells.
        const auto firstOf = [&](char c) {
            const void* at = std::memchr(data, c, size_t(n));
            return at ? qsizetype(static_cast<const char*>(at) - data) : qsizetype(n);
        };
        const qsizetype first = std::min(firstOf('\r'), firstOf('\n'));
        if (held.size() + first > kMaxLineBytes) {
            *error = QStringLiteral("Line %1 is longer than %2 bytes, more than a class "
                                    "file holds.")
                         .arg(lineEnds + 1)
                         .arg(kMaxLineBytes);
            return false;
        }
        if (first == n) {
            held.append(data, n);
            afterCr = false;
            continue;
        }
        // The line ends, counted for the messages: a CR, or an LF not right after a CR. One
        // pass without branches, which the compiler turns into vector instructions.
        const auto* bytes = reinterpret_cast<const unsigned char*>(data);
        int ends = bytes[0] == '\r' || (bytes[0] == '\n' && !afterCr);
        for (qsizetype i = 1; i < n; ++i)
            ends += int(bytes[i] == '\r') + (int(bytes[i] == '\n') & int(bytes[i - 1] != '\r'));
        lineEnds += ends;
        afterCr = data[n - 1] == '\r';
        // What comes before the last line end of the chunk goes out now.
        qsizetype lastEnd = n - 1;
        while (data[lastEnd] != '\r' && data[lastEnd] != '\n')
            --lastEnd;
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
